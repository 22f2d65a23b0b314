#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc.h"
#include "zelrpc/runtime/svcservices.h"
#include "zelrpc/runtime/svcclient.h"

namespace {
namespace svc_test {

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace std::chrono_literals;

// Polls the condition for at most five seconds.
template <class Pred>
bool WaitFor(Pred pred) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

void SetTimeouts(int fd) {
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A service with three procedures: 0 adds two ints, 1 echoes a string with its length, 2 only
// records its argument (no reply). Handlers run on whatever thread the dispatcher uses.
class Calc : public SvcServer {
 public:
  Calc() : SvcServer("Calc") {
    reqRegister(static_cast<SvcHandler>(&Calc::svc_add), 0);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_echo), 1);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_note), 2);
  }
  std::atomic<int> calls{0};
  std::atomic<int> noted{0};
  std::atomic<int> disconnects{0};
  std::thread::id handlerThread;

  int disconnect() override {
    ++disconnects;
    return SvcServer::disconnect();
  }

 private:
  void svc_add() {
    int a, b;
    *this >> a >> b;
    handlerThread = std::this_thread::get_id();
    ++calls;
    *this << a + b << svcflush;
  }
  void svc_echo() {
    char* text;
    *this >> text;
    ++calls;
    *this << (text ? static_cast<int>(std::strlen(text)) : -1) << text << svcflush;
    delete[] text;
  }
  void svc_note() {
    int v;
    *this >> v;
    ++calls;
    noted = v;
  }
};

// The client side of Calc, written as generated proxies are.
class proxy_Calc : public proxy_SvcClient {
 public:
  proxy_Calc() : proxy_SvcClient("Calc") {}
  int add(int a, int b) {
    int numproc = 0;
    int result = 0;
    (*(SvcSocket*)this) << numproc << a << b << svcflush;
    (*(SvcSocket*)this) >> result;
    return result;
  }
  void note(int v) {
    int numproc = 2;
    (*(SvcSocket*)this) << numproc << v << svcflush;
  }
  int connectTo(int port) {
    if (connect("127.0.0.1", port) != 0) return -1;
    SetTimeouts(fd());
    return 0;
  }
};

