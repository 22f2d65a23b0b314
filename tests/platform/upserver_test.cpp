#include "platform/upstream/upstream.h"
#include "up_recording.h"
#include "platform/upstream/upstore.h"
#include "platform/upstream/upwire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace upserver_test {

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::int32_t>;

// A client of our own: raw sockets, every wait bounded by a receive time-out.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { close(fd_); }
  bool Connected() const { return connected_; }

  Words Login(const std::string& account, std::int32_t length = 60) {
    Words w(60, 0);
    w[1] = length;
    std::memcpy(reinterpret_cast<char*>(w.data()) + 48, "base", 4);
    std::memcpy(reinterpret_cast<char*>(w.data()) + 176, account.data(),
                std::min<std::size_t>(account.size(), 63));
    EXPECT_EQ(UpWireWriteLogin(fd_, w), 0);
    Words answer;
    if (UpWireReadLogin(fd_, answer)) answer.clear();
    return answer;
  }
  // Sends the request (its length word set here) and returns the answer, empty when none came.
  Words Call(Words request) {
    request[1] = static_cast<std::int32_t>(request.size());
    if (UpWireSend(fd_, request.data(), static_cast<int>(request.size()))) return {};
    Words answer;
    if (UpWireRecv(fd_, answer)) return {};
    return answer;
  }
  bool PeerClosed() {
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

Words Packed(const std::string& text) { return UpPack(text); }

Words Concat(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::string ClassName(const std::string& shortName) { return std::string(17, '_') + shortName; }

class UpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nv_upstream_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "base.sqlite").string();
    UpStore s(path_, UpOpen::kCreate);
    s.AddAccount("alice");
    s.AddAccount("bob");
    s.SetSettingText("base_name", "CADASTRE");
    s.SetSetting("value70", 7);
    s.SetSetting("value15", 0);
    s.SetSetting("scale100", 2550);
    for (auto [k, v] :
         {std::pair{"window_x0", 10}, {"window_y0", 20}, {"window_x1", 1000}, {"window_y1", 2000}})
      s.SetSetting(k, v);
    s.AddClassRange(1, 1, 1);
    s.AddClassRange(2, 2, 4);
    for (int slot = 0; slot < 5; ++slot)
      s.SetClassSlot(slot, 0x00200000u + static_cast<UpId>(slot));
    s.AddObject(0x00300001u, UpTypeClass, ClassName("ROUTE"));
    s.SetClassNumber(0x00300001u, 2);
    s.AddObject(0x00300002u, UpTypeClass, ClassName("BATI"));
    s.SetClassNumber(0x00300002u, 1);
    s.AddObject(0x00400001u, UpTypeMark);
    s.AddObject(0x00010001u, 2, "R1", {2, 4, 0x10000000, 4, 7, 8, -1});
    s.AddObject(0x00010002u, 2, "R2");
    s.AddObject(0x00010003u, 1, "B1");
    s.AddSon(0x00010001u, 0x00010002u);
    s.AddSon(0x00010001u, 0x00010003u);
    s.AddRelation(0x00010001u, 0x40000005, 0x00010003u);
    s.AddRelation(0x00010001u, 0x40000006, 0x00010002u);
    s.SetData(0x00010001u, {11, 12, 13});
    server_ = std::make_unique<RecordingUpServer>(path_);
    ASSERT_EQ(server_->Start("127.0.0.1", 0), 0) << server_->Error();
  }
  void TearDown() override {
    server_->Stop();
    fs::remove_all(dir_);
  }
  std::unique_ptr<RawClient> LoggedIn(const std::string& account = "alice") {
    auto c = std::make_unique<RawClient>(server_->Port());
    EXPECT_TRUE(c->Connected());
    const Words a = c->Login(account);
    EXPECT_EQ(a.size(), 60u);
    EXPECT_NE(a.at(4), 0);
    return c;
  }

  fs::path dir_;
  std::string path_;
  std::unique_ptr<RecordingUpServer> server_;
};

}  // namespace

