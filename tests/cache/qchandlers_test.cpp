// Client requests through the whole cache server, grouped by what they work on: the directory,
// the tables, objects and their changes, names, dates, and the requests relayed upstream.
#include "session_fixture.h"

namespace {
namespace qchandlers_test {

using namespace cachetest;

namespace {

constexpr UpId kSlot0 = 0x00200000u;
constexpr UpId kPave = 0x00200005u;  // the pave of class slot 5
constexpr int kPaveRelations = 8100;
constexpr int kSlots = 4500;

int32_t W(UpId id) { return static_cast<int32_t>(id); }

Words Packed(const std::string& text) {
  Words out((text.size() + 3) / 4, 0x20202020);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int shift = 24 - 8 * static_cast<int>(i % 4);
    auto w = static_cast<uint32_t>(out[i / 4]);
    w = (w & ~(0xFFu << shift)) |
        (static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << shift);
    out[i / 4] = static_cast<int32_t>(w);
  }
  return out;
}

std::string TextOf(const Words& w, std::size_t at, int32_t length) {
  std::string s;
  for (int32_t i = 0; i < length; ++i)
    s += static_cast<char>(
        (static_cast<uint32_t>(w.at(at + static_cast<std::size_t>(i / 4))) >> (24 - 8 * (i % 4))) &
        0xFF);
  return s;
}

// code, 0, id, length, packed text, 0 (the length word filled in).
Words TextRequest(int32_t code, UpId id, const std::string& text) {
  Words w{code, 0, W(id), static_cast<int32_t>(text.size())};
  for (int32_t p : Packed(text)) w.push_back(p);
  w.push_back(0);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// code, 0, length, packed text, 0, 0: the search by name.
Words SearchRequest(const std::string& text) {
  Words w{27, 0, static_cast<int32_t>(text.size())};
  for (int32_t p : Packed(text)) w.push_back(p);
  w.push_back(0);
  w.push_back(0);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

class Handlers : public CacheSession {
 protected:
  void Seed() override {
    CacheSession::Seed();
    UpStore s(base_, UpOpen::kCreate);
    s.Begin();
    for (int slot = 21; slot < kSlots; ++slot)
      s.SetClassSlot(slot, kSlot0 + static_cast<UpId>(slot));
    s.AddObject(kPave, UpTypePave);
    for (int i = 0; i < kPaveRelations; ++i)
      s.AddRelation(kPave, 0x40100000 + i % 7, 0x00600000u + static_cast<UpId>(i));
    s.Commit();
  }
  // Stand-in requests of one client request, after clearing the earlier ones.
  std::vector<int> UpstreamOf(TestClient& c, const Words& request, Words* reply = nullptr) {
    UpstreamRequests();
    const Words r = c.Request(request);
    if (reply != nullptr) *reply = r;
    return UpstreamRequests();
  }
};

}  // namespace

TEST_F(Handlers, DirectoryRequestsAnswerFromTheSessionDirectory) {
  auto c = LoggedIn();
  UpstreamRequests();
  // Three ranges are listed; the last one, which holds the root pave, is not.
  EXPECT_EQ(c->Request({64, 2}), (Words{4, 13, 3, 1027, 1, 2, 6, 1, 4, 16, 0, 0, 0}));
  EXPECT_EQ(c->Request({84, 2}), (Words{4, 8, 100, 200, 1, 3, kSlots, 0}));
  const Words first = c->Request({65, 4, 0, 0});
  ASSERT_EQ(first.size(), 2004u);
  EXPECT_EQ((Words{first[2], first[3]}), (Words{2500, 2000}));
  EXPECT_EQ(first[4], W(kSlot0));
  EXPECT_EQ(first[2003], W(kSlot0 + 1999));
  const Words last = c->Request({65, 4, 0, 4000});
  ASSERT_EQ(last.size(), 504u);
  EXPECT_EQ((Words{last[2], last[3], last[503]}), (Words{0, kSlots, W(kSlot0 + kSlots - 1)}));
  EXPECT_EQ(c->Request({88, 5, 1, 0, 0}), (Words{4, 5, 1, W(kSlot0), 0}));
  // A slot that is not valid: the request comes back with its last word 0.
  EXPECT_EQ(c->Request({88, 5, kSlots + 2, 9, 9}), (Words{4, 5, kSlots + 2, 9, 0}));
  // Range 2 starts at slot 1.
  EXPECT_EQ(c->Request({76, 6, 2, 1, 0, 0}), (Words{4, 6, 2, 1, W(kSlot0 + 1), 0}));
  // A range number that names no range answers "none".
  EXPECT_EQ(c->Request({76, 6, 9, 1, 0, 0}), (Words{4, 6, 9, 1, 0, 1}));
  EXPECT_TRUE(UpstreamRequests().empty());
  EXPECT_EQ(c->Request({105, 2}), (Words{4, 2}));
  const Words slots = c->Request({100, 2});
  ASSERT_GE(slots.size(), 4u);
  EXPECT_EQ(slots[0], 4);
  EXPECT_EQ(slots[3], kSlots);
  EXPECT_EQ(UpstreamRequests(), (std::vector<int>{100}));
}

TEST_F(Handlers, ContentsListAtMost8000Pairs) {
  auto c = LoggedIn();
  Words reply;
  // A pave that the directory knows lists without asking for the session's changes first.
  const std::vector<int> asked = UpstreamOf(*c, {62, 7, W(kPave), 1, 10000, 0, 0}, &reply);
  ASSERT_EQ(reply.size(), 2u * 8000 + 7);
  EXPECT_EQ(reply[5], 8000);
  EXPECT_EQ((Words{reply[6], reply[7]}), (Words{0x00600000, 0x40100000}));
  EXPECT_EQ(reply.back(), 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 105), 0) << ::testing::PrintToString(asked);
  // From pair 8001 on, the rest.
  reply = c->Request({62, 7, W(kPave), 8001, 10000, 0, 0});
  EXPECT_EQ(reply[5], kPaveRelations - 8000);
  // Any other container asks for the changes first.
  EXPECT_EQ(UpstreamOf(*c, {62, 7, W(kRoad), 1, 10, 0, 0}, &reply), (std::vector<int>{38, 105}));
  EXPECT_EQ(reply, (Words{4, 7, W(kRoad), 1, 10, 0, 0}));
}

TEST_F(Handlers, TableRequestsFindTablesByTypeCode) {
  auto c = LoggedIn();
  struct Case {
    Words request;
    Words reply;
  };
  const std::vector<Case> cases = {
      {{45, 5, 1041, 1, 0}, {4, 5, 1041, 1, 0x00400001}},
      {{45, 5, 1027, 2, 0}, {4, 5, 1027, 2, W(kSlot0 + 1)}},
      {{45, 5, 9999, 1, 0}, {4, 5, 9999, 1, 0}},
      {{85, 5, 9999, 0, 0}, {4, 5, 9999, 0, 0}},
      {{85, 5, 1041, 0, 0}, {4, 5, 1041, 0, 0}},
      {{8, 5, 0, 1027, 0}, {4, 5, 0, 1027, -1}},  // paves are never made
      {{8, 5, 0, 9999, 0}, {4, 5, 0, 9999, -1}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(c->Request(k.request), k.reply) << k.request[0] << " " << k.request[2];
  // The class objects, newest first.
  const Words cls = c->Request({45, 5, 1040, 1, 0});
  EXPECT_TRUE(cls[4] == 0x00300001 || cls[4] == 0x00300002);
}

TEST_F(Handlers, NewMemberIsWrittenAtCommitAsANewObject) {
  auto c = LoggedIn();
  Words made;
  EXPECT_EQ(UpstreamOf(*c, {8, 5, 0, 2, 0}, &made), (std::vector<int>{5, 8}));
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[3], 2);
  const UpId id = static_cast<UpId>(made[2]);
  ASSERT_NE(id, 0u);
  // The new object comes first in the enumeration of the base.
  EXPECT_EQ(c->Request({41, 4, 0, 0}), (Words{4, 4, 0, W(id)}));
  // Made in the cache, the upstream only reserved the id; values make it an object of its class.
  ASSERT_EQ(c->Request({1, 8, W(id), 3, 5, 6, -1, 0})[0], 4);
  EXPECT_EQ(UpstreamOf(*c, {101, 2}), (std::vector<int>{101, 57, 8, 1, 104, 81, 102, 105}));
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.TypeOf(id), 2);
  EXPECT_EQ(s.ValuesOf(id), (UpWords{5, 6, -1}));
}

TEST_F(Handlers, ControlIdsOfRequest38) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Request({38, 4, W(kRoad), 0}), (Words{4, 4, W(kRoad), 2}));
  EXPECT_EQ(c->Request({38, 4, 0xE7319B, 0}), (Words{4, 4, 0xE7319B, 1}));
  ASSERT_EQ(c->Request(TextRequest(4, kLane, "R7")).back(), 0);
  Words reply;
  EXPECT_EQ(UpstreamOf(*c, {38, 4, 0xE7319C, 0}, &reply),
            (std::vector<int>{101, 52, 4, 104, 81, 102, 105}));
  EXPECT_EQ(reply, (Words{4, 4, 0xE7319C, 1}));
  ASSERT_EQ(c->Request({10, 5, W(kLane), 1, 5})[0], 4);
  EXPECT_EQ(UpstreamOf(*c, {38, 4, 0xE7319D, 0}, &reply), (std::vector<int>{81, 103, 105}));
  EXPECT_EQ(reply, (Words{4, 4, 0xE7319D, 1}));
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.NameOf(kLane), "R7");
  EXPECT_TRUE(s.DataOf(kLane).empty());
}

