// One client connection of the cache server: its socket, word buffer and thread, and the session
// run on that thread: the login handshake (relayed to the upstream the login names), then one
// request at a time through the session's interface until the client leaves or a fatal error
// occurs. Owns the interface; the server owns the client and deletes it after its thread ends.
#pragma once

#include <memory>
#include <string>

#include "cache/qcinterface.h"
#include "cache/qcsocket.h"

class QCClient : public QCSocket {
 public:
  // Takes an accepted socket; own is the cache server's listening service, which a login may not
  // name as its upstream.
  QCClient(int socket, std::string own);
  ~QCClient() override;

  // The start callback: handshake, request loop, end of the session. Returns 1.
  static int Run(void* argument);
  // 0 when the client is logged in; non-zero after ending the session.
  int Handshake();

  // The buffer size that the last login asked for.
  int RequestedBufferSize() const { return requestedSize_; }

 private:
  void Serve();
  void EndSession();
  void LogLoginIO(int line);

  std::unique_ptr<QCInterface> interface_;
  std::string own_;
  int requestedSize_ = 0;
};
