// Starting and stopping connection daemons, and a site of them on one machine, each on a
// loopback address of its own at the one site port: daemon cores in this process, then real
// zelhubd programs run without a display, each with its own settings file, started, stopped by
// signal and by "zelhubd -stop", and failing to start. Every wait is bounded; every program a test
// starts is reaped by the test.
#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hub.h"
#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hubsettings.h"
#include "zelrpc/daemon/hubwire.h"
#include "zelrpc/daemon/hublink.h"
#include "tests/zelrpc/hub_test_site.h"
#include "tests/zelrpc/siege.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "tests/platform/unopenable.h"
#include "tests/support/pattern.h"

namespace {
namespace hubsite_test {

namespace {

namespace fs = std::filesystem;
using hubtest::freePort;
using hubtest::TestSite;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Clock = std::chrono::steady_clock;

const std::string Alpha = "127.0.0.1";
const std::string Beta = "127.0.0.2";
const std::string Gamma = "127.0.0.3";

std::uint32_t addressOf(const std::string& dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted.c_str(), &a);
  return ntohl(a.s_addr);
}

bool listening(const std::string& address, int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(addressOf(address));
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool open = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return open;
}

// Polls the condition until it holds, at most 20 seconds.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// --- the protocol by hand, from the test's own address ---------------------------------------

void exportOn(const std::string& daemon, int sitePort, const char* name, int port) {
  HubLink link;
  ASSERT_EQ(link.connect(daemon, sitePort), 0);
  HubBoundWait(link);
  link << static_cast<int>(HubProcExportService) << name;
  HubWriteText(link, std::nullopt);
  link << port << static_cast<int>(getpid()) << svcflush;
  // A list after it is answered once the export was served.
  link << static_cast<int>(HubProcListLocal) << svcflush;
  HostEntry host;
  EXPECT_TRUE(HubReadHost(link, host));
}

HubAnswer importFrom(const std::string& daemon, int sitePort, const char* name) {
  HubLink link;
  HubAnswer answer;
  if (link.connect(daemon, sitePort) != 0) return answer;
  HubBoundWait(link);
  link << static_cast<int>(HubProcImportService) << name;
  HubWriteText(link, std::nullopt);
  link << 0 << svcflush;
  HubReadAnswer(link, answer);
  return answer;
}

// The List All reply of the master, as "host:service,service" per host in the order of the reply.
std::vector<std::string> listAll(const std::string& master, int sitePort) {
  std::vector<HostEntry> hosts;
  testing::internal::CaptureStdout();  // its "Servers on host" lines
  HubListAll(master, sitePort, hosts);
  testing::internal::GetCapturedStdout();
  std::vector<std::string> texts;
  for (const HostEntry& host : hosts) {
    std::string text = host.host + ":";
    for (const ServiceEntry& service : host.services)
      text += (text.back() == ':' ? "" : ",") + service.name;
    texts.push_back(text);
  }
  return texts;
}

// --- daemon cores in this process -------------------------------------------------------------

class Ends : public HubObserver {
 public:
  void peerAdded(std::uint64_t id, const std::string& host) override {
    std::lock_guard<std::mutex> hold(lock_);
    peers_[id] = host;
  }
  void peerRemoved(std::uint64_t id) override {
    std::lock_guard<std::mutex> hold(lock_);
    peers_.erase(id);
  }
  std::vector<std::string> peers() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> hosts;
    for (const auto& [id, host] : peers_) hosts.push_back(host);
    std::sort(hosts.begin(), hosts.end());
    return hosts;
  }