TEST_F(UpServerTest, LoginIsAcceptedOnlyForAListedAccountAndAWellFormedMessage) {
  const struct {
    const char* account;
    std::int32_t length;
    bool accepted;
  } cases[] = {{"alice", 60, true},
               {"bob", 60, true},
               {"mallory", 60, false},
               {"", 60, false},
               {"alice", 59, false}};
  for (const auto& c : cases) {
    RawClient client(server_->Port());
    ASSERT_TRUE(client.Connected());
    const Words answer = client.Login(c.account, c.length);
    ASSERT_EQ(answer.size(), 60u) << c.account;
    EXPECT_EQ(answer[4] != 0, c.accepted) << c.account << " " << c.length;
    // The texts come back as they were sent.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(answer.data()) + 48, "base", 4), 0);
    if (!c.accepted) {
      EXPECT_TRUE(client.PeerClosed()) << c.account;
    }
  }
  // Every refusal is told, with the account or the length that was wrong.
  const std::vector<std::string> lines = server_->Lines();
  for (const char* piece : {"login refused for account \"mallory\"",
                            "login refused for account \"\"", "login refused: 60 words"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(piece) != std::string::npos;
    })) << piece;
  }
}

TEST_F(UpServerTest, EndedConnectionsAreForgottenAndAFailedOneIsTold) {
  for (int i = 0; i < 20; ++i) {
    RawClient c(server_->Port());
    ASSERT_EQ(c.Login("alice").size(), 60u);
    ASSERT_EQ(c.Call({82, 2}).at(0), 4);
  }
  bool reaped = false;
  for (int i = 0; i < 500 && !reaped; ++i) {
    reaped = server_->ConnectionCount() == 0;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reaped) << server_->ConnectionCount();
  EXPECT_TRUE(server_->Lines().empty());
  // The base gone from under the server: the next connection cannot open it, and says so.
  fs::rename(path_, path_ + ".away");
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Connected());
  EXPECT_TRUE(c.PeerClosed());
  fs::rename(path_ + ".away", path_);
  bool told = false;
  for (int i = 0; i < 500 && !told; ++i) {
    for (const std::string& l : server_->Lines())
      told = told || l.find("base cannot be opened") != std::string::npos;
    if (!told) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(told);
}

