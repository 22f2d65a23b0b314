// How the connection daemon names hosts, inside: the site form, where every host answers at the
// one site port (a test site gives each daemon its own name and port on one machine), and the
// addresses a name or a connection stands for. The naming interface is in zelrpc/daemon/hub.h.
// Resolution is by name only; nothing here sends a byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zelrpc/daemon/hub.h"

// Every daemon of a site listens on the site port of its host. This host goes by the name
// given and binds the address given (several daemons of a site on one machine each take a
// loopback address of their own).
class SiteHosts : public HubHosts {
 public:
  SiteHosts(int sitePort, std::string localName, std::uint32_t address = 0)
      : sitePort_(sitePort), localName_(std::move(localName)), address_(address) {}
  std::string localHostName() override { return localName_; }
  HubEndpoint daemonOf(const std::string& host) override { return {host, sitePort_}; }
  std::uint32_t bindAddress() override { return address_; }

 private:
  int sitePort_;
  std::string localName_;
  std::uint32_t address_;
};

// The IPv4 addresses (host byte order) a name or dotted address resolves to; none when it does
// not resolve.
std::vector<std::uint32_t> HubResolve(const std::string& host);

// True for a loopback address and for every address of this machine's interfaces.
bool HubIsOwnAddress(std::uint32_t address);
