// SvcClient: the calling end of a Zelrpc conversation, an SvcSocket that connects to a service,
// writes requests and reads replies; and the connection daemon's own client classes.
// import() finds a service through the host's connection daemon (request 4) and connects to it.
// disconnect() closes and hands over to the disconnect hook; nothing here retries or reconnects
// on its own.
#pragma once

#include "zelrpc/runtime/svcsocket.h"

class SvcClient : public SvcSocket {
 public:
  explicit SvcClient(const char* name) : SvcSocket(name) {}

  // Closes, then returns the hook's result (0 without hook).
  int disconnect() override;
  int isClient() override { return 1; }
  int isServer() override { return 0; }

  // Asks the daemon of this host for a free service of this name and filter, reserving it, and
  // connects to the host and port of its answer. 0 or -1.
  int import(const char* filter);
  // A fresh connection to the service found by the last import. 0 or -1.
  int reimport() { return reconnect(); }
};

// Gives a value read by a failed call its defined empty form: zero, none or empty. Generated
// proxies apply it to the result and the OUT values of a call whose callEnd() fails.
template <class T>
void SvcReset(T& value) {
  value = T{};
}
inline void SvcReset(char*& text) {
  delete[] text;
  text = nullptr;
}

// A connection daemon's client of another daemon.
class proxy_ConnectionD : public SvcClient {
 public:
  proxy_ConnectionD() : SvcClient("ConnectionD") {}
  explicit proxy_ConnectionD(const char* name) : SvcClient(name) {}
};

// The same client aimed at the master daemon of a site.
class proxy_MasterConnectionD : public proxy_ConnectionD {
 public:
  proxy_MasterConnectionD() : proxy_ConnectionD("MasterConnectionD") {}
};
