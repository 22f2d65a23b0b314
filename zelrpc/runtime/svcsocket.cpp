// SvcSocket: buffered TCP endpoint and the framework's wire encoding.
#include "zelrpc/runtime/svcsocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 on: older systems refuse it, and nothing is lost
#endif

namespace {

// The local host's address is looked up once: every socket of the process shares it.
struct SocketState {
  std::once_flag hostOnce;
  uint32_t hostAddress = 0;
} state;

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// Small writes of a reply join the last piece up to this size; larger ones make pieces of their
// own, so that nothing held is ever moved.
constexpr size_t kJoinedPiece = 64 * 1024;
constexpr int kPiecesPerSend = 64;
// Arrays faulted in ahead of their receive: from this size on, by this many threads, a huge page
// at a time.
constexpr size_t kPrefaultFrom = size_t{8} << 20;
constexpr int kPrefaultThreads = 2;
constexpr size_t kPrefaultChunk = kHugePage;

// The innermost live text keeper of this thread.
thread_local SvcTextKeeper* innermostKeeper = nullptr;

}  // namespace

SvcTextKeeper::SvcTextKeeper(char*& text) : text_(text), outer_(innermostKeeper) {
  text_ = nullptr;
  innermostKeeper = this;
}

SvcTextKeeper::~SvcTextKeeper() {
  innermostKeeper = outer_;
  if (given_) return;
  // A stub cut short leaves a lent array to its connection, for the request's next run.
  if (lent_ && std::uncaught_exceptions() > 0) return;
  delete[] text_;
}

SvcTextKeeper* SvcTextKeeper::of(char** text) {
  for (SvcTextKeeper* keeper = innermostKeeper; keeper != nullptr; keeper = keeper->outer_)
    if (&keeper->text_ == text) return keeper;
  return nullptr;
}

SvcTextKeeper* SvcTextKeeper::holding(const void* bytes, size_t count) {
  const char* from = static_cast<const char*>(bytes);
  for (SvcTextKeeper* keeper = innermostKeeper; keeper != nullptr; keeper = keeper->outer_) {
    const char* text = keeper->text_;
    if (text != nullptr && !keeper->given_ && std::less_equal<const char*>()(text, from) &&
        std::less_equal<const char*>()(from + count, text + keeper->size_))
      return keeper;
  }
  return nullptr;
}

std::unique_ptr<char[]> SvcTextKeeper::give() {
  given_ = true;
  return std::unique_ptr<char[]>(text_);
}

void SvcPending::append(const unsigned char* bytes, size_t count) {
  if (count == 0) return;
  if (!pieces_.empty() && !pieces_.back().text &&
      pieces_.back().bytes.size() + count <= kJoinedPiece) {
    SvcBytes& last = pieces_.back().bytes;
    held_ -= last.capacity();
    last.insert(last.end(), bytes, bytes + count);
    held_ += last.capacity();
    pieces_.back().size = last.size();
  } else {
    Piece piece;
    piece.bytes.reserve(std::max(count, size_t{4096}));
    piece.bytes.assign(bytes, bytes + count);
    piece.size = count;
    held_ += piece.bytes.capacity();
    pieces_.push_back(std::move(piece));
  }
  left_ += count;
}

void SvcPending::adopt(std::unique_ptr<char[]> text, const unsigned char* bytes, size_t count) {
  Piece piece;
  piece.text = std::move(text);
  piece.from = bytes;
  piece.size = count;
  held_ += count;
  left_ += count;
  pieces_.push_back(std::move(piece));
}

