// What keeps the cache server running for months under any client: sessions give back their
// threads and memory, a login never leads the cache back to itself, a silent connection is
// closed, and a request whose counts do not fit it is refused whole.
#include <fstream>

#include "cache/cache.h"
#include "session_fixture.h"

namespace {
namespace qcsession_limits_test {

using namespace cachetest;

namespace {

long ThreadCount() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Threads:", 0) == 0) return std::stol(line.substr(8));
  return -1;
}

class CacheLimits : public CacheSession {
 protected:
  void TearDown() override {
    QCParams::Reset();
    CacheSession::TearDown();
  }
  // Adds entries to the test's services file.
  void AddServices(const std::string& lines) {
    std::ofstream(dir_ / "services", std::ios::app) << lines;
  }
  bool SessionsSettle(long threads) {
    for (int i = 0; i < kWaitMs / 5; ++i) {
      if (server_->SessionCount() == 0 && ThreadCount() == threads) return true;
      usleep(5000);
    }
    return false;
  }
};

TEST_F(CacheLimits, EndedSessionsAreReaped) {
  const long threads = ThreadCount();
  for (int i = 0; i < 60; ++i) {
    auto c = LoggedIn(i % 2 == 0 ? "alice" : "bob");
    ASSERT_EQ(c->Request({82, 3, 0})[0], 4);
  }
  EXPECT_TRUE(SessionsSettle(threads))
      << ThreadCount() << " threads, " << server_->SessionCount() << " sessions";
  EXPECT_TRUE(Logged("Fin de session : bob, serveur korvtest, poste-12"));
}

TEST_F(CacheLimits, LoginLeadingBackToTheCacheByAnotherNameIsRefused) {
  AddServices("loop3 " + std::to_string(cachePort_) + "/tcp 127.0.0.1\n" + "loopany " +
              std::to_string(cachePort_) + "/tcp 0.0.0.0\n");
  for (const char* service : {"loop3", "loopany"}) {
    TestClient c(cachePort_);
    ASSERT_TRUE(c.Connected());
    EXPECT_TRUE(c.Login(LoginFor(service, "alice")).empty()) << service;
    EXPECT_TRUE(Logged(std::string("Serveur amont <") + service + ">")) << service;
  }
  // Refused at once: no session of the cache's own was ever made, and it still listens.
  EXPECT_FALSE(windowLines_.Contains("Client connect\xE9"));
  EXPECT_EQ(LoggedIn()->Request({82, 3, 0})[0], 4);
}

TEST_F(CacheLimits, ConnectionWithoutLoginIsClosedAtTheLoginTime) {
  QCParams::Set('t', "1");
  TestClient silent(cachePort_);
  ASSERT_TRUE(silent.Connected());
  EXPECT_TRUE(silent.Closed());
  EXPECT_TRUE(Logged("aucune identification en 1 secondes"));
  // A client that logs in within the time is served.
  EXPECT_EQ(LoggedIn()->Request({82, 3, 0})[0], 4);
}

TEST_F(CacheLimits, IdleSessionIsClosedOnlyWhenAnIdleTimeIsSet) {
  auto kept = LoggedIn();
  usleep(1200000);
  EXPECT_EQ(kept->Request({82, 3, 0})[0], 4);
  QCParams::Set('i', "1");
  auto idle = LoggedIn("bob");
  ASSERT_EQ(idle->Request({82, 3, 0})[0], 4);
  EXPECT_TRUE(idle->Closed());
  EXPECT_TRUE(Logged("Session bob, serveur korvtest, poste-12 : inactive depuis 1 secondes"));
}

TEST_F(CacheLimits, CountsThatDoNotFitTheRequestAreRefusedAndChangeNothing) {
  auto c = LoggedIn();
  const int32_t road = static_cast<int32_t>(kRoad);
  const struct {
    const char* what;
    Words request;
  } cases[] = {
      {"values: 2^31-1", {1, 7, road, INT32_MAX, 1, 2, 0}},
      {"values: -5", {1, 7, road, -5, 1, 2, 0}},
      {"values: more than sent", {1, 7, road, 10, 1, 2, 0}},
      {"data: more than sent", {10, 6, road, 3, 1, 2}},
      {"data: -5", {10, 6, road, -5, 1, 2}},
      {"name: longer than sent", {4, 6, road, 9, 0x41424344, 0}},
      {"name: -5", {4, 6, road, -5, 0x41424344, 0}},
      {"date: 2^31-1", {66, 6, road, INT32_MAX, 0x41424344, 0}},
      {"search: longer than sent", {27, 6, 100, 0x52312020, 0, 0}},
      {"values asked: -5", {32, 6, road, 1, -5, 0}},
      {"name slots: short", {95, 10, 32, 0x41424344, 0x20202020, 0, 0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    const Words reply = c->Request(k.request);
    ASSERT_EQ(reply.size(), k.request.size()) << k.what;
    EXPECT_EQ(reply[0], k.request[0]) << k.what;
    EXPECT_EQ(reply.back(), -1) << k.what;
  }
  EXPECT_TRUE(Logged("les nombres annonc\xE9s ne tiennent pas dans le message"));
  // Nothing was kept: the values and name are the upstream's, and a commit writes nothing.
  EXPECT_EQ(c->Request({32, 6, road, 1, 100, 0}),
            (Words{4, 14, road, 1, 100, 7, 2, 4, 0x10000000, 4, 7, 8, -1, 0}));
  const Words name = c->Request({35, 4, road, 0});
  EXPECT_EQ(name, (Words{4, 6, road, 2, 0x52312020, 0}));
  UpstreamRequests();
  ASSERT_EQ(c->Request({101, 2})[0], 4);
  for (int code : UpstreamRequests()) EXPECT_TRUE(code != 1 && code != 4 && code != 10) << code;
}

}  // namespace

}  // namespace qcsession_limits_test
}  // namespace
