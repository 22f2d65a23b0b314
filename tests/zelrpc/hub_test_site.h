// A test site of connection daemons on one machine: every host name stands for 127.0.0.1 at a
// port of its own, the one its daemon got from the system when it started listening (so no
// other socket can take it). Shared by the daemon tests and the window tests.
#pragma once

#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hub.h"
#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hubwire.h"

#include <arpa/inet.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace hubtest {

// A port of 127.0.0.1 that nothing listened on a moment ago, or -1.
// A port free on the given address (a site of several loopback daemons wants one free on all).
inline int freePort(in_addr_t address = INADDR_LOOPBACK) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  socklen_t length = sizeof a;
  int port = -1;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  if (s >= 0) close(s);
  return port;
}

class TestSite {
 public:
  void set(const std::string& host, int port) {
    std::lock_guard<std::mutex> hold(lock_);
    ports_[host] = port;
  }
  int port(const std::string& host) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = ports_.find(host);
    return it == ports_.end() ? 0 : it->second;
  }
  std::unique_ptr<HubHosts> hostsOf(const std::string& host);

 private:
  std::mutex lock_;
  std::map<std::string, int> ports_;
};

class TestHosts : public HubHosts {
 public:
  TestHosts(TestSite& site, std::string local) : site_(site), local_(std::move(local)) {}
  std::string localHostName() override { return local_; }
  // A host of the site without a daemon yet: its own listening port is chosen at start, any
  // other's is port 1, where nothing listens.
  HubEndpoint daemonOf(const std::string& host) override {
    const int port = site_.port(host);
    return {"127.0.0.1", port ? port : host == local_ ? 0 : 1};
  }
  bool isOwnAddress(std::uint32_t address) override { return address == INADDR_LOOPBACK; }
  void listening(int port) override { site_.set(local_, port); }

 private:
  TestSite& site_;
  std::string local_;
};

inline std::unique_ptr<HubHosts> TestSite::hostsOf(const std::string& host) {
  return std::make_unique<TestHosts>(*this, host);
}

}  // namespace hubtest