int SvcPending::sendTo(int socket) {
  while (left_ > 0) {
    iovec parts[kPiecesPerSend];
    int count = 0;
    size_t skip = sent_;
    for (const Piece& piece : pieces_) {
      if (count == kPiecesPerSend) break;
      parts[count].iov_base = const_cast<unsigned char*>(piece.data() + skip);
      parts[count].iov_len = piece.size - skip;
      skip = 0;
      ++count;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<size_t>(count);
    ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (sent <= 0) {
      if (sent == 0) errno = EPIPE;
      return -1;
    }
    size_t done = static_cast<size_t>(sent);
    left_ -= done;
    // Pieces sent whole are given back at once.
    while (done > 0) {
      Piece& first = pieces_.front();
      size_t rest = first.size - sent_;
      if (done < rest) {
        sent_ += done;
        break;
      }
      done -= rest;
      held_ -= first.text ? first.size : first.bytes.capacity();
      pieces_.pop_front();
      sent_ = 0;
    }
  }
  return 1;
}

void SvcPending::reset() {
  pieces_.clear();
  sent_ = left_ = held_ = 0;
}

void SvcAdviseBulk(void* bytes, size_t size) {
  if (size < 2 * kHugePage) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(kHugePage - 1);
  // Only advice: where huge pages are not to be had the array works as it is.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

struct SvcPrefault::Work {
  char* from = nullptr;
  size_t chunks = 0;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;

  void run() {
    for (;;) {
      const size_t chunk = next.fetch_add(1);
      if (chunk >= chunks || stop) return;
      // Pages made present as if written, their bytes untouched; where that fails (a system
      // without it, memory short) the receive faults the rest in itself.
      if (madvise(from + chunk * kPrefaultChunk, kPrefaultChunk, MADV_POPULATE_WRITE) != 0) return;
    }
  }
};

SvcPrefault::SvcPrefault(void* bytes, size_t size) {
  if (size < kPrefaultFrom) return;
  // Whole chunks inside the array only: the advice must not reach memory beyond it.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(kHugePage - 1);
  if (to <= from) return;
  work_ = std::make_unique<Work>();
  work_->from = reinterpret_cast<char*>(from);
  work_->chunks = (to - from) / kPrefaultChunk;
  try {
    for (int i = 0; i < kPrefaultThreads; ++i)
      work_->threads.emplace_back([w = work_.get()] { w->run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the receive faults its pages in itself, as without this.
  }
}

SvcPrefault::~SvcPrefault() { finish(); }

void SvcPrefault::finish() {
  if (!work_) return;
  work_->stop = true;
  for (std::thread& thread : work_->threads) thread.join();
  work_.reset();
}

std::string SvcHostPort(uint32_t address, int port) {
  in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return port < 0 ? std::string(text) : std::string(text) + ":" + std::to_string(port);
}

bool SvcResolveHost(const char* host, uint32_t& address) {
  if (host == nullptr || *host == '\0') return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

SvcSocket::SvcSocket(const char* name)
    : inside_(std::make_unique<Inside>()), name_(name ? name : ""), sendBuffer_(kBufferSize) {
  inside_->recv.resize(kBufferSize);
  std::call_once(state.hostOnce, [] {
    char host[257];
    uint32_t address = 0;
    if (SvcResolveHost(localHostName(host), address)) state.hostAddress = address;
  });
  localAddress_ = state.hostAddress;
}

SvcSocket::~SvcSocket() {
  if (socket_ != -1) SvcSocket::close();
}

void SvcSocket::error(const char* text) { SvcLog(text); }

void SvcSocket::errorWithErrno(const char* text) {
  int err = errno;
  std::string joined(text);
  while (!joined.empty() && (joined.back() == ' ' || joined.back() == ':')) joined.pop_back();
  if (err != 0) joined += std::string(": ") + std::strerror(err);
  error((joined + "\n").c_str());
  errno = err;
}

void SvcSocket::dropBrokenStream(const char* text) {
  error(text);
  std::string reason(text);
  if (!reason.empty() && reason.back() == '\n') reason.pop_back();
  fail(SvcCallBadReply, reason);
  disconnect();
  if (abortOnReadFailure_) throw SvcBrokenRequest{};
}

void SvcSocket::requireBuffered(size_t bytes) {
  if (bufferedInput_ && readEnd_ - readPos_ < bytes) throw SvcIncompleteRequest{readPos_ + bytes};
}

void SvcSocket::fail(SvcCallStatus status, const std::string& reason) {
  if (status_ != SvcCallOk) return;
  status_ = status;
  reason_ = reason;
  cause_ = reason;
}

void SvcSocket::startDeadline(int milliseconds) {
  deadlineSet_ = true;
  deadlineAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

void SvcSocket::callBegin() {
  // A call without connection fails at once; the failure that cost the connection was reported
  // when it happened and is named again here (that one only: failed calls do not pile up).
  if (socket_ == -1) {
    reason_ = cause_.empty() ? "not connected" : "not connected (" + cause_ + ")";
    status_ = SvcCallNotConnected;
  } else {
    status_ = SvcCallOk;
    reason_.clear();
  }
  startDeadline(deadlineMs_);
}

bool SvcSocket::failedAlready() const { return deadlineSet_ && status_ != SvcCallOk; }

int SvcSocket::callEnd() {
  deadlineSet_ = false;
  return status_ == SvcCallOk ? 0 : -1;
}

int SvcSocket::remainingMs() {
  if (!deadlineSet_) return deadlineMs_;
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadlineAt_ - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the socket is ready for the events or the deadline passes: 1, or 0 with errno
// ETIMEDOUT.
int SvcSocket::waitFor(int socket, short events) {
  for (;;) {
    pollfd wait{socket, events, 0};
    int ready = poll(&wait, 1, remainingMs());
    if (ready > 0) return 1;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) errno = ETIMEDOUT;
    return 0;
  }
}

void SvcSocket::setFilter(const char* filter) {
  hasFilter_ = filter != nullptr;
  filter_ = filter ? filter : "";
}

char* SvcSocket::localHostName(char* buffer) {
  if (gethostname(buffer, 256) != 0) buffer[0] = '\0';
  buffer[256] = '\0';
  return buffer;
}

void SvcSocket::resetBuffers() {
  moreLikely_ = false;
  readPos_ = readEnd_ = 0;
  writePos_ = 0;
}

int SvcSocket::createSocket() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == -1) {
    errorWithErrno("==> SvcSocket : socket creation impossible :");
    return -1;
  }
  resetBuffers();
  // The kernel's own buffer sizing is left alone: fixed 8 KB buffers throttle bulk transfers to a
  // few MB/s. Requests go out whole from the send buffer, so Nagle's delay only costs latency.
  int on = nonBlocking_ ? 1 : 0;
  int noDelay = 1;
  if ((nonBlocking_ && ioctl(s, FIONBIO, &on) != 0) ||
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0) {
    errorWithErrno("==> Svcsocket : socket setsockopt impossible");
    ::close(s);
    return -1;
  }
  return s;
}

int SvcSocket::close() {
  if (socket_ == -1) return 0;
  int result = ::close(socket_);
  socket_ = -1;
  if (result != 0) {
    errorWithErrno("==> SvcSocket : socket close impossible");
    return -1;
  }
  return 0;
}

int SvcSocket::connect(const char* host, int port) {
  if (socket_ != -1) close();
  socket_ = createSocket();
  if (socket_ == -1) return -1;
  uint32_t address = 0;
  errno = 0;
  if (!SvcResolveHost(host, address)) {
    errorWithErrno((std::string("==> SvcSocket : unknown host ") + (host ? host : "")).c_str());
    SvcSocket::close();
    return -1;
  }
  setRemote(address, port);
  return connectSocket();
}

int SvcSocket::connectSocket() {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(remotePort_));
  peer.sin_addr.s_addr = htonl(remoteAddress_);
  // Connected without blocking, so that an unreachable host costs no more than the deadline.
  int flags = fcntl(socket_, F_GETFL);
  bool wasBlocking = flags != -1 && (flags & O_NONBLOCK) == 0;
  if (wasBlocking) fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    result = -1;
    if (waitFor(socket_, POLLOUT)) {
      int err = 0;
      socklen_t length = sizeof err;
      if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
      errno = err;
      if (err == 0) result = 0;
    }
  }
  if (result != 0) {
    int err = errno;
    fail(err == ETIMEDOUT ? SvcCallTimedOut : SvcCallNotConnected,
         std::string("connection impossible: ") + std::strerror(err));
    errno = err;
    errorWithErrno(("==> SvcSocket : connection to " + peerText() + " impossible").c_str());
    SvcSocket::close();
    return -1;
  }
  if (wasBlocking) fcntl(socket_, F_SETFL, flags);
  cause_.clear();
  return 0;
}

int SvcSocket::reconnect() {
  if (socket_ != -1) close();
  socket_ = createSocket();
  if (socket_ == -1) return -1;
  return connectSocket();
}

int SvcSocket::probe(const char* host, int port) {
  if (connect(host, port) != 0) return -1;
  return close();
}

ssize_t SvcSocket::recvSome(int socket, void* buffer, size_t size) {
  // A reply is seldom there the moment it is asked for, unless the last receive was cut short
  // by the buffer's size: wait first then, and save a receive that would only say "not yet".
  if (!moreLikely_ && !waitFor(socket, POLLIN)) return -1;
  for (;;) {
    ssize_t got = ::recv(socket, buffer, size, MSG_DONTWAIT);
    if (got >= 0) {
      moreLikely_ = got > 0 && static_cast<size_t>(got) == size;
      return got;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!waitFor(socket, POLLIN)) return -1;
  }
}

ssize_t SvcSocket::sendAll(int socket, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < count) {
    ssize_t sent = ::send(socket, p + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!waitFor(socket, POLLOUT)) return -1;
  }
  return static_cast<ssize_t>(count);
}

int SvcSocket::flush() {
  if (writePos_ == 0) return 0;
  size_t count = writePos_;
  writePos_ = 0;
  return send(sendBuffer_.data(), count);
}

int SvcSocket::send(const void* bytes, size_t count) {
  if (socket_ == -1) {
    if (failedAlready()) return -1;  // said once for the call
    fail(SvcCallNotConnected, "not connected");
    error("==> SvcSocket : send impossible, socket not connected\n");
    return -1;
  }
  if (inside_->replySink != nullptr) return queueReply(bytes, count);
  if (sendAll(socket_, bytes, count) < 0) {
    if (errno == ETIMEDOUT) {
      fail(SvcCallTimedOut, "send timed out");
      error(("==> SvcSocket : send to " + peerText() + " timed out\n").c_str());
    } else {
      fail(SvcCallBroken, std::string("send failed: ") + std::strerror(errno));
    }
    disconnect();
    return -1;
  }
  return 0;
}

int SvcSocket::queueReply(const void* bytes, size_t count) {
  SvcPending& pending = *inside_->replySink;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (pending.empty()) {
    while (count > 0) {
      ssize_t sent = ::send(socket_, p, count, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        p += sent;
        count -= static_cast<size_t>(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      fail(SvcCallBroken, std::string("send failed: ") + std::strerror(errno));
      disconnect();
      return -1;
    }
  }
  if (count == 0) return 0;
  // The unsent rest of a long text the request brought (an echo) is sent from that text itself.
  if (count >= kBulkText) {
    if (SvcTextKeeper* keeper = SvcTextKeeper::holding(p, count)) {
      std::unique_ptr<char[]> text = keeper->give();
      if (keeper->lent() && inside_->bulkTexts != nullptr) {
        for (SvcBulkText& bulk : *inside_->bulkTexts)
          if (bulk.text.get() == text.get()) bulk.text.release();
      }
      pending.adopt(std::move(text), p, count);
      return 0;
    }
  }
  pending.append(p, count);
  return 0;
}

int SvcSocket::fill() {
  readPos_ = readEnd_ = 0;
  ssize_t got = receive(inside_->recv.data(), kBufferSize);
  if (got < 0) return -1;
  readEnd_ = static_cast<size_t>(got);
  return 0;
}

ssize_t SvcSocket::receive(void* bytes, size_t size) {
  if (socket_ == -1) {
    if (failedAlready()) return -1;  // said once for the call
    fail(SvcCallNotConnected, "not connected");
    error("==> SvcSocket : recv impossible, socket not connected\n");
    return -1;
  }
  ssize_t got = recvSome(socket_, bytes, size);
  if (got > 0) return got;
  if (got == 0) {
    fail(SvcCallBroken, "connection closed by the peer");
  } else if (errno == ETIMEDOUT) {
    fail(SvcCallTimedOut, "no reply within the deadline");
    error(("==> SvcSocket : no reply from " + peerText() + " within the deadline\n").c_str());
  } else {
    fail(SvcCallBroken, std::string("recv failed: ") + std::strerror(errno));
  }
  disconnect();
  return -1;
}

size_t SvcSocket::writeChunk(const void* bytes, size_t count) {
  size_t n = std::min(count, kBufferSize - writePos_);
  std::memcpy(sendBuffer_.data() + writePos_, bytes, n);
  writePos_ += n;
  return n;
}

size_t SvcSocket::readChunk(void* bytes, size_t count) {
  size_t n = std::min(count, readEnd_ - readPos_);
  std::memcpy(bytes, inside_->recv.data() + readPos_, n);
  readPos_ += n;
  return n;
}

int SvcSocket::write(const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    // Whole buffers' worth of bulk data go out as they are, without a copy: the same bytes as
    // buffering them, in fewer sends.
    if (writePos_ == 0 && count >= kBufferSize) {
      size_t whole = count - count % kBufferSize;
      if (send(p, whole) != 0) return -1;
      p += whole;
      count -= whole;
      continue;
    }
    size_t n = writeChunk(p, count);
    p += n;
    count -= n;
    if (writePos_ == kBufferSize && flush() != 0) return -1;
  }
  return 0;
}

int SvcSocket::read(void* bytes, size_t count) {
  char* p = static_cast<char*>(bytes);
  while (count > 0) {
    if (readPos_ == readEnd_ && bufferedInput_) throw SvcIncompleteRequest{readEnd_ + count};
    size_t n;
    if (readPos_ < readEnd_) {
      n = readChunk(p, count);
    } else {
      // Large reads skip the buffer: bulk data is copied once.
      ssize_t got = count >= kBufferSize ? receive(p, count) : fill();
      if (got < 0) {
        if (abortOnReadFailure_) throw SvcBrokenRequest{};
        return -1;
      }
      n = count >= kBufferSize ? static_cast<size_t>(got) : readChunk(p, count);
    }
    p += n;
    count -= n;
  }
  return 0;
}

template <size_t N>
SvcSocket& SvcSocket::putBytes(uint64_t value) {
  unsigned char bytes[N];
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (N - 1 - i)));
  write(bytes, N);
  return *this;
}

