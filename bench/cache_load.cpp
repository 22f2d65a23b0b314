// The cache server under load, as its clients see it: the real tv_cache (run without a window)
// in front of the real nv_upstream over a fresh base, with an optional delay added to every
// request on the way to the upstream (a relay in this program), and N clients of the word
// protocol that check every reply against what the base holds.
// Usage: bench_cache_load MODE [options]
//   load       N clients (--clients, 8) for --seconds (10): requests/s, latency percentiles,
//              errors, the server's memory and threads
//   soak       --sessions (100000) logins and logouts by --clients loops: the server's memory
//              after the first hundred sessions and along the way
//   malformed  --bad (10000) malformed messages from one client while --clients well-formed
//              clients run: their wrong replies must be 0
//   speedup    the same read through the cache and straight to the upstream, --clients each,
//              interleaved, three rounds, at the delay of --delay-ms: requests/s and the ratio
//   login      --sessions (200) logins one after another through the cache and straight to the
//              upstream (each a login and the session number, then the close), interleaved,
//              three rounds: each one's median time and the ratio; the wall-clock times of each
//              round's logins through the cache are printed, to match with a trace of the upstream
//   mixed      --clients (256) for --seconds (120), --rounds (3) times, over --objects (2000)
//              objects of a base made in rollback-journal mode: reads with keys drawn from a
//              skewed distribution (most of them cache misses at first), reads of ids that do
//              not exist, and every 20th request a name change followed by a commit or a
//              rollback; with --fault kill the upstream is killed a third of the way in and
//              restarted 2 s later, with --fault stall it is stopped for --stall (10) seconds
//              (tv_cache runs with /w --wait, 30). Per kind: count, errors, latency percentiles;
//              errors before, during and after the fault; min/median/max over the rounds. Each
//              commit acknowledged is then looked for in the base (lost when the object holds
//              neither its name nor that of a later change whose commit was not answered), and the
//              lines the cache logged in the round are counted per 1,000 requests.
// Options: --delay-ms D (0), --tv PATH, --up PATH, --adm DIR (defaults: this build's programs).
// Run it from a scratch directory: the two servers' logs go to bench_cache_load.*.log there.
#include "platform/upstream/upstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Words = std::vector<int32_t>;

constexpr UpId kObject = 0x00010001u;
const Words kValues = {2, 4, 0x10000000, 4, 7, 8, -1, 11, 12, 13};
// How long a client waits for a reply: longer than the cache's own wait on the upstream in the
// mixed workload, where answers may wait for the base.
int replyWaitMs = 10000;

struct Options {
  std::string mode;
  int clients = 8;
  double seconds = 10;
  long sessions = 100000;
  long bad = 10000;
  int delayMs = 0;
  int objects = 2000;
  int rounds = 3;
  int waitS = 30;
  int stallS = 10;
  std::string fault;  // "", "kill" or "stall"
  std::string tv = NORVA_BINARY_DIR "/cache/gui/tv_cache";
  std::string up = NORVA_BINARY_DIR "/platform/upstream/nv_upstream";
  std::string adm = NORVA_SOURCE_DIR "/adm";
};

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool SendAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool RecvAll(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    pollfd pf{fd, POLLIN, 0};
    if (poll(&pf, 1, replyWaitMs) != 1) return false;
    const ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// One client connection speaking the word protocol (to the cache or straight to the upstream).
class Conn {
 public:
  explicit Conn(int port) : fd_(ConnectTo(port)) {}
  ~Conn() {
    if (fd_ >= 0) close(fd_);
  }
  bool Login(const std::string& service) {
    Words w(60, 0);
    w[1] = 60;
    std::memcpy(reinterpret_cast<char*>(w.data()) + 48, service.data(), service.size());
    std::memcpy(reinterpret_cast<char*>(w.data()) + 112, "bench", 5);
    std::memcpy(reinterpret_cast<char*>(w.data()) + 176, "bench", 5);
    for (int32_t& x : w) x = static_cast<int32_t>(htonl(static_cast<uint32_t>(x)));
    if (fd_ < 0 || !SendAll(fd_, w.data(), w.size() * 4) || !RecvAll(fd_, w.data(), w.size() * 4))
      return false;
    return ntohl(static_cast<uint32_t>(w[4])) != 0;
  }
  // The framed reply, or empty when the connection failed.
  Words Call(const Words& request) {
    Words reply(2);
    if (fd_ < 0 || !SendAll(fd_, request.data(), request.size() * 4) ||
        !RecvAll(fd_, reply.data(), 8))
      return {};
    if (reply[1] > 2 && reply[1] <= 16384) {
      reply.resize(static_cast<std::size_t>(reply[1]));
      if (!RecvAll(fd_, reply.data() + 2, (reply.size() - 2) * 4)) return {};
    }
    return reply;
  }
  bool Send(const Words& words) { return fd_ >= 0 && SendAll(fd_, words.data(), words.size() * 4); }

 private:
  int fd_;
};

// The mixed workload's objects: ids from kMixedFirst, class number 2, values of their own.
constexpr UpId kMixedFirst = 0x00020000u;
Words MixedValues(int i) { return {2, 4, 0x10000000, 4, i, i * 7, -1}; }

// The read both paths serve: the object's values from the first, at most 100.
const Words kRead = {32, 6, static_cast<int32_t>(kObject), 1, 100, 0};

// The cache's reply ends with one more word (0) than the upstream's answer.
bool ReadIsRight(const Words& reply) {
  if (reply.size() < kValues.size() + 6 || reply[0] != 4 ||
      reply[5] != static_cast<int32_t>(kValues.size()))
    return false;
  return std::equal(kValues.begin(), kValues.end(), reply.begin() + 6);
}

// Relays connections to the upstream, holding each chunk bound for it for the delay.
class DelayRelay {
 public:
  DelayRelay(int upstreamPort, int delayMs) : upstream_(upstreamPort), delay_(delayMs) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, SOMAXCONN);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    std::thread([this] { Accept(); }).detach();
  }
  int Port() const { return port_; }

 private:
  void Accept() {
    for (;;) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int server = ConnectTo(upstream_);
      if (server < 0) {
        close(client);
        continue;
      }
      const int on = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // Each direction owns its descriptors, so that either side may close first.
      const int serverBack = dup(server), clientBack = dup(client);
      std::thread([=, this] { Pump(client, server, delay_); }).detach();
      std::thread([=] { Pump(serverBack, clientBack, 0); }).detach();
    }
  }
  static void Pump(int from, int to, int delayMs) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = recv(from, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      if (!SendAll(to, buffer, static_cast<std::size_t>(n))) break;
    }
    shutdown(to, SHUT_WR);
    close(from);
    close(to);
  }
  int listener_ = -1;
  int port_ = 0;
  int upstream_;
  int delay_;
};