TEST(SvcServices, LooksUpNamesAndAliasesForTheProtocol) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("norva_services_" + std::to_string(getpid()));
  std::ofstream(file) << "# services\n"
                         "echo\t7/tcp\n"
                         "echo\t7/udp\n"
                         "ConnectionD 9123/tcp zelhub hub # the daemon\n"
                         "broken x/tcp\n"
                         "udponly 55/udp\n"
                         "  # blank and comment lines\n\n";
  setenv("NORVA_SERVICES_FILE", file.c_str(), 1);
  struct Case {
    const char* name;
    const char* protocol;
    int port;
  } cases[] = {
      {"echo", "tcp", 7},           {"echo", "udp", 7},     {"hub", "tcp", 9123},
      {"ConnectionD", "tcp", 9123}, {"udponly", "tcp", -1}, {"broken", "tcp", -1},
      {"missing", "tcp", -1},       {"#", "tcp", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(SvcServicePort(c.name, c.protocol), c.port) << c.name;
  EXPECT_EQ(SvcDaemonPort(), 9123);
  std::ofstream(file) << "other 1/tcp\n";
  EXPECT_EQ(SvcDaemonPort(), 7373);
  setenv("NORVA_SERVICES_FILE", (file.string() + ".none").c_str(), 1);
  EXPECT_EQ(SvcServicePort("echo"), -1);
  unsetenv("NORVA_SERVICES_FILE");
  std::filesystem::remove(file);
}

TEST(SvcServer, ListensOnAChosenPortAndServesOneClientAtATime) {
  Calc calc;
  ASSERT_EQ(calc.listen(0), 0);
  ASSERT_GT(calc.localPort(), 0);
  proxy_Calc first, second;
  ASSERT_EQ(first.connectTo(calc.localPort()), 0);
  ASSERT_EQ(second.connectTo(calc.localPort()), 0);  // waits in the backlog
  ASSERT_EQ(calc.accept(), 0);
  SetTimeouts(calc.fd());
  EXPECT_EQ(calc.remoteAddress(), 0x7F000001u);
  EXPECT_EQ(calc.accept(), -1);  // still serving the first client
  first << 0 << 2 << 3 << svcflush;
  calc.dispatch();
  int sum = 0;
  first >> sum;
  EXPECT_EQ(sum, 5);
  EXPECT_EQ(calc.close(), 0);
  EXPECT_EQ(calc.listenSocket(), -1);
  EXPECT_EQ(calc.fd(), -1);
}

TEST(SvcServer, ListenAndAcceptFailuresCloseAndReport) {
  Calc holder;
  ASSERT_EQ(holder.listen(0), 0);
  Calc calc;
  CaptureStderr();
  EXPECT_EQ(calc.listen(holder.localPort()), -1);
  EXPECT_EQ(GetCapturedStderr(), "==> SvcSocket : Calc could not bind port " +
                                     std::to_string(holder.localPort()) + ": " +
                                     std::strerror(EADDRINUSE) + "\n");
  EXPECT_EQ(calc.listenSocket(), -1);
  CaptureStderr();
  EXPECT_EQ(calc.accept(), -1);  // nothing to accept on
  EXPECT_EQ(GetCapturedStderr(),
            std::string("==> SvcSocket : socket failed to accept: ") + std::strerror(EBADF) + "\n");
}

TEST(SvcServer, RegistrationKeepsTheHighestNumberAndIgnoresNumbersOutsideTheTable) {
  Calc calc;
  EXPECT_EQ(calc.highestIndex(), 2);
  calc.reqRegister(static_cast<SvcHandler>(&SvcServer::dispatch), 64);
  calc.reqRegister(static_cast<SvcHandler>(&SvcServer::dispatch), -1);
  EXPECT_EQ(calc.highestIndex(), 2);
}

TEST(SvcClient, DisconnectClosesAndReturnsTheHookResult) {
  static SvcSocket* seen;
  proxy_Calc client;
  EXPECT_EQ(client.disconnect(), 0);
  client.setDisconnectHook([](SvcSocket* s) {
    seen = s;
    return 42;
  });
  EXPECT_EQ(client.disconnect(), 42);
  EXPECT_EQ(seen, &client);
  EXPECT_EQ(client.isClient(), 1);
  EXPECT_EQ(client.isServer(), 0);
  proxy_MasterConnectionD master;
  EXPECT_STREQ(master.name(), "MasterConnectionD");
  EXPECT_STREQ(proxy_ConnectionD().name(), "ConnectionD");
}

class Dispatch : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(calc.listen(0), 0); }
  Calc calc;
};

TEST_F(Dispatch, CallsReachHandlersByProcedureNumber) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  proxy_Calc client;
  ASSERT_EQ(client.connectTo(calc.localPort()), 0);
  EXPECT_EQ(client.add(40, 2), 42);
  EXPECT_EQ(client.add(-5, 3), -2);
  client << 1 << "h\xE9llo" << svcflush;
  int length = 0;
  char* echoed = nullptr;
  client >> length >> echoed;
  EXPECT_EQ(length, 5);
  EXPECT_STREQ(echoed, "h\xE9llo");
  delete[] echoed;
  client << 1 << static_cast<const char*>(nullptr) << svcflush;
  client >> length >> echoed;
  EXPECT_EQ(length, -1);
  EXPECT_EQ(echoed, nullptr);
  client.note(17);
  EXPECT_TRUE(WaitFor([&] { return calc.noted == 17; }));
  EXPECT_EQ(calc.handlerThread == std::this_thread::get_id(), false);
}

TEST_F(Dispatch, RequestsAndRepliesLargerThanTheBuffersArriveWhole) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  proxy_Calc client;
  ASSERT_EQ(client.connectTo(calc.localPort()), 0);
  // Past a few buffers; and bulk, whose arrays on both ends are advised for huge pages (an odd
  // size leaves their ends unaligned).
  for (size_t size : {size_t{40000}, (size_t{6} << 20) + 7}) {
    std::string big(size, 'x');
    for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
    client << 1 << big.c_str() << svcflush;
    int length = 0;
    char* echoed = nullptr;
    client >> length >> echoed;
    EXPECT_EQ(length, static_cast<int>(size));
    ASSERT_NE(echoed, nullptr);
    EXPECT_TRUE(std::string(echoed) == big) << size;
    delete[] echoed;
    EXPECT_EQ(client.add(1, 2), 3) << size;  // the stream is still in step
  }
}

