// The connection daemon's core as its program sees it: the daemon that joins, leaves and stops a
// site and answers its requests, the tables' entries it tells its window of, how it names hosts,
// the start-up choices (options and stored settings), the run without a window, the log's date
// and the stop signals. Uses no window system.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc/runtime/zelrpc.h"

class ConnectionD;

// Entries of the tables, and what the daemon tells its window.

// A text of the daemon protocol: none is distinct from the empty text.
using HubText = std::optional<std::string>;

struct ServiceEntry {
  std::uint64_t id = 0;  // identity for observers, never reused within a daemon
  std::string name;
  HubText filter;
  int port = 0;
  int inUse = 0;
  int pid = 0;

  // Names equal; an entry without filter answers only a query without filter, a query without
  // filter takes any entry, otherwise the filters are equal.
  bool matchesName(const HubText& name, const HubText& filter) const;
  bool matches(const HubText& name, const HubText& filter, int port) const;
};

// One host of a list reply.
struct HostEntry {
  std::vector<ServiceEntry> services;
  std::string host;
};

enum class HubNotice { Added = 0, Removed = 1, InUse = 2, Released = 3 };

// What the daemon tells its window. Every call runs on the thread that serves requests; the
// entry passed is a copy the receiver may keep.
class HubObserver {
 public:
  virtual ~HubObserver() = default;
  virtual void entryChanged(HubNotice, const ServiceEntry&) {}
  virtual void peerAdded(std::uint64_t /*peerId*/, const std::string& /*host*/) {}
  virtual void peerRemoved(std::uint64_t /*peerId*/) {}
  // The daemon asks its program to end: 1 stopped by the site, 2 failed start or closed master.
  virtual void endRequested(int /*code*/) {}
};

// Host naming: this host's name, the address it binds, and where the daemon of another host of
// the site listens.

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

// The host name of this machine (at most 256 characters), empty when the system has none.
std::string HubLocalHostName();

// The daemon program's start-up choices, inside: the settings key and the default port, a store
// held in memory, and the reading of a port text. The options, the store interface and the choices
// of a run are in zelrpc/daemon/hub.h. Nothing here opens a socket.

inline constexpr std::size_t HubHostMax = 512;
inline constexpr std::size_t HubPortMax = 32;

// A store of string values under one key, created when missing.
class HubSettingsStore {
 public:
  virtual ~HubSettingsStore() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
  virtual void set(const std::string& name, const std::string& value) = 0;
};

// Bit 0 set when "Host" was read, bit 1 when "Port" was read; a value too long for its field
// (512 and 32 characters) counts as not read.
int readSettings(HubSettingsStore& store, std::string& host, std::string& port);
void writeSettings(HubSettingsStore& store, const std::string& host, const std::string& port);

struct HubOptions {
  bool master = false;
  bool start = false;
  bool stop = false;
  std::optional<std::string> host;  // empty when "-host" ends the command line
  std::optional<std::string> port;
};

// Options compared exactly, in any order; every other argument is ignored.
HubOptions HubParseOptions(int argc, const char* const* argv);

struct HubChoice {
  std::string host;
  std::string port;
};

// The host: this host with "-master", else "-host", else the stored one, else this host. The
// port: "-port", else the stored one, else "7373". Both are written back to the store.
HubChoice HubChooseHostPort(const HubOptions& options, HubSettingsStore& store,
                            const std::string& localHost);

// What this daemon goes by: the stored "Name", else the machine's name; and the IPv4 address it
// binds: the stored "Address" in dotted form, else 0 (every address). Neither is written back.
struct HubSelf {
  std::string name;
  std::uint32_t address = 0;
};

// 0, or -1 when the stored name is too long or the stored address is no dotted IPv4 address
// (the reason is printed).
int HubReadSelf(HubSettingsStore& store, const std::string& machineName, HubSelf& self);

// The daemon program's core without its window: joining the site as master or slave when the
// user presses Start, leaving it when the window closes, the "-stop" request and the List All
// request to the master. Owns the service and the socket dispatcher that drives it.
// Tells its window through a HubObserver and never ends the process itself. Logs a line when its
// service listens and one when it stops; a slave watches its master and logs, once, when the
// master stops answering.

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

// zelhubd where no window can be shown (no display, or Qt's offscreen or minimal platform):
// "-start" starts the daemon at once, its requests are served on the dispatcher's thread, its
// messages go dated to standard error, and it runs until the site stops it or a stop signal
// does what closing the window would. Decided before any Qt object exists; uses no Qt.

// True when the environment can show a window: a display that answers for the Qt platform asked
// for, and a platform that draws (not "offscreen" or "minimal").
bool HubWindowPossible();

// The run without a window, with the read end of the stop-signal pipe (-1: none). The exit
// code: 0 once stopped or left, 1 when the start fails or "-start" was not given.
int HubRunHeadless(const HubOptions& options, const HubChoice& choice, const HubSelf& self,
                   int stopFd);

// The log: messages go to standard error, one whole line each.
// From now on every message starts with the local date and time ("2026-12-16 17:50:01 ").
void HubLogDated(bool dated);

// SIGTERM and SIGINT as a byte on a pipe: the handler only writes that byte, and the program's
// own loop (the window's or the one without a window) reads it and does what closing the
// program does. Installed once per process; nothing here touches the daemon.

// Installs the handlers; the read end of the pipe, or -1 when it could not be made (reported).
int HubCatchStopSignals();

// Reads the bytes waiting on the pipe without blocking.
void HubTakeStopSignals(int fd);
