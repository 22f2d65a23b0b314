// Names of the cache server's TCP services: a service entry from the services database
// ("/etc/services" unless a setting names another file), the IPv4 address of a host name, and
// whether a service leads back to the cache's own listener. The database is read at each
// look-up; nothing is cached and nothing is logged here. Which file it is, is set through
// cache/cache.h.
#pragma once

#include "cache/cache.h"
#include "platform/platform.h"

#include <netinet/in.h>

#include <string>

using QCServiceEntry = ServicesEntry;

// The services database read.
const std::string& QCServicesFile();

// The entry whose official name or an alias is the name, for the protocol; false when none.
bool QCServiceLookup(const std::string& name, const std::string& protocol, QCServiceEntry& entry);
// The first IPv4 address of the host; false when the name does not resolve.
bool QCHostLookup(const std::string& host, in_addr& address);

// Where the cache server listens: its service name, and the address and port its socket is
// bound to (port 0 when it is bound to none).
struct QCListenPoint {
  std::string service;
  in_addr address{};
  int port = 0;
};
// True when a connection to the service would reach the listener itself: the same service name,
// or an entry whose port is the listener's and whose host is its address (any address of this
// host when the listener is bound to all of them).
bool QCReachesListener(const std::string& service, const QCListenPoint& self);