TEST_F(Dispatch, UnknownProcedureIsIgnoredAndConnectionStaysOpen) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  proxy_Calc client;
  ASSERT_EQ(client.connectTo(calc.localPort()), 0);
  for (int number : {3, 63, -1}) client << number << svcflush;
  EXPECT_EQ(client.add(1, 1), 2);
  EXPECT_EQ(calc.calls, 1);
  EXPECT_EQ(calc.disconnects, 0);
}

TEST_F(Dispatch, RequestsArrivingInOnePacketAreAllDispatched) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  proxy_Calc client;
  ASSERT_EQ(client.connectTo(calc.localPort()), 0);
  client << 2 << 7 << 0 << 20 << 22 << 2 << 9;
  client << svcflush;  // three requests, one send
  int sum = 0;
  client >> sum;
  EXPECT_EQ(sum, 42);
  EXPECT_TRUE(WaitFor([&] { return calc.calls == 3; }));
  EXPECT_EQ(calc.noted, 9);
}

TEST_F(Dispatch, ASecondClientIsServedWhileTheFirstStaysConnected) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  proxy_Calc first, second;
  ASSERT_EQ(first.connectTo(calc.localPort()), 0);
  EXPECT_EQ(first.add(1, 2), 3);
  ASSERT_EQ(second.connectTo(calc.localPort()), 0);
  second.note(5);
  EXPECT_TRUE(WaitFor([&] { return calc.noted == 5; }));
  EXPECT_EQ(second.add(2, 2), 4);
  EXPECT_EQ(first.add(3, 3), 6);
  EXPECT_EQ(calc.disconnects, 0);
  first.close();
  EXPECT_TRUE(WaitFor([&] { return calc.disconnects == 1; }));
  EXPECT_EQ(second.add(4, 4), 8);
}

