// The listening server on real sockets of 127.0.0.1: the service found in a services file of the
// test's own, one thread per connection given back when the connection ends, failed accepts
// logged and retried, and a clean stop with sessions open.
#include <fcntl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "cache/qcapp.h"
#include "cache/qcmes.h"
#include "cache/qcmessage.h"
#include "cache/qcserver.h"
#include "cache/qcservices.h"
#include "log_capture.h"
#include "tcp_pair.h"

namespace {
namespace qcserver_test {

using namespace tcppair;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kCatalogue = std::string(NORVA_SOURCE_DIR) + "/adm/TavoCache.mes";

// A session that answers every framed message with word 0 = 4 and word 2 = its thread number.
int EchoSession(void* argument) {
  auto* self = static_cast<QCSocket*>(argument);
  while (self->Receive() == 0) {
    self->Buffer()[0] = kQCReplyOk;
    if (self->MessageLength() >= 3) self->Buffer()[2] = self->Number();
    if (self->Send() != 0) break;
  }
  return 1;
}

QCSocket* MakeEchoSession(int socket, const QCListenPoint&) {
  return new QCSocket(socket, kQCClientCapacity, &EchoSession);
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    services_ = fs::path(::testing::TempDir()) /
                ("qcservices_" + std::to_string(::getpid()) + "_" + std::to_string(port_));
    std::ofstream out(services_);
    out << "# services of the test\n"
        << "qcsvc " << port_ << "/tcp 127.0.0.1 qcalias   # the cache\n"
        << "qcudp " << port_ << "/udp 127.0.0.1\n"
        << "qcnohost " << port_ << "/tcp\n"
        << "qcbadhost " << port_ << "/tcp no-such-host.invalid\n"
        << "qcloop " << port_ << "/tcp 127.0.0.1\n"
        << "qcother " << port_ << "/tcp 127.0.0.2\n"
        << "qcany " << port_ << "/tcp 0.0.0.0\n"
        << "qcnext " << port_ + 1 << "/tcp 127.0.0.1\n";
    out.close();
    QCServicesSetFile(services_.string());
    QCMes::Init(kCatalogue.c_str(), "QC", &window_, nullptr);
  }
  void TearDown() override {
    QCMes::Term();
    QCServicesSetFile("/etc/services");
    fs::remove(services_);
  }
  // The accept thread listens once it runs: a connection may come just before that.
  static int ConnectSoon(QCSocket& client) {
    int result = 1;
    for (int i = 0; i < 200 && (result = client.Connect()) != 0; ++i)
      std::this_thread::sleep_for(5ms);
    return result;
  }
  // Sends {code, 3, 0} through a client socket and returns the reply, empty on failure.
  static std::vector<int32_t> Ask(QCSocket& client, int32_t code) {
    const int32_t request[] = {code, 3, 0};
    if (client.SetMessage(request) != 0 || client.Send() != 0 || client.Receive() != 0) return {};
    return std::vector<int32_t>(client.Buffer(), client.Buffer() + client.MessageLength());
  }

  int port_ = 0;
  fs::path services_;
  LineCapture lines_;
  std::ostream window_{&lines_};
};

TEST_F(Server, ServesEachConnectionOnItsOwnThread) {
  auto server = std::make_unique<QCServer>("qcsvc", &MakeEchoSession);
  ASSERT_EQ(server->Bound(), 1);
  EXPECT_TRUE(lines_.Contains("<qcsvc> trouv\xE9 (qcsvc 127.0.0.1 tcp), port " +
                              std::to_string(port_) + ", protocole tcp."))
      << lines_.Lines().front();
  ASSERT_EQ(server->Start(1), 1);

  std::vector<std::unique_ptr<QCSocket>> clients;
  std::set<int32_t> numbers;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(
        std::make_unique<QCSocket>(i == 1 ? "qcalias" : "qcsvc", kQCClientCapacity, nullptr));
    ASSERT_EQ(ConnectSoon(*clients.back()), 0) << clients.back()->LastError();
    const std::vector<int32_t> reply = Ask(*clients.back(), 30 + i);
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[0], kQCReplyOk);
    EXPECT_GT(reply[2], server->Number());
    numbers.insert(reply[2]);
  }
  EXPECT_EQ(numbers.size(), 3u);
  // Each session keeps serving its own connection.
  for (auto& client : clients) EXPECT_EQ(Ask(*client, 8).size(), 3u);

  // The first client leaves: its session ends and is reaped, the others stay listed.
  clients.front().reset();
  for (int i = 0; i < 400 && server->SessionCount() != 2; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(server->SessionCount(), 2);
  server->Stop(1);
  EXPECT_EQ(server->State(), QCThread::kEnded);
  ASSERT_EQ(server->Clients().Count(), 2);
  EXPECT_EQ(static_cast<QCSocket*>(server->Clients().NodeAt(0)->item)->Number(), *numbers.rbegin());
  // Deleting the server stops the sessions still blocked on their connections.
  server.reset();
  for (std::size_t i = 1; i < clients.size(); ++i) EXPECT_EQ(clients[i]->Receive(), 1);
  for (const std::string& line : lines_.Lines())
    EXPECT_EQ(line.find("acceptation"), std::string::npos) << line;
}

