#include "zelrpc/daemon/hub.h"

#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hubsettings.h"

#include "zelrpc/daemon/hublog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// How often a slave makes sure its master still answers, and how long it waits for it.
constexpr int kMasterCheckMs = 2000;
constexpr int kMasterWaitMs = 5000;

// A connection that only asks whether the master answers: a master that does not is said once
// by the watch, not at every try.
class QuietLink : public HubLink {
 public:
  using HubLink::HubLink;
  void error(const char*) override {}
};

}  // namespace

HubDaemon::HubDaemon(HubObserver* window, SvcDispatcher::Waker waker)
    : window_(window), waker_(std::move(waker)) {}

HubDaemon::~HubDaemon() {
  {
    std::lock_guard<std::mutex> lock(endLock_);
    ending_ = true;
  }
  endSignal_.notify_all();
  if (masterWatch_.joinable()) masterWatch_.join();
  // The dispatcher's thread must be gone before the service it serves.
  if (dispatcher_) dispatcher_->shutdown();
  dispatcher_.reset();
  if (service_) {
    HubLog(std::string(service_->name()) + " on " + HubDotted(hosts_->bindAddress()) + ":" +
           std::to_string(service_->localPort()) + " stopped");
  }
  service_.reset();
}

void HubDaemon::watchMaster() {
  const HubEndpoint master = hosts_->daemonOf(masterHost_);
  const std::string where = master.host + ":" + std::to_string(master.port);
  bool answering = true;
  std::unique_lock<std::mutex> lock(endLock_);
  while (!endSignal_.wait_for(lock, std::chrono::milliseconds(kMasterCheckMs),
                              [this] { return ending_; })) {
    lock.unlock();
    QuietLink probe(hosts_->bindAddress(), "MasterConnectionD");
    probe.setDeadline(kMasterWaitMs);
    const bool answers = probe.probe(master.host, master.port) == 0;
    if (answers != answering) {
      HubLog(answers ? "The master connection daemon on " + where + " answers again"
                     : "==> ConnectionD : the master connection daemon on " + where +
                           " does not answer");
      answering = answers;
    }
    lock.lock();
  }
}

int HubDaemon::startDaemon(const std::string& masterHost, const std::string& portText,
                           const HubSelf& self) {
  const int port = HubParsePort(portText);
  if (port < 0) {
    HubLog("==> Invalid port : " + portText);
    endRequested(2);
    return -1;
  }
  return startDaemon(masterHost, std::make_unique<SiteHosts>(port, self.name, self.address));
}

int HubDaemon::startDaemon(const std::string& masterHost, std::unique_ptr<HubHosts> hosts) {
  if (service_) {
    HubLog("==> The connection daemon is already started");
    return -1;
  }
  masterHost_ = masterHost;
  hosts_ = std::move(hosts);
  const std::string local = hosts_->localHostName();
  std::unique_ptr<ConnectionD> service;
  if (masterHost == local) {
    master_ = true;
    service = std::make_unique<MasterConnectionD>(*hosts_, static_cast<HubObserver*>(this));
  } else {
    master_ = false;
    const HubEndpoint master = hosts_->daemonOf(masterHost);
    HubLink probe(hosts_->bindAddress(), "MasterConnectionD");
    if (probe.probe(master.host, master.port) != 0) {
      HubLog("Master connection daemon not found on " + masterHost);
      endRequested(2);
      return -1;
    }
    service = std::make_unique<ConnectionD>(*hosts_, static_cast<HubObserver*>(this));
    service->setMaster(masterHost);
    service->hello(masterHost);
  }
  if (service->listenOn(hosts_->daemonOf(local).port) != 0) {
    const int err = errno;
    HubLog(std::string(service->name()) + " cannot listen on " + HubDotted(hosts_->bindAddress()) +
           ":" + std::to_string(hosts_->daemonOf(local).port) + ": " + std::strerror(err));
    HubLog(std::string("check if another <zelhubd> is running: ") + std::strerror(err));
    endRequested(2);
    return -1;
  }
  hosts_->listening(service->localPort());
  service_ = std::move(service);
  if (!dispatcher_) dispatcher_ = std::make_unique<SvcDispatcher>(waker_);
  dispatcher_->add(service_.get());
  HubLog(std::string(service_->name()) + " listening on " + HubDotted(hosts_->bindAddress()) + ":" +
         std::to_string(service_->localPort()));
  if (!master_) {
    const HubEndpoint master = hosts_->daemonOf(masterHost);
    HubLink link(hosts_->bindAddress(), "MasterConnectionD");
    if (link.connect(master.host, master.port) == 0) {
      link << static_cast<int>(HubProcJoin) << local.c_str() << svcflush;
      link.close();
    }
    masterWatch_ = std::thread([this] { watchMaster(); });
  }
  return 0;
}

void HubDaemon::closeMaster() {
  if (service_) {
    std::lock_guard<std::recursive_mutex> hold(service_->serving());
    service_->stopPeers();
  }
  endRequested(2);
}

void HubDaemon::leaveMaster() {
  const HubEndpoint master = masterEndpoint();
  const std::string local = hosts_ ? hosts_->localHostName() : HubLocalHostName();
  HubLink link(hosts_ ? hosts_->bindAddress() : 0, "MasterConnectionD");
  if (link.connect(master.host, master.port) != 0) return;
  link << static_cast<int>(HubProcLeave) << local.c_str() << svcflush;
  link.close();
}

void HubDaemon::closeWindow() {
  if (master_)
    closeMaster();
  else
    leaveMaster();
}

HubEndpoint HubDaemon::masterEndpoint() const {
  if (!hosts_) return HubEndpoint{masterHost_, 0};
  return hosts_->daemonOf(masterHost_);
}

int HubDaemon::waitEnd(int milliseconds) {
  std::unique_lock<std::mutex> lock(endLock_);
  endSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return endCode_ != 0; });
  return endCode_;
}

void HubDaemon::entryChanged(HubNotice kind, const ServiceEntry& entry) {
  if (window_) window_->entryChanged(kind, entry);
}

void HubDaemon::peerAdded(std::uint64_t peerId, const std::string& host) {
  if (window_) window_->peerAdded(peerId, host);
}

void HubDaemon::peerRemoved(std::uint64_t peerId) {
  if (window_) window_->peerRemoved(peerId);
}

void HubDaemon::endRequested(int code) {
  {
    std::lock_guard<std::mutex> lock(endLock_);
    if (endCode_ == 0) endCode_ = code;
  }
  endSignal_.notify_all();
  if (window_) window_->endRequested(code);
}

int HubStopSite(const std::string& host, const std::string& portText) {
  const int port = HubParsePort(portText);
  if (port < 0) {
    HubLog("==> Invalid port : " + portText);
    return 1;
  }
  HubLink master(0, "MasterConnectionD");
  if (master.probe(host, port) != 0 || master.reconnect() != 0) return 0;
  master << static_cast<int>(HubProcStop) << svcflush;
  master.close();
  return 0;
}

int HubListAll(const std::string& host, int port, std::vector<HostEntry>& hosts) {
  hosts.clear();
  HubLink master(0, "MasterConnectionD");
  if (master.probe(host, port) != 0) {
    HubLog("==> No master daemon found");
    return -1;
  }
  if (master.reconnect() != 0) return -1;
  HubBoundWait(master);
  master << static_cast<int>(HubProcListAll) << svcflush;
  readHostList(master, hosts);
  master.close();
  for (const HostEntry& entry : hosts) std::printf("Servers on host : %s\n", entry.host.c_str());
  std::fflush(stdout);
  return 0;
}
