// The cache server when its upstream or the route to it misbehaves rather than the client: an
// upstream that never answers (at the login, at a later miss, at a stop), a route that leads back
// to the cache itself, a base held past the stand-in's time, a request left half sent, and texts
// of a login that try to write the log.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cache/qcnet.h"
#include "cache/cache.h"
#include "session_fixture.h"

namespace {
namespace qcupstream_faults_test {

using namespace cachetest;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Words Req(std::initializer_list<int32_t> words) { return Words(words); }

std::string TextOf(const Words& w, std::size_t at, int32_t length) {
  std::string s;
  for (int32_t i = 0; i < length; ++i) {
    const auto word = static_cast<uint32_t>(w.at(at + static_cast<std::size_t>(i / 4)));
    s += static_cast<char>((word >> (24 - 8 * (i % 4))) & 0xFF);
  }
  return s;
}

// A TCP relay on 127.0.0.1 to a target port: each connection gets its own to the target, and
// bytes go both ways until either side closes, or nowhere while stalled.
class Relay {
 public:
  explicit Relay(int target) : target_(target) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 64);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    for (auto [a, b] : pairs_) close(a), close(b);
    close(listen_);
  }
  int Port() const { return port_; }
  void Stall(bool on) { stalled_ = on; }
  int Opened() const { return opened_; }

 private:
  void Loop() {
    while (!stop_) {
      std::vector<pollfd> p{{listen_, POLLIN, 0}};
      for (auto [a, b] : pairs_) p.push_back({a, POLLIN, 0}), p.push_back({b, POLLIN, 0});
      if (poll(p.data(), p.size(), 20) <= 0) continue;
      if (p[0].revents & POLLIN) Accept();
      if (stalled_) continue;
      for (std::size_t i = 1; i < p.size(); ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto& pair = pairs_[(i - 1) / 2];
        const int from = i % 2 == 1 ? pair.first : pair.second;
        const int to = i % 2 == 1 ? pair.second : pair.first;
        char bytes[65536];
        const ssize_t n = recv(from, bytes, sizeof bytes, 0);
        if (n <= 0 || send(to, bytes, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
          shutdown(pair.first, SHUT_RDWR);
          shutdown(pair.second, SHUT_RDWR);
        }
      }
    }
  }
  void Accept() {
    const int in = accept(listen_, nullptr, nullptr);
    if (in < 0) return;
    const int out = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(target_));
    if (connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(in);
      close(out);
      return;
    }
    ++opened_;
    pairs_.emplace_back(in, out);
  }

  int target_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stalled_{false};
  std::atomic<int> opened_{0};
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
};

// A port that accepts connections (the system's queue does) and never answers.
class SilentPort {
 public:
  SilentPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 64);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~SilentPort() { close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class UpstreamFaults : public CacheSession {
 protected:
  void TearDown() override {
    CacheSession::TearDown();
    QCParams::Reset();
    NetSetMessageDeadline(kNetMessageDeadlineMs);
  }
  // Adds a service of the name at the port to the services file.
  void AddService(const std::string& name, int port) {
    std::ofstream(dir_ / "services", std::ios::app) << name << " " << port << "/tcp 127.0.0.1\n";
  }
  double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  }
};

TEST_F(UpstreamFaults, SilentUpstreamClosesTheLoginAtTheDeadline) {
  QCParams::Set('w', "1");
  SilentPort silent;
  AddService("silentup", silent.Port());
  TestClient c(cachePort_);
  const auto start = Clock::now();
  EXPECT_TRUE(c.Login(LoginFor("silentup", "alice")).empty());
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_TRUE(Logged("Serveur amont <silentup> : identification sans r\xE9ponse en 1 secondes"));
}

TEST_F(UpstreamFaults, StalledUpstreamAnswersAMissWithAnErrorAndEndsTheSession) {
  QCParams::Set('w', "1");
  Relay relay(upstream_->Port());
  AddService("relayup", relay.Port());
  TestClient c(cachePort_);
  ASSERT_EQ(c.Login(LoginFor("relayup", "alice")).size(), 60u);
  relay.Stall(true);
  const auto start = Clock::now();
  const Words reply = c.Request(Req({35, 4, static_cast<int32_t>(kHouse), 0}));
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply.back(), -1);
  EXPECT_TRUE(c.Closed());
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_TRUE(Logged("Serveur amont <relayup> : requ\xEAte 38 sans r\xE9ponse en 1 secondes"));
}

