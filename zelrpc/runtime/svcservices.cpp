// Services database look-up.
#include "zelrpc/runtime/svcservices.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kDefaultDaemonPort = 7373;

const char* ServicesFile() {
  const char* file = std::getenv("NORVA_SERVICES_FILE");
  return (file && *file) ? file : "/etc/services";
}

// "7373/tcp" -> 7373 when the protocol matches, else -1.
int PortOf(const std::string& field, const char* protocol) {
  size_t slash = field.find('/');
  if (slash == std::string::npos || field.compare(slash + 1, std::string::npos, protocol) != 0)
    return -1;
  int port = -1;
  auto [end, ec] = std::from_chars(field.data(), field.data() + slash, port);
  if (ec != std::errc() || end != field.data() + slash || port < 0 || port > 65535) return -1;
  return port;
}

}  // namespace

int SvcServicePort(const char* name, const char* protocol) {
  if (name == nullptr || protocol == nullptr) return -1;
  std::ifstream in(ServicesFile());
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string service, portField, alias;
    if (!(words >> service >> portField)) continue;
    int port = PortOf(portField, protocol);
    if (port < 0) continue;
    bool named = service == name;
    while (!named && words >> alias) named = alias == name;
    if (named) return port;
  }
  return -1;
}

int SvcDaemonPort() {
  int port = SvcServicePort("ConnectionD");
  return port >= 0 ? port : kDefaultDaemonPort;
}
