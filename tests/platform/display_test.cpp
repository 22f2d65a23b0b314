#include "platform/display.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/platform/fakedisplay.h"

namespace {

namespace fs = std::filesystem;

const char* const kVariables[] = {
    "QT_QPA_PLATFORM", "DISPLAY",          "WAYLAND_DISPLAY",     "WAYLAND_SOCKET",
    "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"};

// The probe's environment, set for one case and put back as it was.
class Environment {
 public:
  Environment() {
    for (const char* name : kVariables)
      if (const char* value = std::getenv(name)) saved_[name] = value;
  }
  ~Environment() {
    for (const char* name : kVariables) {
      const auto it = saved_.find(name);
      if (it != saved_.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
  }
  void Only(const std::map<std::string, std::string>& values) {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

// A Wayland compositor's socket in a directory of its own.
class LiveWayland {
 public:
  LiveWayland() {
    std::string pattern = (fs::temp_directory_path() / "display_XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = dir_ + "/wayland-7";
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LiveWayland() {
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return fd_ >= 0; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int fd_ = -1;
};

// A TCP port of this host that nobody listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

TEST(Display, FollowsThePlatformsQtWouldTryAndTheServersThatAnswer) {
  const fakedisplay::LiveX x;
  const LiveWayland wayland;
  ASSERT_TRUE(wayland.ok());
  const std::string stale = fakedisplay::Stale();
  // A TCP display on this host: port 6000 + n of 127.0.0.1, here one nobody listens on.
  const std::string staleTcp = "127.0.0.1:" + std::to_string(ClosedPort() - 6000);
  const std::string w = wayland.dir();
  using K = DisplayKind;
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    DisplayKind kind;
    std::string reason;  // a part of the reason, for kNone
  } cases[] = {
      {"nothing set", {}, K::kNone, "DISPLAY is not set"},
      {"X display that answers", {{"DISPLAY", x.name()}}, K::kScreen, ""},
      {"X display with a screen number", {{"DISPLAY", x.name() + ".0"}}, K::kScreen, ""},
      {"X display named unix", {{"DISPLAY", "unix" + x.name()}}, K::kScreen, ""},
      {"stale X display",
       {{"DISPLAY", stale}},
       K::kNone,
       "X display " + stale + " does not answer"},
      {"stale X display on TCP", {{"DISPLAY", staleTcp}}, K::kNone, staleTcp},
      {"stale X display, tcp/ protocol", {{"DISPLAY", "tcp/" + staleTcp}}, K::kNone, staleTcp},
      {"DISPLAY without a number", {{"DISPLAY", "localhost"}}, K::kNone, "localhost"},
      {"DECnet display", {{"DISPLAY", "host::0"}}, K::kNone, "host::0"},
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", stale}}, K::kHidden, ""},
      {"minimal with options", {{"QT_QPA_PLATFORM", "minimal:x=1"}}, K::kHidden, ""},
      {"minimal before xcb",
       {{"QT_QPA_PLATFORM", "minimal;xcb"}, {"DISPLAY", x.name()}},
       K::kHidden,
       ""},
      {"xcb falls back to offscreen",
       {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", stale}},
       K::kHidden,
       ""},
      {"xcb before offscreen",
       {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", x.name()}},
       K::kScreen,
       ""},
      {"xcb and no display", {{"QT_QPA_PLATFORM", "xcb"}}, K::kNone, "DISPLAY is not set"},
      {"a frame buffer", {{"QT_QPA_PLATFORM", "linuxfb"}}, K::kScreen, ""},
      {"wayland asked",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", w}, {"WAYLAND_DISPLAY", "wayland-7"}},
       K::kScreen,
       ""},
      {"wayland by path",
       {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", w + "/wayland-7"}},
       K::kScreen,
       ""},
      {"wayland gone",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", w}, {"WAYLAND_DISPLAY", "wayland-8"}},
       K::kNone,
       w + "/wayland-8 does not answer"},
      {"wayland-0 by default",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", w}},
       K::kNone,
       w + "/wayland-0"},
      {"wayland without a runtime directory",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-7"}},
       K::kNone,
       "XDG_RUNTIME_DIR is not set"},
      {"inherited wayland connection",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "5"}},
       K::kScreen,
       ""},
      {"wayland session",
       {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", w}, {"WAYLAND_DISPLAY", "wayland-7"}},
       K::kScreen,
       ""},
      {"wayland session falls back to X",
       {{"XDG_SESSION_TYPE", "wayland"},
        {"XDG_RUNTIME_DIR", w},
        {"WAYLAND_DISPLAY", "wayland-8"},
        {"DISPLAY", x.name()}},
       K::kScreen,
       ""},
      {"wayland session, both gone",
       {{"XDG_SESSION_TYPE", "wayland"},
        {"XDG_RUNTIME_DIR", w},
        {"WAYLAND_DISPLAY", "wayland-8"},
        {"DISPLAY", stale}},
       K::kNone,
       "wayland-8 does not answer; the X display " + stale},
      // Qt stays on X outside a Wayland session, and in GNOME's.
      {"wayland outside a wayland session",
       {{"XDG_RUNTIME_DIR", w}, {"WAYLAND_DISPLAY", "wayland-7"}},
       K::kNone,
       "DISPLAY is not set"},
      {"GNOME's wayland session",
       {{"XDG_SESSION_TYPE", "wayland"},
        {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
        {"XDG_RUNTIME_DIR", w},
        {"WAYLAND_DISPLAY", "wayland-7"}},
       K::kNone,
       "DISPLAY is not set"},
  };
  Environment environment;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    environment.Only(c.env);
    const auto start = std::chrono::steady_clock::now();
    const DisplayState state = DisplayProbe();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(DisplayConnectSeconds + 2));
    EXPECT_EQ(state.kind, c.kind) << state.reason;
    if (c.kind == K::kNone) {
      EXPECT_NE(state.reason.find(c.reason), std::string::npos) << state.reason;
    } else {
      EXPECT_EQ(state.reason, "");
    }
  }
}
