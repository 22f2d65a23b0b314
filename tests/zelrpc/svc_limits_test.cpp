// A dispatcher under clients that misbehave: silent, trickling, oversized or gone; and the CPU an
// idle or waiting server costs. Deadlines are shortened so that each case stays short.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc.h"
#include "zelrpc/runtime/svcdispatcher.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 0 adds two ints; 1 gives a string's length.
class Calc : public SvcServer {
 public:
  Calc() : SvcServer("Calc") {
    reqRegister(static_cast<SvcHandler>(&Calc::svc_add), 0);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_length), 1);
  }
  std::atomic<int> disconnects{0};
  int disconnect() override {
    ++disconnects;
    return SvcServer::disconnect();
  }

 private:
  void svc_add() {
    int a, b;
    *this >> a >> b;
    *this << a + b << svcflush;
  }
  void svc_length() {
    char* text;
    *this >> text;
    *this << (text ? static_cast<int>(std::strlen(text)) : -1) << svcflush;
    delete[] text;
  }
};

// A raw TCP client to 127.0.0.1 at the port; -1 on failure.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits at most the time for the peer to close the connection (a reset, when it closed with
// bytes unread, counts too).
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte;
  ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The port the system gave the connection's own end.
int LocalPort(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
  return ntohs(local.sin_port);
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Limits : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(calc.listen(0), 0);
    dispatcher.add(&calc);
  }
  // Calls add on a fresh connection; how long it took, or -1 s when it failed.
  std::chrono::milliseconds TimedCall() {
    auto start = Clock::now();
    SvcClient client("Calc");
    client.setDeadline(5000);
    if (client.connect("127.0.0.1", calc.localPort()) != 0) return -1ms;
    client.callBegin();
    int sum = 0;
    client << 0 << 20 << 22 << svcflush;
    client >> sum;
    if (client.callEnd() != 0 || sum != 42) return -1ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }
  Calc calc;
  SvcDispatcher dispatcher;
};

TEST_F(Limits, SilentAndTricklingClientsDelayNoOtherCall) {
  calc.setRequestDeadline(800);
  calc.setIdleTimeout(1200);
  CaptureStderr();
  int silent = Connect(calc.localPort());
  int trickler = Connect(calc.localPort());
  ASSERT_NE(silent, -1);
  ASSERT_NE(trickler, -1);
  // An add request, one byte every 150 ms: whole only after 1.8 s, past the deadline.
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const unsigned char request[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2};
    for (unsigned char byte : request) {
      if (stop || send(trickler, &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(150ms);
    }
  });
  std::this_thread::sleep_for(200ms);  // both are connected and the trickle has begun
  for (int i = 0; i < 3; ++i) {
    auto took = TimedCall();
    EXPECT_GE(took.count(), 0) << "call " << i;
    EXPECT_LT(took, 800ms) << "call " << i;  // never held up to the deadline
  }
  EXPECT_TRUE(ClosedWithin(trickler, 2000ms));  // closed at its request deadline
  EXPECT_TRUE(ClosedWithin(silent, 2000ms));    // closed at its idle time
  stop = true;
  trickle.join();
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("did not complete its request within 800 ms, connection closed"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("idle for 1200 ms, connection closed"), std::string::npos) << log;
  close(silent);
  close(trickler);
  EXPECT_GE(TimedCall().count(), 0);
}

TEST_F(Limits, StringOverTheLimitEndsOnlyThatConnection) {
  calc.setStringLimit(1000);
  SvcClient big("Calc"), other("Calc");
  ASSERT_EQ(big.connect("127.0.0.1", calc.localPort()), 0);
  ASSERT_EQ(other.connect("127.0.0.1", calc.localPort()), 0);
  const int bigPort = LocalPort(big.fd());
  CaptureStderr();
  std::string text(5000, 'x');
  big << 1 << text.c_str() << svcflush;  // the server refuses it from its length alone
  other << 1 << "fits" << svcflush;
  int length = 0;
  other >> length;
  EXPECT_EQ(length, 4);
  big.callBegin();
  big >> length;
  EXPECT_EQ(big.callEnd(), -1);
  EXPECT_EQ(big.callStatus(), SvcCallBroken);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("==> SvcSocket : string of 5000 bytes announced by 127.0.0.1:" +
                     std::to_string(bigPort) + ", over the limit of 1000\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(calc.disconnects, 1);
}

TEST_F(Limits, IdleAndWaitingServersUseNoCpu) {
  struct Case {
    const char* what;
    bool clients;
  } cases[] = {{"idle", false}, {"waiting", true}};
  for (const Case& c : cases) {
    std::vector<int> held;
    if (c.clients) {
      held.push_back(Connect(calc.localPort()));  // connected, silent
      held.push_back(Connect(calc.localPort()));  // a request begun, not finished
      const unsigned char part[6] = {0, 0, 0, 0, 0, 0};
      ASSERT_EQ(send(held.back(), part, sizeof part, MSG_NOSIGNAL), 6);
    }
    std::this_thread::sleep_for(100ms);
    double before = CpuSeconds();
    std::this_thread::sleep_for(2s);
    double used = CpuSeconds() - before;
    EXPECT_LT(used, 0.2) << c.what;  // a busy loop would take the whole 2 s
    for (int fd : held) close(fd);
  }
}

}  // namespace
