// SvcServer: listening, one client at a time, dispatch by procedure number, and the link to the
// host's connection daemon for exported services.
#include "zelrpc/runtime/zelrpc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "zelrpc/runtime/svcclient.h"
#include "zelrpc/runtime/svcservices.h"
#include "zelrpc/runtime/svcsocket.h"

namespace {

constexpr int kExportService = 1;
constexpr int kUnexportService = 2;
constexpr int kReleaseService = 3;

// The one link of the process to its host's connection daemon; its address is stored by the
// first export, and every later request opens a fresh connection to it.
struct DaemonLink {
  std::mutex lock;
  proxy_ConnectionD client;
  bool known = false;
};

DaemonLink& Link() {
  static DaemonLink link;
  return link;
}

}  // namespace

// A service that goes away unexports itself, so the daemon never hands out its dead port.
SvcServer::~SvcServer() {
  if (listenSocket_ != -1 || registered_) SvcServer::close();
}

int SvcServer::listen(int port) {
  if (listenSocket_ != -1) ::close(listenSocket_);
  listenSocket_ = createSocket();
  if (listenSocket_ == -1) return -1;
  // A restarted service must get its port back while old connections linger in TIME_WAIT.
  int on = 1;
  setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listenSocket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    int err = errno;
    close();
    errno = err;
    errorWithErrno(
        ("==> SvcSocket : " + std::string(name()) + " could not bind port " + std::to_string(port))
            .c_str());
    return -1;
  }
  socklen_t length = sizeof local;
  if (getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    int err = errno;
    close();
    errno = err;
    errorWithErrno("==> SvcSocket : getsockname failed");
    return -1;
  }
  localPort_ = ntohs(local.sin_port);
  // Many clients connecting at once must not wait for SYN retransmits.
  if (::listen(listenSocket_, SOMAXCONN) != 0) {
    int err = errno;
    close();
    errno = err;
    errorWithErrno("==> SvcSocket : socket failed to listen");
    return -1;
  }
  return 0;
}

int SvcServer::accept() {
  if (socket_ != -1) return -1;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int s;
  do {
    s = ::accept(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &length);
  } while (s == -1 && errno == EINTR);
  if (s == -1) {
    int err = errno;
    close();
    errno = err;
    errorWithErrno("==> SvcSocket : socket failed to accept");
    return -1;
  }
  socket_ = s;
  setRemote(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
  // Bytes left over from the previous client must never reach this one's handlers.
  resetBuffers();
  return 0;
}

void SvcServer::tellDaemon(int request) {
  DaemonLink& link = Link();
  std::lock_guard<std::mutex> guard(link.lock);
  if (!link.known || link.client.reconnect() != 0) return;
  link.client << request << name() << filter() << localPort_ << svcflush;
  link.client.close();
}

int SvcServer::svcExport(const char* filter) {
  DaemonLink& link = Link();
  {
    std::lock_guard<std::mutex> guard(link.lock);
    if (link.client.connect(SvcDaemonAddress().c_str(), SvcDaemonPort()) != 0) return -1;
    link.known = true;
    link.client << kExportService << name() << filter << localPort_ << static_cast<int>(getpid())
                << svcflush;
    int sent = link.client.fd() != -1 ? 0 : -1;
    link.client.close();
    if (sent != 0) return -1;
  }
  setFilter(filter);
  registered_ = 1;
  return 0;
}

int SvcServer::close() {
  if (listenSocket_ != -1) {
    int result = ::close(listenSocket_);
    listenSocket_ = -1;
    if (result != 0) errorWithErrno("==> SvcSocket : socket close impossible");
  }
  if (registered_) {
    tellDaemon(kUnexportService);
    registered_ = 0;
  }
  return SvcSocket::close();
}

int SvcServer::disconnect() {
  SvcSocket::close();
  if (registered_) tellDaemon(kReleaseService);
  DisconnectHook hook = disconnectHook();
  return hook ? hook(this) : 0;
}

void SvcServer::dispatch() {
  size_t start = readPos_;
  // A request whose arguments break off (the client left) is abandoned, never run with
  // arguments that did not arrive; the connection is gone already. One not whole yet in the
  // buffered input is taken back whole, to be run once the rest has come.
  abortOnReadFailure_ = true;
  handlerEnded_ = false;
  try {
    unsigned char bytes[4];
    if (read(bytes, sizeof bytes) == 0) {
      int number = static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                                        (uint32_t{bytes[2]} << 8) | bytes[3]);
      SvcHandler handler = number >= 0 && number <= highest_ ? handlers_[number] : nullptr;
      if (handler != nullptr) (this->*handler)();
      handlerEnded_ = true;
    }
  } catch (const SvcBrokenRequest&) {
  } catch (const SvcIncompleteRequest& incomplete) {
    readPos_ = start;
    incompleteNeed_ = incomplete.need - start;
  }
  abortOnReadFailure_ = false;
}