TEST_F(Dispatch, SeveralClientsInTurnAreAllServed) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  std::vector<std::thread> clients;
  std::atomic<int> right{0};
  for (int i = 0; i < 6; ++i) {
    clients.emplace_back([&, i] {
      proxy_Calc client;
      if (client.connectTo(calc.localPort()) != 0) return;
      if (client.add(i, 100) == i + 100 && client.add(i, i) == 2 * i) ++right;
      client.close();
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(right, 6);
  EXPECT_TRUE(WaitFor([&] { return calc.disconnects == 6; }));
}

TEST_F(Dispatch, BrokenOffRequestIsNeverRunAndTheNextClientIsServed) {
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  struct Case {
    const char* what;
    std::vector<int> words;  // sent, then the client leaves
    bool closes;
  } cases[] = {
      {"add without its second argument", {0, 20}, true},
      {"echo with a text cut short", {1, 100}, true},
      {"echo with a length below -1", {1, -7}, false},
  };
  int disconnects = 0;
  for (const Case& c : cases) {
    proxy_Calc leaver;
    ASSERT_EQ(leaver.connectTo(calc.localPort()), 0);
    CaptureStderr();  // the server's notice for a bad length
    for (int w : c.words) leaver << w;
    leaver << svcflush;
    if (c.closes) leaver.close();
    EXPECT_TRUE(WaitFor([&] { return calc.disconnects == disconnects + 1; })) << c.what;
    EXPECT_TRUE(WaitFor([&] { return dispatcher.watchedCount() == 1; })) << c.what;
    GetCapturedStderr();
    ++disconnects;
  }
  EXPECT_EQ(calc.calls, 0);
  proxy_Calc next;
  ASSERT_EQ(next.connectTo(calc.localPort()), 0);
  EXPECT_EQ(next.add(3, 4), 7);
}

TEST_F(Dispatch, ShutdownWhileClientsAreConnectedClosesEverything) {
  auto dispatcher = std::make_unique<SvcDispatcher>();
  dispatcher->add(&calc);
  proxy_Calc served, waiting;
  ASSERT_EQ(served.connectTo(calc.localPort()), 0);
  EXPECT_EQ(served.add(1, 1), 2);
  ASSERT_EQ(waiting.connectTo(calc.localPort()), 0);
  dispatcher->shutdown();
  EXPECT_EQ(calc.listenSocket(), -1);
  EXPECT_EQ(calc.fd(), -1);
  EXPECT_EQ(dispatcher->watchedCount(), 0);
  int value = 0;
  EXPECT_EQ(served.read(&value, sizeof value), -1);  // end of stream, not a hang
  EXPECT_EQ(served.fd(), -1);
  dispatcher.reset();
}

TEST_F(Dispatch, WithWakerNoticesRunOnTheOwnersThread) {
  std::atomic<int> wakes{0};
  SvcDispatcher dispatcher([&] { ++wakes; });
  dispatcher.add(&calc);
  std::atomic<int> sum{0};
  std::thread caller([&] {
    proxy_Calc client;
    if (client.connectTo(calc.localPort()) == 0) sum = client.add(30, 12);
  });
  EXPECT_TRUE(WaitFor([&] {
    dispatcher.runPending();
    return sum != 0;
  }));
  caller.join();
  EXPECT_EQ(sum, 42);
  EXPECT_EQ(calc.handlerThread, std::this_thread::get_id());
  EXPECT_GE(wakes, 2);  // the accept, then the request
  EXPECT_TRUE(WaitFor([&] {
    dispatcher.runPending();
    return calc.disconnects == 1;
  }));
}

TEST(SvcDispatcherSet, HundredsOfSocketsAreWatched) {
  SvcDispatcher dispatcher;
  std::vector<int> fds;
  for (int i = 0; i < 300; ++i) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fds.push_back(pair[0]);
    fds.push_back(pair[1]);
    dispatcher.watch(pair[0]);
  }
  dispatcher.watch(-1);
  dispatcher.watch(fds[0]);  // once only
  EXPECT_EQ(dispatcher.watchedCount(), 300);
  EXPECT_TRUE(dispatcher.isWatched(fds[2 * 299]));
  dispatcher.unwatch(fds[0]);
  EXPECT_EQ(dispatcher.watchedCount(), 299);
  dispatcher.shutdown();
  for (int fd : fds) ::close(fd);
}

// A stand-in for the host's connection daemon: answers export (1), unexport (2), release (3) and
// import (4) as the daemon does, and records what it was told.
class FakeDaemon : public SvcServer {
 public:
  FakeDaemon() : SvcServer("ConnectionD") {
    reqRegister(static_cast<SvcHandler>(&FakeDaemon::svc_export), 1);
    reqRegister(static_cast<SvcHandler>(&FakeDaemon::svc_unexport), 2);
    reqRegister(static_cast<SvcHandler>(&FakeDaemon::svc_release), 3);
    reqRegister(static_cast<SvcHandler>(&FakeDaemon::svc_import), 4);
  }
  std::mutex lock;
  std::vector<std::string> log;
  std::atomic<int> connections{0};
  int exportedPort = 0;

  int disconnect() override {
    ++connections;
    return SvcServer::disconnect();
  }
  std::vector<std::string> told() {
    std::lock_guard<std::mutex> g(lock);
    return log;
  }
  // The addresses the requests were sent to.
  std::set<std::string> reachedAt() {
    std::lock_guard<std::mutex> g(lock);
    return addresses;
  }

 private:
  static std::string Text(const char* s) { return s ? s : "(none)"; }
  void record(std::string line) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(fd(), reinterpret_cast<sockaddr*>(&local), &length) == 0)
      inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    std::lock_guard<std::mutex> g(lock);
    log.push_back(std::move(line));
    addresses.insert(text);
  }
  std::set<std::string> addresses;
  void readEntry(const char* what) {
    char *name, *filter;
    int port;
    *this >> name >> filter >> port;
    record(std::string(what) + " " + Text(name) + " " + Text(filter) + " " + std::to_string(port));
    delete[] name;
    delete[] filter;
    if (std::string(what) == "export") exportedPort = port;
  }
  void svc_export() {
    readEntry("export");
    int pid;
    *this >> pid;
    record("pid " + std::string(pid == getpid() ? "ours" : "other"));
  }
  void svc_unexport() { readEntry("unexport"); }
  void svc_release() { readEntry("release"); }
  void svc_import() {
    char *name, *filter;
    int reserve;
    *this >> name >> filter >> reserve;
    bool found = exportedPort != 0 && Text(name) == "Calc";
    record("import " + Text(name) + " " + Text(filter) + " " + std::to_string(reserve));
    *this << (found ? 1 : 0) << (found ? "127.0.0.1" : nullptr) << (found ? exportedPort : 0)
          << svcflush;
    delete[] name;
    delete[] filter;
  }
};

