#include "cache/qcservices.h"

#include <netdb.h>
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
