// How the connection daemon names hosts: this host's name, the address it binds, where the
// daemon of another host of the site listens, and the addresses a name or a connection stands
// for. The site form answers every host at the one site port; a test site gives each daemon its
// own name and port on one machine. Resolution is by name only; nothing here sends a byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HubEndpoint {
  std::string host;  // a name or a dotted address to connect to
  int port = 0;
};

class HubHosts {
 public:
  virtual ~HubHosts() = default;
  virtual std::string localHostName() = 0;
  virtual HubEndpoint daemonOf(const std::string& host) = 0;
  // Connections from such an address come from this host.
  virtual bool isOwnAddress(std::uint32_t address);
  // Told the port this host's daemon listens on once it does.
  virtual void listening(int /*port*/) {}
  // The IPv4 address (host byte order) this daemon listens on and speaks from; 0: it listens
  // on every address and lets the system choose where it speaks from.
  virtual std::uint32_t bindAddress() { return 0; }
};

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

// The host name of this machine (at most 256 characters), empty when the system has none.
std::string HubLocalHostName();

// The IPv4 addresses (host byte order) a name or dotted address resolves to; none when it does
// not resolve.
std::vector<std::uint32_t> HubResolve(const std::string& host);

// True for a loopback address and for every address of this machine's interfaces.
bool HubIsOwnAddress(std::uint32_t address);
