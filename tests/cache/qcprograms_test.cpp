// The cache server and its upstream stand-in as a site runs them: the real tv_cache (without a
// window) in front of the real nv_upstream over a base of the tests, a port forward that leads
// back to the cache, and clients that leave. What is held is read from the programs themselves
// (their sockets in /proc) and what they say from their standard error. Every wait is bounded.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "program_run.h"
#include "session_fixture.h"

namespace {
namespace qcprograms_test {

using namespace cachetest;
using programrun::Connects;
using programrun::Lines;
using programrun::ListensSoon;
using programrun::WaitExit;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kCacheProgram = std::string(NORVA_BINARY_DIR) + "/cache/gui/tv_cache";
const std::string kUpProgram = std::string(NORVA_BINARY_DIR) + "/platform/upstream/nv_upstream";

// The program with its standard output and error in the file.
pid_t Spawn(const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, const fs::path& out) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// The sockets a process holds: each session of the cache holds its client's and its upstream's.
int SocketsOf(pid_t pid) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(entry.path(), linkError);
    if (!linkError && target.string().rfind("socket:", 0) == 0) ++n;
  }
  return n;
}

// The sockets of the process once they have stayed the same for half a second (at most 5 s).
int Settled(pid_t pid) {
  int last = SocketsOf(pid);
  for (int stable = 0, i = 0; stable < 10 && i < 100; ++i) {
    std::this_thread::sleep_for(50ms);
    const int now = SocketsOf(pid);
    stable = now == last ? stable + 1 : 0;
    last = now;
  }
  return last;
}

