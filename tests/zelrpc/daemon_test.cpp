// The connection daemon over real sockets: daemons of a test site share 127.0.0.1, each under
// its own host name and port, and each serves its requests on its own dispatcher thread.
// Every wait is bounded; every daemon a test starts is shut down by the test.
#include "zelrpc/runtime/svcservices.h"
#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hub.h"
#include "zelrpc/daemon/hubwire.h"
#include "zelrpc/daemon/hubsettings.h"
#include "zelrpc/runtime/zelrpc.h"
#include "tests/zelrpc/hub_test_site.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
namespace daemon_test {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

using hubtest::freePort;
using hubtest::TestHosts;
using hubtest::TestSite;

constexpr std::uint32_t Loopback = 0x7F000001;
const HubText none;
HubText text(const char* s) { return std::string(s); }

// What a window would show, recorded from the dispatcher's thread.
class Window : public HubObserver {
 public:
  void entryChanged(HubNotice kind, const ServiceEntry& entry) override {
    record([&] { notices.emplace_back(kind, entry); });
  }
  void peerAdded(std::uint64_t id, const std::string& host) override {
    record([&] { peers[id] = host; });
  }
  void peerRemoved(std::uint64_t id) override {
    record([&] { peers.erase(id); });
  }
  void endRequested(int code) override {
    record([&] { ends.push_back(code); });
  }

  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(15), done);
  }
  bool hasPeer(const std::string& host) const {
    for (const auto& [id, name] : peers)
      if (name == host) return true;
    return false;
  }
  int count(HubNotice kind) const {
    int n = 0;
    for (const auto& notice : notices) n += notice.first == kind;
    return n;
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<HubNotice, ServiceEntry>> notices;
  std::map<std::uint64_t, std::string> peers;
  std::vector<int> ends;

 private:
  void record(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> hold(lock);
      change();
    }
    changed.notify_all();
  }
};

// One daemon of the test site with its window.
struct Daemon {
  explicit Daemon(const std::string& host) : name(host) {}
  int start(TestSite& site, const std::string& master) {
    return core->startDaemon(master, std::make_unique<TestHosts>(site, name));
  }
  int port(TestSite& site) { return site.port(name); }

  std::string name;
  Window window;
  std::unique_ptr<HubDaemon> core = std::make_unique<HubDaemon>(&window);
};

