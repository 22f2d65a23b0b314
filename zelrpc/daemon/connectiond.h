// The connection daemon service: registrations of this host's services, imports answered from
// them or from the peer daemons of the site, and the mesh of daemons around one master.
// Every procedure runs on the thread that dispatches the daemon's requests; peers are reached
// over a fresh connection per request. Mesh and registration requests are taken only from the
// hosts entitled to send them; the rest is refused with a "==> " line on stderr.
#pragma once

#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hublink.h"
#include "zelrpc/daemon/hubtable.h"
#include "zelrpc/daemon/hubwire.h"
#include "zelrpc/runtime/zelrpc.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ConnectionD : public SvcServer {
 public:
  ConnectionD(HubHosts& hosts, HubObserver* observer, const char* name = "ConnectionD");
  ~ConnectionD() override;

  // Serves one request while holding serving().
  void dispatch() override;
  // Messages go through HubLog, each on a line of its own.
  void error(const char* text) override;
  // Listens on the port at the address the hosts bind; 0 or -1, errno telling why.
  int listenOn(int port);
  // Held by every request; a program thread takes it to act on the peers between requests.
  std::recursive_mutex& serving() { return serving_; }

  void watchProcess(int pid);
  void exportService(const HubText& name, const HubText& filter, int port, int pid);
  void unexportService(const HubText& name, const HubText& filter, int port);
  void releaseService(const HubText& name, const HubText& filter, int port);
  HubAnswer importService(const HubText& name, const HubText& filter, int reserve);
  HubAnswer lookupLocal(const HubText& name, const HubText& filter, int reserve);
  void join(const std::string& host);
  void hello(const std::string& host);
  void leave(const std::string& host);
  HostEntry listLocal();

  virtual void stop();
  virtual void onJoin(const std::string& host);
  virtual void onLeave(const std::string& host);

  // Sends stop to every peer.
  void stopPeers();
  // The master of a slave: the one daemon whose forwarded mesh requests it takes.
  void setMaster(const std::string& host) { master_ = host; }

  void svc_watchProcess();
  void svc_exportService();
  void svc_unexportService();
  void svc_releaseService();
  void svc_importService();
  void svc_lookupLocal();
  void svc_join();
  void svc_hello();
  void svc_leave();
  void svc_listLocal();
  void svc_stop();
  void _req_ConnectionD();

  const HubTable& table() const { return table_; }
  // The hosts of the peers, the most recently added first.
  std::vector<std::string> peerHosts() const;

 protected:
  struct Peer {
    std::uint64_t id;
    std::string host;
    std::unique_ptr<HubLink> link;
  };

  // One request with a host argument to a peer over a fresh connection; 0 or -1.
  int tellPeer(Peer& peer, int request, const std::string& host);
  // Opens a fresh connection to the peer, bounded in how long it waits for a reply.
  int reopen(HubLink& link);
  void tellEveryPeer(int request, const std::string& host);
  void endRequested(int code);

  // Whether the client now being served may send the request.
  bool senderIsOwnHost();
  bool senderIsHost(const std::string& host);
  bool senderIsPeer();
  bool allowed(int request, bool permitted);

  HubHosts& hosts_;
  HubObserver* observer_;
  HubTable table_;
  std::list<Peer> peers_;  // the most recently added first
  std::string master_;
  bool isMaster_ = false;
  std::recursive_mutex serving_;
  std::uint64_t nextPeerId_ = 1;
};

class MasterConnectionD : public ConnectionD {
 public:
  MasterConnectionD(HubHosts& hosts, HubObserver* observer);

  std::vector<HostEntry> listAll();

  void stop() override;
  void onJoin(const std::string& host) override;
  void onLeave(const std::string& host) override;

  void svc_listAll();
  void _req_MasterConnectionD();
};
