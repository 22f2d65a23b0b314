// End-to-end fixture of the cache server: a stand-in upstream over a fresh SQLite base, the cache
// server listening on a free port of 127.0.0.1 under a service of the test's own services file,
// and a test client speaking the word protocol to it. Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cache/qcclient.h"
#include "cache/qcmes.h"
#include "cache/qcserver.h"
#include "cache/qcservices.h"
#include "log_capture.h"
#include "platform/upstream/upstream.h"
#include "../platform/up_recording.h"

namespace cachetest {

namespace fs = std::filesystem;
using Words = std::vector<int32_t>;

constexpr UpId kRoad = 0x00010001u, kLane = 0x00010002u, kHouse = 0x00010003u;
constexpr UpId kUnknown = 0x00777777u;
constexpr int kWaitMs = 10000;

inline std::string ClassName(const std::string& shortName) {
  return std::string(17, '_') + shortName;
}

// A port of 127.0.0.1 that nothing holds at the time of asking, below the range the system
// hands out for outgoing connections (so that no client of a parallel test takes it meanwhile).
inline int FreePort() {
  static std::mt19937 random(static_cast<unsigned>(getpid()) ^
                             static_cast<unsigned>(time(nullptr)));
  for (;;) {
    const int port = 20000 + static_cast<int>(random() % 12000);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (free) return port;
  }
}

// True once the server's socket listens; false when its accept thread ended without it.
inline bool Listening(QCServer& server) {
  for (int i = 0; i < kWaitMs / 10; ++i) {
    int on = 0;
    socklen_t len = sizeof on;
    if (server.Handle() > 0 &&
        getsockopt(server.Handle(), SOL_SOCKET, SO_ACCEPTCONN, &on, &len) == 0 && on)
      return true;
    if (server.State() == QCThread::kEnded) return false;
    usleep(10000);
  }
  return false;
}

// The login of a client: upstream service at byte 48, texts at bytes 112 and 176 (the account).
inline Words LoginFor(const std::string& service, const std::string& account, int32_t more = 0) {
  Words w(60, 0);
  w[0] = more;
  w[1] = 60;
  w[2] = 7;
  w[8] = 0;
  std::memcpy(reinterpret_cast<char*>(w.data()) + 48, service.data(), service.size());
  std::memcpy(reinterpret_cast<char*>(w.data()) + 112, "poste-12", 8);
  std::memcpy(reinterpret_cast<char*>(w.data()) + 176, account.data(), account.size());
  return w;
}

// The base of the tests: two accounts, the base's settings, class ranges and slots, two class
// objects, a road with a lane as its son and a house in relation, and the road's data.
inline void SeedBase(const std::string& base) {
  UpStore s(base, UpOpen::kCreate);
  s.Begin();
  s.AddAccount("alice");
  s.AddAccount("bob");
  s.SetSettingText("base_name", "CADASTRE COMMUNAL");
  s.SetSetting("value70", 70);
  s.SetSetting("value15", 0);
  s.SetSetting("scale100", 2599);
  for (auto [k, v] :
       {std::pair{"window_x0", 100}, {"window_y0", 200}, {"window_x1", 999}, {"window_y1", 1999}})
    s.SetSetting(k, v);
  s.AddClassRange(1, 1, 1);
  s.AddClassRange(2, 2, 4);
  s.AddClassRange(3, 6, 16);
  for (int slot = 0; slot < 21; ++slot) s.SetClassSlot(slot, 0x00200000u + static_cast<UpId>(slot));
  s.AddObject(0x00300001u, UpTypeClass, ClassName("ROUTE"));
  s.SetClassNumber(0x00300001u, 2);
  s.AddObject(0x00300002u, UpTypeClass, ClassName("BATI"));
  s.SetClassNumber(0x00300002u, 1);
  s.AddObject(0x00400001u, UpTypeMark);
  s.AddObject(kRoad, 2, "R1", {2, 4, 0x10000000, 4, 7, 8, -1});
  s.AddObject(kLane, 2, "R2", {2, 4, 0x10000000, 4, 9, 9, -1});
  s.AddObject(kHouse, 1, "B1", {1, 4, 0x10000000, 4, 3, 3, -1});
  s.AddSon(kRoad, kLane);
  s.AddRelation(kRoad, 0x40000005, kHouse);
  s.SetData(kRoad, {11, 12, 13});
  s.Commit();
}

// A client of the cache server speaking the word protocol.
class TestClient {
 public:
  explicit TestClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~TestClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool Connected() const { return connected_; }

