// bench_rpc [repetitions [case]]: Zelrpc calls against ONC RPC (rpcgen and libtirpc) on 127.0.0.1.
// Each side's server runs in a child process of its own, started anew for every case; the callers
// run here, each on its own connection and thread. Scenarios: the null call and a 1 KB echo with 1
// and with 16 clients (every client must be served: the slowest client's count is printed), and a
// 64 MB echo on a new connection (its first call) and on a warm one (after a first call). Every
// repetition (at least 3) runs each scenario once. The rates are measured over a second a side, the
// sides taking turns in tenths of it on connections kept between turns; each 64 MB echo runs whole,
// the sides in turn, first one then the other. Each scenario's rates and ratios (Zelrpc over ONC
// RPC) are summed up as min/median/max, with the core count and the load average at the start and
// the end. Timing by steady_clock. The 64 MB echoes also run over bare sockets (a length, then the
// bytes, received into a fresh array and sent back from it, each side allocating what it receives
// as the RPC sides must): the floor this machine sets, mostly by what fresh memory costs it, under
// any RPC. A case number (1 to 6, in the order printed) runs that case alone, to watch one side of
// it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rpc_bench_client.h"
#include "rpc_bench_server.h"
#include "zelrpc/runtime/zelrpc.h"

#if NORVA_BENCH_ONC
#include "onc_bench.h"
extern "C" void onc_bench_1(struct svc_req* request, SVCXPRT* transport);
#endif

int RpcBench::nop() { return 0; }
char* RpcBench::echo(char* text) { return text; }

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBigSize = size_t{64} << 20;
constexpr double kSeconds = 1.0;  // what each side is given of each rate measurement
constexpr int kSlices = 10;       // the turns the sides take within it

// A caller: connects in its constructor; call() makes one call and tells whether it succeeded.
struct Caller {
  virtual ~Caller() = default;
  virtual bool call() = 0;
};
using CallerFactory = std::function<std::unique_ptr<Caller>()>;

class ZelCaller : public Caller {
 public:
  ZelCaller(int port, size_t payload) : text_(payload, 'z') {
    proxy_.setStringLimit(2 * kBigSize);
    ok_ = proxy_.connect("127.0.0.1", port) == 0;
  }
  bool call() override {
    if (!ok_) return false;
    if (text_.empty()) return proxy_.nop() == 0 && proxy_.callStatus() == SvcCallOk;
    std::unique_ptr<char[]> back(proxy_.echo(text_.c_str()));
    return back && std::strlen(back.get()) == text_.size();
  }

 private:
  proxy_RpcBench proxy_;
  std::string text_;
  bool ok_ = false;
};

// Serves RpcBench until SIGTERM.
[[noreturn]] void ZelServer(int portPipe) {
  RpcBench service;
  service.setStringLimit(2 * kBigSize);
  int port = service.listen(0) == 0 ? service.localPort() : 0;
  SvcDispatcher dispatcher;
  dispatcher.add(&service);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  int signal = 0;
  sigwait(&term, &signal);
  dispatcher.shutdown();
  _exit(0);
}

// Binds the socket to a free loopback port and listens: the port, or 0.
int ListenOnLoopback(int s) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) == 0 && listen(s, 64) == 0)
    return ntohs(at.sin_port);
  return 0;
}

#if NORVA_BENCH_ONC
}  // namespace

// The ONC RPC service: the echo hands back the argument itself, which the server frees once.
extern "C" bool_t onc_echo_1_svc(onc_text* text, onc_text* result, struct svc_req*) {
  *result = *text;
  return 1;
}
extern "C" int onc_bench_1_freeresult(SVCXPRT*, xdrproc_t, caddr_t) { return 1; }