// A port forward in a process of its own, as a site sets one up: each connection to its port
// gets its own to the target, bytes go both ways, and when either side leaves both are closed.
pid_t StartForward(int port, int target) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(listener, 128) != 0) {
    close(listener);
    return -1;
  }
  const pid_t pid = fork();
  if (pid != 0) {
    close(listener);
    return pid;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::vector<std::pair<int, int>> pairs;
  for (;;) {
    std::vector<pollfd> p{{listener, POLLIN, 0}};
    for (auto [in, out] : pairs) p.push_back({in, POLLIN, 0}), p.push_back({out, POLLIN, 0});
    if (poll(p.data(), p.size(), 100) <= 0) continue;
    std::vector<std::pair<int, int>> kept;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      bool open = true;
      for (int side = 0; side < 2 && open; ++side) {
        if (!(p[1 + 2 * i + static_cast<std::size_t>(side)].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        const int from = side == 0 ? pairs[i].first : pairs[i].second;
        const int to = side == 0 ? pairs[i].second : pairs[i].first;
        char bytes[65536];
        const ssize_t n = recv(from, bytes, sizeof bytes, 0);
        open = n > 0 && send(to, bytes, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
      }
      if (open) {
        kept.push_back(pairs[i]);
      } else {
        close(pairs[i].first);
        close(pairs[i].second);
      }
    }
    pairs.swap(kept);
    if (p[0].revents & POLLIN) {
      const int in = accept(listener, nullptr, nullptr);
      if (in < 0) continue;
      const int out = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in t{};
      t.sin_family = AF_INET;
      t.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      t.sin_port = htons(static_cast<uint16_t>(target));
      if (connect(out, reinterpret_cast<sockaddr*>(&t), sizeof t) != 0) {
        close(in);
        close(out);
        continue;
      }
      pairs.emplace_back(in, out);
    }
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line holding the piece, or -1.
int LineWith(const std::vector<std::string>& lines, const std::string& piece) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(piece) != std::string::npos) return static_cast<int>(i);
  return -1;
}

Words NameRequest(uint32_t id, const std::string& name) {
  const std::vector<int32_t> packed = UpPack(name);
  Words w{4, 0, static_cast<int32_t>(id), static_cast<int32_t>(name.size())};
  w.insert(w.end(), packed.begin(), packed.end());
  w.push_back(0);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

std::string NameInBase(const std::string& base, UpId id) {
  UpStore store(base, UpOpen::kExisting);
  return store.NameOf(id);
}

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcprograms_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    base_ = (dir_ / "base.sqlite").string();
    SeedBase(base_);
    upPort_ = FreePort();
    upstream_ = Spawn({kUpProgram, "-b", base_, "-p", std::to_string(upPort_)}, {},
                      dir_ / "nv_upstream.out");
    ASSERT_TRUE(ListensSoon(upPort_)) << ReadFile(dir_ / "nv_upstream.out");
    cachePort_ = FreePort();
    forwardPort_ = FreePort();
    std::ofstream services(dir_ / "services");
    services << "up " << upPort_ << "/tcp 127.0.0.1\n"
             << "cache " << cachePort_ << "/tcp 127.0.0.1\n";
    // Routes that lead back to the cache, each under a name of its own.
    for (int i = 1; i <= 8; ++i)
      services << "loop" << i << " " << forwardPort_ << "/tcp 127.0.0.1\n";
  }
  void TearDown() override {
    for (pid_t pid : {forward_, cache_, upstream_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      WaitExit(pid, 10s);
    }
    fs::remove_all(dir_);
  }

  // Starts tv_cache with the settings; true once it listens.
  bool StartCache(const std::vector<std::string>& settings) {
    std::vector<std::string> args{kCacheProgram, "/s", "cache"};
    args.insert(args.end(), settings.begin(), settings.end());
    cache_ = Spawn(args,
                   {{"QT_QPA_PLATFORM", "offscreen"},
                    {"TAVO_ADM", std::string(NORVA_SOURCE_DIR) + "/adm"},
                    {"TMPDIR", dir_.string()},
                    {"NORVA_SERVICES_FILE", (dir_ / "services").string()},
                    {"LC_ALL", "C.UTF-8"}},
                   CacheLog());
    return ListensSoon(cachePort_);
  }
  // Stops tv_cache with SIGTERM: its exit status.
  int StopCache() {
    kill(cache_, SIGTERM);
    const int status = WaitExit(cache_, 20s);
    cache_ = -1;
    return status;
  }
  fs::path CacheLog() const { return dir_ / "tv_cache.err"; }

  // A client logged in through the cache to the stand-in.
  std::unique_ptr<TestClient> LoggedIn(const std::string& account) {
    auto c = std::make_unique<TestClient>(cachePort_);
    EXPECT_EQ(c->Login(LoginFor("up", account)).size(), 60u) << account;
    return c;
  }

  fs::path dir_;
  std::string base_;
  int upPort_ = 0, cachePort_ = 0, forwardPort_ = 0;
  pid_t upstream_ = -1, cache_ = -1, forward_ = -1;
};

TEST_F(Programs, RelayLoopsEndOnceTheirClientsHaveLeftAndTheCacheServesAgain) {
  // The upstream's wait (3 s) runs out before the login time (5 s): each hop of a loop that
  // gives up frees a turn that a later hop, still within its own login time, could take.
  constexpr int kLoginSeconds = 5;
  const std::string loop = "Serveur amont <loop1> : l'identification revient au serveur cache";
  const struct {
    const char* what;
    int routes;
    std::vector<std::string> cap;
    std::string told;
  } cases[] = {
      {"one route", 1, {}, loop},
      {"four routes on a cap of 40", 4, {"/n", "40"}, loop},
      // Past the cap the loops are cut short at once: the refused connections unwind them.
      {"eight routes on a cap of 40", 8, {"/n", "40"}, "40 sessions ouvertes, connexion refus"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> settings{"/t", std::to_string(kLoginSeconds), "/w", "3"};
    settings.insert(settings.end(), c.cap.begin(), c.cap.end());
    ASSERT_TRUE(StartCache(settings)) << c.what << ": " << ReadFile(CacheLog());
    // The probes that found it listening are gone once it holds its listener alone.
    const int idle = Settled(cache_);
    forward_ = StartForward(forwardPort_, cachePort_);
    ASSERT_GT(forward_, 0) << c.what;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 1; i <= c.routes; ++i) {
      clients.push_back(std::make_unique<TestClient>(cachePort_));
      Words login = LoginFor("loop" + std::to_string(i), "alice");
      for (int32_t& w : login) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
      ASSERT_TRUE(clients.back()->SendRaw(login.data(), login.size() * 4)) << c.what;
    }
    // The loops hold sessions while their clients wait.
    int most = 0;
    for (const Clock::time_point end = Clock::now() + 2s; Clock::now() < end;) {
      most = std::max(most, SocketsOf(cache_));
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_GT(most, idle + 2 * c.routes) << c.what;
    clients.clear();
    // A hop the forward had begun before the clients left may still reach the cache after the
    // count first falls: the loops have ended only once it stays down.
    const Clock::time_point left = Clock::now();
    for (int down = 0;
         down < 20 && Clock::now() - left < std::chrono::seconds(2 * kLoginSeconds);) {
      down = SocketsOf(cache_) <= idle ? down + 1 : 0;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_LE(SocketsOf(cache_), idle) << c.what << ": sessions still held two login times after "
                                       << "their clients left";
    auto genuine = LoggedIn("bob");
    const Words name = genuine->Request(Words{35, 4, static_cast<int32_t>(kRoad), 0});
    ASSERT_GE(name.size(), 5u) << c.what;
    EXPECT_EQ(name[0], 4) << c.what;
    genuine.reset();
    kill(forward_, SIGKILL);
    WaitExit(forward_, 5s);
    forward_ = -1;
    EXPECT_EQ(StopCache(), 0) << c.what;
    EXPECT_NE(ReadFile(CacheLog()).find(c.told), std::string::npos)
        << c.what << ": " << ReadFile(CacheLog());
    fs::remove(CacheLog());
  }
}

TEST_F(Programs, ASecondStandInOnABaseInUseRefusesToStartAndChangesNothing) {
  ASSERT_TRUE(StartCache({}));
  auto alice = LoggedIn("alice");
  auto bob = LoggedIn("bob");
  ASSERT_EQ(alice->Request(NameRequest(kLane, "ALICE")).back(), 0);
  EXPECT_EQ(bob->Request(NameRequest(kLane, "BOB")).back(), -1);

  // A service manager's restart while the first one still runs, with an account to add.
  const int otherPort = FreePort();
  const pid_t second =
      Spawn({kUpProgram, "-b", base_, "-p", std::to_string(otherPort), "-a", "carol"}, {},
            dir_ / "second.out");
  EXPECT_EQ(WaitExit(second, 5s), 1);
  EXPECT_EQ(ReadFile(dir_ / "second.out"),
            "nv_upstream: base " + base_ + " is in use by another server: not started\n");
  EXPECT_FALSE(Connects(otherPort));
  {
    UpStore store(base_, UpOpen::kExisting);
    EXPECT_FALSE(store.HasAccount("carol"));
  }

  // Alice still holds the lane until she commits; then Bob's change is his to make.
  EXPECT_EQ(bob->Request(NameRequest(kLane, "BOB")).back(), -1);
  ASSERT_EQ(alice->Request(Words{101, 2})[0], 4);
  EXPECT_EQ(NameInBase(base_, kLane), "ALICE");
  ASSERT_EQ(bob->Request(NameRequest(kLane, "BOB")).back(), 0);
  ASSERT_EQ(bob->Request(Words{101, 2})[0], 4);
  EXPECT_EQ(NameInBase(base_, kLane), "BOB");
}

TEST_F(Programs, ManyLoginsInASecondThenAStopWriteTheirCountBeforeTheLastLine) {
  ASSERT_TRUE(StartCache({}));
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(LoggedIn("alice"));
  EXPECT_EQ(StopCache(), 0);
  const std::vector<std::string> lines = Lines(ReadFile(CacheLog()));
  // Each login is a line or is counted in a line that follows it, and every count comes before
  // the last line.
  const std::string login = "Client connect\xC3\xA9 : alice, serveur up, poste-12.";
  const std::string repeated =
      " (ligne r\xC3\xA9p\xC3\xA9t\xC3\xA9"
      "e ";
  const int stopped = LineWith(lines, "serveur arr\xC3\xAAt\xC3\xA9");
  ASSERT_GE(stopped, 0) << ReadFile(CacheLog());
  int written = 0, counted = 0, counts = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (line.ends_with(login)) ++written;
    const std::size_t at = line.find(login + repeated);
    if (at == std::string::npos) continue;
    counted += std::atoi(line.c_str() + at + login.size() + repeated.size());
    ++counts;
    EXPECT_LT(i, stopped) << ReadFile(CacheLog());
  }
  EXPECT_GE(counts, 1) << ReadFile(CacheLog());
  EXPECT_EQ(written + counted, 8) << ReadFile(CacheLog());
}

}  // namespace

}  // namespace qcprograms_test
}  // namespace
