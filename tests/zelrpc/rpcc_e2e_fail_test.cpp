// End to end when the service fails the caller: generated proxies against a dead, a stalled and
// a vanished service return within their deadline, with zero, none or empty, and a status that
// says why.
#include "calc_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace {
namespace rpcc_e2e_fail_test {

namespace {

using namespace std::chrono_literals;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A listening socket on 127.0.0.1 that never accepts by itself.
class RawListener {
 public:
  RawListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd_, 5) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
      return;
    port_ = ntohs(at.sin_port);
  }
  ~RawListener() { stop(); }
  int port() const { return port_; }
  // Takes the waiting client and hangs up on it at once.
  void hangUp() {
    int client = accept(fd_, nullptr, nullptr);
    if (client != -1) close(client);
  }
  void stop() {
    if (fd_ != -1) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

enum class Service { dead, stalled, vanished };

struct Case {
  const char* what;
  Service service;
  SvcCallStatus status;
};

// Named by its words, not its bytes: they hold a pointer, which would give the test another name
// at each listing.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class FailingService : public testing::TestWithParam<Case> {};

TEST_P(FailingService, EveryCallReturnsItsEmptyValueAndTellsWhy) {
  const Case& c = GetParam();
  RawListener listener;
  ASSERT_NE(listener.port(), 0);
  int port = listener.port();
  if (c.service == Service::dead) listener.stop();
  proxy_SciCalc client;
  client.setDeadline(300);
  CaptureStderr();
  client.connect("127.0.0.1", port);
  if (c.service == Service::vanished) listener.hangUp();

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.add(2, 3), 0);
  EXPECT_EQ(client.callStatus(), c.status);
  EXPECT_NE(std::string(client.callReason()), "");
  int length = 7;
  char* greeting = client.greet("Ada", length);
  EXPECT_EQ(greeting, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_NE(client.callStatus(), SvcCallOk);
  int high = 1, low = 1;
  client.split(0x10002, high, low);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 0);
  Flow<int> values;
  values.push_back(3);
  EXPECT_TRUE(client.squares(values).empty());
  EXPECT_EQ(client.half(3.0), 0.0);
  client.reset();  // a call without reply fails all the same
  EXPECT_EQ(client.callStatus(), SvcCallNotConnected);
  auto took = std::chrono::steady_clock::now() - start;
  GetCapturedStderr();
  // The first call may wait its whole deadline; those after it find no connection at once.
  EXPECT_LT(took, 2s) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingService,
    testing::Values(Case{"nothing listens", Service::dead, SvcCallNotConnected},
                    Case{"listens and never answers", Service::stalled, SvcCallTimedOut},
                    Case{"hangs up", Service::vanished, SvcCallBroken}),
    [](const testing::TestParamInfo<Case>& info) {
      switch (info.param.service) {
        case Service::dead: return std::string("Dead");
        case Service::stalled: return std::string("Stalled");
        default: return std::string("Vanished");
      }
    });

}  // namespace

}  // namespace rpcc_e2e_fail_test
}  // namespace
