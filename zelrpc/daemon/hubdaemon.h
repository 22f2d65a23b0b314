// The daemon program's core without its window: joining the site as master or slave when the
// user presses Start, leaving it when the window closes, the "-stop" request and the List All
// request to the master. Owns the service and the socket dispatcher that drives it.
// Tells its window through a HubObserver and never ends the process itself. Logs a line when its
// service listens and one when it stops; a slave watches its master and logs, once, when the
// master stops answering.
#pragma once

#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hubsettings.h"
#include "zelrpc/runtime/zelrpc.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HubDaemon : private HubObserver {
 public:
  // The window's observer may be none; the waker goes to the dispatcher (none: requests are
  // served on the dispatcher's own thread).
  explicit HubDaemon(HubObserver* window = nullptr, SvcDispatcher::Waker waker = nullptr);
  ~HubDaemon() override;
  HubDaemon(const HubDaemon&) = delete;
  HubDaemon& operator=(const HubDaemon&) = delete;

  // Joins the site whose master is the host, on the site port of the port text, going by the
  // name and binding the address of self. 0, or -1 after printing why and asking the window to
  // end with code 2 (master not found, port taken, bad port text).
  int startDaemon(const std::string& masterHost, const std::string& portText,
                  const HubSelf& self = HubSelf{HubLocalHostName(), 0});
  // The same with the host naming given (a test site of several daemons on one machine).
  int startDaemon(const std::string& masterHost, std::unique_ptr<HubHosts> hosts);

  // The master stops every peer and asks the window to end with code 2.
  void closeMaster();
  // Any other daemon tells the master that this host leaves.
  void leaveMaster();
  // Closing the window: closeMaster on the master, leaveMaster anywhere else.
  void closeWindow();

  // The end code the service asked for, waiting at most the time given; 0 when none came.
  int waitEnd(int milliseconds);

  // With a waker, the window's thread calls this when woken: it serves the waiting request.
  // 1 when one was served, 0 when none was waiting.
  int runPending() { return dispatcher_ ? dispatcher_->runPending() : 0; }

  bool isMaster() const { return master_; }
  ConnectionD* service() { return service_.get(); }
  const std::string& masterHost() const { return masterHost_; }
  // Where the master daemon listens, as of the last Start.
  HubEndpoint masterEndpoint() const;

 private:
  void entryChanged(HubNotice kind, const ServiceEntry& entry) override;
  void peerAdded(std::uint64_t peerId, const std::string& host) override;
  void peerRemoved(std::uint64_t peerId) override;
  void endRequested(int code) override;
  // The slave's watch on its master, on a thread of its own until the daemon ends.
  void watchMaster();

  HubObserver* window_;
  SvcDispatcher::Waker waker_;
  std::unique_ptr<HubHosts> hosts_;
  std::unique_ptr<ConnectionD> service_;
  std::unique_ptr<SvcDispatcher> dispatcher_;
  std::string masterHost_;
  bool master_ = false;

  std::mutex endLock_;
  std::condition_variable endSignal_;
  int endCode_ = 0;
  bool ending_ = false;  // under endLock_: the master's watch stops
  std::thread masterWatch_;
};

// "-stop": when a daemon answers at the host and port, sends it stop. The exit code: 0, also
// when nobody answers (the site is stopped already); 1 for a port text that is no port.
int HubStopSite(const std::string& host, const std::string& portText);

// The List All request to the master at the host and port: 0 with the hosts in the order of the
// reply, each announced on stdout as "Servers on host : <host>"; -1 when no master answers.
int HubListAll(const std::string& host, int port, std::vector<HostEntry>& hosts);