template <size_t N>
bool SvcSocket::getBytes(uint64_t& value) {
  unsigned char bytes[N];
  value = 0;
  if (read(bytes, N) != 0) return false;
  for (size_t i = 0; i < N; ++i) value = (value << 8) | bytes[i];
  return true;
}

SvcSocket& SvcSocket::operator<<(int value) { return putBytes<4>(static_cast<uint32_t>(value)); }

SvcSocket& SvcSocket::operator>>(int& value) {
  uint64_t v;
  getBytes<4>(v);
  value = static_cast<int32_t>(static_cast<uint32_t>(v));
  return *this;
}

SvcSocket& SvcSocket::operator<<(const char* text) {
  if (text == nullptr) return *this << -1;
  size_t length = std::strlen(text);
  *this << static_cast<int>(length);
  write(text, length);
  return *this;
}

SvcSocket& SvcSocket::operator>>(char*& text) {
  text = nullptr;
  uint64_t v;
  if (!getBytes<4>(v)) return *this;
  int32_t length = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (length == -1) return *this;
  if (length < -1) {
    dropBrokenStream(("==> SvcSocket : string length " + std::to_string(length) + " announced by " +
                      peerText() + ", no length\n")
                         .c_str());
    return *this;
  }
  if (static_cast<size_t>(length) > stringLimit_) {
    std::string text = "==> SvcSocket : string of " + std::to_string(length) +
                       " bytes announced by " + peerText() + ", over the limit of " +
                       std::to_string(stringLimit_) + "\n";
    dropBrokenStream(text.c_str());
    return *this;
  }
  size_t size = static_cast<size_t>(length);
  SvcTextKeeper* keeper =
      bufferedInput_ && inside_->bulkTexts != nullptr ? SvcTextKeeper::of(&text) : nullptr;
  if (keeper != nullptr) {
    keeper->setSize(size);
    if (takeBulkText(text, size, *keeper)) return *this;
  }
  requireBuffered(size);
  // The string limit bounds what a length the peer never backs with bytes can cost.
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  SvcAdviseBulk(bytes.get(), size);
  SvcPrefault prefault(bytes.get(), size);
  if (read(bytes.get(), size) != 0) return *this;
  prefault.finish();
  bytes[size] = '\0';
  text = bytes.release();
  return *this;
}