TEST_F(UpstreamFaults, StopEndsSessionsWaitingOnASilentUpstreamAtOnce) {
  // The default wait (30 s) would hold the stop; the stop does not wait for it.
  Relay relay(upstream_->Port());
  AddService("relayup", relay.Port());
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<TestClient>(cachePort_));
    ASSERT_EQ(clients.back()->Login(LoginFor("relayup", "alice")).size(), 60u);
  }
  relay.Stall(true);
  for (auto& c : clients)
    ASSERT_TRUE(c->SendRaw(Req({35, 4, static_cast<int32_t>(kHouse), 0}).data(), 16));
  std::this_thread::sleep_for(300ms);
  const auto start = Clock::now();
  server_.reset();
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST_F(UpstreamFaults, LoginRelayedBackToTheCacheStopsAtTheDepthAndUnwinds) {
  QCParams::Set('t', "2");
  Relay relay(cachePort_);
  AddService("loopup", relay.Port());
  TestClient c(cachePort_);
  ASSERT_TRUE(c.Connected());
  Words login = LoginFor("loopup", "alice");
  for (int32_t& w : login) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
  ASSERT_TRUE(c.SendRaw(login.data(), login.size() * 4));
  int most = 0;
  const auto start = Clock::now();
  while (SecondsSince(start) < 4.0) {
    most = std::max(most, server_->SessionCount());
    std::this_thread::sleep_for(20ms);
  }
  // The client's login, 8 relayed with the same texts, and the one refused at the depth.
  EXPECT_LE(most, 10);
  EXPECT_LE(relay.Opened(), 9);
  EXPECT_TRUE(c.Closed());
  EXPECT_TRUE(Logged("Serveur amont <loopup> : l'identification revient au serveur cache"));
  // Everything unwinds.
  for (int i = 0; i < 100 && server_->SessionCount() > 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_->SessionCount(), 0);
}

TEST_F(UpstreamFaults, SameLoginsAtOnceAreAllServed) {
  std::vector<std::thread> threads;
  std::atomic<int> served{0};
  for (int i = 0; i < 24; ++i)
    threads.emplace_back([&] {
      TestClient c(cachePort_);
      if (c.Login(LoginFor(kUpService, "alice")).size() == 60u) ++served;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(served, 24);
}

TEST_F(UpstreamFaults, BaseHeldPastTheStandInsTimeIsAnUpstreamFailureNotRefusedOrUnknown) {
  // The stand-in of this test waits 200 ms for a busy base.
  upstream_->Stop();
  UpServerHooks hooks;
  hooks.busyMs = 200;
  hooks.log = [](const std::string&) {};
  UpServer quick(base_, hooks);
  ASSERT_EQ(quick.Start("127.0.0.1", 0), 0);
  AddService("quickup", quick.Port());
  TestClient c(cachePort_);
  ASSERT_EQ(c.Login(LoginFor("quickup", "alice")).size(), 60u);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(base_.c_str(), &holder), SQLITE_OK);
  // SQLite's write lock, held by another program past the stand-in's time.
  const int held = sqlite3_exec(holder,
                                "BEGIN IMMEDIATE; UPDATE setting SET value = value WHERE key = "
                                "'value70';",
                                nullptr, nullptr, nullptr);
  // The writability check takes a lock: a write that must wait for the base.
  const Words reply = c.Request(Req({79, 4, static_cast<int32_t>(kHouse), 0}));
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_EQ(held, SQLITE_OK);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply.back(), -1);
  EXPECT_TRUE(
      Logged("Serveur amont <quickup> : la requ\xEAte 79 a \xE9"
             "chou\xE9"));
  EXPECT_FALSE(windowLines_.Contains("inconnu"));
  EXPECT_FALSE(windowLines_.Contains("n'est pas modifiable"));
  // The base free again, the same session reads the object.
  const Words name = c.Request(Req({35, 4, static_cast<int32_t>(kHouse), 0}));
  ASSERT_GE(name.size(), 5u);
  EXPECT_EQ(TextOf(name, 4, name[3]), "B1");
}

