// SvcClient: the calling end of a Zelrpc conversation, an SvcSocket that connects to a service,
// writes requests and reads replies; and the connection daemon's own client classes.
// import() finds a service through the host's connection daemon (request 4) and connects to it.
// disconnect() closes and hands over to the disconnect hook; nothing here retries or reconnects
// on its own.
// The client classes that callers use are in zelrpc/runtime/zelrpc.h.
#pragma once

#include "zelrpc/runtime/zelrpc.h"

// The same client aimed at the master daemon of a site.
class proxy_MasterConnectionD : public proxy_ConnectionD {
 public:
  proxy_MasterConnectionD() : proxy_ConnectionD("MasterConnectionD") {}
};
