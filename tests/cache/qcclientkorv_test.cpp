// The upstream client against our SQLite stand-in server (and, for broken peers, against a
// scripted socket): the start-up reads, a commit's and a rollback's requests in order, the
// failures that end a session and those that do not.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcservices.h"
#include "log_capture.h"
#include "platform/upstream/upstream.h"
#include "../platform/up_recording.h"

namespace {
namespace qcclientkorv_test {

namespace {

namespace fs = std::filesystem;
using Words = std::vector<int32_t>;

constexpr UpId kRoad = 0x00010001u, kLane = 0x00010002u, kHouse = 0x00010003u;

std::string ClassName(const std::string& shortName) { return std::string(17, '_') + shortName; }

Words LoginFor(const std::string& account) {
  Words w(60, 0);
  w[1] = 60;
  std::memcpy(reinterpret_cast<char*>(w.data()) + 48, "korvtest", 8);
  std::memcpy(reinterpret_cast<char*>(w.data()) + 176, account.data(), account.size());
  return w;
}

// A peer that follows a script on the one connection it accepts; every wait is bounded.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::function<void(int fd)> script) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script] {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 10000) != 1) return;
      const int fd = accept(listen_, nullptr, nullptr);
      timeval tv{10, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      script(fd);
      close(fd);
    });
  }
  ~ScriptedPeer() {
    thread_.join();
    close(listen_);
  }
  int Port() const { return port_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class UpstreamClient : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcclientkorv_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    base_ = (dir_ / "base.sqlite").string();
    {
      UpStore s(base_, UpOpen::kCreate);
      s.Begin();
      s.AddAccount("alice");
      s.AddAccount("bob");
      s.SetSettingText("base_name", "CADASTRE COMMUNAL");
      s.SetSetting("value70", 70);
      s.SetSetting("value15", 15);
      s.SetSetting("scale100", 2599);
      for (auto [k, v] : {std::pair{"window_x0", 100},
                          {"window_y0", 200},
                          {"window_x1", 999},
                          {"window_y1", 1999}})
        s.SetSetting(k, v);
      s.AddClassRange(1, 1, 1);
      s.AddClassRange(2, 2, 4);
      s.AddClassRange(3, 6, 16);
      for (int slot = 0; slot < 4501; ++slot)
        s.SetClassSlot(slot, 0x00200000u + static_cast<UpId>(slot));
      s.AddObject(0x00300001u, UpTypeClass, ClassName("ROUTE"));
      s.SetClassNumber(0x00300001u, 2);
      s.AddObject(0x00300002u, UpTypeClass, ClassName("BATI"));
      s.SetClassNumber(0x00300002u, 1);
      s.AddObject(0x00300003u, UpTypeClass, ClassName("PONT"));
      s.AddObject(0x00400001u, UpTypeMark);
      s.AddObject(0x00400002u, UpTypeMark);
      s.AddObject(kRoad, 2, "R1", {2, 4, 0x10000000, 4, 7, 8, -1});
      s.AddObject(kLane, 2, "R2");
      s.AddObject(kHouse, 1, "B1", {1, 2});
      s.AddSon(kRoad, kLane);
      s.AddSon(kRoad, kHouse);
      s.AddRelation(kRoad, 0x40000005, kHouse);
      s.AddRelation(kRoad, 0x40000006, kLane);
      s.SetData(kRoad, {11, 12, 13});
      s.Commit();
    }
    server_ = std::make_unique<RecordingUpServer>(base_);
    ASSERT_EQ(server_->Start("127.0.0.1", 0), 0) << server_->Error();
    WriteServices(server_->Port());
    QCMes::Init((std::string(NORVA_SOURCE_DIR) + "/adm/TavoCache.mes").c_str(), "QC", &window_,
                &file_);
  }
  void TearDown() override {
    QCMes::Term();
    server_->Stop();
    fs::remove_all(dir_);
  }
  void WriteServices(int port) {
    const fs::path services = dir_ / "services";
    std::ofstream(services) << "korvtest " << port << "/tcp 127.0.0.1\n";
    QCServicesSetFile(services.string());
  }
  std::unique_ptr<QCClientKorv> LoggedIn(const std::string& account = "alice") {
    auto c = std::make_unique<QCClientKorv>("korvtest");
    EXPECT_EQ(c->LastError(), 0);
    Words login = LoginFor(account);
    EXPECT_EQ(c->Login(login), 0);
    EXPECT_NE(login[4], 0);
    return c;
  }
  // Runs one request that must fail and returns the message it threw.
  static QCMes Thrown(const std::function<void()>& request) {
    try {
      request();
    } catch (const QCMes& m) {
      return m;
    }
    ADD_FAILURE() << "no message thrown";
    return QCMes();
  }

