// The cache server's application core, without any window: the two log streams and the message
// catalogue, the listening server on the settings' service with one QCClient per connection, and
// the orderly stop. The windowing program
// shows what it is told through a line callback and asks this core to start and stop.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "cache/qclogbuf.h"
#include "cache/qcserver.h"

// Loads the resource file of the settings' language from the TAVO_ADM directory (the working
// directory when it is unset): true, or false with the text to show before the program ends.
bool QCLoadLanguage(std::string& failure);

class QCCacheCore {
 public:
  // sink receives the window log's text.
  explicit QCCacheCore(QCLogStreamBuf::Sink sink);
  ~QCCacheCore();
  QCCacheCore(const QCCacheCore&) = delete;
  QCCacheCore& operator=(const QCCacheCore&) = delete;

  // Opens the file log and the catalogue ("TavoCache.mes" in TAVO_ADM), creates the server on
  // the settings' service and waits until its thread runs: 1 when it runs.
  int StartServer();
  // "TAVO-Norva Cache (service : <service>)".
  std::string Title() const;
  // Logging to the window off, the server and every session stopped and deleted, the logs and
  // the catalogue closed. Nothing when no server runs.
  void Stop();

  QCServer* Server() { return server_.get(); }

 private:
  QCLogStreamBuf windowBuf_;
  std::ostream windowLog_;
  std::ofstream fileLog_;
  std::unique_ptr<QCServer> server_;
};
