// The nv_upstream program: its command line, a service found in a services file, a login and a
// request served, and a clean stop on SIGTERM. Every wait is bounded.
#include "platform/upstream/upstore.h"
#include "platform/upstream/upwire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace nv_upstream_test {

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(NORVA_BINARY_DIR) + "/platform/upstream/nv_upstream";

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

// withErrors: its standard error goes into the same pipe.
Child Launch(const std::vector<std::string>& args, bool withErrors = false) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    if (withErrors) dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// The exit status, or -1 when the child had to be killed after 10 seconds.
int WaitExit(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string ReadLine(int fd) {
  std::string line;
  char c;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

TEST(NvUpstream, ServesABaseOnANamedServiceUntilTerminated) {
  const fs::path dir = fs::temp_directory_path() / ("nv_upstream_prog_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string base = (dir / "base.sqlite").string();
  {
    UpStore s(base, UpOpen::kCreate);
    s.SetSettingText("base_name", "ESSAI");
  }
  const int port = FreePort();
  std::ofstream(dir / "services") << "korvtest " << port << "/tcp 127.0.0.1\n";

  Child child =
      Launch({"-b", base, "-s", "korvtest", "-f", (dir / "services").string(), "-a", "alice"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(ReadLine(child.out),
            "nv_upstream: serving " + base + " on 127.0.0.1 port " + std::to_string(port));

  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::vector<std::int32_t> login(60, 0);
  login[1] = 60;
  std::memcpy(reinterpret_cast<char*>(login.data()) + 176, "alice", 5);
  ASSERT_EQ(UpWireWriteLogin(fd, login), 0);
  ASSERT_EQ(UpWireReadLogin(fd, login), 0);
  EXPECT_EQ(login.at(4), 1);
  const std::int32_t request[2] = {69, 2};
  ASSERT_EQ(UpWireSend(fd, request, 2), 0);
  std::vector<std::int32_t> answer;
  ASSERT_EQ(UpWireRecv(fd, answer), 0);
  EXPECT_EQ(answer, (std::vector<std::int32_t>{4, 6, 2, 0x45535341, 0x49202020, 5}));
  close(fd);

  kill(child.pid, SIGTERM);
  EXPECT_EQ(WaitExit(child.pid), 0);
  close(child.out);
  fs::remove_all(dir);
}

TEST(NvUpstream, MissingBaseIsAnErrorUnlessCreationIsAsked) {
  const fs::path dir =
      fs::temp_directory_path() / ("nv_upstream_create_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string base = (dir / "new.sqlite").string();
  Child refused = Launch({"-b", base, "-p", "0"}, true);
  ASSERT_GT(refused.pid, 0);
  EXPECT_EQ(WaitExit(refused.pid), 1);
  EXPECT_EQ(ReadLine(refused.out), "nv_upstream: no base " + base + " (-c creates it)");
  close(refused.out);
  // A name that SQLite would read as a URI is a file's name like any other: this one lies in a
  // folder "file:" that does not exist, and nothing may appear where the URI points.
  Child uri = Launch({"-b", "file:" + base + "?mode=rwc", "-c", "-p", "0"});
  ASSERT_GT(uri.pid, 0);
  EXPECT_EQ(WaitExit(uri.pid), 1);
  close(uri.out);
  EXPECT_TRUE(fs::is_empty(dir));

  Child made = Launch({"-b", base, "-c", "-p", "0", "-a", "alice"});
  ASSERT_GT(made.pid, 0);
  EXPECT_EQ(ReadLine(made.out).rfind("nv_upstream: serving " + base, 0), 0u);
  kill(made.pid, SIGTERM);
  EXPECT_EQ(WaitExit(made.pid), 0);
  close(made.out);
  UpStore s(base, UpOpen::kExisting);
  EXPECT_TRUE(s.HasAccount("alice"));
  fs::remove_all(dir);
}

TEST(NvUpstream, RefusesABadCommandLineOrAnUnknownService) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"-b", "x.sqlite"}, 2},
      {{"-b", "x.sqlite", "-p", "1", "-s", "korv"}, 2},
      {{"-b", "x.sqlite", "-q", "1"}, 2},
      {{"-b", "x.sqlite", "-p"}, 2},
      {{"-b", "x.sqlite", "-p", "70000"}, 2},
      {{"-b", "x.sqlite", "-p", "12ab"}, 2},
      {{"-b", "x.sqlite", "-s", "nothing", "-f", "/nonexistent/services"}, 1},
      {{"-b", "/nonexistent-norva/x.sqlite", "-c", "-p", "0"}, 1},
      {{"-c"}, 2},
  };
  for (const auto& c : cases) {
    Child child = Launch(c.args);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(WaitExit(child.pid), c.status) << (c.args.empty() ? "" : c.args.back());
    close(child.out);
  }
}

}  // namespace nv_upstream_test
}  // namespace