  fs::path dir_;
  std::string base_;
  std::unique_ptr<RecordingUpServer> server_;
  LineCapture windowLines_;
  std::ostream window_{&windowLines_};
  std::ostringstream file_;
};

}  // namespace

TEST_F(UpstreamClient, StartUpReadsTheBaseDirectoryInOrder) {
  auto c = LoggedIn();
  server_->ClearRequests();

  EXPECT_EQ(c->GetBaseName(), "CADASTRE COMMUNAL");
  EXPECT_EQ(c->GetFirstStartValue(), 70);
  const int32_t sid = c->Request82();
  EXPECT_GT(sid, 0);
  EXPECT_EQ(c->GetSecondStartValue(), 15);
  int scale = 0;
  std::array<int32_t, 4> window{};
  c->GetBaseWindow(scale, window);
  EXPECT_EQ(scale, 25);
  EXPECT_EQ(window, (std::array<int32_t, 4>{100, 200, 1000, 2000}));

  std::vector<int32_t> firsts, sizes;
  c->GetClassList(firsts, sizes);
  EXPECT_EQ(firsts, (Words{1, 2, 6}));
  EXPECT_EQ(sizes, (Words{1, 4, 16}));

  std::vector<uint32_t> slots;
  std::vector<int32_t> left;
  int cursor = 0;
  do left.push_back(c->GetClassIds(cursor, slots));
  while (left.back() > 0);
  EXPECT_EQ(left, (Words{2501, 501, 0}));
  ASSERT_EQ(slots.size(), 4501u);
  for (std::size_t i = 0; i < slots.size(); ++i) ASSERT_EQ(slots[i], 0x00200000u + i);

  std::vector<std::string> classes;
  int n = 1;
  for (int32_t id; (id = c->GetTableComponent(1040, n)) > 0;)
    classes.push_back(c->GetName(static_cast<uint32_t>(id)).substr(17));
  EXPECT_EQ(classes, (std::vector<std::string>{"ROUTE", "BATI", "PONT"}));
  EXPECT_EQ(n, 5);

  const std::vector<QCIndirection> numbers = c->DumpIndirection(classes);
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0].name, "ROUTE");
  EXPECT_EQ(numbers[0].number, 2);
  EXPECT_EQ(numbers[1].name, "BATI");
  EXPECT_EQ(numbers[1].number, 1);
  EXPECT_EQ(numbers[2].name, "PONT");
  EXPECT_EQ(numbers[2].number, -1);
  EXPECT_EQ(file_.str(), "indirection des composants\nROUTE = 2\nBATI = 1\nPONT = -1\n");

  std::vector<uint32_t> marks;
  n = 1;
  for (int32_t id; (id = c->GetTableComponent(1041, n)) > 0;)
    marks.push_back(static_cast<uint32_t>(id));
  EXPECT_EQ(marks, (std::vector<uint32_t>{0x00400001u, 0x00400002u}));

  std::array<std::string, 32> names;
  EXPECT_FALSE(c->GetNameSlots(names));  // the base has none yet
  names[0] = "PREMIER";
  names[31] = "DERNIER";
  EXPECT_EQ(c->SetNameSlots(names), 0);
  std::array<std::string, 32> back;
  EXPECT_TRUE(c->GetNameSlots(back));
  EXPECT_EQ(back, names);

  EXPECT_EQ(server_->Requests(), (std::vector<int>{69, 70, 82, 15, 63, 64, 65, 65, 65, 45, 35, 45,
                                                   35, 45, 35, 45, 73, 45, 45, 45, 94, 95, 94}));
}

