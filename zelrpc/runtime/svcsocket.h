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
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Asks the system to back a large array that a receive is about to fill with huge pages, where it
// gives them: faulting in 4 KB pages one at a time costs bulk transfers more than the copies.
// Smaller arrays are left alone; the advice never reaches outside the array.
void SvcAdviseBulk(void* bytes, size_t size);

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

// Owns a text that a generated stub reads (a new[] copy, or none) and frees it when the stub ends,
// also when a read throws because the request is not whole yet. While a dispatcher serves a
// request, the text may instead be the connection's own array for a long text (lent: it stays the
// connection's if the stub is cut short, to be lent again when the request is run whole), or be
// handed over to the pending reply that sends its bytes. Keepers nest on the stack of one thread.
class SvcTextKeeper {
 public:
  explicit SvcTextKeeper(char*& text);
  ~SvcTextKeeper();
  SvcTextKeeper(const SvcTextKeeper&) = delete;
  SvcTextKeeper& operator=(const SvcTextKeeper&) = delete;

  // The live keeper of that variable on this thread, or none.
  static SvcTextKeeper* of(char** text);
  // The live keeper on this thread whose text holds these bytes, or none.
  static SvcTextKeeper* holding(const void* bytes, size_t count);
  void setSize(size_t size) { size_ = size; }
  void lend() { lent_ = true; }
  bool lent() const { return lent_; }
  // The text, no longer freed by the keeper.
  std::unique_ptr<char[]> give();

 private:
  char*& text_;
  size_t size_ = 0;
  bool lent_ = false;
  bool given_ = false;
  SvcTextKeeper* outer_;
};

// "host:port" of an address in host byte order ("host" alone for a port below 0).
std::string SvcHostPort(uint32_t address, int port);

// Thrown by a failed read or a broken stream while a server handler runs (SvcServer::dispatch).
struct SvcBrokenRequest {};

// Thrown by a read that goes past the bytes received so far while a server serves a connection's
// buffered input: the request is not complete yet. `need` counts from the start of the buffer.
struct SvcIncompleteRequest {
  size_t need;
};

// The outcome of the last call (callBegin to callEnd) of a socket.
enum SvcCallStatus {
  SvcCallOk = 0,
  SvcCallNotConnected,  // no connection to send on
  SvcCallBroken,        // the connection broke or the peer closed it
  SvcCallTimedOut,      // the deadline passed
  SvcCallBadReply,      // the reply broke the encoding or a limit
};

class SvcSocket {
 public:
  static constexpr size_t kBufferSize = 16384;
  static constexpr int kDefaultDeadlineMs = 30000;
  static constexpr size_t kDefaultStringLimit = size_t{16} << 20;
  // A served request's text from this length on is received into its own array.
  static constexpr size_t kBulkText = size_t{256} << 10;
  using DisconnectHook = int (*)(SvcSocket*);

  explicit SvcSocket(const char* name);
  SvcSocket(const SvcSocket&) = delete;
  SvcSocket& operator=(const SvcSocket&) = delete;

  virtual int disconnect() = 0;
  // Logs the text as one line (SvcLog).
  virtual void error(const char* text);
  virtual ~SvcSocket();
  virtual int isClient() = 0;
  virtual int isServer() = 0;
  virtual int close();

  // A TCP socket with the framework's options, or -1; both buffers are emptied.
  int createSocket();
  int connect(const char* host, int port);
  int connectSocket();
  int reconnect();
  // Connects and closes at once: is something listening there? Keeps the address for reconnect.
  int probe(const char* host, int port);

  int write(const void* bytes, size_t count);
  int flush();
  int read(void* bytes, size_t count);
  int fill();
  ssize_t recvSome(int socket, void* buffer, size_t size);
  ssize_t sendAll(int socket, const void* bytes, size_t count);

  // Logs the text followed by ": " and the system's reason for errno.
  void errorWithErrno(const char* text);
  // "host:port" of the peer.
  std::string peerText() const { return SvcHostPort(remoteAddress_, remotePort_); }
  // The peer sent something no encoding allows (a negative length or count) or a limit refuses:
  // reports the text, drops the connection and, inside a server handler, abandons the request.
  void dropBrokenStream(const char* text);
  // While a server serves buffered input: abandons the request for now unless `bytes` more bytes
  // are already there. Elsewhere it does nothing. Sequences use it to skip hopeless attempts.
  void requireBuffered(size_t bytes);

  // A call: callBegin() clears the status and starts the deadline; callEnd() gives 0 when the
  // call met no failure, else -1 with callStatus() and callReason() telling why.
  void callBegin();
  int callEnd();
  SvcCallStatus callStatus() const { return status_; }
  const char* callReason() const { return reason_.c_str(); }
  void setDeadline(int milliseconds) { deadlineMs_ = milliseconds > 0 ? milliseconds : 1; }
  int deadline() const { return deadlineMs_; }
  void setStringLimit(size_t bytes) { stringLimit_ = bytes; }
  size_t stringLimit() const { return stringLimit_; }
  // The local host name (at most 256 characters) in a buffer of at least 257 bytes.
  static char* localHostName(char* buffer);
  void resetBuffers();

