#include "zelrpc/daemon/hublink.h"

#include "zelrpc/daemon/hublog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in endpoint(std::uint32_t address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

}  // namespace

std::string HubDotted(std::uint32_t address) {
  const in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

int HubLink::open() {
  if (socket_ != -1) close();
  socket_ = createSocket();
  if (socket_ == -1) return -1;
  if (source_ == 0) return 0;
  const sockaddr_in from = endpoint(source_, 0);
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
    errorWithErrno(("==> ConnectionD : cannot connect from " + HubDotted(source_)).c_str());
    SvcSocket::close();
    return -1;
  }
  return 0;
}

int HubLink::connect(const std::string& host, int port) {
  if (open() != 0) return -1;
  std::uint32_t address = 0;
  errno = 0;
  if (!SvcResolveHost(host.c_str(), address)) {
    errorWithErrno(("==> ConnectionD : unknown host " + host).c_str());
    SvcSocket::close();
    return -1;
  }
  setRemote(address, port);
  return connectSocket();
}

int HubLink::reconnect() {
  if (open() != 0) return -1;
  return connectSocket();
}

int HubLink::probe(const std::string& host, int port) {
  if (connect(host, port) != 0) return -1;
  return close();
}

void HubLink::error(const char* text) { HubLog(text); }

int HubListenOn(SvcServer& server, std::uint32_t address, int port) {
  if (address == 0) return server.listen(port) == 0 ? server.localPort() : -1;
  // The runtime listens on every address only. A daemon that binds one address puts its own
  // listening socket, made with the same options, under the runtime's descriptor.
  const int own = server.createSocket();
  if (own == -1) return -1;
  int on = 1;
  sockaddr_in local = endpoint(address, port);
  socklen_t length = sizeof local;
  int err = 0;
  if (setsockopt(own, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(own, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    err = errno;
    server.errorWithErrno(
        ("==> SvcSocket : socket failed to bind " + HubDotted(address) + " :").c_str());
  } else if (::listen(own, SOMAXCONN) != 0 ||
             getsockname(own, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    err = errno;
    server.errorWithErrno("==> SvcSocket : socket failed to listen");
  } else if (server.listen(0) != 0) {
    err = errno;
  } else if (dup2(own, server.listenSocket()) == -1) {
    err = errno;
    server.errorWithErrno("==> SvcSocket : socket failed to listen");
    server.close();
  }
  ::close(own);
  if (err != 0) {
    errno = err;
    return -1;
  }
  return ntohs(local.sin_port);
}