TEST(UpServerStart, MissingBaseIsAnErrorAndNothingIsCreated) {
  const fs::path missing =
      fs::temp_directory_path() / ("nv_upstream_missing_" + std::to_string(getpid()) + ".sqlite");
  fs::remove(missing);
  UpServer server(missing.string());
  EXPECT_EQ(server.Start("127.0.0.1", 0), 1);
  EXPECT_NE(server.Error().find(missing.string()), std::string::npos) << server.Error();
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_THROW(UpStore(missing.string(), UpOpen::kExisting), UpStoreError);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(UpServerTest, StartUpRequestsGetTheWordsTheCacheReads) {
  auto c = LoggedIn();
  Words a = c->Call({69, 2});
  ASSERT_EQ(a.size(), 2u + 1 + 2 + 1);
  EXPECT_EQ(a[0], 4);
  EXPECT_EQ(a.back(), 8);
  EXPECT_EQ(UpUnpack(&a[3], 8), "CADASTRE");

  EXPECT_EQ(c->Call({70, 2}).at(2), 7);
  const std::int32_t sid = c->Call({82, 2}).at(2);
  EXPECT_GT(sid, 0);
  EXPECT_NE(c->Call({82, 2}).at(2), sid);  // every call opens a new session number
  EXPECT_EQ(c->Call({15, 2}).at(2), 0);

  a = c->Call({63, 2});
  EXPECT_EQ(a, (Words{4, 7, 2550, 10, 20, 1000, 2000}));

  a = c->Call({64, 2});
  EXPECT_EQ(a, (Words{4, 8, 2, 0, 1, 2, 1, 4}));

  a = c->Call({65, 4, 0, 0});
  EXPECT_EQ(a, (Words{4, 9, 0, 5, 0x00200000, 0x00200001, 0x00200002, 0x00200003, 0x00200004}));

  // Class objects by cursor, then their names.
  EXPECT_EQ(c->Call({45, 5, UpTypeClass, 1, 0}).at(4), 0x00300001);
  EXPECT_EQ(c->Call({45, 5, UpTypeClass, 2, 0}).at(4), 0x00300002);
  EXPECT_EQ(c->Call({45, 5, UpTypeClass, 3, 0}).at(4), 0);
  EXPECT_EQ(c->Call({45, 5, UpTypeMark, 1, 0}).at(4), 0x00400001);
  a = c->Call({35, 4, 0x00300001, 0});
  ASSERT_GE(a.size(), 4u);
  EXPECT_EQ(a[3], 22);
  EXPECT_EQ(UpUnpack(&a[4], a[3]), ClassName("ROUTE"));

  // Component numbers: names sent in the cache's order, 16-bit table with its halves exchanged.
  Words req(1029, 0x20202020);
  req[0] = 73;
  req[2] = 5;
  req[3] = 1029;
  req[4] = 2;
  UpPackName8("BATI", &req[5]);
  UpPackName8("ROUTE", &req[7]);
  a = c->Call(req);
  ASSERT_EQ(a.size(), 1029u + 512);
  EXPECT_EQ(UpUnpackName8(&a[5]), "BATI");
  EXPECT_EQ(UpUnpackName8(&a[7]), "ROUTE");
  std::vector<std::uint16_t> table(1024);
  for (int k = 0; k < 512; ++k) {
    const auto w = static_cast<std::uint32_t>(a[static_cast<std::size_t>(1029 + k)]);
    table[static_cast<std::size_t>(2 * k)] = static_cast<std::uint16_t>(w >> 16);
    table[static_cast<std::size_t>(2 * k + 1)] = static_cast<std::uint16_t>(w & 0xFFFF);
  }
  EXPECT_EQ(table[0], 1);  // class number 1 is BATI, sent at position 0
  EXPECT_EQ(table[1], 2);  // class number 2 is ROUTE, position 1
  EXPECT_EQ(table[2], 0);

  // Name slots: none stored yet, then the ones stored.
  a = c->Call({94, 3, 32});
  ASSERT_EQ(a.size(), 68u);
  EXPECT_NE(a[67], 0);
  Words slots(67, 0x20202020);
  slots[0] = 95;
  slots[2] = 32;
  UpPackName8("SLOT0", &slots[3]);
  UpPackName8("LAST", &slots[3 + 62]);
  EXPECT_EQ(c->Call(slots).at(67), 0);
  a = c->Call({94, 3, 32});
  ASSERT_EQ(a.size(), 68u);
  EXPECT_EQ(a[67], 0);
  EXPECT_EQ(UpUnpackName8(&a[3]), "SLOT0");
  EXPECT_EQ(UpUnpackName8(&a[5]), "");
  EXPECT_EQ(UpUnpackName8(&a[65]), "LAST");
}

TEST_F(UpServerTest, ReadsAnswerObjectsAndEndWithZero) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Call({38, 4, 0x00010001, 0}).at(3), 2);
  EXPECT_LT(c->Call({38, 4, 0x00777777, 0}).at(3), 0);

  const struct {
    std::int32_t first, maximum;
    Words values;
  } ranges[] = {{1, 100, {2, 4, 0x10000000, 4, 7, 8, -1}},
                {3, 2, {0x10000000, 4}},
                {7, 5, {-1}},
                {8, 5, {}},
                {50, 5, {}}};
  for (const auto& r : ranges) {
    const Words a = c->Call({32, 6, 0x00010001, r.first, r.maximum, 0});
    ASSERT_GE(a.size(), 6u);
    EXPECT_EQ(a[5], static_cast<std::int32_t>(r.values.size())) << r.first;
    EXPECT_EQ(Words(a.begin() + 6, a.end()), r.values) << r.first;
  }

  EXPECT_EQ(c->Call({30, 3, 0x00010001}), (Words{4, 7, 0x00010001, 3, 11, 12, 13}));
  EXPECT_EQ(c->Call({28, 4, 0x00010002, 0}).at(3), 0x00010001);
  EXPECT_EQ(c->Call({28, 4, 0x00010001, 0}).at(3), 0);
  for (auto [n, son] : {std::pair{1, 0x00010002}, {2, 0x00010003}, {3, 0}})
    EXPECT_EQ(c->Call({42, 5, 0x00010001, n, 0}).at(4), son) << n;

  // Relations are seen from both sides; the list ends with other id 0.
  const Words first = c->Call({44, 6, 0x00010001, 1, 0, 0});
  EXPECT_EQ(first.at(4), 0x40000005);
  EXPECT_EQ(first.at(5), 0x00010003);
  EXPECT_EQ(c->Call({44, 6, 0x00010001, 2, 0, 0}).at(5), 0x00010002);
  EXPECT_EQ(c->Call({44, 6, 0x00010001, 3, 0, 0}).at(5), 0);
  EXPECT_EQ(c->Call({44, 6, 0x00010003, 1, 0, 0}).at(5), 0x00010001);

  // Contents in chunks: ids then values; an empty chunk ends the list.
  EXPECT_EQ(c->Call({62, 5, 0x00010001, 1, 1}),
            (Words{4, 8, 0x00010001, 1, 1, 1, 0x00010003, 0x40000005}));
  EXPECT_EQ(c->Call({62, 5, 0x00010001, 2, 2000}),
            (Words{4, 8, 0x00010001, 2, 2000, 1, 0x00010002, 0x40000006}));
  EXPECT_EQ(c->Call({62, 5, 0x00010001, 3, 2000}).at(5), 0);

  const Words date = c->Call({19, 9, 0x00010001, 1, 0, 0, 0, 0, 0});
  ASSERT_EQ(date.size(), 9u);
  EXPECT_GE(date[5], 2000);
  EXPECT_GE(date[6], 1);
  EXPECT_LE(date[6], 12);

  // Next object and neighbours by type.
  EXPECT_EQ(c->Call({41, 4, 0, 0}).at(3), 0x00010001);
  EXPECT_EQ(c->Call({41, 4, 1, 0x00010003}).at(3), 0x00300001);
  EXPECT_EQ(c->Call({85, 5, 2, 0x00010001, 1}).at(3), 0x00010002);
  EXPECT_EQ(c->Call({85, 5, 2, 0x00010002, 1}).at(3), 0);
  EXPECT_EQ(c->Call({85, 5, 2, 0x00010002, -1}).at(3), 0x00010001);
  EXPECT_EQ(c->Call({24, 4, 2}).at(3), 2);

  // Names: found (last word 0, id before it), free, in use.
  Words byName = Concat({{27, 0, 2}, Packed("R2"), {0, 0}});
  Words a = c->Call(byName);
  EXPECT_EQ(a.back(), 0);
  EXPECT_EQ(a[a.size() - 2], 0x00010002);
  a = c->Call(Concat({{27, 0, 4}, Packed("NONE"), {0, 0}}));
  EXPECT_NE(a.back(), 0);
  EXPECT_NE(c->Call(Concat({{106, 0, 2}, Packed("B1"), {0}})).back(), 0);
  EXPECT_EQ(c->Call(Concat({{106, 0, 2}, Packed("B9"), {0}})).back(), 0);

  // Named numbers of request 72: first number in the lower half of its word.
  Words named(5 + 4, 0);
  named[0] = 72;
  UpPackName8("ROUTE", &named[5]);
  UpPackName8("NOPE", &named[7]);
  a = c->Call(named);
  ASSERT_EQ(a.size(), 5u + 4 + 1);
  EXPECT_EQ(UpUnpackName8(&a[5]), "ROUTE");
  EXPECT_EQ(a[9], 2);

  // Class slots by range and the (slot, id) list.
  EXPECT_EQ(c->Call({76, 6, 2, 3, 0, 0}).at(4), 0x00200003);
  EXPECT_EQ(c->Call({76, 6, 9, 1, 0, 0}).at(4), 0);
  a = c->Call({100, 2});
  ASSERT_EQ(a.size(), 4u + 10);
  EXPECT_EQ(a[3], 5);
  EXPECT_EQ(a[4], 0);
  EXPECT_EQ(a[5], 0x00200000);
  EXPECT_EQ(a[13], 0x00200004);
}

