// SvcServer: the serving end of a Zelrpc conversation. It listens on a port, serves one client at
// a time, and dispatches each request by its procedure number (0 to 63) to a registered handler.
// A service exported to its host's connection daemon is unexported when closed and released
// when its client leaves. Operations return 0 or -1 and report through SvcSocket's error().
// It never reads a request by itself: the dispatcher (or a caller's loop) calls dispatch().
#pragma once

#include "zelrpc/runtime/svcsocket.h"

class SvcServer;
using SvcHandler = void (SvcServer::*)();

class SvcServer : public SvcSocket {
 public:
  static constexpr int kMaxHandlers = 64;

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

  // Exports the service to the connection daemon of this host (request 1: name, filter, port
  // and process id) and marks it registered. 0 or -1.
  int svcExport(const char* filter);

  int listenSocket() const { return listenSocket_; }
  int registered() const { return registered_; }
  int highestIndex() const { return highest_; }

 private:
  void tellDaemon(int request);

  int listenSocket_ = -1;
  int registered_ = 0;
  SvcHandler handlers_[kMaxHandlers] = {};
  int highest_ = 0;
};