bool SvcSocket::takeBulkText(char*& text, size_t size, SvcTextKeeper& keeper) {
  std::vector<SvcBulkText>& bulks = *inside_->bulkTexts;
  for (SvcBulkText& bulk : bulks) {
    if (bulk.at != readPos_) continue;
    // Placed by an earlier run of this request: the stub reads the same bytes the same way.
    if (bulk.size != size || bulk.filled != size || !bulk.text) {
      dropBrokenStream(
          ("==> SvcSocket : request from " + peerText() + " read differently on its second run\n")
              .c_str());
      return true;
    }
    text = bulk.text.get();
    bulk.lent = true;
    keeper.lend();
    return true;
  }
  if (size < kBulkText || readEnd_ - readPos_ >= size) return false;
  // Its bytes go straight into the array the handler will get; those already buffered move
  // there, and the input ends where the text begins.
  SvcBulkText bulk;
  bulk.at = readPos_;
  bulk.size = size;
  bulk.filled = readEnd_ - readPos_;
  bulk.text.reset(new char[size + 1]);
  SvcAdviseBulk(bulk.text.get(), size);
  std::memcpy(bulk.text.get(), inside_->recv.data() + readPos_, bulk.filled);
  bulk.prefault = std::make_unique<SvcPrefault>(bulk.text.get() + bulk.filled, size - bulk.filled);
  bulk.text[size] = '\0';
  inside_->recv.resize(readPos_);
  readEnd_ = readPos_;
  bulks.push_back(std::move(bulk));
  throw SvcIncompleteRequest{readPos_};
}