// A client of a daemon speaking the protocol by hand, from a chosen local address.
class Caller : public SvcClient {
 public:
  explicit Caller(int port, std::uint32_t from = Loopback) : SvcClient("caller") {
    socket_ = createSocket();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    bind(fd(), reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(Loopback);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    connected = ::connect(fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    HubBoundWait(*this);
  }
  HubAnswer lookup(int request, const HubText& name, const HubText& filter, int reserve) {
    *this << request;
    HubWriteText(*this, name);
    HubWriteText(*this, filter);
    *this << reserve << svcflush;
    HubAnswer answer;
    HubReadAnswer(*this, answer);
    return answer;
  }
  void exportService(const char* name, const HubText& filter, int port, int pid) {
    *this << static_cast<int>(HubProcExportService) << name;
    HubWriteText(*this, filter);
    *this << port << pid << svcflush;
  }
  HostEntry listLocal() {
    *this << static_cast<int>(HubProcListLocal) << svcflush;
    HostEntry host;
    HubReadHost(*this, host);
    return host;
  }
  bool connected = false;
};

// One connection per call: a daemon serves one client at a time, so a connection left open
// would hold back every peer that asks it.
void exportOn(int daemonPort, const char* name, const HubText& filter, int port) {
  Caller caller(daemonPort);
  caller.exportService(name, filter, port, getpid());
  caller.listLocal();  // answered once the export before it was served
}

HubAnswer importOn(int daemonPort, const HubText& name, const HubText& filter, int reserve,
                   int request = HubProcImportService) {
  Caller caller(daemonPort);
  return caller.lookup(request, name, filter, reserve);
}

HostEntry listOn(int daemonPort) {
  Caller caller(daemonPort);
  return caller.listLocal();
}

int endedPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Points the run time's services file at the daemon of this host for exports and imports.
class ServicesFile {
 public:
  explicit ServicesFile(int daemonPort) {
    path_ = std::filesystem::temp_directory_path() / ("hub_services_" + std::to_string(getpid()));
    std::ofstream(path_) << "ConnectionD " << daemonPort << "/tcp\n";
    setenv("NORVA_SERVICES_FILE", path_.c_str(), 1);
  }
  ~ServicesFile() {
    unsetenv("NORVA_SERVICES_FILE");
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
};

class Calc : public SvcServer {
 public:
  Calc() : SvcServer("calc") { reqRegister(static_cast<SvcHandler>(&Calc::svc_twice), 0); }
  void svc_twice() {
    int value = 0;
    *this >> value;
    *this << 2 * value << svcflush;
  }
};

}  // namespace

TEST(HubDaemon, ServiceExportsAndClientImportsByName) {
  TestSite site;
  Daemon host("127.0.0.1");
  ASSERT_EQ(host.start(site, "127.0.0.1"), 0);
  EXPECT_TRUE(host.core->isMaster());
  ServicesFile services(host.port(site));

  Calc calc;
  ASSERT_EQ(calc.listen(0), 0);
  SvcDispatcher serving;
  serving.add(&calc);
  ASSERT_EQ(calc.svcExport(nullptr), 0);
  ASSERT_TRUE(host.window.waitFor([&] { return host.window.count(HubNotice::Added) == 1; }));
  EXPECT_EQ(host.window.notices[0].second.name, "calc");
  EXPECT_EQ(host.window.notices[0].second.port, calc.localPort());
  EXPECT_EQ(host.window.notices[0].second.pid, getpid());

  {
    SvcClient client("calc");
    ASSERT_EQ(client.import(nullptr), 0);
    client << 0 << 21 << svcflush;
    int answer = 0;
    client >> answer;
    EXPECT_EQ(answer, 42);
    ASSERT_TRUE(host.window.waitFor([&] { return host.window.count(HubNotice::InUse) == 1; }));

    // Reserved: a second client finds nothing while the first holds it.
    SvcClient second("calc");
    CaptureStderr();
    EXPECT_EQ(second.import(nullptr), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "==> SvcClient : service calc not found by the daemon at "
              "127.0.0.1:" +
                  std::to_string(SvcDaemonPort()) + "\n");
  }
  // The client left: the service releases itself in the daemon.
  ASSERT_TRUE(host.window.waitFor([&] { return host.window.count(HubNotice::Released) == 1; }));
  {
    SvcClient again("calc");
    EXPECT_EQ(again.import(nullptr), 0);
  }
  serving.shutdown();  // closes the service, which unexports itself
  ASSERT_TRUE(host.window.waitFor([&] { return host.window.count(HubNotice::Removed) == 1; }));
  Caller caller(host.port(site));
  EXPECT_TRUE(caller.listLocal().services.empty());
}

TEST(HubDaemon, WithWakerRequestsRunOnWindowThread) {
  struct ThreadWindow : Window {
    std::thread::id servedOn;
    void entryChanged(HubNotice kind, const ServiceEntry& entry) override {
      servedOn = std::this_thread::get_id();
      Window::entryChanged(kind, entry);
    }
  } window;
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false, quit = false;
  auto core = std::make_unique<HubDaemon>(&window, [&] {
    {
      std::lock_guard<std::mutex> hold(lock);
      woken = true;
    }
    wake.notify_all();
  });
  // The window's thread: serves a request each time the dispatcher wakes it.
  std::thread gui([&] {
    std::unique_lock<std::mutex> hold(lock);
    while (wake.wait(hold, [&] { return woken || quit; }), !quit) {
      woken = false;
      hold.unlock();
      core->runPending();
      hold.lock();
    }
  });
  TestSite site;
  ASSERT_EQ(core->startDaemon("alpha", std::make_unique<TestHosts>(site, "alpha")), 0);
  exportOn(site.port("alpha"), "calc", none, 5000);
  EXPECT_TRUE(window.waitFor([&] { return window.count(HubNotice::Added) == 1; }));
  EXPECT_EQ(window.servedOn, gui.get_id());
  {
    std::lock_guard<std::mutex> hold(lock);
    quit = true;
  }
  wake.notify_all();
  gui.join();
  core.reset();
}

TEST(HubDaemon, LookupRepliesAndListLocal) {
  TestSite site;
  Daemon host("alpha");
  ASSERT_EQ(host.start(site, "alpha"), 0);
  Caller caller(host.port(site));
  caller.exportService("calc", none, 5000, getpid());
  caller.exportService("calc", text("fast"), 5001, getpid());
  caller.exportService("db", text(""), 5002, getpid());

  struct Case {
    HubText name, filter;
    int reserve;
    int found;
    int port;
  } cases[] = {
      {text("calc"), text("fast"), 0, 1, 5001},
      {text("calc"), none, 0, 1, 5001},  // the most recent first
      {text("calc"), none, 1, 1, 5001},  // reserved now
      {text("calc"), none, 1, 1, 5000},  // only the entry without filter is left
      {text("calc"), none, 0, 0, 0},
      {text("calc"), text("slow"), 0, 0, 0},
      {text("db"), text("x"), 0, 0, 0},
      {text("db"), text(""), 0, 1, 5002},
      {text("nosuch"), none, 0, 0, 0},  // unknown name
      {none, none, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (int request : {HubProcLookupLocal, HubProcImportService}) {
      if (request == HubProcImportService && c.reserve) continue;  // a reservation is taken once
      HubAnswer answer = caller.lookup(request, c.name, c.filter, c.reserve);
      EXPECT_EQ(answer.found, c.found)
          << c.name.value_or("(none)") << " " << c.filter.value_or("(none)");
      EXPECT_EQ(answer.port, c.port);
      EXPECT_EQ(answer.host, c.found ? text("alpha") : none);
    }
  }

  HostEntry listed = caller.listLocal();
  EXPECT_EQ(listed.host, "alpha");
  ASSERT_EQ(listed.services.size(), 3u);
  EXPECT_EQ(listed.services[0].name, "db");
  EXPECT_EQ(listed.services[1].filter, text("fast"));
  EXPECT_EQ(listed.services[1].inUse, 1);
  EXPECT_EQ(listed.services[2].inUse, 1);

  // Release and unexport by hand: a different port touches nothing.
  caller << static_cast<int>(HubProcReleaseService) << "calc";
  HubWriteText(caller, text("fast"));
  caller << 5001 << svcflush;
  caller << static_cast<int>(HubProcUnexportService) << "db";
  HubWriteText(caller, text(""));
  caller << 6000 << svcflush;
  listed = caller.listLocal();
  ASSERT_EQ(listed.services.size(), 3u);
  EXPECT_EQ(listed.services[1].inUse, 0);
}

TEST(HubDaemon, RegistrationOfEndedProcessIsDropped) {
  TestSite site;
  Daemon host("alpha");
  ASSERT_EQ(host.start(site, "alpha"), 0);
  const int ended = endedPid();
  const int watchedEnded = endedPid();
  Caller caller(host.port(site));
  caller.exportService("gone", none, 5000, ended);
  caller.exportService("live", none, 5001, getpid());
  caller << static_cast<int>(HubProcWatchProcess) << watchedEnded << svcflush;
  caller.exportService("watched", none, 5002, watchedEnded);
  caller.exportService("watched", none, 5003, watchedEnded);

  // A watched process that ended takes all its entries with it at the next list.
  HostEntry listed = caller.listLocal();
  ASSERT_EQ(listed.services.size(), 2u);
  EXPECT_EQ(listed.services[0].name, "live");
  EXPECT_EQ(listed.services[1].name, "gone");
  // An import never answers with an ended process, and drops it on the way.
  EXPECT_EQ(caller.lookup(HubProcImportService, text("gone"), none, 0).found, 0);
  listed = caller.listLocal();
  ASSERT_EQ(listed.services.size(), 1u);
  EXPECT_EQ(listed.services[0].name, "live");
  EXPECT_EQ(host.window.count(HubNotice::Removed), 3);
}

TEST(HubDaemon, BrokenOrUnknownRequestLeavesDaemonServing) {
  TestSite site;
  Daemon host("alpha");
  ASSERT_EQ(host.start(site, "alpha"), 0);
  {
    // An export cut off after its name: nothing is registered.
    Caller cut(host.port(site));
    cut << static_cast<int>(HubProcExportService) << "half" << svcflush;
  }
  Caller caller(host.port(site));
  caller << 99 << 12 << svcflush;  // no such procedure: ignored
  caller << static_cast<int>(HubProcListAll + 1) << svcflush;
  EXPECT_TRUE(caller.listLocal().services.empty());
  EXPECT_EQ(caller.lookup(HubProcLookupLocal, text("half"), none, 0).found, 0);
}

class Mesh : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(alpha.start(site, "alpha"), 0);
    ASSERT_EQ(beta.start(site, "alpha"), 0);
    ASSERT_TRUE(alpha.window.waitFor([&] { return alpha.window.hasPeer("beta"); }));
    ASSERT_EQ(gamma.start(site, "alpha"), 0);
    // The master forwards the join; beta greets gamma, and gamma knows everyone.
    ASSERT_TRUE(gamma.window.waitFor(
        [&] { return gamma.window.hasPeer("alpha") && gamma.window.hasPeer("beta"); }));
    ASSERT_TRUE(beta.window.waitFor([&] { return beta.window.hasPeer("gamma"); }));
    ASSERT_TRUE(alpha.window.waitFor([&] { return alpha.window.hasPeer("gamma"); }));
  }

  TestSite site;
  Daemon alpha{"alpha"};
  Daemon beta{"beta"};
  Daemon gamma{"gamma"};
};

TEST_F(Mesh, EveryDaemonKnowsEveryOther) {
  EXPECT_TRUE(alpha.core->isMaster());
  EXPECT_FALSE(beta.core->isMaster());
  EXPECT_EQ(alpha.window.peers.size(), 2u);
  EXPECT_EQ(beta.window.peers.size(), 2u);
  EXPECT_EQ(gamma.window.peers.size(), 2u);
  EXPECT_TRUE(beta.window.hasPeer("alpha"));
}

TEST_F(Mesh, ImportAnsweredThroughPeers) {
  exportOn(gamma.port(site), "calc", text("fast"), 5000);
  exportOn(alpha.port(site), "map", none, 6000);
  const int onBeta = beta.port(site);

  HubAnswer answer = importOn(onBeta, text("calc"), none, 1);
  EXPECT_EQ(answer.found, 1);
  EXPECT_EQ(answer.host, text("gamma"));
  EXPECT_EQ(answer.port, 5000);
  // Reserved on gamma, not on beta: a second import finds nothing anywhere.
  EXPECT_EQ(importOn(onBeta, text("calc"), none, 1).found, 0);
  EXPECT_EQ(listOn(gamma.port(site)).services.at(0).inUse, 1);
  EXPECT_TRUE(listOn(onBeta).services.empty());

  answer = importOn(onBeta, text("map"), none, 0);
  EXPECT_EQ(answer.host, text("alpha"));
  EXPECT_EQ(answer.port, 6000);
  // A lookup only ever answers from the daemon's own registrations.
  EXPECT_EQ(importOn(onBeta, text("map"), none, 0, HubProcLookupLocal).found, 0);

  answer = importOn(onBeta, text("nosuch"), none, 0);
  EXPECT_EQ(answer.found, 0);
  EXPECT_EQ(answer.host, none);
  EXPECT_EQ(answer.port, 0);
}

TEST_F(Mesh, ListAllGivesPeersInJoinOrderThenMaster) {
  exportOn(beta.port(site), "calc", none, 5000);
  exportOn(alpha.port(site), "map", text("f"), 6000);

  std::vector<HostEntry> hosts;
  CaptureStdout();
  ASSERT_EQ(HubListAll("127.0.0.1", alpha.port(site), hosts), 0);
  EXPECT_EQ(GetCapturedStdout(),
            "Servers on host : beta\nServers on host : gamma\nServers on host : alpha\n");
  ASSERT_EQ(hosts.size(), 3u);
  EXPECT_EQ(hosts[0].services.at(0).name, "calc");
  EXPECT_TRUE(hosts[1].services.empty());
  EXPECT_EQ(hosts[2].services.at(0).filter, text("f"));

  CaptureStderr();
  std::vector<HostEntry> nothing;
  EXPECT_EQ(HubListAll("127.0.0.1", freePort(), nothing), -1);
  EXPECT_NE(GetCapturedStderr().find("==> No master daemon found\n"), std::string::npos);
}

TEST_F(Mesh, LeavingDaemonIsRemovedEverywhere) {
  beta.core->closeWindow();
  ASSERT_TRUE(alpha.window.waitFor([&] { return !alpha.window.hasPeer("beta"); }));
  ASSERT_TRUE(gamma.window.waitFor([&] { return !gamma.window.hasPeer("beta"); }));
  EXPECT_TRUE(alpha.window.hasPeer("gamma"));
  EXPECT_TRUE(gamma.window.hasPeer("alpha"));
  EXPECT_TRUE(beta.window.ends.empty());
}

TEST_F(Mesh, PeerThatDisappearsIsPassedOver) {
  exportOn(alpha.port(site), "map", none, 6000);
  gamma.core.reset();  // gone without a word

  // beta asks gamma (its most recent peer) first, cannot reach it, and goes on to alpha.
  CaptureStderr();
  HubAnswer answer = importOn(beta.port(site), text("map"), none, 0);
  std::vector<HostEntry> hosts;
  ASSERT_EQ(HubListAll("127.0.0.1", alpha.port(site), hosts), 0);
  const std::string said = GetCapturedStderr();
  EXPECT_EQ(answer.host, text("alpha"));
  EXPECT_NE(said.find("==> SvcSocket : connection to "), std::string::npos) << said;
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0].host, "beta");
  EXPECT_EQ(hosts[1].host, "alpha");
}