TEST_F(Handlers, NamesSearchTheSessionChangesBeforeTheUpstream) {
  auto c = LoggedIn();
  const auto found = [&](const std::string& name) {
    return c->Request(SearchRequest(name)).end()[-2];
  };
  EXPECT_EQ(found("R1"), W(kRoad));
  EXPECT_EQ(found("NONE"), 0);
  ASSERT_EQ(c->Request(TextRequest(4, kRoad, "R9")).back(), 0);
  EXPECT_EQ(found("R9"), W(kRoad));  // the session's own change
  EXPECT_EQ(found("R1"), 0);         // given up in the session
  // A name another object carries is refused; the old name stays.
  EXPECT_EQ(c->Request(TextRequest(4, kLane, "R9")).back(), -1);
  EXPECT_EQ(c->Request(TextRequest(4, kHouse, "R2")).back(), -1);
  Words name = c->Request({35, 4, W(kLane), 0});
  EXPECT_EQ(TextOf(name, 4, name[3]), "R2");
  // A name given up by a changed object may be taken.
  EXPECT_EQ(c->Request(TextRequest(4, kLane, "R1")).back(), 0);
  name = c->Request({35, 4, W(kLane), 0});
  EXPECT_EQ(TextOf(name, 4, name[3]), "R1");
}

