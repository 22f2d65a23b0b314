#include "cache/qcservices.h"

#include <netdb.h>
#include <sys/socket.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

struct ServicesState {
  std::string file = "/etc/services";
} g;

// "name port/protocol alias ... # comment" into the entry; false for anything else.
bool ParseLine(const std::string& line, QCServiceEntry& entry) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string portField;
  if (!(words >> entry.name >> portField)) return false;
  const std::size_t slash = portField.find('/');
  if (slash == std::string::npos || slash + 1 == portField.size()) return false;
  int port = 0;
  auto r = std::from_chars(portField.data(), portField.data() + slash, port);
  if (r.ec != std::errc() || r.ptr != portField.data() + slash || port < 1 || port > 65535)
    return false;
  entry.port = port;
  entry.protocol = portField.substr(slash + 1);
  entry.aliases.clear();
  for (std::string alias; words >> alias;) entry.aliases.push_back(alias);
  return true;
}

}  // namespace

void QCServicesSetFile(const std::string& path) { g.file = path; }
const std::string& QCServicesFile() { return g.file; }

bool QCServiceLookup(const std::string& name, const std::string& protocol, QCServiceEntry& entry) {
  std::ifstream in(g.file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    QCServiceEntry candidate;
    if (!ParseLine(line, candidate) || candidate.protocol != protocol) continue;
    bool named = candidate.name == name;
    for (const std::string& alias : candidate.aliases) named = named || alias == name;
    if (named) {
      entry = std::move(candidate);
      return true;
    }
  }
  return false;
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