 private:
  std::mutex lock_;
  std::map<std::uint64_t, std::string> peers_;
};

struct Core {
  explicit Core(const std::string& address) : self{address, addressOf(address)} {}
  HubSelf self;
  Ends window;
  HubDaemon daemon{&window};
};

TEST(HubSite, DaemonsOnLoopbackAddressesShareOneSitePort) {
  const std::string port = std::to_string(freePort(INADDR_ANY));
  Core alpha(Alpha), beta(Beta), gamma(Gamma);
  ASSERT_EQ(alpha.daemon.startDaemon(Alpha, port, alpha.self), 0);
  ASSERT_EQ(beta.daemon.startDaemon(Alpha, port, beta.self), 0);
  ASSERT_TRUE(eventually([&] { return alpha.window.peers() == std::vector<std::string>{Beta}; }));
  ASSERT_EQ(gamma.daemon.startDaemon(Alpha, port, gamma.self), 0);
  // Each speaks from its own address, so every join and hello passes the sender checks.
  ASSERT_TRUE(eventually([&] {
    return gamma.window.peers() == std::vector<std::string>{Alpha, Beta};
  }));
  ASSERT_TRUE(eventually([&] {
    return beta.window.peers() == std::vector<std::string>{Alpha, Gamma};
  }));
  EXPECT_TRUE(alpha.daemon.isMaster());

  exportOn(Beta, std::stoi(port), "calc", 5000);
  const HubAnswer answer = importFrom(Gamma, std::stoi(port), "calc");
  EXPECT_EQ(answer.found, 1);
  EXPECT_EQ(answer.host, Beta);
  EXPECT_EQ(answer.port, 5000);

  beta.daemon.closeWindow();
  ASSERT_TRUE(eventually([&] { return gamma.window.peers() == std::vector<std::string>{Alpha}; }));
  ASSERT_TRUE(eventually([&] { return alpha.window.peers() == std::vector<std::string>{Gamma}; }));
  alpha.daemon.closeWindow();
  EXPECT_EQ(gamma.daemon.waitEnd(20000), 1);
}

// --- starts and stops of a daemon core ------------------------------------------------------

TEST(HubHosts, ResolutionAndOwnAddresses) {
  EXPECT_EQ(HubResolve("127.0.0.1"), std::vector<std::uint32_t>{0x7F000001});
  EXPECT_EQ(HubResolve("10.1.2.3"), std::vector<std::uint32_t>{0x0A010203});
  EXPECT_TRUE(HubResolve("").empty());
  EXPECT_TRUE(HubIsOwnAddress(0x7F000001));
  EXPECT_TRUE(HubIsOwnAddress(0x7F000002));
  EXPECT_FALSE(HubIsOwnAddress(0xC0000201));  // 192.0.2.1, kept for documentation, on no machine
  SiteHosts site(7373, "chosen", 0x7F000002);
  const HubEndpoint where = site.daemonOf("anyhost");
  EXPECT_EQ(where.host, "anyhost");
  EXPECT_EQ(where.port, 7373);
  EXPECT_EQ(site.localHostName(), "chosen");
  EXPECT_EQ(site.bindAddress(), 0x7F000002u);
}

TEST(HubDaemonStart, FailedStartsAskToEndWithCode2) {
  TestSite site;
  {
    HubDaemon lone;
    CaptureStderr();
    EXPECT_EQ(lone.startDaemon("alpha", site.hostsOf("beta")), -1);  // no master anywhere
    EXPECT_NE(GetCapturedStderr().find("Master connection daemon not found on alpha\n"),
              std::string::npos);
    EXPECT_EQ(lone.waitEnd(0), 2);
    EXPECT_EQ(lone.service(), nullptr);
  }
  {
    HubDaemon first;
    ASSERT_EQ(first.startDaemon("alpha", site.hostsOf("alpha")), 0);
    HubDaemon second;
    CaptureStderr();
    EXPECT_EQ(second.startDaemon("alpha", site.hostsOf("alpha")), -1);
    // The socket layer's reason and the daemon's advice, each on a line of its own.
    EXPECT_EQ(GetCapturedStderr(),
              "==> SvcSocket : MasterConnectionD could not bind port " +
                  std::to_string(site.hostsOf("alpha")->daemonOf("alpha").port) +
                  ": Address already in use\n"
                  "MasterConnectionD cannot listen on 0.0.0.0:" +
                  std::to_string(site.hostsOf("alpha")->daemonOf("alpha").port) +
                  ": Address already in use\n"
                  "check if another <zelhubd> is running: Address already in use\n");
    EXPECT_EQ(second.waitEnd(0), 2);
  }
  for (const char* port : {"", "0", "abc", "70000"}) {
    HubDaemon bad;
    CaptureStderr();
    EXPECT_EQ(bad.startDaemon("somewhere", port), -1);
    EXPECT_EQ(GetCapturedStderr(), std::string("==> Invalid port : ") + port + "\n");
    EXPECT_EQ(bad.waitEnd(0), 2);
  }
}

TEST(HubDaemonStart, StopOrLeaveWithNobodyListeningSendsNothing) {
  CaptureStderr();
  EXPECT_EQ(HubStopSite("127.0.0.1", std::to_string(freePort())), 0);
  EXPECT_NE(GetCapturedStderr().find("==> SvcSocket : connection to 127.0.0.1:"),
            std::string::npos);
  CaptureStderr();
  EXPECT_EQ(HubStopSite("127.0.0.1", "port"), 1);
  EXPECT_EQ(GetCapturedStderr(), "==> Invalid port : port\n");

  HubDaemon never;
  CaptureStderr();
  never.closeWindow();
  EXPECT_FALSE(GetCapturedStderr().empty());
  EXPECT_EQ(never.waitEnd(0), 0);
}

TEST(HubDaemonStart, DefaultsMakeThisHostTheMasterOfItsSite) {
  HubMemoryStore empty;
  const char* args[] = {"zelhubd"};
  HubChoice choice = HubChooseHostPort(HubParseOptions(1, args), empty, HubLocalHostName());
  EXPECT_EQ(choice.host, HubLocalHostName());
  EXPECT_EQ(choice.port, "7373");

  // Started on that host name (at a port free on every address, as it listens on all of them,
  // rather than 7373), it is the master.
  const std::string port = std::to_string(freePort(INADDR_ANY));
  HubDaemon daemon;
  ASSERT_EQ(daemon.startDaemon(choice.host, port), 0);
  EXPECT_TRUE(daemon.isMaster());
  EXPECT_EQ(HubStopSite("127.0.0.1", port), 0);
  EXPECT_EQ(daemon.waitEnd(15000), 1);
}

// --- real zelhubd programs --------------------------------------------------------------------

#ifdef NORVA_ZELHUBD

// One zelhubd run without a display, its settings in a directory of its own, its standard
// error kept in a file there.
class Program {
 public:
  // A platform given is Qt's for a window; none runs without one, and a display given is named
  // with Qt left to choose its platform.
  Program(const fs::path& home, const std::string& address, std::string platform = "",
          std::string display = "", std::string authority = "")
      : home_(home),
        platform_(std::move(platform)),
        display_(std::move(display)),
        authority_(std::move(authority)) {
    fs::create_directories(home_ / "Tavo SA");
    if (!address.empty())
      std::ofstream(home_ / "Tavo SA" / "Quib.conf")
          << "[General]\nName=" << address << "\nAddress=" << address << "\n";
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void start(const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string name = var.substr(0, var.find('='));
      if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
          name != "XDG_CONFIG_HOME" && name != "XAUTHORITY")
        env.push_back(var);
    }
    env.push_back("XDG_CONFIG_HOME=" + home_.string());
    if (!platform_.empty()) env.push_back("QT_QPA_PLATFORM=" + platform_);
    if (!display_.empty()) env.push_back("DISPLAY=" + display_);
    if (!authority_.empty()) env.push_back("XAUTHORITY=" + authority_);
    std::vector<std::string> argv{NORVA_ZELHUBD};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> envp, argp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, (home_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid_, argp[0], &files, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
  }

