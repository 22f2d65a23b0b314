#include "zelrpc/daemon/connectiond.h"

#include "zelrpc/daemon/hublog.h"

#include <algorithm>
#include <string>

ConnectionD::ConnectionD(HubHosts& hosts, HubObserver* observer, const char* name)
    : SvcServer(name), hosts_(hosts), observer_(observer), table_(observer) {
  _req_ConnectionD();
}

ConnectionD::~ConnectionD() = default;

void ConnectionD::dispatch() {
  std::lock_guard<std::recursive_mutex> hold(serving_);
  HubBoundWait(*this);
  SvcServer::dispatch();
}

void ConnectionD::error(const char* text) { HubLog(text); }

int ConnectionD::listenOn(int port) {
  const int listening = HubListenOn(*this, hosts_.bindAddress(), port);
  if (listening < 0) return -1;
  localPort_ = listening;
  return 0;
}

void ConnectionD::_req_ConnectionD() {
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_watchProcess), HubProcWatchProcess);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_exportService), HubProcExportService);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_unexportService), HubProcUnexportService);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_releaseService), HubProcReleaseService);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_importService), HubProcImportService);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_lookupLocal), HubProcLookupLocal);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_join), HubProcJoin);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_hello), HubProcHello);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_leave), HubProcLeave);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_listLocal), HubProcListLocal);
  reqRegister(static_cast<SvcHandler>(&ConnectionD::svc_stop), HubProcStop);
}

// --- procedures -------------------------------------------------------------------------------

void ConnectionD::watchProcess(int pid) { table_.watchProcess(pid); }

void ConnectionD::exportService(const HubText& name, const HubText& filter, int port, int pid) {
  if (table_.exportService(name, filter, port, pid) != 0)
    error("==> ConnectionD : export without a service name ignored\n");
}

void ConnectionD::unexportService(const HubText& name, const HubText& filter, int port) {
  table_.unexportService(name, filter, port);
}

void ConnectionD::releaseService(const HubText& name, const HubText& filter, int port) {
  table_.releaseService(name, filter, port);
}

HubAnswer ConnectionD::lookupLocal(const HubText& name, const HubText& filter, int reserve) {
  const HubLookup found = table_.lookupLocal(name, filter, reserve);
  if (!found.found) return HubAnswer{};
  return HubAnswer{1, hosts_.localHostName(), found.port};
}

HubAnswer ConnectionD::importService(const HubText& name, const HubText& filter, int reserve) {
  HubAnswer answer = lookupLocal(name, filter, reserve);
  if (answer.found) return answer;
  for (Peer& peer : peers_) {
    if (reopen(*peer.link) != 0) continue;
    *peer.link << static_cast<int>(HubProcLookupLocal);
    HubWriteText(*peer.link, name);
    HubWriteText(*peer.link, filter);
    *peer.link << reserve << svcflush;
    HubAnswer theirs;
    const bool read = HubReadAnswer(*peer.link, theirs);
    peer.link->close();
    if (read && theirs.found == 1) return theirs;
  }
  return HubAnswer{};
}

void ConnectionD::join(const std::string& host) {
  onJoin(host);
  hello(host);
}

void ConnectionD::hello(const std::string& host) {
  // A daemon never becomes its own peer: it would wait on itself for every forwarded request.
  if (host == hosts_.localHostName()) return;
  const HubEndpoint where = hosts_.daemonOf(host);
  auto link = std::make_unique<HubLink>(hosts_.bindAddress());
  if (link->probe(where.host, where.port) != 0) return;
  // A daemon that comes back without having left replaces its earlier self.
  for (auto it = peers_.begin(); it != peers_.end();) {
    if (it->host != host) {
      ++it;
      continue;
    }
    if (observer_) observer_->peerRemoved(it->id);
    it = peers_.erase(it);
  }
  peers_.push_front(Peer{nextPeerId_++, host, std::move(link)});
  if (observer_) observer_->peerAdded(peers_.front().id, host);
}

