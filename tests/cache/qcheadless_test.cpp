// tv_cache where no window can be shown: the real program, run with Qt's offscreen platform,
// writes every log line to standard error with its date, stops cleanly on SIGTERM or SIGINT with
// status 0, and ends with a non-zero status when it cannot start. Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cache/qcheadless.h"
#include "program_run.h"
#include "tcp_pair.h"
#include "tests/platform/fakedisplay.h"
#include "tests/platform/unopenable.h"
#include "tests/support/pattern.h"

namespace {
namespace qcheadless_test {

using namespace tcppair;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = std::string(NORVA_BINARY_DIR) + "/cache/gui/tv_cache";

struct Child {
  pid_t pid = -1;
  int err = -1;  // its standard error
};

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcheadless_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    port_ = FreePort();
    std::ofstream(dir_ / "services") << "headless " << port_ << "/tcp 127.0.0.1\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // With a display given, Qt's platform is left to choose and that display named, with the
  // authority file given.
  Child Launch(const std::vector<std::string>& args,
               const std::string& adm = std::string(NORVA_SOURCE_DIR) + "/adm",
               const std::string& display = "", const std::string& authority = "") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 2);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (display.empty()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
      } else {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        setenv("DISPLAY", display.c_str(), 1);
      }
      if (authority.empty())
        unsetenv("XAUTHORITY");
      else
        setenv("XAUTHORITY", authority.c_str(), 1);
      setenv("TAVO_ADM", adm.c_str(), 1);
      setenv("TMPDIR", dir_.c_str(), 1);
      setenv("NORVA_SERVICES_FILE", (dir_ / "services").c_str(), 1);
      unsetenv("XDG_RUNTIME_DIR");
      // Its lines are then UTF-8, whatever the catalogue's charset.
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kProgram.c_str(), argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
  }

  // Whatever the child wrote to standard error until it closed it (bounded).
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 20000) == 1) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
  }

  // The exit status, or -1 when the child had to be killed after 20 seconds.
  static int WaitExit(pid_t pid) { return programrun::WaitExit(pid, 20s); }

  bool Connects() const { return programrun::Connects(port_); }
  bool ListensSoon() const { return programrun::ListensSoon(port_); }

  fs::path dir_;
  int port_ = 0;
};

const textpattern::Pattern kDated("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} .*");

using programrun::Lines;

TEST_F(Headless, StopSignalsEndTheServerInOrderWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT}) {
    Child child = Launch({"/s", "headless"});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(ListensSoon()) << signal;
    // A connection that never logs in: its session ends with the server.
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::this_thread::sleep_for(200ms);
    kill(child.pid, signal);
    const std::string err = ReadAll(child.err);
    EXPECT_EQ(WaitExit(child.pid), 0) << err;
    close(client);
    EXPECT_FALSE(Connects());
    const std::vector<std::string> lines = Lines(err);
    ASSERT_GE(lines.size(), 2u) << err;
    for (const std::string& line : lines) EXPECT_TRUE(kDated.Matches(line)) << line;
    EXPECT_NE(err.find("TAVO-Norva Cache (service : headless)"), std::string::npos) << err;
    EXPECT_NE(err.find("Service d'\xC3\xA9"
                       "coute <headless> trouv\xC3\xA9"),
              std::string::npos)
        << err;
  }
}

// A display that cannot be opened, as an ended "ssh -X" leaves or a desktop's X server refusing
// a user without its cookie after "su": the server runs as without one, and stops cleanly; one
// that accepts it gives it its window, and it stops as cleanly.
TEST_F(Headless, ADisplayThatCannotBeOpenedRunsWithoutAWindow) {
  const unopenable::Displays displays(dir_);
  const bool all = displays.ForEach(false, [&](const unopenable::Case& c) {
    Child child =
        Launch({"/s", "headless"}, std::string(NORVA_SOURCE_DIR) + "/adm", c.display, c.authority);
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(ListensSoon());
    kill(child.pid, SIGTERM);
    const std::string err = ReadAll(child.err);
    EXPECT_EQ(WaitExit(child.pid), 0) << err;
    // With a window its log is there; without, on standard error, dated.
    EXPECT_EQ(err.find("TAVO-Norva Cache (service : headless)") == std::string::npos, c.window)
        << err;
    if (!c.window) {
      for (const std::string& line : Lines(err)) EXPECT_TRUE(kDated.Matches(line)) << line;
    }
  });
  if (!all) GTEST_SKIP() << "Xvfb is not installed: the cases with an X server were not run";
}

