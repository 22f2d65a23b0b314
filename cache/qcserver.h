// The listening server: binds at construction, and its thread accepts connections until its
// socket is closed, giving each one its own socket object and thread (the connection's session).
// A failed accept is logged and tried again after a growing pause; only a stop ends the loop.
// Past the session cap a new connection is closed at once, with a log line. Once listening, the
// server says where (26035).
// Sessions that have ended are reaped (thread joined, object deleted) by the accept thread, which
// alone changes the list of connections while it runs; the destructor stops the accept thread,
// then every connection still open (head first), then closes the listening socket.
#pragma once

#include <atomic>
#include <functional>

#include "cache/qclist.h"
#include "cache/qcsocket.h"

// Makes the object that serves one accepted socket (self: where the server listens); its thread
// is started by the server.
using QCClientFactory = std::function<QCSocket*(int socket, const QCListenPoint& self)>;

class QCServer : public QCSocket {
 public:
  // sessionCap: connections served at once (0: no cap).
  QCServer(const char* service, QCClientFactory makeClient, int sessionCap = 0);
  ~QCServer() override;

  // The start callback: listen, then accept and start sessions until the socket is stopped.
  static int AcceptLoop(void* argument);

  // 1 when the socket was bound.
  int Bound() const { return bound_; }
  // The service, address and port bound (port 0 when unbound).
  const QCListenPoint& Self() const { return self_; }
  // The connections, newest first; read it only once the accept thread has ended, or from it.
  QCList& Clients() { return clients_; }
  // The number of sessions not yet reaped; may be read from any thread.
  int SessionCount() const { return sessionCount_; }

 private:
  // Deletes every session whose thread has ended or never started.
  void Reap();
  // Sleeps up to ms, in short slices, while the socket is not stopped.
  void Pause(int ms);

  QCClientFactory makeClient_;
  QCList clients_;
  QCListenPoint self_;
  int sessionCap_ = 0;
  std::atomic<int> sessionCount_{0};
  int bound_ = 0;
};