TEST_F(Handlers, DeletedObjectsAnswerWithAnError) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Request({53, 4, W(kHouse), 9}), (Words{4, 4, W(kHouse), 0}));
  EXPECT_EQ(c->Request({35, 4, W(kHouse), 0}), (Words{35, 4, W(kHouse), -1}));
  EXPECT_TRUE(Logged("Objet " + std::to_string(kHouse) + " supprim"));
  // The relation of the other side went with it.
  EXPECT_EQ(c->Request({44, 6, W(kRoad), 1, 0, 0}), (Words{4, 6, W(kRoad), 1, 0, 0}));
  const std::vector<int> commit = UpstreamOf(*c, {101, 2});
  EXPECT_EQ(commit.front(), 101);
  EXPECT_NE(std::find(commit.begin(), commit.end(), 53), commit.end());
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_FALSE(s.Exists(kHouse));
}

TEST_F(Handlers, DatesAreSetReadAndFormattedInTheCache) {
  auto c = LoggedIn();
  const std::string text = "25/12/1999 13:45:30";
  EXPECT_EQ(c->Request(TextRequest(66, kRoad, text))[0], 4);
  EXPECT_EQ(c->Request({19, 9, W(kRoad), 1, 0, 0, 0, 0, 0}),
            (Words{4, 9, W(kRoad), 1, 0, 1999, 12, 25, 12382}));
  const Words formatted = c->Request({18, 5, W(kRoad), 1, 0});
  ASSERT_GE(formatted.size(), 6u);
  EXPECT_EQ(TextOf(formatted, 5, formatted[4]), "25:12:1999,13:45:28");
  EXPECT_EQ(formatted[1], static_cast<int32_t>((formatted[4] + 3) / 4 + 6));
  EXPECT_EQ(formatted.back(), 0);
  // Dates stay in the cache: the commit writes no date.
  EXPECT_EQ(UpstreamOf(*c, {101, 2}), (std::vector<int>{101, 104, 81, 102, 105}));
}

TEST_F(Handlers, RecordOfRequest99HoldsDataThenValues) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Request({99, 3, W(kRoad)}),
            (Words{4, 18, W(kRoad), 1, 2, 3, 11, 12, 13, 7, 2, 4, 0x10000000, 4, 7, 8, -1, 0}));
  // A mark has no record.
  EXPECT_EQ(c->Request({99, 4, 0x00400001, 0}), (Words{4, 4, 0x00400001, -1}));
}

