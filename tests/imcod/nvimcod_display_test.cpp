// NvImCod where no window can be opened: it says so on standard error, with the reason, and ends
// with status 1, where the window library would have aborted the process (a signal and a core
// file).
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/imcod/tiffmake.h"
#include "tests/platform/fakedisplay.h"
#include "tests/platform/xvfb.h"

namespace {
namespace nvimcod_display_test {

namespace {

const std::string kProgram = std::string(NORVA_BINARY_DIR) + "/imcod/gui/NvImCod";

struct Ended {
  bool exited = false;
  int status = -1;  // the exit status, or the signal
  std::string error;
};

// Starts NvImCod with the display variables removed and those of display added, its standard
// error in dir/stderr. The process, or -1.
pid_t StartNvImCod(const std::vector<std::string>& display, const std::string& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "WAYLAND_SOCKET" &&
        name != "QT_QPA_PLATFORM" && name != "XDG_SESSION_TYPE" && name != "XAUTHORITY" &&
        name != "TAVO_ADM")
      env.push_back(var);
  }
  env.push_back("TAVO_ADM=" + std::string(NORVA_SOURCE_DIR) + "/adm");
  env.insert(env.end(), display.begin(), display.end());
  std::vector<char*> envp, argv{const_cast<char*>(kProgram.c_str()), const_cast<char*>("-l"),
                                const_cast<char*>("EN"), nullptr};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errors = dir + "/stderr";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, kProgram.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  return spawned == 0 ? pid : -1;
}

Ended WaitNvImCod(pid_t pid, const std::string& dir) {
  Ended ended;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return ended;
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  std::ifstream in(dir + "/stderr");
  std::stringstream text;
  text << in.rdbuf();
  ended.error = text.str();
  return ended;
}

// Whether a window named NvImCod shows on the X display within 30 seconds, as xwininfo sees it.
bool WindowShows(const std::string& display, const std::string& authority) {
  const std::string command = "DISPLAY=" + display + " XAUTHORITY=" + authority +
                              " xwininfo -root -tree 2>/dev/null | grep -q NvImCod";
  for (int i = 0; i < 300; ++i) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

// Every display that cannot be opened, the one refusing the program for want of its cookie
// included, is told with its reason and status 1; one that accepts it gets the window.
TEST(NvImCodDisplay, ADisplayThatCannotBeOpenedIsToldAndEndsWithOne) {
  const tiffmake::ScratchDir dir;
  const std::string stale = fakedisplay::Stale();
  const fakedisplay::DeadX dead;
  const xvfb::Server server(dir.path());
  const std::string x = server.name();
  const std::string none = "XAUTHORITY=" + dir.path() + "/none";
  const std::string told = "NvImCod: no display can be opened: ";
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::string told;  // empty: the window opens
    bool needsX;
  } cases[] = {
      {"no display", {}, told + "no X display (DISPLAY is not set)\n", false},
      {"stale DISPLAY",
       {"DISPLAY=" + stale},
       told + "the X display " + stale + " does not answer\n",
       false},
      {"Qt's X platform asked, stale DISPLAY",
       {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + stale},
       told + "the X display " + stale + " does not answer\n",
       false},
      {"a socket nobody listens on",
       {"DISPLAY=" + dead.name()},
       told + "the X display " + dead.name() + " does not answer\n",
       false},
      {"an X server refusing the program for want of its cookie",
       {"DISPLAY=" + x, none},
       told + "the X display " + x +
           " refuses this program: Authorization required, but no authorization protocol "
           "specified\n",
       true},
      {"an X server accepting it", {"DISPLAY=" + x, "XAUTHORITY=" + server.authority()}, "", true},
  };
  bool skipped = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsX && !server.ok()) {
      skipped = true;
      continue;
    }
    const pid_t pid = StartNvImCod(c.env, dir.path());
    ASSERT_GT(pid, 0);
    if (c.told.empty()) {
      EXPECT_TRUE(WindowShows(x, server.authority()));
      kill(pid, SIGTERM);
      const Ended ended = WaitNvImCod(pid, dir.path());
      EXPECT_EQ(ended.error.find("no display"), std::string::npos) << ended.error;
      continue;
    }
    const Ended ended = WaitNvImCod(pid, dir.path());
    EXPECT_TRUE(ended.exited) << "signal " << ended.status << ": " << ended.error;
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.error, c.told);
  }
  if (skipped) GTEST_SKIP() << "Xvfb is not installed: the cases with an X server were not run";
}

}  // namespace nvimcod_display_test
}  // namespace