namespace {

class OncCaller : public Caller {
 public:
  OncCaller(int port, size_t payload) : text_(payload, 'o') {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int socket = RPC_ANYSOCK;
    client_ = clnttcp_create(&at, ONC_BENCH, ONC_BENCH_V1, &socket, 0, 0);
  }
  ~OncCaller() override {
    if (client_) clnt_destroy(client_);
  }
  bool call() override {
    if (!client_) return false;
    timeval limit{30, 0};
    // xdr_void takes no arguments; ONC RPC calls it through the general filter type.
    auto none = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void));
    if (text_.empty())
      return clnt_call(client_, NULLPROC, none, nullptr, none, nullptr, limit) == RPC_SUCCESS;
    onc_text in = text_.data();
    onc_text out = nullptr;
    bool ok =
        onc_echo_1(&in, &out, client_) == RPC_SUCCESS && out && std::strlen(out) == text_.size();
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_onc_text), reinterpret_cast<char*>(&out));
    return ok;
  }

 private:
  CLIENT* client_ = nullptr;
  std::string text_;
};

[[noreturn]] void OncServer(int portPipe) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  int port = ListenOnLoopback(s);
  SVCXPRT* transport = port == 0 ? nullptr : svctcp_create(s, 0, 0);
  if (transport == nullptr || !svc_register(transport, ONC_BENCH, ONC_BENCH_V1, onc_bench_1, 0))
    port = 0;
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  svc_run();  // ended by SIGTERM
  _exit(0);
}
#endif

// The bare echo: a 4-byte length and the bytes, received into a fresh array and sent back.
bool ReceiveAll(int socket, void* bytes, size_t count) {
  char* p = static_cast<char*>(bytes);
  while (count > 0) {
    ssize_t got = recv(socket, p, count, 0);
    if (got <= 0) return false;
    p += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

bool SendAll(int socket, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t sent = send(socket, p, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    p += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

// Receives a length and that many bytes into a new array, as an RPC reader would.
std::unique_ptr<char[]> ReceiveText(int socket, uint32_t& length) {
  if (!ReceiveAll(socket, &length, sizeof length) || length > 2 * kBigSize) return nullptr;
  std::unique_ptr<char[]> text(new char[length + 1]);
  SvcAdviseBulk(text.get(), length);
  if (!ReceiveAll(socket, text.get(), length)) return nullptr;
  text[length] = '\0';
  return text;
}

class BareCaller : public Caller {
 public:
  BareCaller(int port, size_t payload) : text_(payload, 'b') {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      close(socket_);
      socket_ = -1;
    }
  }
  ~BareCaller() override {
    if (socket_ != -1) close(socket_);
  }
  bool call() override {
    uint32_t length = static_cast<uint32_t>(text_.size());
    if (socket_ == -1 || !SendAll(socket_, &length, sizeof length) ||
        !SendAll(socket_, text_.data(), length))
      return false;
    std::unique_ptr<char[]> back = ReceiveText(socket_, length);
    return back && length == text_.size();
  }

 private:
  int socket_ = -1;
  std::string text_;
};

// Serves the bare echo, one connection at a time, until SIGTERM.
[[noreturn]] void BareServer(int portPipe) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  const int port = ListenOnLoopback(s);
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  for (;;) {
    int c = accept(s, nullptr, nullptr);
    if (c == -1) continue;
    uint32_t size = 0;
    for (;;) {
      std::unique_ptr<char[]> text = ReceiveText(c, size);
      if (!text || !SendAll(c, &size, sizeof size) || !SendAll(c, text.get(), size)) break;
    }
    close(c);
  }
}

// A server child: its pid and port.
struct Child {
  pid_t pid = -1;
  int port = 0;
};

Child Start(void (*serve)(int)) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    close(fds[0]);
    serve(fds[1]);
  }
  close(fds[1]);
  if (child.pid > 0 && read(fds[0], &child.port, sizeof child.port) != sizeof child.port)
    child.port = 0;
  close(fds[0]);
  return child;
}

void Stop(const Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
}

#if NORVA_BENCH_ONC
constexpr bool kOnc = true;
#else
constexpr bool kOnc = false;
#endif

// The three servers, started anew by each start().
struct Servers {
  Child zel, bare, onc;

  bool start() {
    stop();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);  // the Zelrpc child waits for it with sigwait
    zel = Start(ZelServer);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    bare = Start(BareServer);
#if NORVA_BENCH_ONC
    onc = Start(OncServer);
#endif
    if (zel.port != 0 && bare.port != 0 && (!kOnc || onc.port != 0)) return true;
    stop();
    return false;
  }
  void stop() {
    for (Child* child : {&zel, &bare, &onc}) {
      Stop(*child);
      *child = Child{};
    }
  }
};

