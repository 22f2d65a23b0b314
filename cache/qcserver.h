// The listening server: binds at construction, and its thread accepts connections until its
// socket is closed, giving each one its own socket object and thread (the connection's session).
// The accept thread alone changes the list of connections while it runs; the destructor stops
// the accept thread, then every connection (head first), then closes the listening socket.
#pragma once

#include <functional>

#include "cache/qclist.h"
#include "cache/qcsocket.h"

// Makes the object that serves one accepted socket; its thread is started by the server.
using QCClientFactory = std::function<QCSocket*(int socket)>;

class QCServer : public QCSocket {
 public:
  QCServer(const char* service, QCClientFactory makeClient);
  ~QCServer() override;

  // The start callback: listen, then accept and start sessions until an accept gives 0.
  static int AcceptLoop(void* argument);

  // 1 when the socket was bound.
  int Bound() const { return bound_; }
  // The connections, newest first; read it only once the accept thread has ended, or from it.
  QCList& Clients() { return clients_; }

 private:
  QCClientFactory makeClient_;
  QCList clients_;
  int bound_ = 0;
};
