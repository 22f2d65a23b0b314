#include "platform/display.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/displaywire.h"
#include "tests/platform/fakedisplay.h"
#include "tests/platform/xvfb.h"

namespace {
namespace display_test {

namespace {

namespace fs = std::filesystem;

const char* const kVariables[] = {"QT_QPA_PLATFORM",     "DISPLAY",
                                  "WAYLAND_DISPLAY",     "WAYLAND_SOCKET",
                                  "XDG_RUNTIME_DIR",     "XDG_SESSION_TYPE",
                                  "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                                  "XAUTHORITY",          "HOME"};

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

// A Wayland compositor's socket in a directory of its own, wayland-7, answering a client's first
// round trip as told: the done event of its sync, an error on the display object, a closed
// connection, or nothing.
class LiveWayland {
 public:
  enum Mode { kAnswer, kError, kClose, kSilent };
  explicit LiveWayland(Mode mode = kAnswer) : mode_(mode) {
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
    if (fd_ >= 0 && mode_ != kSilent && pipe(stop_) == 0)
      server_ = std::thread([this] { Serve(); });
  }
  ~LiveWayland() {
    if (server_.joinable()) {
      close(stop_[1]);
      server_.join();
      close(stop_[0]);
    }
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return fd_ >= 0; }
  const std::string& dir() const { return dir_; }

 private:
  void Serve() {
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 || p[1].revents != 0) return;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      std::uint32_t sync[3] = {};
      pollfd c{client, POLLIN, 0};
      if (mode_ != kClose && poll(&c, 1, 5000) == 1 && read(client, sync, sizeof sync) == 12) {
        std::vector<std::uint32_t> events;
        if (mode_ == kAnswer) {
          // An unrelated event first, as a compositor may send, then done and delete_id.
          events = {1, (12u << 16) | 1, 9, sync[2], 12u << 16, 77, 1, (12u << 16) | 1, sync[2]};
        } else {
          const char text[] = "client not allowed here";
          events = {1, 0, 1, 3, sizeof text};
          std::vector<std::uint32_t> words((sizeof text + 3) / 4, 0);
          std::memcpy(words.data(), text, sizeof text);
          events.insert(events.end(), words.begin(), words.end());
          events[1] = static_cast<std::uint32_t>(events.size() * 4) << 16;
        }
        [[maybe_unused]] const ssize_t n = write(client, events.data(), events.size() * 4);
      }
      close(client);
    }
  }

