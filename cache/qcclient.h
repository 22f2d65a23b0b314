// One client connection of the cache server: its socket, word buffer and thread, and the session
// run on that thread: the login handshake (relayed to the upstream the login names, closed when
// it is not complete within the login time of the settings), then one request at a time through
// the session's interface until the client leaves, stays silent past the idle time of the
// settings (when one is set), leaves a request unfinished past the message deadline, or a fatal
// error occurs. A stop ends every wait of the session at once, its upstream's included. Each
// refused login is logged once, with its cause. Owns the interface; the server owns the client and
// deletes it after its thread ends.
#pragma once

#include <memory>
#include <string>

#include "cache/qcinterface.h"
#include "cache/qcsocket.h"

class QCClient : public QCSocket {
 public:
  // Takes an accepted socket; self is where the cache server listens, which a login may not
  // lead back to.
  QCClient(int socket, QCListenPoint self);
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
  // The one line that says why a login was refused.
  void LogRefusal(int result, int wordsRead, const std::string& service, int line);
  // Waits up to ms for the client to send: true when there is something to read (or the
  // connection ended, which the read reports), false when the time ran out.
  bool WaitForInput(int ms);

  std::unique_ptr<QCInterface> interface_;
  QCListenPoint self_;
  int requestedSize_ = 0;
  int stopSignal_ = -1;  // an eventfd written when the session is stopped
  bool loggedIn_ = false;
};