TEST_F(Mesh, DaemonThatComesBackReplacesItsEarlierSelf) {
  beta.core.reset();  // ended without leaving
  Daemon again("beta");
  ASSERT_EQ(again.start(site, "alpha"), 0);
  ASSERT_TRUE(again.window.waitFor(
      [&] { return again.window.hasPeer("alpha") && again.window.hasPeer("gamma"); }));
  exportOn(again.port(site), "calc", none, 5000);

  std::vector<HostEntry> hosts;
  CaptureStdout();
  ASSERT_EQ(HubListAll("127.0.0.1", alpha.port(site), hosts), 0);
  GetCapturedStdout();
  ASSERT_EQ(hosts.size(), 3u);  // gamma, the new beta, alpha: the old beta is gone
  EXPECT_EQ(hosts[0].host, "gamma");
  EXPECT_EQ(hosts[1].host, "beta");
  EXPECT_EQ(hosts[1].services.size(), 1u);
  ASSERT_TRUE(gamma.window.waitFor([&] { return gamma.window.peers.size() == 2; }));
  ASSERT_TRUE(alpha.window.waitFor([&] { return alpha.window.peers.size() == 2; }));
  EXPECT_EQ(importOn(gamma.port(site), text("calc"), none, 0).port, 5000);

  // A daemon greeted with its own name does not become its own peer.
  {
    Caller self(gamma.port(site));
    self << static_cast<int>(HubProcHello) << "gamma" << svcflush;
    self.listLocal();
  }
  EXPECT_TRUE(gamma.window.waitFor(
      [&] { return gamma.window.peers.size() == 2 && !gamma.window.hasPeer("gamma"); }));
}