TEST_F(UpstreamClient, ReadsStopAtZeroAndFollowTheAnswers) {
  auto c = LoggedIn();
  EXPECT_EQ(c->GetTypeCode(kRoad), 2);
  EXPECT_LT(c->GetTypeCode(0x00777777u), 0);  // the interface turns this into 26010

  EXPECT_EQ(c->GetAllValues(kRoad), (Words{2, 4, 0x10000000, 4, 7, 8, -1}));
  EXPECT_EQ(c->GetValues(kRoad, 6, 100), (Words{8, -1}));
  EXPECT_EQ(c->GetValues(kRoad, 2, 2), (Words{4, 0x10000000}));
  EXPECT_TRUE(c->GetValues(kLane, 1, 100).empty());
  EXPECT_EQ(c->GetData(kRoad), (Words{11, 12, 13}));
  EXPECT_EQ(c->GetName(kRoad), "R1");
  EXPECT_EQ(c->GetFather(kHouse), kRoad);
  const std::array<int32_t, 4> date = c->GetDate(kRoad, 2);
  EXPECT_GE(date[0], 2000);
  EXPECT_GE(date[3], 0);
  EXPECT_LT(date[3], 21600);

  std::vector<std::pair<int32_t, uint32_t>> relations;
  for (int i = 1;; ++i) {
    int32_t kind = -1;
    uint32_t other = 1;
    c->GetRelation(kRoad, i, kind, other);
    if (other < 1) break;
    relations.emplace_back(kind, other);
  }
  EXPECT_EQ(relations,
            (std::vector<std::pair<int32_t, uint32_t>>{{0x40000005, kHouse}, {0x40000006, kLane}}));

  std::vector<uint32_t> sons;
  for (int i = 1; const uint32_t son = c->GetSon(kRoad, i); ++i) sons.push_back(son);
  EXPECT_EQ(sons, (std::vector<uint32_t>{kLane, kHouse}));

  int cursor = 1;
  EXPECT_EQ(c->ListContents(kRoad, cursor, 1),
            (std::vector<std::pair<int32_t, uint32_t>>{{0x40000005, kHouse}}));
  EXPECT_EQ(c->ListContents(kRoad, cursor, 2000),
            (std::vector<std::pair<int32_t, uint32_t>>{{0x40000006, kLane}}));
  EXPECT_TRUE(c->ListContents(kRoad, cursor, 2000).empty());
  EXPECT_EQ(cursor, 3);

  EXPECT_EQ(c->FindByName("R2"), kLane);
  EXPECT_EQ(c->FindByName("NOBODY"), 0u);
  EXPECT_NE(c->NameInUse("B1"), 0);
  EXPECT_EQ(c->NameInUse("B9"), 0);
  EXPECT_EQ(c->Request41(0), kRoad);
  EXPECT_EQ(c->Request41(kHouse), 0x00300001u);
  EXPECT_EQ(c->Request85(2, kRoad, 1), kLane);
  EXPECT_EQ(c->CountOfType(2), 2);
  EXPECT_EQ(c->GetClassSlot(3, 2), 0x00200006u);
  const auto pairs = c->Request100();
  ASSERT_EQ(pairs.size(), 4501u);
  EXPECT_EQ(pairs.back(), (std::pair<int32_t, uint32_t>{4500, 0x00200000u + 4500}));
  EXPECT_EQ(c->Answer()[3], 4501);

  // Request 72 goes as it is and comes back over the caller's message.
  Words named(16384, 0);
  named[0] = 72;
  named[1] = 9;
  UpPackName8("ROUTE", &named[5]);
  UpPackName8("BATI", &named[7]);
  c->Forward(named);
  EXPECT_EQ(named[0], 4);
  EXPECT_EQ(named[1], 10);
  EXPECT_EQ(named[9], 2 | 1 << 16);
}

