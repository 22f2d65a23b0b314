#include "cache/qcnet.h"

#include "cache/qcmessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

struct NetState {
  std::atomic<int> waitSliceMs{kNetWaitSliceMs};
  std::atomic<int> messageDeadlineMs{kNetMessageDeadlineMs};
} g;

void SetBoth(int socket, int size) {
  if (setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0)
    std::printf("setsockopt():WSAGetLastError=%d\n", errno);
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
    std::printf("setsockopt():WSAGetLastError=%d\n", errno);
}

Clock::time_point Sooner(Clock::time_point a, Clock::time_point b) { return a < b ? a : b; }

// Receives until n bytes are in. Before the first byte a wait that runs out ends with 2 when
// allowed (else the wait goes on); from the first byte on, the message has until the message
// deadline. The limit bounds it all.
int Receive(int socket, char* bytes, int n, bool timeoutAllowed, const NetLimit& limit,
            Clock::time_point& begun) {
  int got = 0;
  NetLimit bound = limit;
  if (begun != Clock::time_point::max())
    bound.deadline =
        Sooner(limit.deadline, begun + std::chrono::milliseconds(g.messageDeadlineMs.load()));
  while (got < n) {
    const int ready = NetWaitFor(socket, POLLIN, g.waitSliceMs, bound);
    if (ready == 0) {
      if (got == 0 && timeoutAllowed) return 2;
      continue;
    }
    if (ready < 0) return -1;
    const ssize_t r = recv(socket, bytes + got, static_cast<std::size_t>(n - got), 0);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = ECONNRESET;
    if (r <= 0) return -1;
    if (got == 0 && begun == Clock::time_point::max()) {
      begun = Clock::now();
      bound.deadline =
          Sooner(limit.deadline, begun + std::chrono::milliseconds(g.messageDeadlineMs.load()));
    }
    got += static_cast<int>(r);
  }
  return n;
}

}  // namespace

NetLimit NetLimit::In(int ms, int cancel) {
  NetLimit limit;
  if (ms > 0) limit.deadline = Clock::now() + std::chrono::milliseconds(ms);
  limit.cancel = cancel;
  return limit;
}

void NetSetWaitSlice(int milliseconds) { g.waitSliceMs = milliseconds; }

void NetSetMessageDeadline(int milliseconds) { g.messageDeadlineMs = milliseconds; }

int NetMessageDeadline() { return g.messageDeadlineMs; }

int NetWaitFor(int socket, short events, int sliceMs, const NetLimit& limit) {
  if (socket < 1) {
    errno = EBADF;
    return -1;
  }
  const Clock::time_point sliceEnd =
      sliceMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(sliceMs);
  const Clock::time_point end = Sooner(sliceEnd, limit.deadline);
  for (;;) {
    int wait = -1;
    if (end != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      wait = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    // A negative descriptor is skipped by poll.
    pollfd p[3] = {{socket, events, 0}, {limit.cancel, POLLIN, 0}, {limit.watch, POLLRDHUP, 0}};
    const int r = poll(p, 3, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (limit.cancel >= 0 && p[1].revents != 0) {
      errno = ECANCELED;
      return -1;
    }
    if (limit.watch >= 0 && p[2].revents != 0) {
      errno = ECONNABORTED;
      return -1;
    }
    if (r == 0) {
      if (Clock::now() < end) continue;
      if (end == limit.deadline && limit.Bounded()) {
        errno = ETIMEDOUT;
        return -1;
      }
      return 0;
    }
    if (p[0].revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    return 1;
  }
}

int NetConnect(int socket, const void* address, unsigned size, const NetLimit& limit) {
  const int flags = fcntl(socket, F_GETFL);
  if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  int result = connect(socket, static_cast<const sockaddr*>(address), size);
  if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    result = -1;
    if (NetWaitFor(socket, POLLOUT, -1, limit) == 1) {
      int failure = 0;
      socklen_t length = sizeof failure;
      if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) == 0) {
        errno = failure;
        result = failure == 0 ? 0 : -1;
      }
    }
  }
  const int saved = errno;
  if (fcntl(socket, F_SETFL, flags) != 0 && result == 0) return -1;
  errno = saved;
  return result;
}