TEST_F(UpServerTest, CommitKeepsWritesAndRollbackDropsThem) {
  auto c = LoggedIn();
  const std::int32_t sid = c->Call({82, 2}).at(2);
  const std::int32_t fresh = c->Call({5, 2}).at(2);
  EXPECT_GT(fresh, 0x00010003);
  c->Call({8, 4, fresh, 1042});

  // A commit of a new object, a changed name and a deletion.
  const Words commit[] = {
      {101, 2},
      {57, 6, fresh, 0, 0, 0},
      {8, 4, fresh, 2},
      {1, 7, fresh, 2, 42, 43, 0},
      Concat({{4, 0, fresh, 3}, Packed("NEW"), {0}}),
      {2, 4, 0x00010001, fresh},
      {7, 5, fresh, 0x40000009, 0x00010003},
      {52, 3, 0x00010002},
      {4, 5, 0x00010002, 0, 0},
      {51, 3, 0x00010003},
      {53, 3, 0x00010003},
      {104, 4, fresh, 1},
      {81, 3, sid},
      {102, 2},
  };
  for (const Words& w : commit) {
    const Words a = c->Call(w);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0], 4) << "request " << w[0];
  }
  {
    UpStore s(path_, UpOpen::kExisting);
    EXPECT_EQ(s.TypeOf(static_cast<UpId>(fresh)), 2);
    EXPECT_EQ(s.ValuesOf(static_cast<UpId>(fresh)), (Words{42, 43}));
    EXPECT_EQ(s.NameOf(static_cast<UpId>(fresh)), "NEW");
    EXPECT_EQ(s.FatherOf(static_cast<UpId>(fresh)), 0x00010001u);
    EXPECT_EQ(s.NameOf(0x00010002u), "");
    EXPECT_FALSE(s.Exists(0x00010003u));
    EXPECT_FALSE(s.NthRelation(static_cast<UpId>(fresh), 1).has_value());  // went with B1
  }

  // A commit that fails half-way is rolled back: nothing of it stays.
  for (const Words& w : {Words{101, 2}, Words{1, 6, fresh, 1, 99, 0}, Words{53, 3, 0x00010001}})
    EXPECT_EQ(c->Call(w).at(0), 4);
  EXPECT_EQ(c->Call({81, 3, sid}).at(0), 4);
  EXPECT_EQ(c->Call({103, 2}).at(0), 4);
  UpStore s(path_, UpOpen::kExisting);
  EXPECT_EQ(s.ValuesOf(static_cast<UpId>(fresh)), (Words{42, 43}));
  EXPECT_TRUE(s.Exists(0x00010001u));
  EXPECT_EQ(server_->Requests().back(), 103);
}

