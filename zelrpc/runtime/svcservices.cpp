// Services database look-up.
#include "zelrpc/runtime/svcservices.h"

#include "platform/platform.h"

#include <cstdlib>

namespace {

constexpr int kDefaultDaemonPort = 7373;

}  // namespace

int SvcServicePort(const char* name, const char* protocol) {
  if (name == nullptr || protocol == nullptr) return -1;
  ServicesEntry entry;
  return ServicesLookup(ServicesDefaultFile(), name, protocol, entry) ? entry.port : -1;
}

int SvcDaemonPort() {
  int port = SvcServicePort("ConnectionD");
  return port >= 0 ? port : kDefaultDaemonPort;
}

std::string SvcDaemonAddress() {
  const char* address = std::getenv("NORVA_HUB_ADDRESS");
  return address != nullptr && *address != '\0' ? address : "127.0.0.1";
}
