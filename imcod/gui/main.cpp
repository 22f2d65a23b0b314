#include <QApplication>

#include <string>
#include <vector>

#include "imcod/gui/nvimcod.h"

int main(int argc, char** argv) {
  // Taken before QApplication, which removes the options it knows from argv.
  const std::vector<std::string> args(argv + 1, argv + argc);
  QApplication app(argc, argv);
  return NvImCodMain(args);
}