// The program with its standard output and error appended to the log file.
pid_t Spawn(const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

long StatusOf(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// The two servers, their services file and the base, in a scratch directory.
struct Site {
  fs::path dir;
  std::vector<std::string> upArgs;
  pid_t upstream = -1, cache = -1;
  int upPort = 0, cachePort = 0;
  std::unique_ptr<DelayRelay> relay;

  bool Start(const Options& o) {
    dir = fs::temp_directory_path() / ("bench_cache_load_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string base = (dir / "base.sqlite").string();
    {
      UpStore s(base, UpOpen::kCreate);
      s.Begin();
      s.AddAccount("bench");
      s.SetSettingText("base_name", "BENCH");
      s.AddClassRange(1, 1, 1);
      s.AddClassRange(2, 2, 4);
      for (int slot = 0; slot < 5; ++slot)
        s.SetClassSlot(slot, 0x00200000u + static_cast<UpId>(slot));
      // The object's type is class number 2, whose class object the cache needs.
      s.AddObject(0x00300001u, UpTypeClass, std::string(17, '_') + "ROUTE");
      s.SetClassNumber(0x00300001u, 2);
      s.AddObject(kObject, 2, "R1", kValues);
      if (o.mode == "mixed")
        for (int i = 0; i < o.objects; ++i)
          s.AddObject(kMixedFirst + static_cast<UpId>(i), 2, "M" + std::to_string(i),
                      MixedValues(i));
      s.Commit();
    }
    if (o.mode == "mixed") {
      // What the sqlite3 shell and a simple seeding script leave: SQLite's default journal.
      sqlite3* db = nullptr;
      if (sqlite3_open(base.c_str(), &db) != SQLITE_OK ||
          sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
      sqlite3_close(db);
    }
    upPort = FreePort();
    upArgs = {o.up, "-b", base, "-p", std::to_string(upPort), "-a", "bench"};
    upstream = Spawn(upArgs, {}, LogFile("nv_upstream"));
    if (!WaitListening(upPort)) return false;
    int reached = upPort;
    if (o.delayMs > 0) {
      relay = std::make_unique<DelayRelay>(upPort, o.delayMs);
      reached = relay->Port();
    }
    cachePort = FreePort();
    std::ofstream(dir / "services") << "benchup " << reached << "/tcp 127.0.0.1\n"
                                    << "benchcache " << cachePort << "/tcp 127.0.0.1\n";
    std::vector<std::string> tvArgs = {o.tv, "/s", "benchcache"};
    if (o.mode == "mixed") tvArgs.insert(tvArgs.end(), {"/w", std::to_string(o.waitS)});
    cache = Spawn(tvArgs,
                  {{"QT_QPA_PLATFORM", "offscreen"},
                   {"TAVO_ADM", o.adm},
                   {"TMPDIR", dir.string()},
                   {"NORVA_SERVICES_FILE", (dir / "services").string()}},
                  LogFile("tv_cache"));
    return WaitListening(cachePort);
  }
  // The servers' logs are kept beside the working directory's other files.
  static std::string LogFile(const std::string& program) {
    return (fs::current_path() / ("bench_cache_load." + program + ".log")).string();
  }
  // Kills the upstream at once (SIGKILL, as a crash) and, after the pause, starts it again on
  // the same base and port.
  bool RestartUpstream(int pauseMs) {
    kill(upstream, SIGKILL);
    waitpid(upstream, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    upstream = Spawn(upArgs, {}, LogFile("nv_upstream"));
    return WaitListening(upPort);
  }
  // Direct clients reach the upstream through the same relay as the cache does.
  int UpstreamPort() const { return relay ? relay->Port() : upPort; }
  static bool WaitListening(int port) {
    for (int i = 0; i < 500; ++i) {
      const int fd = ConnectTo(port);
      if (fd >= 0) {
        close(fd);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  ~Site() {
    for (pid_t p : {cache, upstream})
      if (p > 0) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    fs::remove_all(dir);
  }
};

struct Tally {
  std::mutex mutex;
  std::vector<double> latencyUs;
  long requests = 0, errors = 0;
  Words firstWrong;  // the first wrong reply, to show
  double slowestLoginMs = 0;
  void Wrong(const Words& reply) {
    std::lock_guard lock(mutex);
    if (firstWrong.empty()) firstWrong = reply.empty() ? Words{-1} : reply;
  }
  void Add(const std::vector<double>& l, long r, long e) {
    std::lock_guard lock(mutex);
    latencyUs.insert(latencyUs.end(), l.begin(), l.end());
    requests += r;
    errors += e;
  }
};

// N clients of one port log in together, then read for the time once all are in: into the
// tally (a client that could not log in counts as one error).
void RunReaders(int port, const std::string& service, int clients, double seconds, Tally& tally) {
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  std::atomic<long> slowestLoginUs{0};
  Clock::time_point end{};
  std::atomic<bool> go{false};
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      std::vector<double> latency;
      long done = 0, errors = 0;
      const Clock::time_point t0 = Clock::now();
      Conn conn(port);
      const bool in = conn.Login(service);
      const long us =
          static_cast<long>(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      for (long seen = slowestLoginUs;
           us > seen && !slowestLoginUs.compare_exchange_weak(seen, us);) {
      }
      ++ready;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!in) {
        tally.Add({}, 0, 1);
        return;
      }
      while (Clock::now() < end) {
        const Clock::time_point r0 = Clock::now();
        const Words reply = conn.Call(kRead);
        latency.push_back(std::chrono::duration<double, std::micro>(Clock::now() - r0).count());
        ++done;
        if (!ReadIsRight(reply)) {
          ++errors;
          tally.Wrong(reply);
          if (reply.empty()) break;
        }
      }
      tally.Add(latency, done, errors);
    });
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  end = Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  go = true;
  for (std::thread& t : threads) t.join();
  tally.slowestLoginMs = static_cast<double>(slowestLoginUs) / 1000;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void ShowWrong(const Tally& t) {
  if (t.firstWrong.empty()) return;
  std::printf("first wrong reply (-1 alone: none came):");
  for (std::size_t i = 0; i < t.firstWrong.size() && i < 24; ++i)
    std::printf(" %d", t.firstWrong[i]);
  std::printf("\n");
}

int Load(const Options& o, Site& site) {
  Tally t;
  // The server's peak memory and threads while the clients are in.
  std::atomic<bool> running{true};
  long peakRss = 0, peakThreads = 0;
  std::thread sampler([&] {
    while (running) {
      peakRss = std::max(peakRss, StatusOf(site.cache, "VmRSS"));
      peakThreads = std::max(peakThreads, StatusOf(site.cache, "Threads"));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  RunReaders(site.cachePort, "benchup", o.clients, o.seconds, t);
  running = false;
  sampler.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // ended sessions are reaped
  std::printf(
      "load: %d clients, %.0f s, delay %d ms: %.0f requests/s, latency us p50 %.1f p90 %.1f p99 "
      "%.1f max %.1f, "
      "errors %ld, slowest login %.0f ms; server peak VmRSS %ld kB and %ld threads, after the "
      "clients left "
      "VmRSS %ld kB and %ld threads\n",
      o.clients, o.seconds, o.delayMs, static_cast<double>(t.requests) / o.seconds,
      Percentile(t.latencyUs, 0.5), Percentile(t.latencyUs, 0.9), Percentile(t.latencyUs, 0.99),
      Percentile(t.latencyUs, 1.0), t.errors, t.slowestLoginMs, peakRss, peakThreads,
      StatusOf(site.cache, "VmRSS"), StatusOf(site.cache, "Threads"));
  ShowWrong(t);
  return t.errors == 0 ? 0 : 1;
}

int Soak(const Options& o, Site& site) {
  std::atomic<long> next{0}, failed{0};
  const auto loop = [&](long until) {
    std::vector<std::thread> threads;
    for (int c = 0; c < o.clients; ++c)
      threads.emplace_back([&] {
        while (next.fetch_add(1) < until) {
          Conn conn(site.cachePort);
          const Words reply = conn.Login("benchup") ? conn.Call({82, 3, 0}) : Words{};
          if (reply.size() != 3 || reply[0] != 4) ++failed;
        }
      });
    for (std::thread& t : threads) t.join();
    next = until;
  };
  const auto report = [&](long done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // ended sessions are reaped
    std::printf("soak: %ld sessions, server VmRSS %ld kB, VmSize %ld kB, threads %ld, failed %ld\n",
                done, StatusOf(site.cache, "VmRSS"), StatusOf(site.cache, "VmSize"),
                StatusOf(site.cache, "Threads"), failed.load());
    std::fflush(stdout);
  };
  const Clock::time_point t0 = Clock::now();
  loop(100);
  report(100);
  for (int step = 1; step <= 10; ++step) {
    const long until = std::max(100L, o.sessions * step / 10);
    loop(until);
    report(until);
  }
  std::printf(
      "soak: %.0f sessions/s\n",
      static_cast<double>(o.sessions) / std::chrono::duration<double>(Clock::now() - t0).count());
  return failed == 0 ? 0 : 1;
}

int Malformed(const Options& o, Site& site) {
  const int32_t id = static_cast<int32_t>(kObject);
  // clang-format off
  const std::vector<Words> bad = {
      {1, 7, id, INT32_MAX, 1, 2, 0},  {1, 7, id, -5, 1, 2, 0},      {1, 7, id, 10, 1, 2, 0},
      {4, 6, id, 9, 0x41424344, 0},    {10, 6, id, -5, 1, 2},         {27, 6, INT32_MAX, 0, 0, 0},
      {32, 6, id, 1, -5, 0},           {95, 4, 32, 0},                {999, 3, 0},
      {30, 3, 0x00777777},             {0, 0},                        {38, 1},
  };
  // clang-format on
  std::atomic<bool> done{false};
  std::atomic<long> sent{0}, reconnects{0};
  std::thread attacker([&] {
    auto conn = std::make_unique<Conn>(site.cachePort);
    conn->Login("benchup");
    for (long i = 0; i < o.bad; ++i) {
      // Every tenth one announces more words than any buffer holds: the server hangs up.
      if (i % 10 == 9) {
        conn->Send({32, 1 << 20});
        conn = std::make_unique<Conn>(site.cachePort);
        conn->Login("benchup");
        ++reconnects;
      } else if (conn->Call(bad[static_cast<std::size_t>(i) % bad.size()]).empty()) {
        conn = std::make_unique<Conn>(site.cachePort);
        conn->Login("benchup");
        ++reconnects;
      }
      ++sent;
    }
    done = true;
  });
  Tally t;
  std::vector<std::thread> good;
  for (int c = 0; c < o.clients; ++c)
    good.emplace_back([&] {
      Conn conn(site.cachePort);
      long n = 0, errors = conn.Login("benchup") ? 0 : 1;
      while (!done && errors == 0) {
        if (!ReadIsRight(conn.Call(kRead))) ++errors;
        ++n;
      }
      t.Add({}, n, errors);
    });
  attacker.join();
  for (std::thread& g : good) g.join();
  std::printf(
      "malformed: %ld malformed messages (%ld new connections after a hang-up) from one client; %d "
      "well-formed "
      "clients: %ld replies, %ld wrong; server VmRSS %ld kB, threads %ld\n",
      sent.load(), reconnects.load(), o.clients, t.requests, t.errors,
      StatusOf(site.cache, "VmRSS"), StatusOf(site.cache, "Threads"));
  return t.errors == 0 ? 0 : 1;
}

int Speedup(const Options& o, Site& site) {
  double cacheSum = 0, directSum = 0;
  long errors = 0;
  for (int round = 1; round <= 3; ++round) {
    Tally viaCache, direct;
    RunReaders(site.cachePort, "benchup", o.clients, o.seconds, viaCache);
    RunReaders(site.UpstreamPort(), "benchup", o.clients, o.seconds, direct);
    const double c = static_cast<double>(viaCache.requests) / o.seconds,
                 d = static_cast<double>(direct.requests) / o.seconds;
    cacheSum += c;
    directSum += d;
    errors += viaCache.errors + direct.errors;
    std::printf(
        "speedup round %d: delay %d ms, %d clients: cache %.0f requests/s (p50 %.1f us), direct "
        "%.0f requests/s "
        "(p50 %.1f us), ratio %.1f\n",
        round, o.delayMs, o.clients, c, Percentile(viaCache.latencyUs, 0.5), d,
        Percentile(direct.latencyUs, 0.5), c / d);
    std::fflush(stdout);
  }
  std::printf("speedup: delay %d ms, %d clients: mean ratio %.1f, errors %ld\n", o.delayMs,
              o.clients, cacheSum / directSum, errors);
  return errors == 0 ? 0 : 1;
}

// The wall-clock time, to the microsecond, as strace -tt writes it.
std::string WallClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06ld", t.tm_hour, t.tm_min, t.tm_sec,
                ts.tv_nsec / 1000);
  return text;
}

// The milliseconds of each of n logins to the port, one after another: a login, the session
// number, the close. A failed one counts in failed.
std::vector<double> TimedLogins(int port, long n, long& failed) {
  std::vector<double> ms;
  for (long i = 0; i < n; ++i) {
    const Clock::time_point t0 = Clock::now();
    {
      Conn conn(port);
      const Words reply = conn.Login("benchup") ? conn.Call({82, 3, 0}) : Words{};
      if (reply.size() != 3 || reply[0] != 4 || reply[2] == 0) ++failed;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return ms;
}

int Logins(const Options& o, Site& site) {
  long failed = 0;
  std::vector<double> ratios;
  for (int round = 1; round <= 3; ++round) {
    const std::string from = WallClock();
    std::vector<double> viaCache = TimedLogins(site.cachePort, o.sessions, failed);
    const std::string to = WallClock();
    std::vector<double> direct = TimedLogins(site.UpstreamPort(), o.sessions, failed);
    const double c = Percentile(viaCache, 0.5), d = Percentile(direct, 0.5);
    ratios.push_back(c / d);
    std::printf(
        "login round %d: delay %d ms, %ld logins each: through the cache median %.2f ms (p90 %.2f, "
        "max %.2f; from %s to %s), direct median %.2f ms (p90 %.2f, max %.2f), ratio %.2f\n",
        round, o.delayMs, o.sessions, c, Percentile(viaCache, 0.9), Percentile(viaCache, 1.0),
        from.c_str(), to.c_str(), d, Percentile(direct, 0.9), Percentile(direct, 1.0), c / d);
    std::fflush(stdout);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("login: delay %d ms: ratio cache/direct min %.2f median %.2f max %.2f, failed %ld\n",
              o.delayMs, ratios.front(), ratios[1], ratios.back(), failed);
  return failed == 0 ? 0 : 1;
}

// The kinds of request of the mixed workload.
enum MixedKind { kLoginKind, kReadKind, kMissKind, kChangeKind, kCommitKind, kRollbackKind };
constexpr const char* kKindNames[] = {"login",       "read",   "unknown id",
                                      "name change", "commit", "rollback"};
constexpr int kKinds = 6;

// A name change sent for commit: acknowledged, or in doubt (no answer, or an error).
struct CommitRecord {
  UpId id = 0;
  std::string name;
  Clock::time_point sent, answered;
  bool acknowledged = false;
};

struct MixedTally {
  std::mutex mutex;
  std::vector<CommitRecord> commits;
  std::array<std::vector<double>, kKinds> latencyUs;
  std::array<long, kKinds> errors{};
  std::array<long, kKinds> wrong{};  // answers that are not what the base holds
  long refused = 0;                  // name changes refused: another session holds the object
  std::array<long, 3> byPhase{};     // errors before, during and after the fault
  Words firstWrong;
};

// A name change of the object: request 4, the name packed four characters a word.
Words NameChange(UpId id, const std::string& name) {
  const std::vector<int32_t> packed = UpPack(name);
  Words w = {4, static_cast<int32_t>(packed.size() + 5), static_cast<int32_t>(id),
             static_cast<int32_t>(name.size())};
  w.insert(w.end(), packed.begin(), packed.end());
  w.push_back(0);
  return w;
}

// One round: the clients run for the time while the fault (if any) happens; returns requests/s.
double MixedRound(const Options& o, Site& site, MixedTally& t, int round) {
  const Clock::time_point start = Clock::now();
  const auto seconds = std::chrono::duration<double>(o.seconds);
  const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(seconds);
  // The fault's window: from its start to the upstream's return, then the time the sessions
  // it broke take to end and log in again (the cache's wait and a margin).
  std::atomic<long> faultFromUs{-1}, faultToUs{-1};
  const auto sinceUs = [start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  };
  std::thread fault([&] {
    if (o.fault.empty()) return;
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(seconds / 3));
    faultFromUs = sinceUs();
    if (o.fault == "kill") {
      if (!site.RestartUpstream(2000)) std::fprintf(stderr, "the upstream did not restart\n");
    } else {
      kill(site.upstream, SIGSTOP);
      std::this_thread::sleep_for(std::chrono::seconds(o.stallS));
      kill(site.upstream, SIGCONT);
    }
    faultToUs = sinceUs() + (o.waitS + 3) * 1000000L;
  });
  std::atomic<long> requests{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < o.clients; ++c)
    clients.emplace_back([&, c] {
      std::mt19937 rng(static_cast<unsigned>(round * 100003 + c));
      std::uniform_real_distribution<double> unit(0, 1);
      std::array<std::vector<double>, kKinds> latency;
      std::array<long, kKinds> errors{}, wrong{};
      std::array<long, 3> byPhase{};
      long refused = 0, done = 0, n = 0;
      Words firstWrong;
      std::vector<CommitRecord> commits;
      std::unique_ptr<Conn> conn;
      bool commitNext = true;
      const auto phase = [&] {
        const long now = sinceUs();
        if (faultFromUs < 0 || now < faultFromUs) return 0;
        return faultToUs < 0 || now < faultToUs ? 1 : 2;
      };
      const auto call = [&](MixedKind kind, const Words& request) {
        const Clock::time_point r0 = Clock::now();
        Words reply = conn->Call(request);
        latency[kind].push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - r0).count());
        ++done;
        return reply;
      };
      const auto failed = [&](MixedKind kind, const Words& reply) {
        ++errors[kind];
        ++byPhase[static_cast<std::size_t>(phase())];
        if (firstWrong.empty()) firstWrong = reply.empty() ? Words{-1} : reply;
        // A session the cache ended, or whose changes are in doubt, is logged in again.
        if (reply.empty() || kind == kChangeKind || kind == kCommitKind || kind == kRollbackKind)
          conn.reset();
      };
      while (Clock::now() < end) {
        if (!conn) {
          const Clock::time_point r0 = Clock::now();
          conn = std::make_unique<Conn>(site.cachePort);
          const bool in = conn->Login("benchup");
          latency[kLoginKind].push_back(
              std::chrono::duration<double, std::micro>(Clock::now() - r0).count());
          if (!in) {
            ++errors[kLoginKind];
            ++byPhase[static_cast<std::size_t>(phase())];
            conn.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
          }
          continue;
        }
        ++n;
        // Keys skewed towards the first objects: a few hot ones, a long tail of misses.
        const int key =
            std::min(o.objects - 1, static_cast<int>(o.objects * std::pow(unit(rng), 3)));
        const UpId id = kMixedFirst + static_cast<UpId>(key);
        if (n % 20 == 0) {
          const std::string name =
              "C" + std::to_string(round) + "-" + std::to_string(c) + "-" + std::to_string(n);
          const Clock::time_point sent = Clock::now();
          const Words reply = call(kChangeKind, NameChange(id, name));
          if (reply.empty()) {
            failed(kChangeKind, reply);
            continue;
          }
          const bool changed = reply.back() == 0;
          if (!changed) ++refused;
          const MixedKind end_kind = commitNext ? kCommitKind : kRollbackKind;
          const Words closing = call(end_kind, Words{commitNext ? 101 : 102, 2});
          const bool ok = !closing.empty() && closing[0] == 4;
          if (changed && end_kind == kCommitKind)
            commits.push_back({id, name, sent, Clock::now(), ok});
          commitNext = !commitNext;
          if (!ok) failed(end_kind, closing);
          continue;
        }
        if (n % 20 == 10) {
          // An id that no object has: the error reply is the right answer.
          const UpId none = kMixedFirst + static_cast<UpId>(o.objects + key);
          const Words reply = call(kMissKind, Words{32, 6, static_cast<int32_t>(none), 1, 100, 0});
          if (reply.empty() || reply.back() != -1) {
            if (!reply.empty() && reply.back() != -1) ++wrong[kMissKind];
            failed(kMissKind, reply);
          }
          continue;
        }
        const Words reply = call(kReadKind, Words{32, 6, static_cast<int32_t>(id), 1, 100, 0});
        const Words values = MixedValues(key);
        const bool right = reply.size() >= values.size() + 6 && reply[0] == 4 &&
                           reply[5] == static_cast<int32_t>(values.size()) &&
                           std::equal(values.begin(), values.end(), reply.begin() + 6);
        if (!right) {
          // An error reply is an error; any other answer is a wrong one.
          if (!reply.empty() && reply.back() != -1) ++wrong[kReadKind];
          failed(kReadKind, reply);
        }
      }
      requests += done;
      std::lock_guard lock(t.mutex);
      for (int k = 0; k < kKinds; ++k) {
        t.latencyUs[k].insert(t.latencyUs[k].end(), latency[k].begin(), latency[k].end());
        t.errors[k] += errors[k];
        t.wrong[k] += wrong[k];
      }
      for (int p = 0; p < 3; ++p) t.byPhase[p] += byPhase[p];
      t.refused += refused;
      t.commits.insert(t.commits.end(), commits.begin(), commits.end());
      if (t.firstWrong.empty()) t.firstWrong = firstWrong;
    });
  for (std::thread& th : clients) th.join();
  fault.join();
  return static_cast<double>(requests) / o.seconds;
}

// The acknowledged commits whose change the base does not hold: an object must hold the name of
// its last acknowledged commit, or of a later change whose commit got no answer (it may have
// landed). The base is read by SQLite itself.
long LostCommits(const std::string& base, const std::vector<CommitRecord>& commits) {
  std::map<UpId, const CommitRecord*> last;
  for (const CommitRecord& r : commits)
    if (r.acknowledged && (!last.count(r.id) || last[r.id]->answered < r.answered)) last[r.id] = &r;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(base.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return static_cast<long>(last.size());
  }
  long lost = 0;
  for (const auto& [id, acked] : last) {
    sqlite3_stmt* st = nullptr;
    std::string name;
    if (sqlite3_prepare_v2(db, "SELECT name FROM object WHERE id = ?", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_int64(st, 1, id);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
        name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    bool held = name == acked->name;
    for (const CommitRecord& r : commits)
      held = held || (r.id == id && !r.acknowledged && r.sent > acked->sent && r.name == name);
    if (!held) {
      if (lost == 0)
        std::printf("  lost: object %u holds \"%s\", its last acknowledged commit \"%s\"\n", id,
                    name.c_str(), acked->name.c_str());
      ++lost;
    }
  }
  sqlite3_close(db);
  return lost;
}

// The lines of the cache's log since the offset (which moves on): all of them, those of commits
// and rollbacks, and those of misses (at most one a session).
struct LogCount {
  long lines = 0, closings = 0, misses = 0;
};
LogCount CountLog(const std::string& path, std::uintmax_t& offset) {
  LogCount n;
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  while (std::getline(in, line)) {
    ++n.lines;
    if (line.find(" : validation termin") != std::string::npos ||
        line.find(" : annulation termin") != std::string::npos)
      ++n.closings;
    if (line.find("inconnu du cache et du serveur amont.") != std::string::npos) ++n.misses;
  }
  std::error_code ec;
  offset = fs::file_size(path, ec);
  return n;
}

int Mixed(const Options& o, Site& site) {
  std::vector<double> rates, p50, p99;
  long totalErrors = 0, totalWrong = 0, readErrorsOutside = 0, totalLost = 0;
  const std::string log = Site::LogFile("tv_cache");
  std::error_code ec;
  std::uintmax_t logOffset = fs::file_size(log, ec);
  for (int round = 0; round < o.rounds; ++round) {
    MixedTally t;
    const double rate = MixedRound(o, site, t, round);
    // The sessions' last lines are written as they end.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const LogCount logged = CountLog(log, logOffset);
    long requests = 0, acknowledged = 0;
    for (int k = 0; k < kKinds; ++k) requests += static_cast<long>(t.latencyUs[k].size());
    for (const CommitRecord& r : t.commits) acknowledged += r.acknowledged ? 1 : 0;
    const long lost = LostCommits((site.dir / "base.sqlite").string(), t.commits);
    totalLost += lost;
    rates.push_back(rate);
    std::printf("round %d: %d clients, %.0f s, fault %s: %.0f requests/s\n", round + 1, o.clients,
                o.seconds, o.fault.empty() ? "none" : o.fault.c_str(), rate);
    std::vector<double> all;
    for (int k = 0; k < kKinds; ++k) {
      std::vector<double>& l = t.latencyUs[k];
      all.insert(all.end(), l.begin(), l.end());
      std::printf(
          "  %-12s %9zu  errors %6ld  wrong %ld  latency ms p50 %.2f p90 %.2f p99 %.2f max %.2f\n",
          kKindNames[k], l.size(), t.errors[k], t.wrong[k], Percentile(l, 0.5) / 1000,
          Percentile(l, 0.9) / 1000, Percentile(l, 0.99) / 1000, Percentile(l, 1.0) / 1000);
      totalErrors += t.errors[k];
      totalWrong += t.wrong[k];
    }
    p50.push_back(Percentile(all, 0.5) / 1000);
    p99.push_back(Percentile(all, 0.99) / 1000);
    std::printf("  name changes refused (object held by another session): %ld\n", t.refused);
    std::printf("  errors before the fault %ld, during it %ld, after it %ld\n", t.byPhase[0],
                t.byPhase[1], t.byPhase[2]);
    std::printf("  commits of a name change: %ld acknowledged, %zu in doubt, %ld lost\n",
                acknowledged, t.commits.size() - static_cast<std::size_t>(acknowledged), lost);
    const double per = requests > 0 ? 1000.0 / static_cast<double>(requests) : 0;
    std::printf(
        "  log: %ld lines for %ld requests (%.2f per 1,000), %.2f per 1,000 besides the %ld commit "
        "and rollback lines; %ld miss lines for %ld sessions\n",
        logged.lines, requests, static_cast<double>(logged.lines) * per,
        static_cast<double>(logged.lines - logged.closings) * per, logged.closings, logged.misses,
        static_cast<long>(t.latencyUs[kLoginKind].size()) - t.errors[kLoginKind]);
    readErrorsOutside += t.byPhase[0] + t.byPhase[2];
    if (!t.firstWrong.empty()) {
      std::printf("  first error reply (-1 alone: none came):");
      for (std::size_t i = 0; i < t.firstWrong.size() && i < 16; ++i)
        std::printf(" %d", t.firstWrong[i]);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  const auto spread = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
  };
  const auto r = spread(rates), a = spread(p50), b = spread(p99);
  std::printf(
      "mixed: %d rounds, requests/s min %.0f median %.0f max %.0f; latency ms p50 min %.2f "
      "median %.2f max %.2f, p99 min %.2f median %.2f max %.2f; wrong answers %ld; errors outside "
      "the fault %ld (all errors %ld); acknowledged commits lost %ld\n",
      o.rounds, r[0], r[1], r[2], a[0], a[1], a[2], b[0], b[1], b[2], totalWrong, readErrorsOutside,
      totalErrors, totalLost);
  return totalWrong == 0 && readErrorsOutside == 0 && totalLost == 0 ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: bench_cache_load load|soak|malformed|speedup|login|mixed [--clients N] [--seconds S] "
    "[--sessions N] [--bad N] [--delay-ms D] [--objects N] [--rounds N] [--fault kill|stall] "
    "[--wait S] [--stall S] [--tv PATH] [--up PATH] [--adm DIR]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options o;
  if (argc < 2) return Usage();
  o.mode = argv[1];
  // Answered before any server is started.
  if (o.mode == "--help" || o.mode == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (o.mode == "login") o.sessions = 200;
  if (o.mode == "mixed") {
    o.clients = 256;
    o.seconds = 120;
    replyWaitMs = 65000;
  }
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--clients")
      o.clients = std::atoi(v.c_str());
    else if (k == "--seconds")
      o.seconds = std::atof(v.c_str());
    else if (k == "--sessions")
      o.sessions = std::atol(v.c_str());
    else if (k == "--bad")
      o.bad = std::atol(v.c_str());
    else if (k == "--delay-ms")
      o.delayMs = std::atoi(v.c_str());
    else if (k == "--objects")
      o.objects = std::atoi(v.c_str());
    else if (k == "--rounds")
      o.rounds = std::atoi(v.c_str());
    else if (k == "--fault")
      o.fault = v;
    else if (k == "--wait")
      o.waitS = std::atoi(v.c_str());
    else if (k == "--stall")
      o.stallS = std::atoi(v.c_str());
    else if (k == "--tv")
      o.tv = v;
    else if (k == "--up")
      o.up = v;
    else if (k == "--adm")
      o.adm = v;
    else
      return Usage();
  }
  if (o.clients < 1 || o.seconds <= 0 || o.objects < 1 || o.rounds < 1 || o.waitS < 1 ||
      (o.mode != "load" && o.mode != "soak" && o.mode != "malformed" && o.mode != "speedup" &&
       o.mode != "login" && o.mode != "mixed") ||
      (!o.fault.empty() && o.fault != "kill" && o.fault != "stall"))
    return Usage();
  Site site;
  if (!site.Start(o)) {
    std::fprintf(stderr, "bench_cache_load: the servers did not start (%s, %s)\n", o.tv.c_str(),
                 o.up.c_str());
    return 1;
  }
  std::printf("nproc %u; cache server pid %d, VmRSS %ld kB at start\n",
              std::thread::hardware_concurrency(), site.cache, StatusOf(site.cache, "VmRSS"));
  if (o.mode == "load") return Load(o, site);
  if (o.mode == "soak") return Soak(o, site);
  if (o.mode == "malformed") return Malformed(o, site);
  if (o.mode == "speedup") return Speedup(o, site);
  if (o.mode == "login") return Logins(o, site);
  if (o.mode == "mixed") return Mixed(o, site);
  return Usage();
}