  Mode mode_;
  std::string dir_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::thread server_;
};

// An X display that takes connections and never answers them, as a server that hangs.
class SilentX {
 public:
  SilentX() {
    for (int n = fakedisplay::FreeNumber(7691); fd_ < 0; n = fakedisplay::FreeNumber(n + 1)) {
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
      std::memcpy(a.sun_path + 1, path.data(), path.size());
      const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd_, 16) != 0) {
        close(fd_);
        fd_ = -1;
        continue;
      }
      name_ = ":" + std::to_string(n);
    }
  }
  ~SilentX() { close(fd_); }
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

// A directory of the test's own, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "display_XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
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
  const fakedisplay::LiveX locked("a cookie the client does not have");
  const fakedisplay::DeadX dead;
  const SilentX silent;
  const LiveWayland wayland;
  const LiveWayland refusing(LiveWayland::kError), closing(LiveWayland::kClose),
      hung(LiveWayland::kSilent);
  ASSERT_TRUE(wayland.ok() && refusing.ok() && closing.ok() && hung.ok());
  ASSERT_FALSE(dead.name().empty());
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
      {"X display refusing the client",
       {{"DISPLAY", locked.name()}, {"XAUTHORITY", "/nonexistent"}},
       K::kNone,
       "X display " + locked.name() +
           " refuses this program: Authorization required, but no authorization protocol "
           "specified"},
      {"X display whose socket nobody listens on",
       {{"DISPLAY", dead.name()}},
       K::kNone,
       "X display " + dead.name() + " does not answer"},
      {"X display that never answers",
       {{"DISPLAY", silent.name()}},
       K::kNone,
       "X display " + silent.name() + " does not answer"},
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
      {"wayland refusing the client",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", refusing.dir() + "/wayland-7"}},
       K::kNone,
       refusing.dir() + "/wayland-7 refuses this program: client not allowed here"},
      {"wayland closing the connection",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", closing.dir() + "/wayland-7"}},
       K::kNone,
       closing.dir() + "/wayland-7 closed the connection"},
      {"wayland that never answers",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", hung.dir() + "/wayland-7"}},
       K::kNone,
       hung.dir() + "/wayland-7 does not answer"},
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

// The cookie a client brings is the first entry of the authority file for the display's number
// and this host (or any host) of the one protocol it can answer; a server that wants another
// refuses the client.
TEST(Display, BringsTheCookieTheAuthorityFileHoldsForTheDisplay) {
  const std::string cookie = "0123456789abcdef";
  const fakedisplay::LiveX x(cookie);
  const std::string number = x.name().substr(1);
  const std::string host = xvfb::HostName();
  const std::string mit = "MIT-MAGIC-COOKIE-1";
  const auto record = xvfb::AuthorityRecord;
  const std::string right = record(XFamilyLocal, host, number, mit, cookie);
  const struct {
    const char* what;
    std::string file;  // the authority file's bytes
    bool accepted;
  } cases[] = {
      {"this host, this display", right, true},
      {"after entries for other displays and hosts",
       record(XFamilyLocal, host, number + "0", mit, "wrong") +
           record(XFamilyLocal, "another", number, mit, "wrong") + right,
       true},
      {"any host", record(XFamilyWild, "", number, mit, cookie), true},
      {"any display", record(XFamilyLocal, host, "", mit, cookie), true},
      {"a protocol the client cannot answer first",
       record(XFamilyLocal, host, number, "XDM-AUTHORIZATION-1", "wrong") + right, true},
      {"the first of two entries", right + record(XFamilyLocal, host, number, mit, "wrong"), true},
      {"only another display", record(XFamilyLocal, host, number + "1", mit, cookie), false},
      {"only an internet address", record(XFamilyInternet, "\x7F\0\0\1", number, mit, cookie),
       false},
      {"an entry cut short", right.substr(0, right.size() - 3), false},
      {"an empty file", "", false},
  };
  // A device that never ends is read no further than a real file goes.
  {
    Environment environment;
    environment.Only({{"DISPLAY", x.name()}, {"XAUTHORITY", "/dev/zero"}});
    EXPECT_EQ(DisplayProbe().kind, DisplayKind::kNone);
  }
  const TempDir dir;
  Environment environment;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path() + "/authority";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    environment.Only({{"DISPLAY", x.name()}, {"XAUTHORITY", path}});
    const DisplayState state = DisplayProbe();
    EXPECT_EQ(state.kind, c.accepted ? DisplayKind::kScreen : DisplayKind::kNone) << state.reason;
    if (!c.accepted) {
      EXPECT_NE(state.reason.find("refuses this program"), std::string::npos);
    }
  }
  // Without XAUTHORITY the client library reads ~/.Xauthority.
  std::ofstream(dir.path() + "/.Xauthority", std::ios::binary) << right;
  environment.Only({{"DISPLAY", x.name()}, {"HOME", dir.path()}});
  EXPECT_EQ(DisplayProbe().kind, DisplayKind::kScreen);
  EXPECT_EQ(x.lastCookie(), cookie);
}

// A real X server started with an authority file: it refuses a client without the cookie, as
// after "su" in a desktop session, and accepts one with it.
TEST(Display, ARealXServerRefusesAClientWithoutItsCookie) {
  const TempDir dir;
  const xvfb::Server server(dir.path());
  if (!server.ok()) GTEST_SKIP() << "Xvfb is not installed: no real X server to ask";
  Environment environment;
  environment.Only({{"DISPLAY", server.name()}, {"XAUTHORITY", dir.path() + "/none"}});
  const DisplayState refused = DisplayProbe();
  EXPECT_EQ(refused.kind, DisplayKind::kNone);
  EXPECT_NE(refused.reason.find("the X display " + server.name() +
                                " refuses this program: Authorization required"),
            std::string::npos)
      << refused.reason;
  environment.Only({{"DISPLAY", server.name()}, {"XAUTHORITY", server.authority()}});
  const DisplayState accepted = DisplayProbe();
  EXPECT_EQ(accepted.kind, DisplayKind::kScreen) << accepted.reason;
}

}  // namespace display_test
}  // namespace