TEST_F(UpstreamFaults, HalfSentRequestIsClosedAtTheMessageDeadline) {
  NetSetMessageDeadline(500);
  QCParams::Set('i', "30");
  auto c = LoggedIn();
  const Words request = Req({35, 4, static_cast<int32_t>(kHouse), 0});
  ASSERT_TRUE(c->SendRaw(request.data(), 3));
  const auto start = Clock::now();
  EXPECT_TRUE(c->Closed());
  EXPECT_LT(SecondsSince(start), 4.0);
  EXPECT_TRUE(Logged("message commenc\xE9 et non termin\xE9"));
}

TEST_F(UpstreamFaults, LoginTextsCannotWriteALineOfTheirOwn) {
  const std::string forged = "x\n2026-01-01 00:00:00 Client connect\xE9 : root, serveur korvup";
  TestClient c(cachePort_);
  EXPECT_TRUE(c.Login(LoginFor(forged.substr(0, 63), "alice")).empty());
  EXPECT_TRUE(Logged("x\\x0A2026-01-01"));
  for (const std::string& line : windowLines_.Lines())
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(UpstreamFaults, RequestSeventyThreeWithoutNamesIsAnswered) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Request(Req({73, 5, 5, 5, 0})), (Words{4, 5, 5, 5, 0}));
  const Words bare = c->Request(Req({73, 2}));
  ASSERT_EQ(bare.size(), 5u);
  EXPECT_EQ(bare[0], 4);
}

}  // namespace

namespace {

// A base as the sqlite3 shell leaves it: SQLite's default rollback journal.
class JournalBase : public UpstreamFaults {
 protected:
  void Seed() override {
    CacheSession::Seed();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(base_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

Words NameChange(uint32_t id, const std::string& name) {
  Words w{4, 0, static_cast<int32_t>(id), static_cast<int32_t>(name.size())};
  for (std::size_t i = 0; i < name.size(); i += 4) {
    uint32_t word = 0x20202020u;
    for (std::size_t k = 0; k < 4 && i + k < name.size(); ++k)
      word = (word & ~(0xFFu << (24 - 8 * k))) |
             (static_cast<uint32_t>(static_cast<unsigned char>(name[i + k])) << (24 - 8 * k));
    w.push_back(static_cast<int32_t>(word));
  }
  w.push_back(0);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

TEST_F(JournalBase, ReadsOfExistingObjectsNeverFailUnderConcurrentWrites) {
  std::atomic<int> readErrors{0}, reads{0}, failedLogins{0};
  std::vector<std::thread> clients;
  const auto end = Clock::now() + 3s;
  for (int n = 0; n < 12; ++n)
    clients.emplace_back([&, n] {
      TestClient c(cachePort_);
      if (c.Login(LoginFor(kUpService, "alice")).size() != 60u) {
        ++failedLogins;
        return;
      }
      const uint32_t ids[] = {kRoad, kLane, kHouse};
      for (int i = 0; Clock::now() < end; ++i) {
        const uint32_t id = ids[(i + n) % 3];
        if (i % 5 == 4) {
          c.Request(NameChange(id, "N" + std::to_string(n) + "-" + std::to_string(i)));
          c.Request(Req({i % 10 == 4 ? 101 : 102, 2}));
          continue;
        }
        // Other sessions' commits invalidate what this session cached: reads keep reaching the
        // upstream while it writes.
        const Words reply = c.Request(Req({32, 6, static_cast<int32_t>(id), 1, 100, 0}));
        ++reads;
        if (reply.size() < 7 || reply[0] != 4 || reply.back() == -1) ++readErrors;
      }
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(failedLogins, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(readErrors, 0);
  EXPECT_FALSE(windowLines_.Contains("inconnu"));
}

TEST_F(UpstreamFaults, MissingParameterFileIsSaidOncePerService) {
  for (int i = 0; i < 3; ++i) LoggedIn();
  Relay relay(upstream_->Port());
  AddService("relayup", relay.Port());
  for (int i = 0; i < 2; ++i) {
    TestClient c(cachePort_);
    ASSERT_EQ(c.Login(LoginFor("relayup", "alice")).size(), 60u);
  }
  int korvtest = 0, relayup = 0;
  for (const std::string& line : windowLines_.Lines()) {
    if (line.find("korvtest.qcp") != std::string::npos) ++korvtest;
    if (line.find("relayup.qcp") != std::string::npos) ++relayup;
  }
  EXPECT_LE(korvtest, 1);
  EXPECT_EQ(relayup, 1);
}

}  // namespace

}  // namespace qcupstream_faults_test
}  // namespace
