// Fuzz target of the RPC dispatcher: every input is a script of what clients do to one running
// server at once - connect, send raw bytes, announce a request with a text of some length, send
// that many bytes, read part of a reply or stop reading, shut their sending side, leave, pause.
// The server is set tight (a few connections, few per source, a small total buffer bound, short
// deadlines) so that eviction, refusals over the bound, partial replies, texts received straight
// into their own arrays and the deadlines all happen. After each script every client leaves, and
// the dispatcher must let every connection go within seconds, or the run aborts.
// Built and run by fuzz/run.sh.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc/runtime/zelrpc.h"

namespace {

constexpr size_t kMaxClients = 6;
constexpr size_t kLongReply = size_t{1} << 20;

// Procedures as zelrpcc writes their stubs: a null call, an echo, a long reply of a chosen
// length, and one that reads texts, sequences and a number.
class FuzzService : public SvcServer {
 public:
  FuzzService() : SvcServer("FuzzService"), long_(kLongReply, 'r') {
    reqRegister(static_cast<SvcHandler>(&FuzzService::Nop), 0);
    reqRegister(static_cast<SvcHandler>(&FuzzService::Echo), 1);
    reqRegister(static_cast<SvcHandler>(&FuzzService::Long), 2);
    reqRegister(static_cast<SvcHandler>(&FuzzService::Mixed), 3);
  }
  void error(const char*) override {}

 private:
  void Nop() { *this << 0 << svcflush; }
  void Echo() {
    char* text;
    SvcTextKeeper keepText(text);
    *this >> text;
    *this << text << svcflush;
  }
  void Long() {
    int length = 0;
    *this >> length;
    size_t size = length < 0 ? 0 : std::min(static_cast<size_t>(length), kLongReply);
    *this << long_.c_str() + (kLongReply - size) << svcflush;
  }
  void Mixed() {
    char* first;
    char* second;
    Flow<char*> texts;
    Table<int> numbers;
    double real = 0;
    SvcTextKeeper keepFirst(first);
    SvcTextKeeper keepSecond(second);
    *this >> first >> texts >> second >> numbers >> real;
    *this << static_cast<int>(texts.size() + numbers.size()) << second << first << svcflush;
  }

  std::string long_;
};

struct Server {
  FuzzService service;
  SvcDispatcher dispatcher;
  int port = 0;
  Server() {
    service.setStringLimit(size_t{1} << 20);
    service.setRequestDeadline(300);
    service.setIdleTimeout(600);
    if (service.listen(0) != 0) std::abort();
    port = service.localPort();
    dispatcher.setConnectionLimit(4);
    dispatcher.setSourceLimit(3);
    dispatcher.setMemoryLimit(size_t{3} << 20);
    dispatcher.add(&service);
  }
};

Server& TheServer() {
  static Server* server = new Server;  // lives as long as the fuzzing process
  return *server;
}

// The script's bytes, read one at a time (zero once used up).
struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
};

int Connect(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s == -1) std::abort();
  // A small receive buffer: a long reply stays partly unsent while the client does not read.
  int size = 4096;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 && errno != EINPROGRESS) {
    close(s);
    return -1;
  }
  return s;
}

// Sends what the socket takes now; the rest is dropped, as from a client that gave up.
void SendSome(int s, const void* bytes, size_t count) {
  if (s != -1) (void)send(s, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void Word(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Server& server = TheServer();
  Script script{data, size};
  std::vector<int> clients;
  std::vector<uint8_t> bytes;
  static std::vector<char> sink(size_t{1} << 20);
  auto pick = [&]() -> int {
    if (clients.empty()) return -1;
    return static_cast<int>(script.next() % clients.size());
  };
  while (script.more()) {
    const uint8_t op = script.next() % 8;
    if (op == 0) {
      if (clients.size() < kMaxClients) clients.push_back(Connect(server.port));
      continue;
    }
    const int k = pick();
    if (k < 0) continue;
    int& s = clients[static_cast<size_t>(k)];
    bytes.clear();
    switch (op) {
      case 1: {  // raw bytes from the script
        size_t n = std::min<size_t>(script.next() + 1u, script.size - script.at);
        SendSome(s, script.data + script.at, n);
        script.at += n;
        break;
      }
      case 2: {  // a procedure and a text length, as a request starts
        Word(bytes, script.next() % 5);
        uint32_t length = (uint32_t{script.next()} << 8 | script.next()) * 32;
        Word(bytes, script.next() == 0 ? 0xffffffffu : length);
        SendSome(s, bytes.data(), bytes.size());
        break;
      }
      case 3: {  // bulk bytes, as a long text arrives
        bytes.assign(size_t{script.next()} * 2048 + 1, 'x');
        SendSome(s, bytes.data(), bytes.size());
        break;
      }
      case 4:  // the client reads part of what came back
        if (s != -1) (void)recv(s, sink.data(), sink.size() >> (script.next() % 12), MSG_DONTWAIT);
        break;
      case 5:  // the client leaves
        if (s != -1) close(s);
        s = -1;
        break;
      case 6:  // the client has no more to send
        if (s != -1) shutdown(s, SHUT_WR);
        break;
      default:  // the dispatcher gets some time
        std::this_thread::sleep_for(std::chrono::microseconds(script.next() * 20));
        break;
    }
  }
  for (int s : clients)
    if (s != -1) close(s);
  // Every connection must be let go once its client has left: the listen socket alone remains.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.dispatcher.watchedCount() > 1) {
    if (std::chrono::steady_clock::now() > until) std::abort();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}