  // Its exit status once it ended within 20 seconds, else -1 (it is then killed).
  int exitCode() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int run(const std::vector<std::string>& args) {
    start(args);
    return exitCode();
  }
  void signal(int number) { kill(pid_, number); }

  std::string standardError() const {
    std::ifstream in(home_ / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path home_;
  std::string platform_;
  std::string display_;
  std::string authority_;
  pid_t pid_ = -1;
};

class HubPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("hubsite_" + std::to_string(getpid()));
    fs::remove_all(root);
    port = freePort(INADDR_ANY);
    ASSERT_GT(port, 0);
    sitePort = std::to_string(port);
  }
  void TearDown() override { fs::remove_all(root); }

  // The lines of a standard error without their dates; every line must start with one.
  static std::vector<std::string> undatedLines(const std::string& text) {
    static const textpattern::Pattern dated("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.+)");
    std::vector<std::string> said;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const auto parts = dated.Match(line);
      EXPECT_TRUE(parts.has_value()) << line;
      said.push_back(parts ? (*parts)[1] : line);
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    return said;
  }

  fs::path root;
  int port = 0;
  std::string sitePort;
};

TEST_F(HubPrograms, ThreeDaemonSiteWithoutDisplayJoinsImportsListsLeavesAndStops) {
  Program alpha(root / "alpha", Alpha), beta(root / "beta", Beta), gamma(root / "gamma", Gamma);
  alpha.start({"-master", "-start", "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
  beta.start({"-start", "-host", Alpha, "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Beta, port); })) << beta.standardError();
  gamma.start({"-start", "-host", Alpha, "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Gamma, port); })) << gamma.standardError();

  // Registered on beta, imported from gamma, which asks its peers.
  exportOn(Beta, port, "calc", 5000);
  HubAnswer answer;
  ASSERT_TRUE(eventually([&] { return (answer = importFrom(Gamma, port, "calc")).found == 1; }));
  EXPECT_EQ(answer.host, Beta);
  EXPECT_EQ(answer.port, 5000);
  // The master lists its peers in the order they joined, then itself.
  const std::vector<std::string> site{Beta + ":calc", Gamma + ":", Alpha + ":"};
  ASSERT_TRUE(eventually([&] { return listAll(Alpha, port) == site; }))
      << listAll(Alpha, port).size();

  // SIGTERM: gamma leaves the site and ends well.
  gamma.signal(SIGTERM);
  EXPECT_EQ(gamma.exitCode(), 0) << gamma.standardError();
  const std::vector<std::string> left{Beta + ":calc", Alpha + ":"};
  ASSERT_TRUE(eventually([&] { return listAll(Alpha, port) == left; }));
  EXPECT_EQ(importFrom(Alpha, port, "calc").host, Beta);

  // "-stop" from anywhere on the machine: the master stops beta, then itself.
  Program stopper(root / "stopper", "");
  EXPECT_EQ(stopper.run({"-stop", "-host", Alpha, "-port", sitePort}), 0)
      << stopper.standardError();
  EXPECT_EQ(alpha.exitCode(), 0) << alpha.standardError();
  EXPECT_EQ(beta.exitCode(), 0) << beta.standardError();
  for (const std::string& address : {Alpha, Beta, Gamma})
    EXPECT_FALSE(listening(address, port)) << address;
  for (Program* program : {&alpha, &beta, &gamma}) undatedLines(program->standardError());
}

// A display that cannot be opened, as an ended "ssh -X" leaves or a desktop's X server refusing
// a user without its cookie after "su": the daemon runs as without one, and stops cleanly; one
// that accepts it gives it its window, and it stops as cleanly.
TEST_F(HubPrograms, ADisplayThatCannotBeOpenedRunsWithoutAWindow) {
  const unopenable::Displays displays(root);
  const bool all = displays.ForEach(true, [&](const unopenable::Case& c) {
    Program alpha(root / "alpha", Alpha, "", c.display, c.authority);
    alpha.start({"-master", "-start", "-port", sitePort});
    ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
    alpha.signal(SIGTERM);
    EXPECT_EQ(alpha.exitCode(), 0) << alpha.standardError();
    // Only without a window are its lines dated.
    const std::string said = alpha.standardError();
    if (c.window) {
      EXPECT_TRUE(textpattern::Pattern("(^|\n)MasterConnectionD listening on").Finds(said)) << said;
    } else {
      undatedLines(said);
    }
  });
  if (!all) GTEST_SKIP() << "Xvfb is not installed: the cases with an X server were not run";
}

TEST_F(HubPrograms, SignalledMasterStopsItsSite) {
  Program alpha(root / "alpha", Alpha), beta(root / "beta", Beta);
  alpha.start({"-master", "-start", "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
  beta.start({"-start", "-host", Alpha, "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listAll(Alpha, port).size() == 2; })) << beta.standardError();
  alpha.signal(SIGINT);
  EXPECT_EQ(alpha.exitCode(), 0) << alpha.standardError();
  EXPECT_EQ(beta.exitCode(), 0) << beta.standardError();
  EXPECT_FALSE(listening(Alpha, port));
  EXPECT_FALSE(listening(Beta, port));
}

// Qt's VNC platform shows the window without a display: SIGTERM closes it as the user would.
TEST_F(HubPrograms, SignalClosesWindowedMasterWhichStopsItsSite) {
  Program alpha(root / "alpha", Alpha,
                "vnc:size=400x300:port=" + std::to_string(freePort(INADDR_ANY)));
  Program beta(root / "beta", Beta);
  alpha.start({"-master", "-start", "-port", sitePort});
  if (!eventually([&] { return listening(Alpha, port); })) {
    const std::string said = alpha.standardError();
    if (alpha.exitCode() != 0 && said.find("platform plugin") != std::string::npos)
      GTEST_SKIP() << "no VNC platform for Qt: " << said;
    FAIL() << said;
  }
  beta.start({"-start", "-host", Alpha, "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listAll(Alpha, port).size() == 2; })) << beta.standardError();
  alpha.signal(SIGTERM);
  EXPECT_EQ(alpha.exitCode(), 0) << alpha.standardError();
  EXPECT_EQ(beta.exitCode(), 0) << beta.standardError();
  EXPECT_FALSE(listening(Alpha, port));
  EXPECT_FALSE(listening(Beta, port));
}

TEST_F(HubPrograms, FailedStartSaysWhyOnItsOwnLineAndExitsNonZero) {
  // Something else holds the site port on alpha's address.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(addressOf(Alpha));
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  const int other = freePort(INADDR_ANY);

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string line;  // a whole line of its standard error, after the date
  };
  // clang-format off
  const Case cases[] = {
      {"port taken", {"-master", "-start", "-port", sitePort}, "check if another <zelhubd> is running: Address already in use"},
      {"no master", {"-start", "-host", Alpha, "-port", std::to_string(other)}, "Master connection daemon not found on " + Alpha},
      {"bad port", {"-master", "-start", "-port", "73x"}, "==> Invalid port : 73x"},
      {"no -start", {"-master"}, "==> No window can be shown: zelhubd runs without one only with -start"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Program program(root / c.what, c.what == std::string("no master") ? Beta : Alpha);
    EXPECT_NE(program.run(c.args), 0) << c.what;
    const std::vector<std::string> said = undatedLines(program.standardError());
    EXPECT_NE(std::find(said.begin(), said.end(), c.line), said.end())
        << c.what << ": " << program.standardError();
  }
  // The windowed program fails alike, its messages undated (Qt's VNC platform, where there is one).
  Program windowed(root / "windowed", Alpha,
                   "vnc:size=400x300:port=" + std::to_string(freePort(INADDR_ANY)));
  const int code = windowed.run({"-master", "-start", "-port", sitePort});
  const std::string said = windowed.standardError();
  if (said.find("platform plugin") == std::string::npos) {
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find("Address already in use\nMasterConnectionD cannot listen on " + Alpha +
                        ":" + sitePort +
                        ": Address already in use\ncheck if another <zelhubd> is running: Address "
                        "already in use\n"),
              std::string::npos)
        << said;
  }
  close(holder);
}

// The fault seen: 64 held connections filled the dispatcher's table and froze the whole site.
TEST_F(HubPrograms, ThreeHundredHeldConnectionsLeaveRoomForARequest) {
  Program alpha(root / "alpha", Alpha);
  alpha.start({"-master", "-start", "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
  std::vector<int> held;
  for (int i = 0; i < 300; ++i) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(addressOf(Alpha));
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << i;
    held.push_back(s);
  }
  const auto start = Clock::now();
  EXPECT_EQ(listAll(Alpha, port), std::vector<std::string>{Alpha + ":"});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  for (int s : held) close(s);
  alpha.signal(SIGTERM);
  EXPECT_EQ(alpha.exitCode(), 0);
  const std::vector<std::string> said = undatedLines(alpha.standardError());
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "MasterConnectionD listening on " + Alpha + ":" + sitePort);
  EXPECT_EQ(said.back(), "MasterConnectionD on " + Alpha + ":" + sitePort + " stopped");
  EXPECT_NE(
      alpha.standardError().find("idle the longest while 256 connections from 127.0.0.1 held"),
      std::string::npos);
}

// Every place of the master's table held by clients that sent two bytes of a request and reopen
// each one closed, from ten addresses: the site's exports, imports and lists still go through,
// each within a second, and its log stays a few hundred lines.
TEST_F(HubPrograms, ClientsHoldingHalfARequestInEveryPlaceLockNoOneOut) {
  Program alpha(root / "alpha", Alpha);
  alpha.start({"-master", "-start", "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
  int answered = 0, calls = 0;
  {
    Siege siege(port, 10, 103);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto start = Clock::now();
    for (; Clock::now() - start < std::chrono::seconds(10); ++calls) {
      std::this_thread::sleep_until(start + calls * std::chrono::milliseconds(100));
      const auto began = Clock::now();
      const std::string name = "calc" + std::to_string(calls / 3);
      bool done = false;
      if (calls % 3 == 0) {
        HubLink link;
        HostEntry host;
        if (link.connect(Alpha, port) == 0) {
          HubBoundWait(link);
          link << static_cast<int>(HubProcExportService) << name.c_str();
          HubWriteText(link, std::nullopt);
          link << 5000 << static_cast<int>(getpid()) << svcflush;
          link << static_cast<int>(HubProcListLocal) << svcflush;
          done = HubReadHost(link, host) && !host.services.empty();
        }
      } else if (calls % 3 == 1) {
        done = importFrom(Alpha, port, name.c_str()).found == 1;
      } else {
        std::vector<HostEntry> hosts;
        testing::internal::CaptureStdout();
        done = HubListAll(Alpha, port, hosts) == 0 && !hosts.empty();
        testing::internal::GetCapturedStdout();
      }
      if (done && Clock::now() - began < std::chrono::seconds(1)) ++answered;
    }
    EXPECT_GT(siege.reopened(), 1000);
  }
  EXPECT_GE(answered * 100, calls * 95) << answered << " of " << calls;
  alpha.signal(SIGTERM);
  EXPECT_EQ(alpha.exitCode(), 0);
  const std::vector<std::string> said = undatedLines(alpha.standardError());
  EXPECT_LT(said.size(), 400u);
  EXPECT_NE(alpha.standardError().find(" more lines of this kind within a second, the last: "),
            std::string::npos);
}

TEST_F(HubPrograms, SlaveSaysOnceThatItsKilledMasterDoesNotAnswer) {
  Program alpha(root / "alpha", Alpha), beta(root / "beta", Beta);
  alpha.start({"-master", "-start", "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listening(Alpha, port); })) << alpha.standardError();
  beta.start({"-start", "-host", Alpha, "-port", sitePort});
  ASSERT_TRUE(eventually([&] { return listAll(Alpha, port).size() == 2; })) << beta.standardError();
  alpha.signal(SIGKILL);
  alpha.exitCode();
  const std::string line = "==> ConnectionD : the master connection daemon on " + Alpha + ":" +
                           sitePort + " does not answer";
  ASSERT_TRUE(eventually([&] { return beta.standardError().find(line) != std::string::npos; }))
      << beta.standardError();
  std::this_thread::sleep_for(std::chrono::seconds(5));  // two more tries, said no more
  beta.signal(SIGTERM);
  EXPECT_EQ(beta.exitCode(), 0);
  const std::vector<std::string> said = undatedLines(beta.standardError());
  EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << beta.standardError();
  EXPECT_EQ(said.back(), "ConnectionD on " + Beta + ":" + sitePort + " stopped");
}

TEST_F(HubPrograms, StoredAddressThatIsNoAddressFailsTheStart) {
  fs::create_directories(root / "bad" / "Tavo SA");
  std::ofstream(root / "bad" / "Tavo SA" / "Quib.conf") << "[General]\nAddress=127.0.0.300\n";
  Program program(root / "bad", "");
  EXPECT_EQ(program.run({"-master", "-start", "-port", sitePort}), 1);
  EXPECT_NE(program.standardError().find(" ==> Invalid address : 127.0.0.300\n"), std::string::npos)
      << program.standardError();
}

#endif

}  // namespace

}  // namespace hubsite_test
}  // namespace