TEST_F(Headless, StartUpErrorsEndWithANonZeroStatus) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string adm;
    std::string told;
  } cases[] = {
      {"unknown service",
       {"/s", "nosuchservice"},
       std::string(NORVA_SOURCE_DIR) + "/adm",
       "Service d'\xC3\xA9"
       "coute <nosuchservice> inconnu."},
      {"missing language file",
       {"/s", "headless", "/l", "en"},
       "/nonexistent-norva-adm",
       "Unable to load file tv_cacheEN.res"},
  };
  for (const auto& c : cases) {
    Child child = Launch(c.args, c.adm);
    ASSERT_GT(child.pid, 0);
    const std::string err = ReadAll(child.err);
    EXPECT_EQ(WaitExit(child.pid), 1) << c.what << ": " << err;
    EXPECT_NE(err.find(c.told), std::string::npos) << c.what << ": " << err;
  }
}

TEST(WindowAvailable, NeedsADisplayThatAnswersOrAPlatformThatShowsWindows) {
  const fakedisplay::LiveX x;
  const fakedisplay::LiveX locked("a cookie no authority file holds");
  const std::string stale = fakedisplay::Stale();
  const char* live = x.name().c_str();
  const struct {
    const char* platform;
    const char* display;
    const char* wayland;
    bool available;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, live, nullptr, true},
      {nullptr, stale.c_str(), nullptr, false},
      {"offscreen", live, nullptr, false},
      {"minimal", live, "wayland-0", false},
      {"offscreen:fontengine=freetype", live, nullptr, false},
      {"xcb", nullptr, nullptr, false},
      {"xcb", live, nullptr, true},
      {"xcb", stale.c_str(), nullptr, false},
      {nullptr, locked.name().c_str(), nullptr, false},
      {"xcb", locked.name().c_str(), nullptr, false},
      {"wayland", nullptr, nullptr, false},
      {"eglfs", nullptr, nullptr, true},
  };
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const auto& c : cases) {
    set("QT_QPA_PLATFORM", c.platform);
    set("DISPLAY", c.display);
    set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(QCWindowAvailable(), c.available)
        << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

TEST_F(Headless, HangUpAndUserSignalsDoNotEndTheServerAndTheStopIsTold) {
  Child child = Launch({"/s", "headless"});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(ListensSoon());
  for (const int signal : {SIGHUP, SIGUSR1, SIGHUP}) {
    kill(child.pid, signal);
    std::this_thread::sleep_for(200ms);
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << signal;
    EXPECT_TRUE(Connects()) << signal;
  }
  kill(child.pid, SIGTERM);
  const std::string err = ReadAll(child.err);
  EXPECT_EQ(WaitExit(child.pid), 0) << err;
  EXPECT_NE(err.find("Service <headless> : \xC3\xA9"
                     "coute sur l'adresse 127.0.0.1, port " +
                     std::to_string(port_) + "."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Service <headless> : serveur arr\xC3\xAAt\xC3\xA9."), std::string::npos)
      << err;
}

TEST_F(Headless, TermEndsTheServerWithinSecondsWhileAnUpstreamIsSilent) {
  // An upstream that accepts and never answers; the server waits on it for 30 s by default.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(silent, 8), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&a), &n);
  std::ofstream(dir_ / "services", std::ios::app)
      << "silentup " << ntohs(a.sin_port) << "/tcp 127.0.0.1\n";
  Child child = Launch({"/s", "headless"});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(ListensSoon());
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  a.sin_port = htons(static_cast<uint16_t>(port_));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::vector<uint32_t> login(60, 0);
  login[1] = 60;
  std::memcpy(reinterpret_cast<char*>(login.data()) + 48, "silentup", 8);
  for (uint32_t& w : login) w = htonl(w);
  ASSERT_EQ(send(client, login.data(), 240, 0), 240);
  std::this_thread::sleep_for(500ms);
  const auto start = std::chrono::steady_clock::now();
  kill(child.pid, SIGTERM);
  const std::string err = ReadAll(child.err);
  EXPECT_EQ(WaitExit(child.pid), 0) << err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << err;
  close(client);
  close(silent);
}

}  // namespace qcheadless_test
}  // namespace