TEST_F(UpServerTest, WritabilityIsPerSessionUntilReleased) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const std::int32_t sa = a->Call({82, 2}).at(2), sb = b->Call({82, 2}).at(2);
  const std::int32_t id = 0x00010001;
  EXPECT_EQ(a->Call({78, 4, id, sa}).back(), 0);
  EXPECT_EQ(a->Call({79, 4, sa, id}).back(), 0);  // taken by a
  EXPECT_EQ(a->Call({79, 4, sa, id}).back(), 0);  // again: still a's
  EXPECT_NE(b->Call({78, 4, id, sb}).back(), 0);
  EXPECT_NE(b->Call({79, 4, sb, id}).back(), 0);
  a->Call({81, 3, sa});
  EXPECT_EQ(b->Call({79, 4, sb, id}).back(), 0);
  b.reset();  // a closed connection frees its locks
  for (int i = 0; i < 100 && a->Call({78, 4, id, sa}).back() != 0; ++i) usleep(10000);
  EXPECT_EQ(a->Call({78, 4, id, sa}).back(), 0);
}

TEST_F(UpServerTest, ChangedIdsReachOtherSessionsOnceInPages) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const std::int32_t sa = a->Call({82, 2}).at(2);
  b->Call({82, 2});
  a->Call({101, 2});
  a->Call({104, 8, 0x00010001, 1, 0x00010002, 1, 0x00010003, 1});
  a->Call({81, 3, sa});
  a->Call({102, 2});

  EXPECT_EQ(a->Call({105, 4, 0, 2000}), (Words{4, 4, 0, 0}));  // own changes are not listed
  Words p = b->Call({105, 4, 0, 2});
  EXPECT_EQ(p, (Words{4, 8, 2, 1, 0x00010001, sa, 0x00010002, sa}));
  p = b->Call({105, 4, 2, 2});
  EXPECT_EQ(p, (Words{4, 6, 3, 0, 0x00010003, sa}));
  EXPECT_EQ(b->Call({105, 4, 0, 2000}), (Words{4, 4, 0, 0}));
}

