// SvcSocket: one TCP endpoint of the RPC framework with a 16 KB send buffer and a 16 KB receive
// buffer, and the wire encoding every Zelrpc request and reply is written in (integers in
// network byte order, strings as a length and their bytes, -1 for none).
// Operations return 0 or -1; every failure is logged ("==> ...", one line naming the peer) through
// the virtual error(), and a failed send or receive on a connected socket also calls the virtual
// disconnect(). While a dispatcher serves a request, the reply never waits for the client: what
// the socket does not take at once is kept in the connection's pending reply.
// No wait is unbounded: each blocking send, receive or connect ends at the call's deadline (see
// callBegin) or, outside a call, after the deadline's length; the first failure of a call is kept
// as its status. A received string longer than the string limit breaks the stream.
// It holds no lock: one thread uses a socket at a time.
// The socket as its callers see it is in zelrpc/runtime/zelrpc.h; here is what it is built of:
// its buffers, the pages faulted in for a long text, the pending reply and the connection state
// a dispatcher keeps, and the two signals that a served request's reads throw to the server that
// runs it. Only the run time includes it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "zelrpc/runtime/zelrpc.h"

// Thrown by a failed read or a broken stream while a server handler runs (SvcServer::dispatch).
struct SvcBrokenRequest {};

// Thrown by a read that goes past the bytes received so far while a server serves a connection's
// buffered input: the request is not complete yet. `need` counts from the start of the buffer.
struct SvcIncompleteRequest {
  size_t need;
};

// Faults in the pages of a large fresh array that a receive is about to fill, on threads of its
// own, while the bytes arrive: a first bulk transfer otherwise waits for each fresh page in turn,
// which costs it more than the copies, and faulting pages in spreads well over cores. The array's
// bytes are never changed, so the receive may write them meanwhile. Its threads are joined by
// finish() or on destruction, which must come before the array is freed. Small arrays, or a
// system without the means, are left alone.
class SvcPrefault {
 public:
  SvcPrefault() = default;
  SvcPrefault(void* bytes, size_t size);
  ~SvcPrefault();
  SvcPrefault(const SvcPrefault&) = delete;
  SvcPrefault& operator=(const SvcPrefault&) = delete;
  // Stops faulting in and waits for the threads.
  void finish();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// Received bytes: growing such a buffer leaves the new bytes unset, as a receive fills them.
template <class T>
struct SvcRawAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = SvcRawAllocator<U>;
  };
  SvcRawAllocator() = default;
  template <class U>
  SvcRawAllocator(const SvcRawAllocator<U>&) noexcept {}
  T* allocate(size_t count) {
    T* at = std::allocator<T>::allocate(count);
    SvcAdviseBulk(at, count * sizeof(T));
    return at;
  }
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using SvcBytes = std::vector<unsigned char, SvcRawAllocator<unsigned char>>;

// A reply a dispatcher sends as its client takes it, in pieces sent in order: bytes copied from
// the reply's writes, or a text of the request handed over whole instead of copied (an echo).
// Appending never moves what is already held.
class SvcPending {
 public:
  bool empty() const { return left_ == 0; }
  size_t left() const { return left_; }
  // The memory the pieces hold.
  size_t held() const { return held_; }
  void append(const unsigned char* bytes, size_t count);
  // Takes the array, whose bytes from `bytes` on are sent as they are.
  void adopt(std::unique_ptr<char[]> text, const unsigned char* bytes, size_t count);
  // Sends what the socket takes now: 1 once all is sent, 0 when the socket is full, -1 when the
  // send failed (errno tells why).
  int sendTo(int socket);
  // Empty again, the room of every piece given back.
  void reset();

 private:
  struct Piece {
    SvcBytes bytes;                // copied bytes, or
    std::unique_ptr<char[]> text;  // a text handed over
    const unsigned char* from = nullptr;
    size_t size = 0;
    const unsigned char* data() const { return text ? from : bytes.data(); }
  };
  std::deque<Piece> pieces_;
  size_t sent_ = 0;  // of the first piece
  size_t left_ = 0;
  size_t held_ = 0;
};

// A text of a request long enough to be received straight into the array its handler gets,
// instead of being buffered and copied: the connection's input holds what comes before it (up to
// `at`) and, once it is whole, what follows it.
struct SvcBulkText {
  size_t at = 0;
  size_t size = 0;
  size_t filled = 0;
  std::unique_ptr<char[]> text;  // size + 1 bytes, the last one the terminator
  bool lent = false;             // to a stub's keeper, which frees it if the stub ends normally
  // Faults in the text's pages while it is received; ended once it is whole, and always before
  // the text is freed (destroyed first).
  std::unique_ptr<SvcPrefault> prefault;
};

// What a socket keeps behind its entry header: the receive buffer and, while a dispatcher
// serves a request, where the reply and the long texts go.
struct SvcSocket::Inside {
  SvcBytes recv;
  // While set, sends never wait: what the socket does not take at once is kept here.
  SvcPending* replySink = nullptr;
  // While set (with bufferedInput_), the long texts of the request being served: a kept text
  // too long to be buffered whole is received into an array of its own, placed here.
  std::vector<SvcBulkText>* bulkTexts = nullptr;
};

// One client connection as a dispatcher holds it: the bytes received and not yet served, when
// its current request began, and the reply bytes the client has not taken yet.
struct SvcServer::Connection {
  int fd = -1;
  uint32_t address = 0;
  int port = 0;
  SvcBytes input;
  size_t need = 4;  // input must hold this many bytes before the next request can be complete
  std::chrono::steady_clock::time_point lastByte;
  std::chrono::steady_clock::time_point requestStart;
  SvcPending output;
  std::vector<SvcBulkText> bulks;  // the long texts of the request under way
  // The bytes its long texts take.
  size_t bulkBytes() const {
    size_t total = 0;
    for (const SvcBulkText& bulk : bulks) total += bulk.size + 1;
    return total;
  }
  // Its next request may be whole: all it announced has arrived.
  bool whole() const {
    return input.size() >= need && (bulks.empty() || bulks.back().filled == bulks.back().size);
  }
};
using SvcConnection = SvcServer::Connection;