TEST_F(UpstreamClient, CommitWritesInTheOrderItIsGiven) {
  auto c = LoggedIn();
  const int32_t sid = c->Request82();
  const uint32_t fresh = c->NewId();
  c->CreateObject(fresh, 1042);
  server_->ClearRequests();

  c->Commit();
  // A deleted object first: its sons detached, then the object.
  c->DetachFromFather(kLane);
  c->DeleteObject(kLane);
  const std::pair<uint32_t, int32_t> deleted[] = {{kLane, 1}};
  c->MarkWritten(deleted);
  // A new object: 57, 8, 1 for its values, then its relations, father, data and name.
  c->Request57(fresh);
  c->CreateObject(fresh, 2);
  const Words values = {2, 4, 0x10000000, 4, 1, 2, -1};
  c->SetValues(fresh, values);
  c->AddRelation(fresh, 0x40000009, kHouse);
  c->DetachFromFather(fresh);
  c->AddSon(kRoad, fresh);
  const Words data = {5, 6};
  c->SetData(fresh, data);
  c->SetName(fresh, "R3");
  // A changed object: a relation gone, its name cleared (52, then 4 with an empty text).
  c->RemoveRelation(kRoad, 0x40000005, kHouse);
  c->ClearName(kHouse);
  c->SetName(kHouse, "");
  const std::pair<uint32_t, int32_t> written[] = {{fresh, 1}, {kHouse, 1}};
  c->MarkWritten(written);
  c->Request81(sid);
  c->Rollback();  // request 102 ends the commit upstream

  EXPECT_EQ(server_->Requests(), (std::vector<int>{101, 51, 53, 104, 57, 8, 1, 7, 51, 2, 10, 4, 55,
                                                   52, 4, 104, 81, 102}));
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_FALSE(s.Exists(kLane));
  EXPECT_EQ(s.TypeOf(fresh), 2);
  EXPECT_EQ(s.ValuesOf(fresh), values);
  EXPECT_EQ(s.DataOf(fresh), data);
  EXPECT_EQ(s.NameOf(fresh), "R3");
  EXPECT_EQ(s.FatherOf(fresh), kRoad);
  EXPECT_EQ(s.NthRelation(fresh, 1)->other, kHouse);
  EXPECT_EQ(s.NameOf(kHouse), "");
  EXPECT_FALSE(s.IdByName("B1").has_value());
  EXPECT_FALSE(s.NthRelation(kRoad, 1).has_value());
  EXPECT_EQ(s.Relations(kHouse, 1, 10).size(), 1u);  // only the new object's pair is left
}

TEST_F(UpstreamClient, RollbackAfterAFailedWriteLeavesTheBaseAsItWas) {
  auto c = LoggedIn();
  const int32_t sid = c->Request82();
  server_->ClearRequests();
  c->Commit();
  const Words values = {9, 9, 9};
  c->SetValues(kRoad, values);
  c->DeleteObject(kHouse);
  c->Request81(sid);
  c->Request103();
  EXPECT_EQ(server_->Requests(), (std::vector<int>{101, 1, 53, 81, 103}));

  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.ValuesOf(kRoad), (Words{2, 4, 0x10000000, 4, 7, 8, -1}));
  EXPECT_TRUE(s.Exists(kHouse));
}

TEST_F(UpstreamClient, WritabilityAsksWithIdAndSessionInOppositeOrders) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const int32_t sa = a->Request82(), sb = b->Request82();
  EXPECT_EQ(a->TestWritable(kRoad, sa), 0);
  EXPECT_EQ(a->CheckWritable(sa, kRoad), 0);
  EXPECT_NE(b->TestWritable(kRoad, sb), 0);
  EXPECT_NE(b->CheckWritable(sb, kRoad), 0);
  a->Request81(sa);
  EXPECT_EQ(b->CheckWritable(sb, kRoad), 0);
}

TEST_F(UpstreamClient, WrittenMarksSplitPastTwoThousandPairsAndReachOtherSessions) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const int32_t sa = a->Request82();
  b->Request82();
  std::vector<std::pair<uint32_t, int32_t>> marks;
  for (uint32_t i = 0; i < 2500; ++i) marks.emplace_back(0x00500000u + i, 1);
  server_->ClearRequests();
  a->Commit();
  a->MarkWritten(marks);
  a->Request81(sa);
  a->Rollback();
  EXPECT_EQ(server_->Requests(), (std::vector<int>{101, 104, 104, 81, 102}));

  std::vector<uint32_t> changed;
  std::vector<int32_t> more;
  int cursor = 0;
  do more.push_back(b->GetChangedIds(cursor, changed));
  while (more.back() > 0);
  EXPECT_EQ(more, (Words{1, 0}));
  ASSERT_EQ(changed.size(), 2500u);
  EXPECT_EQ(changed.front(), 0x00500000u);
  EXPECT_EQ(changed.back(), 0x00500000u + 2499);
  cursor = 0;
  changed.clear();
  EXPECT_EQ(b->GetChangedIds(cursor, changed), 0);
  EXPECT_TRUE(changed.empty());
}