TEST_F(UpServerTest, MalformedRequestsGetErrorAnswersAndOversizedOnesCloseTheConnection) {
  auto c = LoggedIn();
  const Words bad[] = {
      {1, 5, 0x00010001, 100, 0},  // more values announced than sent
      {32, 3, 0x00010001},         // arguments missing
      {30, 3, 0x00777777},         // unknown object
      {999, 3, 1},                 // unknown request
  };
  for (const Words& w : bad) {
    const Words a = c->Call(w);
    ASSERT_FALSE(a.empty()) << w[0];
    EXPECT_EQ(a[0], w[0]);
    EXPECT_EQ(a.back(), -1);
    EXPECT_EQ(a[1], static_cast<std::int32_t>(a.size()));
  }
  EXPECT_EQ(c->Call({70, 2}).at(2), 7);  // still served

  const std::int32_t huge[2] = {70, UpBufferWords + 1};
  ASSERT_EQ(UpWireSend(c->Fd(), huge, 2), 0);
  EXPECT_TRUE(c->PeerClosed());
}

TEST(UpWire, TextPackingAndServiceLookup) {
  EXPECT_EQ(UpPack("abc"), (Words{0x61626320}));
  EXPECT_EQ(UpUnpack(Concat({Packed("PAVE"), {0x20202020}}).data(), 8), "PAVE");
  EXPECT_EQ(UpUnpack(Packed("ABCDEFG").data(), 5), "ABCDE");

  const std::string file =
      (std::filesystem::temp_directory_path() / ("nv_services_" + std::to_string(getpid())))
          .string();
  std::ofstream(file) << "# test services\n"
                         "korv 7001/udp localhost\n"
                         "korv 7002/tcp localhost other # upstream\n"
                         "alias-only 7003/tcp\n"
                         "bad 70x/tcp localhost\n"
                         "tavo 7004/tcp 127.0.0.1 korv2\n";
  const struct {
    const char* name;
    int result, port;
    const char* host;
  } cases[] = {{"korv", 0, 7002, "localhost"},
               {"korv2", 0, 7004, "127.0.0.1"},
               {"alias-only", 0, 7003, ""},
               {"bad", 1, 0, ""},
               {"nothing", 1, 0, ""}};
  for (const auto& c : cases) {
    UpService s;
    EXPECT_EQ(UpServiceLookup(file, c.name, s), c.result) << c.name;
    EXPECT_EQ(s.port, c.port) << c.name;
    EXPECT_EQ(s.host, c.host) << c.name;
  }
  std::filesystem::remove(file);
  UpService s;
  EXPECT_EQ(UpServiceLookup(file, "korv", s), 1);
}

TEST_F(UpServerTest, ClassSlotsThatCannotFitOneAnswerGetAnErrorNotACut) {
  auto c = LoggedIn();
  Words whole = c->Call({100, 2});
  ASSERT_EQ(whole.at(0), 4);
  EXPECT_EQ(whole.at(3), 5);
  {
    UpStore s(path_, UpOpen::kExisting);
    s.Begin();
    for (int slot = 5; slot < 8190; ++slot)
      s.SetClassSlot(slot, 0x00200000u + static_cast<UpId>(slot));
    s.Commit();
  }
  whole = c->Call({100, 2});
  ASSERT_EQ(whole.at(0), 4);
  // As many pairs as one message holds: all of them come.
  EXPECT_EQ(whole.at(3), 8190);
  EXPECT_EQ(whole.size(), static_cast<std::size_t>(UpBufferWords));
  {
    UpStore s(path_, UpOpen::kExisting);
    s.SetClassSlot(8190, 0x00300000u);
  }
  const Words refused = c->Call({100, 2});
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.at(0), 100);
  EXPECT_EQ(refused.back(), -1);
}

