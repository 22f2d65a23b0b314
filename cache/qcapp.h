// The cache server's application core, without any window: the two log streams (the window log
// through a line callback, the private file log) and the message catalogue, the listening server
// on the settings' service with one QCClient per connection, and the orderly stop. The program
// shows what it is told (in its window, or on standard error) and asks this core to start and
// stop.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cache/qcfilelog.h"
#include "cache/qclogbuf.h"
#include "cache/qcserver.h"

// Loads the resource file of the settings' language from the administration directory (the
// working directory first when TAVO_ADM is unset): true, or false with the text to show before
// the program ends.
bool QCLoadLanguage(std::string& failure);

// Raises the descriptor limit to its hard limit and returns the session cap it allows, at most
// asked (logged, 26039, when it is less).
int QCSessionCapFor(int asked);

class QCCacheCore {
 public:
  // sink receives the window log's text.
  explicit QCCacheCore(QCLogStreamBuf::Sink sink);
  ~QCCacheCore();
  QCCacheCore(const QCCacheCore&) = delete;
  QCCacheCore& operator=(const QCCacheCore&) = delete;

  // Opens the file log (a failure is logged, and the server runs without it) and the catalogue
  // ("TavoCache.mes" in the administration directory), creates the server on the settings' service
  // and waits until its thread runs: 1 when it runs and its socket is bound, else 0 (the reason is
  // logged).
  int StartServer();
  // "TAVO-Norva Cache (service : <service>)".
  std::string Title() const;
  // Logging to the window off, the server and every session stopped and deleted, a last line
  // saying so (26036), the logs and the catalogue closed. Nothing when no server runs.
  void Stop();

  // Reopens the file log by its name (SIGHUP): a failure is logged.
  void ReopenFileLog();

  QCServer* Server() { return server_.get(); }
  // The file log's path once the server was started ("" when it has no private directory).
  const std::string& FileLogPath() const { return fileBuf_.Path(); }

 private:
  QCLogStreamBuf windowBuf_;
  std::ostream windowLog_;
  QCFileLog fileBuf_;
  std::ostream fileLog_;
  std::unique_ptr<QCServer> server_;
};