TEST_F(UpstreamClient, RefusedLoginsAndUnreachableServices) {
  {
    QCClientKorv c("korvtest");
    Words login = LoginFor("mallory");
    EXPECT_EQ(c.Login(login), 0);  // the exchange worked; the answer refuses
    EXPECT_EQ(login[4], 0);
  }
  {
    QCClientKorv c("nosuchservice");
    EXPECT_EQ(c.LastError(), 1);
  }
  {
    server_->Stop();
    QCClientKorv c("korvtest");
    EXPECT_NE(c.LastError(), 0);
  }
  {
    // An upstream that accepts and closes without answering.
    ScriptedPeer peer([](int fd) {
      char bytes[240];
      (void)recv(fd, bytes, sizeof bytes, 0);
    });
    WriteServices(peer.Port());
    QCClientKorv c("korvtest");
    ASSERT_EQ(c.LastError(), 0);
    Words login = LoginFor("alice");
    EXPECT_EQ(c.Login(login), 1);
    EXPECT_NE(c.LastError(), 0);
  }
}

TEST_F(UpstreamClient, BrokenConnectionsEndTheSessionWithFatalMessages) {
  // The answer stops half-way through its header.
  ScriptedPeer peer([](int fd) {
    std::vector<int32_t> login;
    if (UpWireReadLogin(fd, login)) return;
    login[4] = 1;
    UpWireWriteLogin(fd, login);
    std::vector<int32_t> request;
    if (UpWireRecv(fd, request)) return;
    const int32_t half[2] = {4, 3};
    (void)send(fd, half, 6, MSG_NOSIGNAL);
  });
  WriteServices(peer.Port());
  QCClientKorv c("korvtest");
  Words login = LoginFor("alice");
  ASSERT_EQ(c.Login(login), 0);
  QCMes m = Thrown([&] { c.GetFirstStartValue(); });
  EXPECT_EQ(m.Number(), kQCMesUpstreamReceive);
  EXPECT_EQ(m.Fatal(), QCClientKorv::ReplyThenEnd);
  EXPECT_NE(m.Text().find("<korvtest>"), std::string::npos);

  // Nothing more can go out once the connection is gone.
  QCSocket::StopClose(&c);
  m = Thrown([&] { c.GetFirstStartValue(); });
  EXPECT_EQ(m.Number(), kQCMesUpstreamSend);
  EXPECT_EQ(m.Fatal(), QCClientKorv::ReplyThenEnd);
}

TEST_F(UpstreamClient, OversizedRequestFailsAloneAndShortAnswersAreReadWithinTheirLength) {
  auto c = LoggedIn();
  const Words tooMany(16380, 7);  // 16385 words with the header and the closing 0
  QCMes m = Thrown([&] { c->SetValues(kRoad, tooMany); });
  EXPECT_EQ(m.Number(), kQCMesUpstreamSend);
  EXPECT_EQ(m.Fatal(), 0);
  EXPECT_EQ(c->GetFirstStartValue(), 70);  // the session goes on
  const Words fits(16379, 7);
  c->SetValues(kRoad, fits);
  EXPECT_EQ(c->GetAllValues(kRoad).size(), 16374u);

  // An answer that announces more than it carries gives what it carries.
  ScriptedPeer peer([](int fd) {
    std::vector<int32_t> w;
    if (UpWireReadLogin(fd, w)) return;
    w[4] = 1;
    UpWireWriteLogin(fd, w);
    for (int i = 0; i < 3 && UpWireRecv(fd, w) == 0; ++i) {
      if (w[0] == 32) w = {4, 8, 0, 0, 0, 100000, 1, 2};
      if (w[0] == 30) w = {4, 5, 0, -4, 9};
      if (w[0] == 62) w = {4, 8, 0, 0, 0, 5000, 21, 22};
      UpWireSend(fd, w.data(), static_cast<int>(w.size()));
    }
  });
  WriteServices(peer.Port());
  QCClientKorv shortAnswers("korvtest");
  Words login = LoginFor("alice");
  ASSERT_EQ(shortAnswers.Login(login), 0);
  EXPECT_EQ(shortAnswers.GetAllValues(kRoad), (Words{1, 2}));
  EXPECT_TRUE(shortAnswers.GetData(kRoad).empty());
  int cursor = 1;
  EXPECT_TRUE(shortAnswers.ListContents(kRoad, cursor, 2000).empty());  // ids without their values
  EXPECT_EQ(cursor, 1);
}

}  // namespace qcclientkorv_test
}  // namespace
