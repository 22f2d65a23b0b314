#include "cache/qcsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"
#include "cache/qcnet.h"
#include "cache/qcservices.h"

namespace {

constexpr int kLargeRequestSize = 4096;

// The error's number, as the catalogue's texts give it, followed by the system's own text.

// Handle 0 means "no socket", so a descriptor 0 is moved elsewhere.
int NotZero(int fd) {
  if (fd != 0) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  const int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

std::string SystemText(int error) { return std::strerror(error); }

void LogMessage(const QCMes& message, int line) {
  QCMes located = message;
  located.SetWhere("QCSocket", line);
  located.Log();
}

}  // namespace

QCSocket::QCSocket(const char* service, int capacity, QCThreadCallback start)
    : QCThread(start, &QCSocket::StopClose, this),
      service_(service),
      buffer_(static_cast<std::size_t>(capacity > 0 ? capacity : kQCListenerCapacity), 0) {}

QCSocket::QCSocket(int accepted, int capacity, QCThreadCallback start)
    : QCSocket("<no name>", capacity, start) {
  descriptor_ = accepted;
  handle_ = accepted;
}

QCSocket::~QCSocket() {
  Stop(1);
  Release();
}

void QCSocket::Shut() {
  std::lock_guard<std::mutex> hold(handleLock_);
  const int h = handle_.exchange(0);
  if (h > 0) shutdown(h, SHUT_RDWR);
}

void QCSocket::Release() {
  std::lock_guard<std::mutex> hold(handleLock_);
  handle_ = 0;
  if (descriptor_ > 0) close(descriptor_);
  descriptor_ = 0;
}

int QCSocket::StopClose(void* argument) {
  auto* self = static_cast<QCSocket*>(argument);
  self->Shut();
  if (const int signal = self->stopSignal_; signal >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = write(signal, &one, sizeof one);
  }
  // Another thread may still be inside a call on the descriptor: only its own thread, or the
  // end of it, gives the number back to the system.
  const int state = self->State();
  if ((state != kStarting && state != kRunning) || self->OnOwnThread()) self->Release();
  return 0;
}

int QCSocket::Failed() {
  lastError_ = errno != 0 ? errno : EIO;
  return 1;
}

void QCSocket::SetLimits(int waitMs, int cancel, int watch) {
  waitMs_ = std::max(waitMs, 0);
  cancel_ = cancel;
  watch_ = watch;
}

NetLimit QCSocket::Limit() const { return Bounded(NetLimit::In(waitMs_, cancel_)); }

NetLimit QCSocket::Bounded(NetLimit limit) const {
  limit.watch = watch_;
  return limit;
}

int QCSocket::Connect() {
  lastError_ = 0;
  QCServiceEntry entry;
  in_addr address{};
  if (!QCServiceLookup(service_.str(), "tcp", entry) || entry.aliases.empty() ||
      !QCHostLookup(entry.aliases.front(), address)) {
    lastError_ = 1;
    return 1;
  }
  Release();
  const int fd = NotZero(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd < 0) return Failed();
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(entry.port));
  peer.sin_addr = address;
  if (NetConnect(fd, &peer, sizeof peer, Limit()) != 0) {
    Failed();
    close(fd);
    return 1;
  }
  std::lock_guard<std::mutex> hold(handleLock_);
  descriptor_ = fd;
  handle_ = fd;
  return 0;
}

int QCSocket::Bind() {
  lastError_ = 0;
  const std::string& name = service_.str();
  QCServiceEntry entry;
  if (!QCServiceLookup(name, "tcp", entry)) {
    lastError_ = 1;
    LogMessage(QCMes(kQCMesError, kQCMesServiceUnknown, name), __LINE__);
    return 0;
  }
  const std::string alias = entry.aliases.empty() ? std::string() : entry.aliases.front();
  QCString text;
  text.Format("%s%c%s%c%s", entry.name.c_str(), ' ', alias.c_str(), ' ', entry.protocol.c_str());
  LogMessage(
      QCMes(kQCMesInformation, kQCMesServiceFound, name, text.str(), entry.port, entry.protocol),
      __LINE__);
  in_addr address{};
  if (!QCHostLookup(alias, address)) {
    // The entry names no host to listen on.
    lastError_ = 1;
    LogMessage(QCMes(kQCMesError, kQCMesServiceUnknown, name), __LINE__);
    return 0;
  }
  const int fd = NotZero(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd < 0) {
    Failed();
    LogMessage(QCMes(kQCMesError, kQCMesSocketCreate, name, lastError_, SystemText(lastError_)),
               __LINE__);
    return 0;
  }
  // A restarted server takes its port back while old connections linger in TIME_WAIT.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(entry.port));
  local.sin_addr = address;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    Failed();
    close(fd);
    char dotted[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    LogMessage(QCMes(kQCMesError, kQCMesBind, name, std::string(dotted), entry.port, lastError_,
                     SystemText(lastError_)),
               __LINE__);
    return 0;
  }
  std::lock_guard<std::mutex> hold(handleLock_);
  descriptor_ = fd;
  handle_ = fd;
  return 1;
}