int NetSendAll(int socket, const void* bytes, int n, const NetLimit& limit) {
  if (n < 0) return -1;
  const char* p = static_cast<const char*>(bytes);
  int sent = 0;
  while (sent < n) {
    // Without a bound the send blocks as it always did; with one, it waits for room in slices.
    const int flags = MSG_NOSIGNAL | (limit.Bounded() || limit.cancel >= 0 ? MSG_DONTWAIT : 0);
    const ssize_t r = send(socket, p + sent, static_cast<std::size_t>(n - sent), flags);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (flags & MSG_DONTWAIT)) {
      if (NetWaitFor(socket, POLLOUT, -1, limit) < 0) return -1;
      continue;
    }
    if (r <= 0) return -1;
    sent += static_cast<int>(r);
  }
  return n;
}

int NetWaitReadable(int socket) {
  if (socket < 1) return -1;
  return NetWaitFor(socket, POLLIN, g.waitSliceMs, NetLimit{});
}

int NetRecvAll(int socket, void* bytes, int n) {
  if (n < 0) return -1;
  Clock::time_point begun = Clock::time_point::max();
  return Receive(socket, static_cast<char*>(bytes), n, true, NetLimit{}, begun);
}

int NetRecvMessage(int socket, std::span<int32_t> buffer, int& length, const NetLimit& limit) {
  constexpr int kHeaderBytes = kQCMessageHeader * 4;
  if (buffer.size() < kQCMessageHeader) {
    errno = EMSGSIZE;
    return 1;
  }
  Clock::time_point begun = Clock::time_point::max();
  const int header = Receive(socket, reinterpret_cast<char*>(buffer.data()), kHeaderBytes,
                             !limit.Bounded(), limit, begun);
  if (header == 2) return 2;
  if (header < 0) return 1;
  const int32_t words = buffer[kQCMessageLength];
  if (words < 0) {
    errno = EBADMSG;
    return 1;
  }
  if (static_cast<std::size_t>(words) > buffer.size()) {
    errno = EMSGSIZE;
    return 1;
  }
  // The body has what is left of the time that began with the header's first byte.
  if (words > kQCMessageHeader &&
      Receive(socket, reinterpret_cast<char*>(buffer.data() + kQCMessageHeader),
              (words - kQCMessageHeader) * 4, false, limit, begun) < 0)
    return 1;
  length = words;
  return 0;
}

int NetSendMessage(int socket, std::span<const int32_t> words, const NetLimit& limit) {
  const int bytes = static_cast<int>(words.size() * 4);
  return NetSendAll(socket, words.data(), bytes, limit) == bytes ? 0 : 1;
}

int NetReadMessage(int socket, std::span<int32_t> buffer, int& length, int maxBytes) {
  const std::size_t room = buffer.size() * 4;
  const std::size_t most = maxBytes < 0 ? 0 : std::min(static_cast<std::size_t>(maxBytes), room);
  ssize_t r;
  do {
    r = recv(socket, buffer.data(), most, 0);
  } while (r < 0 && errno == EINTR);
  if (r == 0) errno = ECONNRESET;
  if (r <= 0) return 1;
  length = static_cast<int>(r / 4);
  for (int i = 0; i < length; ++i)
    buffer[static_cast<std::size_t>(i)] =
        static_cast<int32_t>(ntohl(static_cast<uint32_t>(buffer[static_cast<std::size_t>(i)])));
  return 0;
}

int NetWriteMessage(int socket, std::span<int32_t> words, const NetLimit& limit) {
  for (int32_t& w : words) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
  const int bytes = static_cast<int>(words.size() * 4);
  return NetSendAll(socket, words.data(), bytes, limit) == bytes ? 0 : 1;
}

int NetGetBufferSizes(int socket, int& sendSize, int& receiveSize) {
  socklen_t length = sizeof sendSize;
  if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendSize, &length) != 0) {
    std::perror("Getsockopt()");
    return 1;
  }
  length = sizeof receiveSize;
  if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, &length) != 0) {
    std::perror("Getsockopt()");
    return 1;
  }
  return 0;
}

int NetSetBufferSizes(int socket, int& size) {
  if (size <= 0 || size > kNetMaxBufferSize) size = kNetMaxBufferSize;
  SetBoth(socket, size);
  SetBoth(socket, kNetFinalBufferSize);
  const int on = 1;
  if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
    std::printf("setsockopt():WSAGetLastError=%d\n", errno);
  return 0;
}
