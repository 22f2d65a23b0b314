// What a server process keeps of large requests: the memory its clients made it take, and the
// speed of the calls that follow them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc.h"

namespace {
namespace memory_test {

namespace {

using namespace std::chrono_literals;

// The server program, run with its standard output on a pipe; killed and reaped at the end.
class Server {
 public:
  Server() {
    int out[2];
    if (pipe(out) != 0) return;
    char path[] = NORVA_TEST_SERVER;
    char* argv[] = {path, nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    if (posix_spawn(&pid_, path, &files, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    char text[16] = {};
    if (pid_ > 0 && read(out[0], text, sizeof text - 1) > 0) port_ = std::atoi(text);
    close(out[0]);
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  // Its minor page faults and its threads' context switches so far.
  struct Counts {
    long faults = 0;
    long switches = 0;
  };
  Counts counts() const {
    Counts counts;
    const std::string dir = "/proc/" + std::to_string(pid_);
    std::ifstream stat(dir + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 2)));
    std::string field;
    for (int i = 3; i <= 10 && fields >> field; ++i) {
      if (i == 10) counts.faults = std::atol(field.c_str());
    }
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task")) {
      std::ifstream status(task.path() / "status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:"))
          counts.switches += std::atol(line.c_str() + line.find(':') + 1);
      }
    }
    return counts;
  }
  // Its resident size in bytes.
  long resident() const {
    std::ifstream statm("/proc/" + std::to_string(pid_) + "/statm");
    long size = 0, pages = 0;
    statm >> size >> pages;
    return pages * sysconf(_SC_PAGESIZE);
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

void PutInt(std::vector<unsigned char>& bytes, int value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
}

// Sends the head and the body as one request on a new connection and waits for the server to
// answer or close it.
void Request(int port, const std::vector<unsigned char>& head, const std::vector<char>& body) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
    size_t sent = 0;
    while (sent < body.size()) {
      ssize_t n = send(fd, body.data() + sent, body.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    char reply[16];
    [[maybe_unused]] ssize_t got = recv(fd, reply, sizeof reply, 0);
  }
  close(fd);
}

// 16 clients send 48 MB texts at once, more than the server may hold together, so it serves
// some and lets others go midway; then 20 clients ask for 20 MB replies and leave after their
// first bytes. Two seconds after each, the server's resident size is back within 10 % and 8 MB
// of where it was.
TEST(Memory, LargeRequestsAndRepliesFreedAreGivenBackToTheSystem) {
  Server server;
  ASSERT_GT(server.port(), 0);
  constexpr int kSize = 48 << 20;
  const std::vector<char> body(kSize, 'x');
  const std::vector<char> none;
  std::vector<unsigned char> text, table, reply;
  PutInt(text, 1);
  PutInt(text, kSize);
  PutInt(table, 3);
  PutInt(table, kSize / 8);
  PutInt(reply, 4);
  PutInt(reply, 20 << 20);
  std::this_thread::sleep_for(300ms);
  const long before = server.resident();
  struct Case {
    const char* what;
    int clients;
    const std::vector<unsigned char>& head;
    const std::vector<char>& body;
  } cases[] = {{"48 MB texts", 16, text, body},
               {"48 MB tables", 4, table, body},
               {"20 MB replies left midway", 20, reply, none}};
  for (const Case& c : cases) {
    std::vector<std::thread> clients;
    for (int i = 0; i < c.clients; ++i)
      clients.emplace_back([&] { Request(server.port(), c.head, c.body); });
    for (std::thread& client : clients) client.join();
    std::this_thread::sleep_for(2s);
    const long after = server.resident();
    EXPECT_LE(after, before + before / 10 + (8L << 20))
        << c.what << ": " << before / 1024 << " KiB before, " << after / 1024 << " KiB after";
  }
}

// Null calls on one connection, before two 64 MB echoes and after them, as the benchmark runs
// its cases: what a large transfer leaves behind (memory kept in an advised or trimmed heap,
// threads, huge pages) shows in the page faults or context switches of each call that follows,
// on either side, before it shows in a time on a busy machine. Those after run as fast as those
// before, within their spread (a bound generous enough for a busy machine, which still catches a
// slowdown of several times).
TEST(Memory, NullCallsAfterLargeEchoesRunAsFastAsBefore) {
  Server server;
  ASSERT_GT(server.port(), 0);
  SvcClient client("Calc");
  client.setStringLimit(size_t{128} << 20);
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), 0);
  constexpr int kCalls = 500;
  constexpr int kRounds = 5;
  auto rate = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      client.callBegin();
      int sum = 0;
      client << 0 << i << 1 << svcflush;
      client >> sum;
      if (client.callEnd() != 0 || sum != i + 1) return 0.0;
    }
    return kCalls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Rates of the rounds, sorted, and what each call cost in faults and switches, the first
  // round (which finds the connection new) left out.
  struct Rounds {
    std::vector<double> rates;
    double serverFaults = 0, serverSwitches = 0, clientFaults = 0;
  };
  auto rounds = [&] {
    Rounds all;
    all.rates.push_back(rate());
    const Server::Counts server0 = server.counts();
    rusage client0{};
    getrusage(RUSAGE_THREAD, &client0);
    for (int round = 1; round < kRounds; ++round) all.rates.push_back(rate());
    const Server::Counts server1 = server.counts();
    rusage client1{};
    getrusage(RUSAGE_THREAD, &client1);
    const double calls = kCalls * (kRounds - 1);
    all.serverFaults = (server1.faults - server0.faults) / calls;
    all.serverSwitches = (server1.switches - server0.switches) / calls;
    all.clientFaults = (client1.ru_minflt - client0.ru_minflt) / calls;
    std::sort(all.rates.begin(), all.rates.end());
    return all;
  };
  const Rounds before = rounds();
  const std::string text(size_t{64} << 20, 'e');
  for (int echo = 0; echo < 2; ++echo) {
    SvcClient large("Calc");
    large.setStringLimit(size_t{128} << 20);
    ASSERT_EQ(large.connect("127.0.0.1", server.port()), 0);
    large.callBegin();
    char* back = nullptr;
    large << 2 << text.c_str() << svcflush;
    large >> back;
    ASSERT_EQ(large.callEnd(), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::strlen(back), text.size());
    delete[] back;
  }
  const Rounds after = rounds();
  EXPECT_LE(after.serverFaults, before.serverFaults + 0.05) << "server page faults per call";
  EXPECT_LE(after.clientFaults, before.clientFaults + 0.05) << "client page faults per call";
  EXPECT_LE(after.serverSwitches, before.serverSwitches * 1.5 + 0.5)
      << "server context switches per call";
  EXPECT_GE(after.rates[kRounds / 2], before.rates.front() / 2)
      << "calls/s before " << before.rates.front() << " to " << before.rates.back() << ", after "
      << after.rates.front() << " to " << after.rates.back();
}

}  // namespace

}  // namespace memory_test
}  // namespace