TEST_F(Handlers, WritabilityRequestsCarryTheSession) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const int32_t sa = a->Request({82, 3, 0})[2];
  EXPECT_EQ(a->Request({78, 5, W(kRoad), 0, 0}), (Words{4, 5, W(kRoad), sa + 1, 0}));
  EXPECT_EQ(a->Request({79, 5, 0, W(kRoad), 0}), (Words{4, 5, 0, W(kRoad), 0}));
  // Alice holds it now.
  EXPECT_EQ(b->Request({78, 5, W(kRoad), 0, 0}), (Words{4, 5, W(kRoad), 0, 1}));
  EXPECT_EQ(b->Request({79, 5, 0, W(kRoad), 0}), (Words{79, 5, 0, W(kRoad), -1}));
}

TEST_F(Handlers, RelayedRequestsGoUpstreamAsTheyAre) {
  auto c = LoggedIn();
  Words reply;
  EXPECT_EQ(UpstreamOf(*c, {24, 4, 1040, 0}, &reply), (std::vector<int>{24}));
  EXPECT_EQ(reply, (Words{4, 4, 1040, 2}));
  // Request 72: two class names; the answer's numbers follow the names.
  Words named{72, 9, 0, 0, 0};
  for (const std::string& n : {std::string("ROUTE   "), std::string("BATI    ")})
    for (int32_t p : Packed(n)) named.push_back(p);
  EXPECT_EQ(UpstreamOf(*c, named, &reply), (std::vector<int>{72}));
  ASSERT_EQ(reply.size(), 10u);
  EXPECT_EQ(reply[9], 2 | (1 << 16));
}

TEST_F(Handlers, ComponentNumbersOfRequest73) {
  auto c = LoggedIn();
  Words request{73, 0, 0, 0, 0};
  for (const std::string& n :
       {std::string("BATI    "), std::string("ROUTE   "), std::string("PONT    ")})
    for (int32_t p : Packed(n)) request.push_back(p);
  request[1] = static_cast<int32_t>(request.size());
  const Words reply = c->Request(request);
  // (3 + 1) / 2 + 2 * 3 + 5 words: the names as sent, then BATI (number 1) is name 1 and ROUTE
  // (number 2) name 2, the halves of each word exchanged.
  ASSERT_EQ(reply.size(), 13u);
  EXPECT_EQ(reply[11], (1 << 16) | 2);
  EXPECT_EQ(reply[12], 0);
  // Dumped at start-up and again for the request.
  const std::string dump = "indirection des composants\nBATI = 1\nROUTE = 2\n";
  const std::size_t first = file_.str().find(dump);
  ASSERT_NE(first, std::string::npos) << file_.str();
  EXPECT_NE(file_.str().find(dump, first + 1), std::string::npos) << file_.str();
}

TEST_F(Handlers, RelationSonAndNameChangesReachTheBaseAtCommit) {
  auto c = LoggedIn();
  struct Step {
    const char* what;
    Words request;
  };
  const std::vector<Step> steps = {
      {"relate lane and house", {7, 5, W(kLane), 0x40000009, W(kHouse)}},
      {"unrelate road and house", {55, 5, W(kRoad), 0, W(kHouse)}},
      {"house becomes a son of the lane", {2, 4, W(kLane), W(kHouse)}},
      {"lane leaves the road", {51, 3, W(kLane)}},
      {"the road's name is cleared", {52, 3, W(kRoad)}},
  };
  for (const Step& s : steps) {
    const Words reply = c->Request(s.request);
    ASSERT_FALSE(reply.empty()) << s.what;
    EXPECT_EQ(reply[0], 4) << s.what;
    EXPECT_NE(reply.back(), -1) << s.what;
  }
  // The cache answers with the changes before the commit.
  EXPECT_EQ(c->Request({28, 4, W(kHouse), 0}), (Words{4, 4, W(kHouse), W(kLane)}));
  EXPECT_EQ(c->Request({28, 4, W(kLane), 0}), (Words{4, 4, W(kLane), 0}));
  EXPECT_EQ(c->Request({44, 6, W(kHouse), 1, 0, 0}),
            (Words{4, 6, W(kHouse), 1, 0x40000009, W(kLane)}));
  {
    UpStore s(base_, UpOpen::kExisting);
    EXPECT_EQ(s.FatherOf(kLane), kRoad);
  }
  ASSERT_EQ(c->Request({101, 2})[0], 4);
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.FatherOf(kHouse), kLane);
  EXPECT_EQ(s.FatherOf(kLane), 0u);
  EXPECT_EQ(s.NameOf(kRoad), "");
  const std::vector<UpRelation> house = s.Relations(kHouse, 1, 10);
  ASSERT_EQ(house.size(), 1u);
  EXPECT_EQ(house[0].other, kLane);
  EXPECT_EQ(house[0].kind, 0x40000009);
  EXPECT_TRUE(s.Relations(kRoad, 1, 10).empty());
}

}  // namespace qchandlers_test
}  // namespace