  SvcSocket& operator<<(int value);
  SvcSocket& operator>>(int& value);
  // Writes the length and the bytes, or -1 for none.
  SvcSocket& operator<<(const char* text);
  // Gives a new[] copy with a terminator (free it with delete[]), or none for length -1. A length
  // below -1 is a broken stream: the connection is dropped and none is given.
  SvcSocket& operator>>(char*& text);
  SvcSocket& operator<<(SvcSocket& (*manipulator)(SvcSocket&)) { return manipulator(*this); }

  // Fixed-width forms of the other simple types: char 1 byte, short 2, unsigned int 4, float 4
  // and double 8 (their IEEE 754 bits), all most significant byte first.
  SvcSocket& operator<<(char value);
  SvcSocket& operator>>(char& value);
  SvcSocket& operator<<(unsigned char value);
  SvcSocket& operator>>(unsigned char& value);
  SvcSocket& operator<<(short value);
  SvcSocket& operator>>(short& value);
  SvcSocket& operator<<(unsigned short value);
  SvcSocket& operator>>(unsigned short& value);
  SvcSocket& operator<<(unsigned int value);
  SvcSocket& operator>>(unsigned int& value);
  SvcSocket& operator<<(float value);
  SvcSocket& operator>>(float& value);
  SvcSocket& operator<<(double value);
  SvcSocket& operator>>(double& value);

  int fd() const { return socket_; }
  const char* name() const { return name_.c_str(); }
  const char* filter() const { return hasFilter_ ? filter_.c_str() : nullptr; }
  void setFilter(const char* filter);
  void setNonBlocking(bool on) { nonBlocking_ = on; }
  void setDisconnectHook(DisconnectHook hook) { hook_ = hook; }
  DisconnectHook disconnectHook() const { return hook_; }
  int localPort() const { return localPort_; }
  int remotePort() const { return remotePort_; }
  uint32_t localAddress() const { return localAddress_; }
  uint32_t remoteAddress() const { return remoteAddress_; }
  // Unread bytes are waiting in the receive buffer (a further request already arrived).
  bool hasBufferedInput() const { return readPos_ < readEnd_; }

 protected:
  // While set, a failed read throws SvcBrokenRequest instead of returning -1.
  bool abortOnReadFailure_ = false;
  // While set, the receive buffer holds all there is: a read past it throws SvcIncompleteRequest.
  bool bufferedInput_ = false;
  // While set, sends never wait: what the socket does not take at once is kept here.
  SvcPending* replySink_ = nullptr;
  // While set (with bufferedInput_), the long texts of the request being served: a kept text
  // too long to be buffered whole is received into an array of its own, placed here.
  std::vector<SvcBulkText>* bulkTexts_ = nullptr;

  // Records the first failure of the current call.
  void fail(SvcCallStatus status, const std::string& reason);
  // Starts a deadline of that many milliseconds from now for the waits that follow.
  void startDeadline(int milliseconds);
  // Inside a call that has failed: the failure was reported, later steps stay quiet.
  bool failedAlready() const;
  // Milliseconds left before the deadline (0 once passed).
  int remainingMs();

  size_t readChunk(void* bytes, size_t count);
  size_t writeChunk(const void* bytes, size_t count);
  void setRemote(uint32_t address, int port) {
    remoteAddress_ = address;
    remotePort_ = port;
  }

  int socket_ = -1;
  bool nonBlocking_ = false;
  int localPort_ = 0;
  int remotePort_ = 0;
  uint32_t localAddress_ = 0;
  uint32_t remoteAddress_ = 0;

 private:
  template <size_t N>
  SvcSocket& putBytes(uint64_t value);
  template <size_t N>
  bool getBytes(uint64_t& value);

  std::string name_;
  std::string filter_;
  bool hasFilter_ = false;

 protected:
  SvcBytes recvBuffer_;
  size_t readPos_ = 0;
  size_t readEnd_ = 0;

 private:
  int waitFor(int socket, short events);
  // Sends the bytes, with the failure handling of flush(): 0 or -1.
  int send(const void* bytes, size_t count);
  // One receive into the bytes, with the failure handling of fill(): its count, or -1.
  ssize_t receive(void* bytes, size_t size);
  std::vector<unsigned char> sendBuffer_;
  size_t writePos_ = 0;
  DisconnectHook hook_ = nullptr;
  int deadlineMs_ = kDefaultDeadlineMs;
  size_t stringLimit_ = kDefaultStringLimit;
  bool moreLikely_ = false;   // the last receive filled its buffer
  bool deadlineSet_ = false;  // within callBegin .. callEnd or a served request
  std::chrono::steady_clock::time_point deadlineAt_;
  // Queues the bytes behind a pending reply, sending what the socket takes now if none is.
  int queueReply(const void* bytes, size_t count);
  // For a kept text of a served request: lends the long text an earlier run placed here, or,
  // when it is too long to be buffered whole, places the array it will be received into and
  // throws SvcIncompleteRequest. False when the text is read as any other.
  bool takeBulkText(char*& text, size_t size, SvcTextKeeper& keeper);
  SvcCallStatus status_ = SvcCallOk;
  std::string reason_;
  std::string cause_;  // the last failure's reason, which a call without connection names
};

// Stream manipulator: sends what the operators buffered, as in "sock << numproc << svcflush".
SvcSocket& svcflush(SvcSocket& socket);

// The first IPv4 address of a host name, in host byte order; false when it cannot be resolved.
bool SvcResolveHost(const char* host, uint32_t& address);