struct Rate {
  double perSecond = 0;
  long slowest = 0;  // calls of the least served client
  bool failed = false;
};

// One side of a case: its clients, each connected once, and what they did in the runs so far.
struct Side {
  std::vector<std::unique_ptr<Caller>> callers;
  std::vector<long> counts;
  double seconds = 0;
  bool failed = false;
};

// Connects the clients; a warm client makes one call first, outside any timing.
Side Connect(const CallerFactory& make, int clients, bool warm) {
  Side side;
  for (int i = 0; i < clients; ++i) side.callers.push_back(make());
  side.counts.assign(clients, 0);
  for (auto& caller : side.callers)
    if (warm && !caller->call()) side.failed = true;
  return side;
}

// Runs the side's clients together for `seconds` (or `calls` calls each when given).
void Run(Side& side, long calls, double seconds) {
  if (side.failed) return;
  const size_t clients = side.callers.size();
  std::vector<long> counts(clients, 0);
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::latch ready(static_cast<std::ptrdiff_t>(clients) + 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      ready.arrive_and_wait();
      while (!stop && (calls == 0 || counts[i] < calls)) {
        if (!side.callers[i]->call()) {
          failed = true;
          return;
        }
        ++counts[i];
      }
    });
  }
  ready.arrive_and_wait();
  auto start = Clock::now();
  if (calls == 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
  }
  for (std::thread& t : threads) t.join();
  side.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = 0; i < clients; ++i) side.counts[i] += counts[i];
  side.failed = side.failed || failed;
}

Rate RateOf(const Side& side) {
  Rate rate;
  rate.failed = side.failed;
  if (side.seconds <= 0) return rate;
  long total = 0;
  for (long c : side.counts) total += c;
  rate.perSecond = total / side.seconds;
  rate.slowest = *std::min_element(side.counts.begin(), side.counts.end());
  return rate;
}

struct Scenario {
  const char* name;
  size_t payload;
  int clients;
  long calls;  // 0: as many as fit in the measuring time
  bool warm;
};

