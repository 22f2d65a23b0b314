// Fuzz target of the readers of what a peer sends: the first byte of every input picks a reader,
// and the rest arrives on a connected socket pair whose sending end is then shut, as a peer that
// sent those bytes and stopped. The readers: the cache server's framed messages and its login
// read with the service named in it (QCSocket over qcnet), the connection daemon's answer and
// host-list readers, the RPC runtime's sequences and simple types, and a request dispatch whose
// handler reads arguments.
// Each reads until its connection breaks. Built and run by fuzz/run.sh.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cache/qcinterface.h"
#include "cache/qcsocket.h"
#include "zelrpc/daemon/hubwire.h"
#include "zelrpc/runtime/zelrpc.h"

namespace {

constexpr int kWordCapacity = 64;

// A connected end that stays quiet and closes on a broken stream.
class PeerSocket : public SvcSocket {
 public:
  explicit PeerSocket(int fd) : SvcSocket("fuzz") { socket_ = fd; }
  int disconnect() override { return close(); }
  void error(const char*) override {}
  int isClient() override { return 1; }
  int isServer() override { return 0; }
};

// A served connection whose procedures read every kind of argument.
class PeerServer : public SvcServer {
 public:
  explicit PeerServer(int fd) : SvcServer("fuzz") {
    socket_ = fd;
    reqRegister(static_cast<SvcHandler>(&PeerServer::Texts), 0);
    reqRegister(static_cast<SvcHandler>(&PeerServer::Values), 1);
    reqRegister(static_cast<SvcHandler>(&PeerServer::Text), 3);
  }
  void error(const char*) override {}

 private:
  void Texts() {
    Flow<char*> texts;
    Table<int> numbers;
    *this >> texts >> numbers;
  }
  void Values() {
    Table<double> reals;
    short s;
    unsigned int u;
    *this >> reals >> s >> u;
  }
  void Text() {
    char* text = nullptr;
    *this >> text;
    delete[] text;
  }
};

void Framed(int fd, bool login) {
  QCSocket socket(fd, kWordCapacity, nullptr);
  if (login) {
    if (socket.ReadRaw() != 0) return;
    const int length = socket.MessageLength();
    if (length < 0 || length > socket.Capacity()) std::abort();
    QCInterface::LoginService(socket.Words().first(static_cast<std::size_t>(length)));
  }
  while (socket.Receive() == 0) {
    if (socket.MessageLength() < 0 || socket.MessageLength() > socket.Capacity()) std::abort();
  }
}

void Simple(SvcSocket& socket) {
  while (socket.fd() != -1) {
    char c;
    unsigned char uc;
    short s;
    unsigned short us;
    unsigned int u;
    float f;
    double d;
    int i;
    char* text = nullptr;
    socket >> c >> uc >> s >> us >> u >> f >> d >> i >> text;
    delete[] text;
  }
}

void Read(int mode, int fd) {
  switch (mode) {
    case 0:
    case 1: Framed(fd, mode == 1); return;
    case 6: {
      PeerServer server(fd);
      while (server.fd() != -1) server.dispatch();
      return;
    }
    default: break;
  }
  PeerSocket socket(fd);
  switch (mode) {
    case 2: {
      HubAnswer answer;
      while (HubReadAnswer(socket, answer)) {
      }
      break;
    }
    case 3: {
      std::vector<HostEntry> hosts;
      while (readHostList(socket, hosts)) {
      }
      break;
    }
    case 4:
      while (socket.fd() != -1) {
        Flow<char*> texts;
        Table<int> numbers;
        Flot<double> reals;
        socket >> texts >> numbers >> reals;
      }
      break;
    default: Simple(socket); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int ends[2];
  // A failure here means an earlier input left descriptors open.
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
  size_t done = 1;
  while (done < size) {
    ssize_t n = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  shutdown(ends[1], SHUT_WR);
  Read(data[0] % 7, ends[0]);
  close(ends[1]);
  return 0;
}