int SvcServer::acceptConnection(SvcConnection& connection) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int s;
  do {
    s = ::accept4(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  } while (s == -1 && errno == EINTR);
  if (s == -1) {
    // Another client may have taken it, or it left before being taken: nothing to report.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return -1;
    errorWithErrno("==> SvcSocket : socket failed to accept");
    return -1;
  }
  int noDelay = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  connection = SvcConnection{};
  connection.fd = s;
  connection.address = ntohl(peer.sin_addr.s_addr);
  connection.port = ntohs(peer.sin_port);
  connection.lastByte = std::chrono::steady_clock::now();
  return s;
}

bool SvcServer::serveBuffered(SvcConnection& connection) {
  int served = socket_;
  socket_ = connection.fd;
  setRemote(connection.address, connection.port);
  inside_->recv.swap(connection.input);
  readPos_ = 0;
  readEnd_ = inside_->recv.size();
  bufferedInput_ = true;
  inside_->replySink = &connection.output;
  inside_->bulkTexts = &connection.bulks;
  incompleteNeed_ = 0;
  // A request behind a reply the client has not taken waits: a client that does not read is
  // not served further.
  while (socket_ == connection.fd && readPos_ < readEnd_ && incompleteNeed_ == 0 &&
         connection.output.empty()) {
    startDeadline(requestMs_);
    dispatch();
    callEnd();
    if (incompleteNeed_ == 0 && !connection.bulks.empty()) {
      // The request ran to its end: the keepers freed the texts lent to them (or handed them to
      // the reply); a broken one left them to the connection.
      if (handlerEnded_)
        for (SvcBulkText& bulk : connection.bulks)
          if (bulk.lent) bulk.text.release();
      connection.bulks.clear();
    }
  }
  inside_->replySink = nullptr;
  inside_->bulkTexts = nullptr;
  bool kept = socket_ == connection.fd;
  size_t consumed = readPos_;
  bufferedInput_ = false;
  inside_->recv.swap(connection.input);
  readPos_ = readEnd_ = 0;
  socket_ = served;
  if (!kept) return false;
  connection.input.erase(connection.input.begin(), connection.input.begin() + consumed);
  for (SvcBulkText& bulk : connection.bulks) bulk.at -= consumed;
  connection.need = incompleteNeed_ != 0 ? incompleteNeed_ : 4;
  if (consumed > 0) connection.requestStart = std::chrono::steady_clock::now();
  return true;
}

void SvcServer::dropConnection(SvcConnection& connection) {
  int served = socket_;
  socket_ = connection.fd;
  setRemote(connection.address, connection.port);
  disconnect();
  socket_ = served;
  connection.fd = -1;
}

void SvcServer::reqRegister(SvcHandler handler, int number) {
  if (number < 0 || number >= kMaxHandlers) return;
  handlers_[number] = handler;
  if (number > highest_) highest_ = number;
}