void ConnectionD::leave(const std::string& host) {
  const HubEndpoint where = hosts_.daemonOf(host);
  const std::vector<std::uint32_t> addresses = HubResolve(where.host);
  for (auto it = peers_.begin(); it != peers_.end();) {
    const bool gone =
        it->link->remotePort() == where.port &&
        std::find(addresses.begin(), addresses.end(), it->link->remoteAddress()) != addresses.end();
    if (!gone) {
      ++it;
      continue;
    }
    if (observer_) observer_->peerRemoved(it->id);
    it = peers_.erase(it);
  }
  onLeave(host);
}

HostEntry ConnectionD::listLocal() {
  HostEntry entry;
  entry.services = table_.listLocal();
  entry.host = hosts_.localHostName();
  return entry;
}

void ConnectionD::stop() { endRequested(1); }

void ConnectionD::onJoin(const std::string& host) {
  const HubEndpoint where = hosts_.daemonOf(host);
  HubLink newcomer(hosts_.bindAddress());
  if (newcomer.connect(where.host, where.port) != 0) return;
  newcomer << static_cast<int>(HubProcHello) << hosts_.localHostName().c_str() << svcflush;
  newcomer.close();
}

void ConnectionD::onLeave(const std::string&) {}

void ConnectionD::stopPeers() {
  for (Peer& peer : peers_) {
    if (reopen(*peer.link) != 0) continue;
    *peer.link << static_cast<int>(HubProcStop) << svcflush;
    peer.link->close();
  }
}

std::vector<std::string> ConnectionD::peerHosts() const {
  std::vector<std::string> hosts;
  for (const Peer& peer : peers_) hosts.push_back(peer.host);
  return hosts;
}

int ConnectionD::reopen(HubLink& link) {
  if (link.reconnect() != 0) return -1;
  HubBoundWait(link);
  return 0;
}

int ConnectionD::tellPeer(Peer& peer, int request, const std::string& host) {
  if (reopen(*peer.link) != 0) return -1;
  *peer.link << request << host.c_str() << svcflush;
  const int sent = peer.link->fd() >= 0 ? 0 : -1;
  peer.link->close();
  return sent;
}

void ConnectionD::tellEveryPeer(int request, const std::string& host) {
  for (Peer& peer : peers_) tellPeer(peer, request, host);
}

void ConnectionD::endRequested(int code) {
  if (observer_) observer_->endRequested(code);
}

// --- who may ask what ------------------------------------------------------------------------

bool ConnectionD::senderIsOwnHost() { return hosts_.isOwnAddress(remoteAddress()); }

bool ConnectionD::senderIsHost(const std::string& host) {
  if (host.empty()) return false;
  const std::vector<std::uint32_t> addresses = HubResolve(hosts_.daemonOf(host).host);
  return std::find(addresses.begin(), addresses.end(), remoteAddress()) != addresses.end();
}

bool ConnectionD::senderIsPeer() {
  for (const Peer& peer : peers_) {
    if (peer.link->remoteAddress() == remoteAddress()) return true;
  }
  return false;
}

bool ConnectionD::allowed(int request, bool permitted) {
  if (!permitted) {
    const std::string text = "==> ConnectionD : request " + std::to_string(request) + " from " +
                             HubDotted(remoteAddress()) + " refused\n";
    error(text.c_str());
  }
  return permitted;
}

// --- stubs: read the arguments, check the sender, call, reply ---------------------------------

void ConnectionD::svc_watchProcess() {
  int pid = 0;
  if (!HubReadInt(*this, pid) || !allowed(HubProcWatchProcess, senderIsOwnHost())) return;
  watchProcess(pid);
}

void ConnectionD::svc_exportService() {
  HubText name, filter;
  int port = 0, pid = 0;
  if (!HubReadText(*this, name) || !HubReadText(*this, filter) || !HubReadInt(*this, port) ||
      !HubReadInt(*this, pid) || !allowed(HubProcExportService, senderIsOwnHost()))
    return;
  exportService(name, filter, port, pid);
}