// "min/median/max" of the values.
std::string Spread(std::vector<double> values, const char* format) {
  if (values.empty()) return "-";
  std::sort(values.begin(), values.end());
  char text[128];
  std::snprintf(text, sizeof text, format, values.front(), values[values.size() / 2],
                values.back());
  return text;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  const Scenario scenarios[] = {
      {"null call, 1 client", 0, 1, 0, false},
      {"1 KB echo, 1 client", 1024, 1, 0, false},
      {"null call, 16 clients", 0, 16, 0, false},
      {"1 KB echo, 16 clients", 1024, 16, 0, false},
      {"64 MB echo, new conn.", kBigSize, 1, 1, false},
      {"64 MB echo, warm conn.", kBigSize, 1, 2, true},
  };
  constexpr size_t kScenarios = sizeof scenarios / sizeof scenarios[0];
  if (only < 0 || only > static_cast<int>(kScenarios)) {
    std::fprintf(stderr, "usage: bench_rpc [repetitions [case 1 to %zu]]\n", kScenarios);
    return 2;
  }
  Servers servers;
#if !NORVA_BENCH_ONC
  std::printf("ONC RPC not built (rpcgen or libtirpc missing): Zelrpc figures only\n");
#endif
  std::printf("%d repetitions, %u cores, load average %s\n", repetitions,
              std::thread::hardware_concurrency(), LoadAverage().c_str());
  bool failed = false;
  std::vector<double> ourRates[kScenarios], theirRates[kScenarios], ratios[kScenarios];
  std::vector<double> bareRates[kScenarios];
  for (int r = 0; r < repetitions; ++r) {
    for (size_t i = 0; i < kScenarios; ++i) {
      if (only != 0 && i + 1 != static_cast<size_t>(only)) continue;
      const Scenario& s = scenarios[i];
      const bool big = s.payload == kBigSize;
      // The servers are started anew for each case: a server process that has just served 16
      // clients keeps, for seconds, a scheduling state in the kernel that makes its single-client
      // calls wait on busy cores (both RPC systems alike), which a fresh one does not.
      if (!servers.start()) {
        std::fprintf(stderr, "bench_rpc: a server did not start\n");
        return 1;
      }
      const Child& zel = servers.zel;
      const Child& bare = servers.bare;
#if NORVA_BENCH_ONC
      const Child& onc = servers.onc;
#endif
      // Ours first, then ONC RPC's where built, then the bare sockets for the big echo.
      std::vector<CallerFactory> makers;
      makers.push_back([&] { return std::make_unique<ZelCaller>(zel.port, s.payload); });
#if NORVA_BENCH_ONC
      makers.push_back([&] { return std::make_unique<OncCaller>(onc.port, s.payload); });
#endif
      if (big) makers.push_back([&] { return std::make_unique<BareCaller>(bare.port, s.payload); });
      std::vector<Rate> rates(makers.size());
      if (big) {
        // Each side goes first in turn: one that follows another finds the memory it just freed.
        for (size_t k = 0; k < makers.size(); ++k) {
          const size_t at = (r + i + k) % makers.size();
          Side side = Connect(makers[at], s.clients, s.warm);
          Run(side, s.calls, 0);
          rates[at] = RateOf(side);
        }
      } else {
        // The sides take turns in short slices over the measuring time, so that a change in what
        // else the machine runs falls on both alike rather than on whichever had the second.
        std::vector<Side> sides;
        for (const CallerFactory& make : makers) sides.push_back(Connect(make, s.clients, s.warm));
        for (int slice = 0; slice < kSlices; ++slice)
          for (size_t k = 0; k < sides.size(); ++k)
            Run(sides[(r + i + slice + k) % sides.size()], 0, kSeconds / kSlices);
        for (size_t k = 0; k < sides.size(); ++k) rates[k] = RateOf(sides[k]);
      }
      const Rate ours = rates.front();
      const Rate theirs = kOnc ? rates[1] : Rate{};
      const Rate floor = big ? rates.back() : Rate{};
      failed = failed || ours.failed || theirs.failed || floor.failed;
      const double scale = big ? s.payload / 1e6 : 1;  // MB/s for the big echo
      const char* unit = big ? "MB/s" : "calls/s";
      ourRates[i].push_back(ours.perSecond * scale);
      std::printf("%-24s rep %d: zelrpc %10.1f %s (slowest client %ld calls%s)", s.name, r + 1,
                  ours.perSecond * scale, unit, ours.slowest, ours.failed ? ", FAILED" : "");
      if (kOnc) {
        theirRates[i].push_back(theirs.perSecond * scale);
        std::printf("  onc %10.1f %s (slowest %ld%s)  ratio %.2f", theirs.perSecond * scale, unit,
                    theirs.slowest, theirs.failed ? ", FAILED" : "",
                    theirs.perSecond > 0 ? ours.perSecond / theirs.perSecond : 0.0);
        if (theirs.perSecond > 0) ratios[i].push_back(ours.perSecond / theirs.perSecond);
      }
      if (big) {
        bareRates[i].push_back(floor.perSecond * scale);
        std::printf("  bare sockets %.1f MB/s%s", floor.perSecond * scale,
                    floor.failed ? ", FAILED" : "");
      }
      std::printf("\n");
    }
  }
  std::printf("\nmin/median/max over %d repetitions (load average now %s)\n", repetitions,
              LoadAverage().c_str());
  for (size_t i = 0; i < kScenarios; ++i) {
    if (ourRates[i].empty()) continue;
    const char* unit = scenarios[i].payload == kBigSize ? "MB/s" : "calls/s";
    std::printf("%-24s zelrpc %s %s  onc %s  ratio %s\n", scenarios[i].name,
                Spread(ourRates[i], "%.0f/%.0f/%.0f").c_str(), unit,
                Spread(theirRates[i], "%.0f/%.0f/%.0f").c_str(),
                Spread(ratios[i], "%.2f/%.2f/%.2f").c_str());
    if (!bareRates[i].empty())
      std::printf("%-24s bare sockets %s MB/s\n", "",
                  Spread(bareRates[i], "%.0f/%.0f/%.0f").c_str());
  }
  servers.stop();
  return failed ? 1 : 0;
}
