// Word-message I/O on one connected TCP socket. Framed messages travel in host byte order and
// are read header first, then the body their length word announces; the login travels in
// network byte order in one read and one write. Counts are words unless a name says bytes.
// A framed message never lands past its buffer: a length word that is negative or larger than
// the buffer is refused. Every routine reports through its result and errno; none logs.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kNetWaitSliceMs = 300000;  // one wait for a readable socket
inline constexpr int kNetMaxBufferSize = 16384;
inline constexpr int kNetFinalBufferSize = 8192;

// The wait of NetWaitReadable (kNetWaitSliceMs unless changed; tests shorten it).
void NetSetWaitSlice(int milliseconds);

// n, or -1 when a send fails or sends nothing; 0 for n = 0.
int NetSendAll(int socket, const void* bytes, int n);
// 1 readable (also at end of input or on an error that the next receive reports), 0 when the
// wait ran out, -1 on error or for a socket below 1.
int NetWaitReadable(int socket);
// n; 2 when a wait ran out before any byte came (once bytes came, it waits on); -1 when a wait
// or a receive fails or the peer closed (errno ECONNRESET).
int NetRecvAll(int socket, void* bytes, int n);
// Reads one framed message into the buffer and stores its length word: 0; 2 when the wait for
// the header ran out before any byte came; 1 on any other failure, including a length word
// below 0 (errno EBADMSG) or above the buffer (EMSGSIZE). Lengths 0 to 2 end after the header.
int NetRecvMessage(int socket, std::span<int32_t> buffer, int& length);
// NetSendAll of the words: 0, or 1 on failure.
int NetSendMessage(int socket, std::span<const int32_t> words);
// One receive of at most maxBytes (and at most the buffer), each whole word converted from
// network order; length = whole words read. 0; 1 when the receive fails or brings nothing.
int NetReadMessage(int socket, std::span<int32_t> buffer, int& length, int maxBytes);
// Converts the words to network order in place and sends them all: 0, or 1 on failure.
int NetWriteMessage(int socket, std::span<int32_t> words);
// The send and receive buffer sizes: 0; 1 on failure, after printing "Getsockopt()" and the
// system's error text to the standard error stream.
int NetGetBufferSizes(int socket, int& sendSize, int& receiveSize);
// Sizes 0 or less or above 16384 become 16384; sets both buffers to the size (a failure is
// printed to the standard output) and stores it back; then both to 8192 and TCP_NODELAY on.
// Returns 0.
int NetSetBufferSizes(int socket, int& size);