void ConnectionD::svc_unexportService() {
  HubText name, filter;
  int port = 0;
  if (!HubReadText(*this, name) || !HubReadText(*this, filter) || !HubReadInt(*this, port) ||
      !allowed(HubProcUnexportService, senderIsOwnHost()))
    return;
  unexportService(name, filter, port);
}

void ConnectionD::svc_releaseService() {
  HubText name, filter;
  int port = 0;
  if (!HubReadText(*this, name) || !HubReadText(*this, filter) || !HubReadInt(*this, port) ||
      !allowed(HubProcReleaseService, senderIsOwnHost()))
    return;
  releaseService(name, filter, port);
}

void ConnectionD::svc_importService() {
  HubText name, filter;
  int reserve = 0;
  if (!HubReadText(*this, name) || !HubReadText(*this, filter) || !HubReadInt(*this, reserve))
    return;
  HubWriteAnswer(*this, importService(name, filter, reserve));
  *this << svcflush;
}

void ConnectionD::svc_lookupLocal() {
  HubText name, filter;
  int reserve = 0;
  if (!HubReadText(*this, name) || !HubReadText(*this, filter) || !HubReadInt(*this, reserve))
    return;
  HubWriteAnswer(*this, lookupLocal(name, filter, reserve));
  *this << svcflush;
}

void ConnectionD::svc_join() {
  HubText host;
  if (!HubReadText(*this, host)) return;
  // The master takes a daemon's join of itself; a slave takes the joins its master forwards.
  const bool permitted =
      host && !host->empty() && (isMaster_ ? senderIsHost(*host) : senderIsHost(master_));
  if (allowed(HubProcJoin, permitted)) join(*host);
}

void ConnectionD::svc_hello() {
  HubText host;
  if (!HubReadText(*this, host)) return;
  if (allowed(HubProcHello, host && senderIsHost(*host))) hello(*host);
}

void ConnectionD::svc_leave() {
  HubText host;
  if (!HubReadText(*this, host)) return;
  const bool permitted = host && (senderIsHost(*host) || (!isMaster_ && senderIsHost(master_)));
  if (allowed(HubProcLeave, permitted)) leave(*host);
}

void ConnectionD::svc_listLocal() {
  HubWriteHost(*this, listLocal());
  *this << svcflush;
}

void ConnectionD::svc_stop() {
  // The master stops its site at the word of any host of the site; a slave only at its master's.
  const bool permitted = isMaster_ ? (senderIsOwnHost() || senderIsPeer()) : senderIsHost(master_);
  if (allowed(HubProcStop, permitted)) stop();
}

// --- the master -------------------------------------------------------------------------------

MasterConnectionD::MasterConnectionD(HubHosts& hosts, HubObserver* observer)
    : ConnectionD(hosts, observer, "MasterConnectionD") {
  isMaster_ = true;
  _req_MasterConnectionD();
}

void MasterConnectionD::_req_MasterConnectionD() {
  reqRegister(static_cast<SvcHandler>(&MasterConnectionD::svc_listAll), HubProcListAll);
}

std::vector<HostEntry> MasterConnectionD::listAll() {
  std::list<HostEntry> hosts;
  hosts.push_front(listLocal());
  for (Peer& peer : peers_) {
    if (reopen(*peer.link) != 0) continue;
    *peer.link << static_cast<int>(HubProcListLocal) << svcflush;
    HostEntry theirs;
    const bool read = HubReadHost(*peer.link, theirs);
    peer.link->close();
    if (read) hosts.push_front(std::move(theirs));
  }
  return {std::make_move_iterator(hosts.begin()), std::make_move_iterator(hosts.end())};
}

void MasterConnectionD::stop() {
  stopPeers();
  endRequested(1);
}

void MasterConnectionD::onJoin(const std::string& host) { tellEveryPeer(HubProcJoin, host); }

void MasterConnectionD::onLeave(const std::string& host) { tellEveryPeer(HubProcLeave, host); }

void MasterConnectionD::svc_listAll() {
  HubWriteHostList(*this, listAll());
  *this << svcflush;
}