SvcSocket& SvcSocket::operator<<(char value) {
  return putBytes<1>(static_cast<unsigned char>(value));
}
SvcSocket& SvcSocket::operator<<(unsigned char value) { return putBytes<1>(value); }
SvcSocket& SvcSocket::operator<<(short value) { return putBytes<2>(static_cast<uint16_t>(value)); }
SvcSocket& SvcSocket::operator<<(unsigned short value) { return putBytes<2>(value); }
SvcSocket& SvcSocket::operator<<(unsigned int value) { return putBytes<4>(value); }
SvcSocket& SvcSocket::operator<<(float value) {
  return putBytes<4>(std::bit_cast<uint32_t>(value));
}
SvcSocket& SvcSocket::operator<<(double value) {
  return putBytes<8>(std::bit_cast<uint64_t>(value));
}

SvcSocket& SvcSocket::operator>>(char& value) {
  uint64_t v;
  getBytes<1>(v);
  value = static_cast<char>(v);
  return *this;
}

SvcSocket& SvcSocket::operator>>(unsigned char& value) {
  uint64_t v;
  getBytes<1>(v);
  value = static_cast<unsigned char>(v);
  return *this;
}

SvcSocket& SvcSocket::operator>>(short& value) {
  uint64_t v;
  getBytes<2>(v);
  value = static_cast<short>(static_cast<uint16_t>(v));
  return *this;
}

SvcSocket& SvcSocket::operator>>(unsigned short& value) {
  uint64_t v;
  getBytes<2>(v);
  value = static_cast<unsigned short>(v);
  return *this;
}

SvcSocket& SvcSocket::operator>>(unsigned int& value) {
  uint64_t v;
  getBytes<4>(v);
  value = static_cast<unsigned int>(v);
  return *this;
}

SvcSocket& SvcSocket::operator>>(float& value) {
  uint64_t v;
  getBytes<4>(v);
  value = std::bit_cast<float>(static_cast<uint32_t>(v));
  return *this;
}

SvcSocket& SvcSocket::operator>>(double& value) {
  uint64_t v;
  getBytes<8>(v);
  value = std::bit_cast<double>(v);
  return *this;
}

SvcSocket& svcflush(SvcSocket& socket) {
  socket.flush();
  return socket;
}