// A field of /proc/self/status ("Threads", "VmSize" in kB).
long StatusField(const std::string& name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

TEST_F(Server, EndedSessionsGiveBackTheirThreadsAndMemory) {
  QCServer server("qcsvc", &MakeEchoSession);
  ASSERT_EQ(server.Start(1), 1);
  const auto session = [&] {
    QCSocket client("qcsvc", kQCClientCapacity, nullptr);
    ASSERT_EQ(ConnectSoon(client), 0);
    ASSERT_EQ(Ask(client, 8).size(), 3u);
  };
  const auto settled = [&](long threads) {
    for (int i = 0; i < 1000; ++i) {
      if (server.SessionCount() == 0 && StatusField("Threads") == threads) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  };
  const long threads = StatusField("Threads");
  // The first sessions warm the allocators up; memory is compared after them.
  for (int i = 0; i < 50; ++i) session();
  ASSERT_TRUE(settled(threads)) << StatusField("Threads") << " threads, " << server.SessionCount()
                                << " sessions";
  const long size = StatusField("VmSize");
  for (int i = 0; i < 400; ++i) session();
  ASSERT_TRUE(settled(threads)) << StatusField("Threads") << " threads, " << server.SessionCount()
                                << " sessions";
  // Kept sessions cost a stack mapping each (8 MB): 400 of them would be gigabytes.
  EXPECT_LT(StatusField("VmSize") - size, 256 * 1024) << "kB";
}

TEST_F(Server, FailedAcceptIsLoggedAndRetriedUntilItWorks) {
  QCServer server("qcsvc", &MakeEchoSession);
  ASSERT_EQ(server.Start(1), 1);
  QCSocket first("qcsvc", kQCClientCapacity, nullptr);
  ASSERT_EQ(ConnectSoon(first), 0);
  ASSERT_EQ(Ask(first, 8).size(), 3u);

  // Every descriptor number below the limit taken: the next accept fails with EMFILE.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GT(client, 0);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(client + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Nothing here may need a descriptor meanwhile (the sanitizers' own checks do): just wait
  // while the server fails, pauses and tries again.
  std::this_thread::sleep_for(500ms);
  for (int fd : fillers) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_EQ(connected, 0);
  EXPECT_TRUE(lines_.Contains("acceptation d'une connexion (erreur " + std::to_string(EMFILE) +
                              " : " + std::strerror(EMFILE) + ")"));
  EXPECT_EQ(server.State(), QCThread::kRunning);

  // Descriptors are back: the waiting connection is served, and so is a new one.
  const int32_t request[] = {8, 3, 0};
  ASSERT_EQ(send(client, request, sizeof request, MSG_NOSIGNAL),
            static_cast<ssize_t>(sizeof request));
  pollfd p{client, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  int32_t reply[3] = {};
  EXPECT_EQ(recv(client, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
  EXPECT_EQ(reply[0], kQCReplyOk);
  close(client);
  QCSocket later("qcsvc", kQCClientCapacity, nullptr);
  ASSERT_EQ(ConnectSoon(later), 0);
  EXPECT_EQ(Ask(later, 8).size(), 3u);
}

TEST_F(Server, StoppingTheAcceptThreadLogsNothing) {
  QCServer server("qcsvc", &MakeEchoSession);
  ASSERT_EQ(server.Start(1), 1);
  std::this_thread::sleep_for(50ms);
  const std::size_t before = lines_.Lines().size();
  server.Stop(1);
  EXPECT_EQ(server.State(), QCThread::kEnded);
  EXPECT_EQ(server.Result(), 1);
  EXPECT_EQ(lines_.Lines().size(), before);
  EXPECT_EQ(server.Clients().Count(), 0);
  // Nothing listens any more.
  QCSocket client("qcsvc", kQCClientCapacity, nullptr);
  EXPECT_EQ(client.Connect(), 1);
  EXPECT_EQ(client.LastError(), ECONNREFUSED);
}

TEST_F(Server, BindingFailuresAreLoggedAndNothingListens) {
  // Someone else holds the port.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(holder, 1), 0);

  const struct {
    const char* service;
    std::string logged;
  } cases[] = {
      {"nosuch",
       "Service d'\xE9"
       "coute <nosuch> inconnu."},
      {"qcudp",
       "Service d'\xE9"
       "coute <qcudp> inconnu."},
      {"qcnohost",
       "Service d'\xE9"
       "coute <qcnohost> inconnu."},
      {"qcbadhost",
       "Service d'\xE9"
       "coute <qcbadhost> inconnu."},
      {"qcsvc",
       "Service <qcsvc> : attachement du socket d'\xE9"
       "coute \xE0 127.0.0.1 port " +
           std::to_string(port_) + " impossible (erreur 98 : " + std::strerror(98) + ")."},
  };
  for (const auto& c : cases) {
    QCServer server(c.service, &MakeEchoSession);
    EXPECT_EQ(server.Bound(), 0) << c.service;
    EXPECT_EQ(lines_.Lines().back(), c.logged);
    // The accept thread starts and ends at once.
    EXPECT_EQ(server.Start(1), 1);
    for (int i = 0; i < 400 && server.State() != QCThread::kEnded; ++i)
      std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.State(), QCThread::kEnded) << c.service;
  }
  close(holder);
}

TEST_F(Server, ClientConnectReportsWhatFailed) {
  const struct {
    const char* service;
    int error;
  } cases[] = {{"nosuch", 1}, {"qcnohost", 1}, {"qcbadhost", 1}, {"qcsvc", ECONNREFUSED}};
  for (const auto& c : cases) {
    QCSocket client(c.service, 0, nullptr);
    EXPECT_EQ(client.Capacity(), kQCListenerCapacity);
    EXPECT_EQ(client.Connect(), 1) << c.service;
    EXPECT_EQ(client.LastError(), c.error) << c.service;
    EXPECT_EQ(client.Handle(), 0);
  }
}

TEST_F(Server, ServicesLeadingBackToTheListenerAreKnownByAddressAndPort) {
  QCServer server("qcsvc", &MakeEchoSession);
  ASSERT_EQ(server.Bound(), 1);
  const QCListenPoint& self = server.Self();
  EXPECT_EQ(self.port, port_);
  EXPECT_EQ(self.address.s_addr, htonl(INADDR_LOOPBACK));
  QCListenPoint everywhere = self;
  everywhere.address.s_addr = htonl(INADDR_ANY);
  const struct {
    const char* service;
    bool bound, all;  // reaches the listener bound to 127.0.0.1, and bound to every address
  } cases[] = {
      {"qcsvc", true, true},      {"qcalias", true, true},  {"qcloop", true, true},
      {"qcany", true, true},      {"qcother", false, true}, {"qcnext", false, false},
      {"qcnohost", false, false}, {"nosuch", false, false}, {"qcudp", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QCReachesListener(c.service, self), c.bound) << c.service;
    EXPECT_EQ(QCReachesListener(c.service, everywhere), c.all) << c.service;
  }
}

TEST_F(Server, ServiceEntriesAreFoundByNameOrAliasForTheProtocol) {
  QCServiceEntry e;
  ASSERT_TRUE(QCServiceLookup("qcalias", "tcp", e));
  EXPECT_EQ(e.name, "qcsvc");
  EXPECT_EQ(e.port, port_);
  EXPECT_EQ(e.aliases, (std::vector<std::string>{"127.0.0.1", "qcalias"}));
  EXPECT_EQ(e.protocol, "tcp");
  ASSERT_TRUE(QCServiceLookup("qcudp", "udp", e));
  EXPECT_EQ(e.aliases.size(), 1u);
  EXPECT_FALSE(QCServiceLookup("qcudp", "tcp", e));
  EXPECT_FALSE(QCServiceLookup("#", "tcp", e));
  EXPECT_FALSE(QCServiceLookup("the", "tcp", e));
  QCServicesSetFile(services_.string() + ".missing");
  EXPECT_FALSE(QCServiceLookup("qcsvc", "tcp", e));
}

}  // namespace

namespace {

TEST_F(Server, ConnectionsPastTheSessionCapAreClosedWithALine) {
  QCServer server("qcsvc", &MakeEchoSession, 2);
  ASSERT_EQ(server.Start(1), 1);
  QCSocket first("qcsvc", kQCClientCapacity, nullptr);
  QCSocket second("qcsvc", kQCClientCapacity, nullptr);
  ASSERT_EQ(ConnectSoon(first), 0);
  ASSERT_EQ(ConnectSoon(second), 0);
  EXPECT_FALSE(Ask(first, 7).empty());
  EXPECT_FALSE(Ask(second, 7).empty());
  QCSocket third("qcsvc", kQCClientCapacity, nullptr);
  ASSERT_EQ(ConnectSoon(third), 0);
  EXPECT_TRUE(Ask(third, 7).empty());
  EXPECT_TRUE(
      lines_.Contains("Service <qcsvc> : 2 sessions ouvertes, connexion refus\xE9"
                      "e."));
  // A place freed is taken again.
  QCSocket::StopClose(&first);
  std::this_thread::sleep_for(400ms);
  QCSocket fourth("qcsvc", kQCClientCapacity, nullptr);
  ASSERT_EQ(ConnectSoon(fourth), 0);
  EXPECT_FALSE(Ask(fourth, 7).empty());
}

TEST(SessionCap, DescriptorLimitIsRaisedAndBoundsTheCap) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_max, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_EQ(QCSessionCapFor(10), 10);
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  // A hard limit of 1024 leaves room for (1024 - 64) / 3 sessions.
  rlimit hard{1024, 1024};
  if (saved.rlim_max >= 1024 && setrlimit(RLIMIT_NOFILE, &hard) == 0) {
    EXPECT_EQ(QCSessionCapFor(1024), 320);
    setrlimit(RLIMIT_NOFILE, &saved);
  }
}

}  // namespace

}  // namespace qcserver_test
}  // namespace
