// SvcClient: disconnect and import through the host's connection daemon.
#include "zelrpc/runtime/svcclient.h"

#include <string>

#include "zelrpc/runtime/svcservices.h"

namespace {

constexpr int kImportService = 4;

}  // namespace

int SvcClient::disconnect() {
  close();
  DisconnectHook hook = disconnectHook();
  return hook ? hook(this) : 0;
}

int SvcClient::import(const char* filter) {
  proxy_ConnectionD daemon;
  if (daemon.connect(SvcDaemonAddress().c_str(), SvcDaemonPort()) != 0) return -1;
  daemon << kImportService << name() << filter << 1 << svcflush;
  int found = 0;
  int port = 0;
  char* host = nullptr;
  daemon >> found;
  if (daemon.fd() != -1) daemon >> host >> port;
  daemon.close();
  if (found != 1 || host == nullptr) {
    delete[] host;
    std::string text = std::string("==> SvcClient : service ") + name() +
                       " not found by the daemon at " +
                       SvcHostPort(daemon.remoteAddress(), daemon.remotePort()) + "\n";
    error(text.c_str());
    return -1;
  }
  setFilter(filter);
  int result = connect(host, port);
  delete[] host;
  return result;
}