int QCSocket::Listen() {
  lastError_ = 0;
  const int h = handle_;
  if (h == 0) {
    lastError_ = EBADF;
    return 1;
  }
  // The system's own limit: a burst of connections waits in the queue instead of retrying.
  return listen(h, SOMAXCONN) == 0 ? 0 : Failed();
}

int QCSocket::Accept(int waitMs) {
  lastError_ = 0;
  const int h = handle_;
  if (h == 0) return 0;
  pollfd p{h, POLLIN, 0};
  const int ready = poll(&p, 1, waitMs);
  if (handle_ == 0) return 0;
  if (ready == 0 || (ready < 0 && errno == EINTR)) return -1;
  const int fd = ready < 0 ? -1 : accept4(h, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    const int kept = NotZero(fd);
    if (kept > 0) return kept;
  }
  // A stop shuts the socket down under a pending accept: that is the end, not a failure.
  if (handle_ == 0) return 0;
  // A peer that gave up before its connection was taken is not the listener's failure.
  if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) return -1;
  Failed();
  LogMessage(QCMes(kQCMesError, kQCMesAccept, service_.str(), lastError_, SystemText(lastError_)),
             __LINE__);
  return -1;
}

QCListenPoint QCSocket::ListenPoint() const {
  QCListenPoint self;
  self.service = service_.str();
  sockaddr_in local{};
  socklen_t size = sizeof local;
  const int h = handle_;
  if (h > 0 && getsockname(h, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
      local.sin_family == AF_INET) {
    self.address = local.sin_addr;
    self.port = ntohs(local.sin_port);
  }
  return self;
}

int QCSocket::SetMessage(std::span<const int32_t> words) {
  if (words.size() > buffer_.size()) return 1;
  std::copy(words.begin(), words.end(), buffer_.begin());
  length_ = static_cast<int>(words.size());
  return 0;
}

int QCSocket::GetMessage(std::span<int32_t> destination, int& length) const {
  if (static_cast<std::size_t>(length_) > destination.size()) return -1;
  std::copy_n(buffer_.begin(), length_, destination.begin());
  length = length_;
  return length_;
}

int QCSocket::SetMessageLength(int length) {
  if (length < 0 || length > Capacity()) return 1;
  length_ = length;
  return 0;
}

int QCSocket::ReadRaw() {
  lastError_ = 0;
  const int h = handle_;
  int length = 0;
  errno = EBADF;
  if (h == 0) return Failed();
  const NetLimit limit = Limit();
  if ((limit.Bounded() || limit.cancel >= 0 || limit.watch >= 0) &&
      NetWaitFor(h, POLLIN, -1, limit) < 0)
    return Failed();
  if (NetReadMessage(h, buffer_, length, Capacity()) != 0) return Failed();
  length_ = length;
  return 0;
}

int QCSocket::WriteRaw() {
  lastError_ = 0;
  const int h = handle_;
  errno = EBADF;
  if (h == 0 ||
      NetWriteMessage(h, std::span(buffer_).first(static_cast<std::size_t>(length_)), Limit()) != 0)
    return Failed();
  return 0;
}

int QCSocket::Receive() {
  lastError_ = 0;
  // A bounded socket's answer is due within its time; a client's request may start any time.
  const NetLimit limit = Limit();
  for (;;) {
    const int h = handle_;
    errno = EBADF;
    if (h == 0) return Failed();
    int length = 0;
    const int r = NetRecvMessage(h, buffer_, length, limit);
    if (r == 0) {
      length_ = length;
      return 0;
    }
    if (r != 2) return Failed();
  }
}

int QCSocket::Send() {
  lastError_ = 0;
  const int h = handle_;
  errno = EBADF;
  // A peer that reads nothing holds a send no longer than a message may take, or than the
  // socket's own bound.
  const NetLimit limit =
      waitMs_ > 0 ? Limit() : Bounded(NetLimit::In(NetMessageDeadline(), cancel_));
  if (h == 0 ||
      NetSendMessage(h, std::span(buffer_).first(static_cast<std::size_t>(length_)), limit) != 0)
    return Failed();
  return 0;
}

int QCSocket::SetBufferSizes(int requested) {
  lastError_ = 0;
  if (requested <= 0) return 0;
  const int h = handle_;
  int sendSize = 0;
  int receiveSize = 0;
  errno = EBADF;
  if (h == 0 || NetGetBufferSizes(h, sendSize, receiveSize) != 0) return Failed();
  if (requested > kNetMaxBufferSize) requested = kLargeRequestSize;
  if (sendSize == requested && receiveSize == requested) return 0;
  NetSetBufferSizes(h, requested);
  return 0;
}