TEST_F(UpServerTest, ConcurrentSessionsCommitWithoutLosingWrites) {
  constexpr int kSessions = 4, kCommits = 15;
  std::vector<std::vector<std::int32_t>> made(kSessions);
  std::vector<std::thread> threads;
  for (int t = 0; t < kSessions; ++t) {
    threads.emplace_back([this, t, &made] {
      RawClient c(server_->Port());
      if (!c.Connected() || c.Login("alice").size() != 60) return;
      const std::int32_t sid = c.Call({82, 2}).at(2);
      for (int i = 0; i < kCommits; ++i) {
        const std::int32_t id = c.Call({5, 2}).at(2);
        const Words steps[] = {
            {8, 4, id, 1042}, {101, 2},     {8, 4, id, 2}, {1, 6, id, 1, t * 1000 + i, 0},
            {104, 4, id, 1},  {81, 3, sid}, {102, 2}};
        for (const Words& w : steps)
          if (c.Call(w).at(0) != 4) return;
        made[static_cast<std::size_t>(t)].push_back(id);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  UpStore s(path_, UpOpen::kExisting);
  std::set<std::int32_t> ids;
  for (int t = 0; t < kSessions; ++t) {
    ASSERT_EQ(made[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kCommits))
        << "session " << t;
    for (int i = 0; i < kCommits; ++i) {
      const std::int32_t id = made[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      EXPECT_TRUE(ids.insert(id).second) << "id given twice: " << id;
      EXPECT_EQ(s.ValuesOf(static_cast<UpId>(id)), (Words{t * 1000 + i}));
    }
  }
}

TEST_F(UpServerTest, ASecondServerOfTheBaseIsRefusedUntilTheFirstStops) {
  auto a = LoggedIn("alice");
  const std::int32_t sa = a->Call({82, 2}).at(2);
  ASSERT_EQ(a->Call({79, 4, sa, 0x00010001}).back(), 0);
  std::vector<std::string> lines;
  UpServerHooks hooks;
  hooks.log = [&lines](const std::string& line) { lines.push_back(line); };
  UpServer second(path_, hooks);
  ASSERT_EQ(second.Start("127.0.0.1", 0), 1);
  EXPECT_EQ(second.Error(), "base " + path_ + " is in use by another server: not started");
  // The first one's lock is still its own.
  EXPECT_TRUE(lines.empty());
  auto b = LoggedIn("bob");
  const std::int32_t sb = b->Call({82, 2}).at(2);
  EXPECT_NE(b->Call({79, 4, sb, 0x00010001}).back(), 0);
  a.reset();
  b.reset();
  server_->Stop();
  EXPECT_EQ(second.Start("127.0.0.1", 0), 0) << second.Error();
  second.Stop();
}

TEST_F(UpServerTest, SessionNumbersAreNeverGivenTwiceAndALoginWritesNothing) {
  const fs::path wal = path_ + "-wal";
  std::set<std::int32_t> given;
  std::int32_t highest = 0;
  for (int run = 0; run < 3; ++run) {
    const std::uintmax_t before = fs::file_size(wal);
    for (int i = 0; i < 5; ++i) {
      auto c = LoggedIn(i % 2 ? "alice" : "bob");
      const std::int32_t sid = c->Call({82, 2}).at(2);
      EXPECT_GT(sid, highest) << "run " << run;
      EXPECT_TRUE(given.insert(sid).second) << sid;
      highest = std::max(highest, sid);
    }
    // Nothing of a login reached the base's log.
    EXPECT_EQ(fs::file_size(wal), before) << "run " << run;
    // A stop is no different from a crash here: the numbers were reserved before any was given.
    server_->Stop();
    ASSERT_EQ(server_->Start("127.0.0.1", 0), 0) << server_->Error();
  }
}

}  // namespace upserver_test
}  // namespace