class DaemonLink : public testing::Test {
 protected:
  Calc calc;  // outlives the dispatcher's shutdown
  void SetUp() override {
    ASSERT_EQ(daemon.listen(0), 0);
    file = std::filesystem::temp_directory_path() / ("norva_services_d" + std::to_string(getpid()));
    std::ofstream(file) << "ConnectionD " << daemon.localPort() << "/tcp\n";
    setenv("NORVA_SERVICES_FILE", file.c_str(), 1);
    daemonDispatcher.add(&daemon);
  }
  void TearDown() override {
    dispatcher.shutdown();
    daemonDispatcher.shutdown();
    unsetenv("NORVA_SERVICES_FILE");
    std::filesystem::remove(file);
  }
  FakeDaemon daemon;
  SvcDispatcher daemonDispatcher;  // the daemon runs apart, as in its own process
  SvcDispatcher dispatcher;
  std::filesystem::path file;
};

TEST_F(DaemonLink, ExportedServiceIsImportedReleasedAndUnexported) {
  ASSERT_EQ(calc.listen(0), 0);
  ASSERT_EQ(calc.svcExport("fast"), 0);
  EXPECT_EQ(calc.registered(), 1);
  dispatcher.add(&calc);
  std::string port = std::to_string(calc.localPort());
  {
    proxy_Calc client;
    ASSERT_EQ(client.import("fast"), 0);
    SetTimeouts(client.fd());
    EXPECT_EQ(client.add(6, 7), 13);
  }
  EXPECT_TRUE(WaitFor([&] { return daemon.told().size() == 4; }));
  dispatcher.shutdown();
  EXPECT_EQ(calc.registered(), 0);
  EXPECT_TRUE(WaitFor([&] { return daemon.told().size() == 5; }));
  std::vector<std::string> expected = {"export Calc fast " + port, "pid ours", "import Calc fast 1",
                                       "release Calc fast " + port, "unexport Calc fast " + port};
  EXPECT_EQ(daemon.told(), expected);
}

TEST_F(DaemonLink, DaemonAddressIsTakenFromTheEnvironment) {
  // A site on one machine: this host's daemon is the one on 127.0.0.2.
  setenv("NORVA_HUB_ADDRESS", "127.0.0.2", 1);
  ASSERT_EQ(calc.listen(0), 0);
  ASSERT_EQ(calc.svcExport("fast"), 0);
  dispatcher.add(&calc);
  {
    proxy_Calc client;
    ASSERT_EQ(client.import("fast"), 0);
    SetTimeouts(client.fd());
    EXPECT_EQ(client.add(1, 2), 3);
  }
  EXPECT_TRUE(WaitFor([&] { return daemon.told().size() == 4; }));  // the release too
  dispatcher.shutdown();
  EXPECT_TRUE(WaitFor([&] { return daemon.told().size() == 5; }));  // and the unexport
  unsetenv("NORVA_HUB_ADDRESS");
  EXPECT_EQ(daemon.told()[3], "release Calc fast " + std::to_string(calc.localPort()));
  EXPECT_EQ(daemon.reachedAt(), std::set<std::string>{"127.0.0.2"});
}

TEST_F(DaemonLink, ImportOfAnUnknownServiceFails) {
  proxy_Calc client;
  CaptureStderr();
  EXPECT_EQ(client.import(nullptr), -1);
  EXPECT_EQ(GetCapturedStderr(),
            "==> SvcClient : service Calc not found by the daemon at "
            "127.0.0.1:" +
                std::to_string(SvcDaemonPort()) + "\n");
  EXPECT_EQ(client.fd(), -1);
  EXPECT_TRUE(WaitFor([&] { return daemon.told().size() == 1; }));
  EXPECT_EQ(daemon.told()[0], "import Calc (none) 1");
}

TEST_F(DaemonLink, ClosingAServiceThatWasNeverExportedTellsNoDaemon) {
  ASSERT_EQ(calc.listen(0), 0);
  dispatcher.add(&calc);
  {
    proxy_Calc client;
    ASSERT_EQ(client.connectTo(calc.localPort()), 0);
    EXPECT_EQ(client.add(1, 1), 2);
  }
  EXPECT_TRUE(WaitFor([&] { return calc.disconnects == 1; }));
  dispatcher.shutdown();
  EXPECT_EQ(calc.listenSocket(), -1);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(daemon.connections, 0);
  EXPECT_TRUE(daemon.told().empty());
}

}  // namespace

}  // namespace svc_test
}  // namespace
