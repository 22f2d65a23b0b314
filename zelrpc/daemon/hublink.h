// The connection daemon's own sockets on a chosen address: a client connection to another
// daemon opened from the address this daemon binds, so that the peer sees which host of the
// site speaks (several daemons on one machine share its loopback network), and the service's
// listening socket on that one address. Address 0 keeps the system's choice and every address.
// Messages go through HubLog. Nothing here knows the daemon protocol.
#pragma once

#include "zelrpc/runtime/zelrpc.h"

#include <cstdint>
#include <string>

class HubLink : public proxy_ConnectionD {
 public:
  explicit HubLink(std::uint32_t source = 0, const char* name = "ConnectionD")
      : proxy_ConnectionD(name), source_(source) {}

  // As the client's own, but from the source address. 0 or -1.
  int connect(const std::string& host, int port);
  int reconnect();
  int probe(const std::string& host, int port);

  void error(const char* text) override;

 private:
  int open();

  std::uint32_t source_;
};

// Makes the server listen on the port of that one address (host byte order; 0: every address).
// The port it listens on (the system's choice for port 0), or -1 with errno telling why after
// the failure was reported through the server's error().
int HubListenOn(SvcServer& server, std::uint32_t address, int port);

// The dotted form of an address in host byte order.
std::string HubDotted(std::uint32_t address);
