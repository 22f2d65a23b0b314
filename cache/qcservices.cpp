#include "cache/qcservices.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

struct ServicesState {
  std::string file = "/etc/services";
} g;

}  // namespace

void QCServicesSetFile(const std::string& path) { g.file = path; }
const std::string& QCServicesFile() { return g.file; }

bool QCServiceLookup(const std::string& name, const std::string& protocol, QCServiceEntry& entry) {
  return ServicesLookup(g.file, name, protocol, entry);
}

bool QCHostLookup(const std::string& host, in_addr& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return false;
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

namespace {

// True when the address belongs to this host: the loopback network or an interface's address.
bool IsLocalAddress(in_addr address) {
  if ((ntohl(address.s_addr) >> 24) == 127) return true;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool local = false;
  for (const ifaddrs* i = list; i != nullptr && !local; i = i->ifa_next)
    local = i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET &&
            reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == address.s_addr;
  freeifaddrs(list);
  return local;
}

}  // namespace

bool QCReachesListener(const std::string& service, const QCListenPoint& self) {
  if (service == self.service) return true;
  QCServiceEntry entry;
  if (self.port == 0 || !QCServiceLookup(service, "tcp", entry) || entry.port != self.port)
    return false;
  in_addr address{};
  // An entry without a usable host cannot be connected to at all.
  if (entry.aliases.empty() || !QCHostLookup(entry.aliases.front(), address)) return false;
  // Connecting to the any-address reaches this host.
  if (address.s_addr == self.address.s_addr || address.s_addr == htonl(INADDR_ANY)) return true;
  return self.address.s_addr == htonl(INADDR_ANY) && IsLocalAddress(address);
}
