// The listening server on real sockets of 127.0.0.1: the service found in a services file of the
// test's own, one thread per connection, failures logged, and a clean stop with sessions open.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "cache/qcmes.h"
#include "cache/qcmessage.h"
#include "cache/qcserver.h"
#include "cache/qcservices.h"
#include "log_capture.h"
#include "tcp_pair.h"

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

QCSocket* MakeEchoSession(int socket) { return new QCSocket(socket, kQCClientCapacity, &EchoSession); }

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
        << "qcbadhost " << port_ << "/tcp no-such-host.invalid\n";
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
    for (int i = 0; i < 200 && (result = client.Connect()) != 0; ++i) std::this_thread::sleep_for(5ms);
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
    clients.push_back(std::make_unique<QCSocket>(i == 1 ? "qcalias" : "qcsvc", kQCClientCapacity,
                                                 nullptr));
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

  // The first client leaves: its session ends, and stays listed until the server goes.
  clients.front().reset();
  server->Stop(1);
  EXPECT_EQ(server->State(), QCThread::kEnded);
  ASSERT_EQ(server->Clients().Count(), 3);
  EXPECT_EQ(static_cast<QCSocket*>(server->Clients().NodeAt(0)->item)->Number(), *numbers.rbegin());
  // Deleting the server stops the sessions still blocked on their connections.
  server.reset();
  for (std::size_t i = 1; i < clients.size(); ++i) EXPECT_EQ(clients[i]->Receive(), 1);
  for (const std::string& line : lines_.Lines())
    EXPECT_EQ(line.find("acceptation"), std::string::npos) << line;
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
    const char* logged;
  } cases[] = {
      {"nosuch", "Service d'\xE9" "coute <nosuch> inconnu."},
      {"qcudp", "Service d'\xE9" "coute <qcudp> inconnu."},
      {"qcnohost", "Service d'\xE9" "coute <qcnohost> inconnu."},
      {"qcbadhost", "Service d'\xE9" "coute <qcbadhost> inconnu."},
      {"qcsvc", "Service <qcsvc> : attachement du socket d'\xE9" "coute impossible (erreur 98)."},
  };
  for (const auto& c : cases) {
    QCServer server(c.service, &MakeEchoSession);
    EXPECT_EQ(server.Bound(), 0) << c.service;
    EXPECT_EQ(lines_.Lines().back(), c.logged);
    // The accept thread starts and ends at once.
    EXPECT_EQ(server.Start(1), 1);
    for (int i = 0; i < 400 && server.State() != QCThread::kEnded; ++i) std::this_thread::sleep_for(5ms);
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
