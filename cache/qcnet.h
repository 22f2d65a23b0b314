// Word-message I/O on one connected TCP socket. Framed messages travel in host byte order and
// are read header first, then the body their length word announces; the login travels in
// network byte order in one read and one write. Counts are words unless a name says bytes.
// A framed message never lands past its buffer: a length word that is negative or larger than
// the buffer is refused. A message once begun must be whole within the message deadline of its
// first byte. Waits may be bounded further by a NetLimit: a time by which the whole operation
// ends (errno ETIMEDOUT), a descriptor whose readability cancels it (errno ECANCELED), and a
// connection whose peer's leaving cancels it (errno ECONNABORTED). Every routine reports through
// its result and errno; none logs.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

inline constexpr int kNetWaitSliceMs = 300000;  // one wait for a readable socket
inline constexpr int kNetMaxBufferSize = 16384;
inline constexpr int kNetFinalBufferSize = 8192;
inline constexpr int kNetMessageDeadlineMs = 10000;  // from a message's first byte to its last

// The bounds of one operation: when it must be over, and what cancels it.
struct NetLimit {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  int cancel = -1;  // a descriptor that becomes readable to cancel the wait; -1 none
  // A connection for whose sake the wait is made: its peer hanging up cancels the wait; -1 none.
  int watch = -1;

  // A limit of ms from now (0 or less: no deadline) with the cancelling descriptor.
  static NetLimit In(int ms, int cancel);
  bool Bounded() const { return deadline != std::chrono::steady_clock::time_point::max(); }
};

// The wait of NetWaitReadable (kNetWaitSliceMs unless changed; tests shorten it).
void NetSetWaitSlice(int milliseconds);
// The time a message has from its first byte to its last (kNetMessageDeadlineMs unless changed).
void NetSetMessageDeadline(int milliseconds);
int NetMessageDeadline();

// Waits until the socket is ready for the events (POLLIN or POLLOUT) within the slice (or the
// limit's deadline when sooner): 1 ready, 0 the slice ran out, -1 on error, at the deadline
// (ETIMEDOUT), when the limit's descriptor is readable (ECANCELED) or when the peer of its
// watched connection has left (ECONNABORTED).
int NetWaitFor(int socket, short events, int sliceMs, const NetLimit& limit);
// Connects a TCP socket to the address within the limit: 0, or -1 with errno set.
int NetConnect(int socket, const void* address, unsigned size, const NetLimit& limit);

// n, or -1 when a send fails or sends nothing; 0 for n = 0. With a limit, each wait for room is
// bounded by it.
int NetSendAll(int socket, const void* bytes, int n, const NetLimit& limit = {});
// 1 readable (also at end of input or on an error that the next receive reports), 0 when the
// wait ran out, -1 on error or for a socket below 1.
int NetWaitReadable(int socket);
// n; 2 when a wait ran out before any byte came (once bytes came, it waits on); -1 when a wait
// or a receive fails or the peer closed (errno ECONNRESET).
int NetRecvAll(int socket, void* bytes, int n);
// Reads one framed message into the buffer and stores its length word: 0; 2 when the wait for
// the header ran out before any byte came; 1 on any other failure, including a length word
// below 0 (errno EBADMSG) or above the buffer (EMSGSIZE), and a message not whole within the
// message deadline of its first byte (ETIMEDOUT). Lengths 0 to 2 end after the header. With a
// bounded limit, the whole message, header included, must come before its deadline.
int NetRecvMessage(int socket, std::span<int32_t> buffer, int& length, const NetLimit& limit = {});
// NetSendAll of the words: 0, or 1 on failure.
int NetSendMessage(int socket, std::span<const int32_t> words, const NetLimit& limit = {});
// One receive of at most maxBytes (and at most the buffer), each whole word converted from
// network order; length = whole words read. 0; 1 when the receive fails or brings nothing.
int NetReadMessage(int socket, std::span<int32_t> buffer, int& length, int maxBytes);
// Converts the words to network order in place and sends them all: 0, or 1 on failure.
int NetWriteMessage(int socket, std::span<int32_t> words, const NetLimit& limit = {});
// The send and receive buffer sizes: 0; 1 on failure, after printing "Getsockopt()" and the
// system's error text to the standard error stream.
int NetGetBufferSizes(int socket, int& sendSize, int& receiveSize);
// Sizes 0 or less or above 16384 become 16384; sets both buffers to the size (a failure is
// printed to the standard output) and stores it back; then both to 8192 and TCP_NODELAY on.
// Returns 0.
int NetSetBufferSizes(int socket, int& size);
