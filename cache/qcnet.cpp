#include "cache/qcnet.h"

#include "cache/qcmessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct NetState {
  std::atomic<int> waitSliceMs{kNetWaitSliceMs};
} g;

void SetBoth(int socket, int size) {
  if (setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0)
    std::printf("setsockopt():WSAGetLastError=%d\n", errno);
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
    std::printf("setsockopt():WSAGetLastError=%d\n", errno);
}

// Receives until n bytes are in; a wait that runs out before the first byte ends with 2 when
// allowed, else the wait goes on: a message once begun is never left half read.
int Receive(int socket, char* bytes, int n, bool timeoutAllowed) {
  int got = 0;
  while (got < n) {
    const int ready = NetWaitReadable(socket);
    if (ready == 0) {
      if (got == 0 && timeoutAllowed) return 2;
      continue;
    }
    if (ready < 0) return -1;
    const ssize_t r = recv(socket, bytes + got, static_cast<std::size_t>(n - got), 0);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = ECONNRESET;
    if (r <= 0) return -1;
    got += static_cast<int>(r);
  }
  return n;
}

}  // namespace

void NetSetWaitSlice(int milliseconds) { g.waitSliceMs = milliseconds; }

int NetSendAll(int socket, const void* bytes, int n) {
  if (n < 0) return -1;
  const char* p = static_cast<const char*>(bytes);
  int sent = 0;
  while (sent < n) {
    const ssize_t r = send(socket, p + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    sent += static_cast<int>(r);
  }
  return n;
}

int NetWaitReadable(int socket) {
  if (socket < 1) return -1;
  pollfd p{socket, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, g.waitSliceMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    return 1;
  }
}

int NetRecvAll(int socket, void* bytes, int n) {
  if (n < 0) return -1;
  return Receive(socket, static_cast<char*>(bytes), n, true);
}

int NetRecvMessage(int socket, std::span<int32_t> buffer, int& length) {
  constexpr int kHeaderBytes = kQCMessageHeader * 4;
  if (buffer.size() < kQCMessageHeader) {
    errno = EMSGSIZE;
    return 1;
  }
  const int header = Receive(socket, reinterpret_cast<char*>(buffer.data()), kHeaderBytes, true);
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
  if (words > kQCMessageHeader &&
      Receive(socket, reinterpret_cast<char*>(buffer.data() + kQCMessageHeader),
              (words - kQCMessageHeader) * 4, false) < 0)
    return 1;
  length = words;
  return 0;
}

int NetSendMessage(int socket, std::span<const int32_t> words) {
  const int bytes = static_cast<int>(words.size() * 4);
  return NetSendAll(socket, words.data(), bytes) == bytes ? 0 : 1;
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

int NetWriteMessage(int socket, std::span<int32_t> words) {
  for (int32_t& w : words) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
  const int bytes = static_cast<int>(words.size() * 4);
  return NetSendAll(socket, words.data(), bytes) == bytes ? 0 : 1;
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