  // Sends a login in network order; the reply converted back, or empty when the connection
  // closed without one.
  Words Login(Words login) {
    for (int32_t& w : login) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
    if (!SendBytes(login.data(), login.size() * 4)) return {};
    Words reply(60);
    if (!RecvBytes(reply.data(), reply.size() * 4)) return {};
    for (int32_t& w : reply) w = static_cast<int32_t>(ntohl(static_cast<uint32_t>(w)));
    return reply;
  }
  // Sends the words as they are; the framed reply, or empty when the connection closed first.
  Words Request(const Words& request) {
    if (!SendBytes(request.data(), request.size() * 4)) return {};
    Words reply(2);
    if (!RecvBytes(reply.data(), 8)) return {};
    const int32_t length = reply[1];
    if (length > 2) {
      reply.resize(static_cast<std::size_t>(length));
      if (!RecvBytes(reply.data() + 2, (reply.size() - 2) * 4)) return {};
    }
    return reply;
  }
  bool SendRaw(const void* data, std::size_t n) { return SendBytes(data, n); }
  // True when the server closed the connection (within the bounded wait).
  bool Closed() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) != 1) return false;
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }

 private:
  bool SendBytes(const void* data, std::size_t n) {
    return send(fd_, data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
  }
  bool RecvBytes(void* data, std::size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
      pollfd pf{fd_, POLLIN, 0};
      if (poll(&pf, 1, kWaitMs) != 1) return false;
      const ssize_t got = recv(fd_, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<std::size_t>(got);
    }
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
};

class CacheSession : public ::testing::Test {
 protected:
  static constexpr const char* kCacheService = "cachetest";
  static constexpr const char* kUpService = "korvtest";

  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcsession_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    base_ = (dir_ / "base.sqlite").string();
    Seed();
    upstream_ = std::make_unique<RecordingUpServer>(base_);
    ASSERT_EQ(upstream_->Start("127.0.0.1", 0), 0) << upstream_->Error();
    setenv("TAVO_ADM", dir_.c_str(), 1);
    QCMes::Init((std::string(NORVA_SOURCE_DIR) + "/adm/TavoCache.mes").c_str(), "QC", &window_,
                &file_);
    // A parallel test may take the port between the choice and the bind: choose again.
    for (int attempt = 0; attempt < 20 && !server_; ++attempt) {
      cachePort_ = FreePort();
      std::ofstream(dir_ / "services")
          << kUpService << " " << upstream_->Port() << "/tcp 127.0.0.1\n"
          << kCacheService << " " << cachePort_ << "/tcp 127.0.0.1\n";
      QCServicesSetFile((dir_ / "services").string());
      server_ = std::make_unique<QCServer>(kCacheService,
                                           [](int socket, const QCListenPoint& self) -> QCSocket* {
                                             return new QCClient(socket, self);
                                           });
      if (server_->Bound() != 1 || server_->Start(1) != 1 || !Listening(*server_)) server_.reset();
    }
    ASSERT_TRUE(server_);
  }
  void TearDown() override {
    server_.reset();
    if (upstream_) upstream_->Stop();
    QCMes::Term();
    fs::remove_all(dir_);
  }

  virtual void Seed() { SeedBase(base_); }

  std::unique_ptr<TestClient> LoggedIn(const std::string& account = "alice") {
    auto c = std::make_unique<TestClient>(cachePort_);
    EXPECT_TRUE(c->Connected());
    const Words reply = c->Login(LoginFor(kUpService, account));
    EXPECT_EQ(reply.size(), 60u);
    return c;
  }
  // The upstream's requests since the last call.
  std::vector<int> UpstreamRequests() {
    std::vector<int> r = upstream_->Requests();
    upstream_->ClearRequests();
    return r;
  }
  // Waits (bounded) until the log holds a line with the piece.
  bool Logged(const std::string& piece) {
    for (int i = 0; i < kWaitMs / 20; ++i) {
      if (windowLines_.Contains(piece)) return true;
      usleep(20000);
    }
    return false;
  }

  fs::path dir_;
  std::string base_;
  int cachePort_ = 0;
  std::unique_ptr<RecordingUpServer> upstream_;
  std::unique_ptr<QCServer> server_;
  LineCapture windowLines_;
  std::ostream window_{&windowLines_};
  std::ostringstream file_;
};

}  // namespace cachetest
