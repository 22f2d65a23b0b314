// NvImCod where no window can be opened: it says so on standard error and ends with status 1,
// where the window library would have aborted the process (a signal and a core file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/imcod/tiffmake.h"
#include "tests/platform/fakedisplay.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(NORVA_BINARY_DIR) + "/imcod/gui/NvImCod";

struct Ended {
  bool exited = false;
  int status = -1;  // the exit status, or the signal
  std::string error;
};

// Runs NvImCod with the display variables removed and those of display added.
Ended RunNvImCod(const std::vector<std::string>& display, const std::string& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "WAYLAND_SOCKET" &&
        name != "QT_QPA_PLATFORM" && name != "XDG_SESSION_TYPE")
      env.push_back(var);
  }
  env.insert(env.end(), display.begin(), display.end());
  std::vector<char*> envp, argv{const_cast<char*>(kProgram.c_str()), nullptr};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errors = dir + "/stderr";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Ended ended;
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, kProgram.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return ended;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return ended;
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  ended.error = text.str();
  return ended;
}

}  // namespace

TEST(NvImCodDisplay, WithoutADisplayOrWithAStaleOneItSaysSoAndEndsWithOne) {
  const tiffmake::ScratchDir dir;
  const std::string stale = fakedisplay::Stale();
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::string told;
  } cases[] = {
      {"no display", {}, "NvImCod: no display can be opened: no X display (DISPLAY is not set)\n"},
      {"stale DISPLAY",
       {"DISPLAY=" + stale},
       "NvImCod: no display can be opened: the X display " + stale + " does not answer\n"},
      {"Qt's X platform asked, stale DISPLAY",
       {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + stale},
       "the X display " + stale + " does not answer\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ended ended = RunNvImCod(c.env, dir.path());
    EXPECT_TRUE(ended.exited) << "signal " << ended.status << ": " << ended.error;
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.error.find(c.told), std::string::npos) << ended.error;
    EXPECT_EQ(ended.error.find("core"), std::string::npos) << ended.error;
  }
}
