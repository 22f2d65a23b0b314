#include <QApplication>

#include <unistd.h>

#include <string>
#include <vector>

#include "imcod/gui/nvimcod.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: NvImCod [-l EN]\n"
    "The image tiling tool: converts a TIFF image into a tiled, multi-resolution TIFF through its\n"
    "dialog. Exactly the two arguments -l EN (any case) give English texts; any other command\n"
    "line gives French ones. It needs a display: without one it says so and ends with status 1.\n";

}  // namespace

int main(int argc, char** argv) {
  // Before QApplication, which needs a display: the answer does not.
  if (const int answered = CliAnswer(argc, argv, "NvImCod", kUsage); answered >= 0) return answered;
  // QApplication aborts when it cannot open the display: the tool is nothing without its
  // window, so it says why and ends.
  if (const DisplayState display = DisplayProbe(); display.kind == DisplayKind::kNone) {
    const std::string line = "NvImCod: " + display.reason + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    return 1;
  }
  // Taken before QApplication, which removes the options it knows from argv.
  const std::vector<std::string> args(argv + 1, argv + argc);
  QApplication app(argc, argv);
  return NvImCodMain(args);
}