TEST_F(Mesh, StopFromCommandLineEndsEveryDaemon) {
  EXPECT_EQ(HubStopSite("127.0.0.1", std::to_string(alpha.port(site))), 0);
  for (Daemon* d : {&alpha, &beta, &gamma}) EXPECT_EQ(d->core->waitEnd(15000), 1) << d->name;
}

TEST_F(Mesh, ClosingMasterStopsSlaves) {
  alpha.core->closeWindow();
  EXPECT_EQ(alpha.core->waitEnd(0), 2);
  EXPECT_EQ(beta.core->waitEnd(15000), 1);
  EXPECT_EQ(gamma.core->waitEnd(15000), 1);
}

TEST_F(Mesh, RequestsFromHostsNotEntitledAreRefused) {
  exportOn(beta.port(site), "calc", none, 5000);
  const std::uint32_t stranger = 0x7F000002;  // 127.0.0.2: not this host and no daemon of the site
  CaptureStderr();
  {
    Caller intruder(beta.port(site), stranger);
    ASSERT_TRUE(intruder.connected);
    intruder << static_cast<int>(HubProcWatchProcess) << getpid() << svcflush;
    intruder.exportService("fake", none, 7000, getpid());
    for (int request : {HubProcReleaseService, HubProcUnexportService}) {
      intruder << request << "calc";
      HubWriteText(intruder, none);
      intruder << 5000 << svcflush;
    }
    intruder << static_cast<int>(HubProcStop) << svcflush;
    intruder << static_cast<int>(HubProcHello) << "alpha" << svcflush;
    intruder << static_cast<int>(HubProcLeave) << "alpha" << svcflush;
    intruder << static_cast<int>(HubProcJoin) << "delta" << svcflush;
    // Imports and lists stay open to every host: this one reserves calc.
    EXPECT_EQ(intruder.lookup(HubProcImportService, text("calc"), none, 1).found, 1);
    EXPECT_EQ(intruder.lookup(HubProcImportService, text("fake"), none, 0).found, 0);
  }
  {
    Caller intruder(alpha.port(site), stranger);
    intruder << static_cast<int>(HubProcStop) << svcflush;
    intruder.listLocal();
  }
  const std::string said = GetCapturedStderr();
  for (int request : {0, 1, 3, 2, 10, 7, 8, 6})
    EXPECT_NE(said.find("==> ConnectionD : request " + std::to_string(request) +
                        " from 127.0.0.2 refused\n"),
              std::string::npos)
        << request << said;
  // calc is still registered on beta and still held by the import the stranger made.
  HostEntry onBeta = listOn(beta.port(site));
  ASSERT_EQ(onBeta.services.size(), 1u);
  EXPECT_EQ(onBeta.services[0].name, "calc");
  EXPECT_EQ(onBeta.services[0].inUse, 1);
  ASSERT_TRUE(beta.window.waitFor(
      [&] { return beta.window.peers.size() == 2 && beta.window.hasPeer("alpha"); }));
  EXPECT_EQ(beta.core->waitEnd(0), 0);
  EXPECT_EQ(alpha.core->waitEnd(0), 0);
}

}  // namespace daemon_test
}  // namespace
