// SvcServer: the serving end of a Zelrpc conversation. It listens on a port and dispatches each
// request by its procedure number (0 to 63) to a registered handler. By hand (accept, dispatch)
// it serves one client at a time; under a dispatcher it serves every connection's requests from
// that connection's buffered input, running a handler only once its request has fully arrived.
// A service exported to its host's connection daemon is unexported when closed and released
// when a client leaves. Operations return 0 or -1 and report through SvcSocket's error().
// It never reads a request by itself: the dispatcher (or a caller's loop) calls dispatch().
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "zelrpc/runtime/svcsocket.h"

// One client connection as a dispatcher holds it: the bytes received and not yet served, when
// its current request began, and the reply bytes the client has not taken yet.
struct SvcConnection {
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

class SvcServer;
using SvcHandler = void (SvcServer::*)();

class SvcServer : public SvcSocket {
 public:
  static constexpr int kMaxHandlers = 64;
  static constexpr int kDefaultIdleTimeoutMs = 10 * 60 * 1000;
  static constexpr int kDefaultRequestDeadlineMs = 10 * 1000;

  explicit SvcServer(const char* name) : SvcSocket(name) {}
  ~SvcServer() override;

  // Closes the client connection; a registered service is released in the daemon (request 3).
  // Returns the hook's result (0 without hook).
  int disconnect() override;
  int isClient() override { return 0; }
  int isServer() override { return 1; }
  // Closes the listen socket, unexports a registered service (request 2), closes the client
  // connection and returns the result of that last close.
  int close() override;
  // Reads one procedure number and calls its handler; unknown numbers are ignored. A handler
  // whose reads fail (the client left mid-request) is cut short at that read.
  virtual void dispatch();

  // Listens on every local address at the port (0: the system chooses; localPort() tells).
  int listen(int port);
  // Takes the pending client; -1 while another client is being served.
  int accept();
  void reqRegister(SvcHandler handler, int number);

  // Exports the service to the connection daemon of this host (SvcDaemonAddress(); request 1:
  // name, filter, port and process id) and marks it registered. 0 or -1.
  int svcExport(const char* filter);

  // A connection that sends nothing for the idle time, or whose request is not whole by the
  // request deadline (from its first byte), is closed by the dispatcher; so is one that takes
  // nothing of its reply for the request deadline.
  void setIdleTimeout(int milliseconds) { idleMs_ = milliseconds > 0 ? milliseconds : 1; }
  int idleTimeout() const { return idleMs_; }
  void setRequestDeadline(int milliseconds) { requestMs_ = milliseconds > 0 ? milliseconds : 1; }
  int requestDeadline() const { return requestMs_; }
  // The most a connection may have buffered: a request holds a few strings at most.
  size_t inputLimit() const { return 4 * stringLimit() + 65536; }

  // For a dispatcher: takes a pending client without making it the served one. Its socket, or
  // -1 (nothing pending is not reported).
  int acceptConnection(SvcConnection& connection);
  // Runs every request complete in the connection's input and keeps the rest, until a reply is
  // left pending in the connection's output; false when the connection was let go meanwhile (a
  // broken request or reply).
  bool serveBuffered(SvcConnection& connection);
  // Lets the connection go as a leaving client (disconnect(), so a registered service is
  // released).
  void dropConnection(SvcConnection& connection);

  int listenSocket() const { return listenSocket_; }
  int registered() const { return registered_; }
  int highestIndex() const { return highest_; }

 private:
  void tellDaemon(int request);

  int listenSocket_ = -1;
  int registered_ = 0;
  SvcHandler handlers_[kMaxHandlers] = {};
  int highest_ = 0;
  int idleMs_ = kDefaultIdleTimeoutMs;
  int requestMs_ = kDefaultRequestDeadlineMs;
  size_t incompleteNeed_ = 0;  // set by dispatch() when the buffered request is not whole
  bool handlerEnded_ = false;  // set by dispatch() when the handler returned
};
