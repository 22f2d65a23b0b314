// Cached objects against the stand-in upstream: attributes loaded once and only when read,
// changes kept in the cache, the exact requests of a commit, values restored by a rollback, and
// the reference counts that keep objects alive (checked under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cache/qcbase.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcobjkinds.h"
#include "cache/qctable.h"
#include "cache_fixture.h"

namespace {
namespace qcobject_test {

using namespace cachebase;

namespace {

int Thrown(const std::function<void()>& request) {
  try {
    request();
  } catch (const QCMes& m) {
    return m.Number();
  }
  return 0;
}

std::vector<uint32_t> Others(QCObject* o) {
  std::vector<uint32_t> others;
  int32_t kind = 0;
  uint32_t other = 0;
  for (int n = 1; o->GetRelation(n, kind, other) == 1; ++n, kind = 0) others.push_back(other);
  return others;
}

std::vector<int> States(const QCObject& o) {
  std::vector<int> s;
  for (int n = 0; n < kQCAttrCount; ++n) s.push_back(o.Attr(n).state);
  return s;
}

}  // namespace

using CachedObject = CacheSession;

TEST_F(CachedObject, AttributesLoadOnceAndOnlyWhenRead) {
  Start();
  server_->ClearRequests();
  QCObject* road = cache_->GetObject(kRoad, true);
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetKind(), kQCMemberKind);
  EXPECT_EQ(road->GetTypeCode(), 2);
  EXPECT_EQ(States(*road), std::vector<int>(8, kQCNotLoaded));
  EXPECT_EQ(Requests(), (std::vector<int>{38}));

  // Each read asks once; a second read is answered from the cache.
  const struct {
    const char* what;
    std::function<void()> read;
    std::vector<int> requests;
  } reads[] = {
      {"values",
       [&] {
         EXPECT_EQ(road->GetValues(0, 100), (Words{2, 4, 0x10000000, 4, 7, 8, -1}));
       },
       {32}},
      {"name", [&] { EXPECT_EQ(road->GetName(), "R1"); }, {35}},
      {"relations",
       [&] {
         int32_t kind = 0;
         uint32_t other = 0;
         EXPECT_EQ(road->GetRelation(2, kind, other), 1);
         EXPECT_EQ(kind, 0x40000006);
         EXPECT_EQ(other, kLane);
       },
       {44, 44, 44, 44}},
      {"sons", [&] { EXPECT_EQ(road->GetSon(2), kHouse); }, {42, 42, 42}},
      {"father", [&] { EXPECT_EQ(road->GetFather(), 0u); }, {28}},
      {"data",
       [&] {
         EXPECT_EQ(road->GetData(), (Words{11, 12, 13}));
       },
       {30}},
      {"date 1", [&] { EXPECT_GE(road->GetDate(1)[0], 2000); }, {19}},
      {"date 2", [&] { EXPECT_GE(road->GetDate(2)[0], 2000); }, {19}},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.what);
    server_->ClearRequests();
    r.read();
    r.read();
    EXPECT_EQ(Requests(), r.requests);
  }
  EXPECT_EQ(States(*road), std::vector<int>(8, kQCClean));

  // A member with one point has a zero-size envelope at it.
  EXPECT_EQ(road->GetEnvelope(), (std::array<int32_t, 4>{7, 8, 7, 8}));
  EXPECT_EQ(static_cast<QCMemberObject*>(road)->GeometryKind(), 1);
  // Values from a position past the end give nothing.
  EXPECT_TRUE(road->GetValues(7, 5).empty());
  EXPECT_EQ(road->GetValues(5, 10), (Words{8, -1}));
}

TEST_F(CachedObject, RelationsMatchByKindAndSkipRemovedPairs) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  const struct {
    int n;
    int32_t kind;
    int found;
    int32_t fullKind;
    uint32_t other;
  } cases[] = {
      {1, 0, 1, 0x40000005, kHouse},
      {2, 0, 1, 0x40000006, kLane},
      {3, 0, 1, 0x40200000, kSchema},
      {4, 0, 0, 0, 0},
      {1, 5, 1, 0x40000005, kHouse},
      {1, 6, 1, 0x40000006, kLane},
      {2, 5, 0, 0, 0},
      {1, 7, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t kind = c.kind;
    uint32_t other = 0;
    EXPECT_EQ(road->GetRelation(c.n, kind, other), c.found) << c.n << " " << c.kind;
    if (c.found != 0) {
      EXPECT_EQ(kind, c.fullKind);
      EXPECT_EQ(other, c.other);
    }
  }
  road->RemoveRelation(0, kHouse);
  int32_t kind = 0;
  uint32_t other = 0;
  EXPECT_EQ(road->GetRelation(1, kind, other), 1);
  EXPECT_EQ(other, kLane);
  EXPECT_EQ(Thrown([&] { road->AddRelation(0x40000001, 0x00777777u); }), kQCMesUnknownId);
}

TEST_F(CachedObject, CommitSendsEachObjectsChangesInTheUpstreamOrder) {
  Start();
  QCTable* routes = cache_->FindTable(2);
  ASSERT_NE(routes, nullptr);
  server_->ClearRequests();
  QCObject* fresh = routes->MakeNewObject();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Requests(), (std::vector<int>{5, 8}));
  fresh->AddRef();  // the test keeps it past the commit
  const uint32_t id = fresh->Id();
  EXPECT_TRUE(fresh->IsNew());
  // Its values until it gets some: type code, header of no geometry, nothing upstream asked.
  EXPECT_EQ(fresh->GetValues(0, 10), (Words{2, 4, 0x08020000, 4, -1}));
  EXPECT_EQ(fresh->GetDate(1), fresh->GetDate(2));
  EXPECT_EQ(Requests(), (std::vector<int>{5, 8}));

  const Words values{2, 4, 0x10000000, 4, 1, 2, -1};
  fresh->SetValues(values);
  fresh->AddRelation(0x40000009, kHouse);
  QCObject* road = cache_->GetObject(kRoad, true);
  road->AddSon(id);
  fresh->SetData(Words{5, 6});
  fresh->SetName("R3");
  QCObject* house = cache_->GetObject(kHouse, true);
  house->RemoveRelation(0x40000005, kRoad);
  house->ClearName();
  QCObject* lane = cache_->GetObject(kLane, true);
  lane->Delete();
  EXPECT_TRUE(lane->IsDeleted());

  server_->ClearRequests();
  cache_->Commit();
  EXPECT_EQ(Requests(), (std::vector<int>{
                            101, 53,  104,       // the deleted lane first
                            55,  55,  104,       // road: two pairs gone (it has the smaller id)
                            7,   52,  4,   104,  // house: the new pair, its name cleared
                            57,  8,   1,   51,  2, 10, 4, 104,  // the new object
                            104,                                // the root pave gathered it
                            81,  102,
                        }));
  EXPECT_EQ(cache_->ChangedMap().Count(), 0);
  EXPECT_EQ(cache_->GetObject(kLane, false), nullptr);  // nothing kept it

  // Committed: clean, except what was never set on the new object.
  EXPECT_EQ(States(*fresh), (std::vector<int>{kQCClean, kQCClean, kQCNew, kQCClean, kQCClean,
                                              kQCClean, kQCNew, kQCClean}));
  EXPECT_EQ(fresh->RefCount(), 2);  // the test and the root pave's list
  fresh->Release();

  UpStore s = Stored();
  EXPECT_FALSE(s.Exists(kLane));
  EXPECT_EQ(s.TypeOf(id), 2);
  EXPECT_EQ(s.ValuesOf(id), values);
  EXPECT_EQ(s.DataOf(id), (Words{5, 6}));
  EXPECT_EQ(s.NameOf(id), "R3");
  EXPECT_EQ(s.FatherOf(id), kRoad);
  EXPECT_EQ(s.NameOf(kHouse), "");
  std::vector<uint32_t> houseOthers, roadOthers;
  for (int n = 1; auto r = s.NthRelation(kHouse, n); ++n) houseOthers.push_back(r->other);
  for (int n = 1; auto r = s.NthRelation(kRoad, n); ++n) roadOthers.push_back(r->other);
  EXPECT_EQ(houseOthers, (std::vector<uint32_t>{kSchema, id}));
  EXPECT_EQ(roadOthers, (std::vector<uint32_t>{kSchema}));
}

TEST_F(CachedObject, RollbackRestoresTheValuesSavedAtTheFirstChange) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  road->AddRef();  // a committed or rolled-back object goes with its last reference
  const Words original = road->GetValues(0, 100);
  road->SetValues(Words{2, 4, 0x10000000, 4, 50, 60, -1});
  road->SetValues(Words{2, 4, 0x10000000, 4, 70, 80, -1});
  EXPECT_EQ(road->GetEnvelope(), (std::array<int32_t, 4>{70, 80, 70, 80}));
  EXPECT_EQ(road->Attr(kQCValues).Saved().size(), original.size());

  QCTable* routes = cache_->FindTable(2);
  const uint32_t freshId = routes->MakeNewObject()->Id();
  server_->ClearRequests();
  cache_->Rollback();
  EXPECT_EQ(Requests(), (std::vector<int>{81, 103}));

  server_->ClearRequests();
  EXPECT_EQ(road->GetValues(0, 100), original);
  EXPECT_EQ(road->GetEnvelope(), (std::array<int32_t, 4>{7, 8, 7, 8}));
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(road->Attr(kQCValues).state, kQCClean);
  EXPECT_FALSE(road->IsModified());
  EXPECT_EQ(cache_->ChangedMap().Count(), 0);
  EXPECT_EQ(cache_->GetObject(freshId, false), nullptr);  // the new object went with its changes
  EXPECT_EQ(Stored().ValuesOf(kRoad), original);
  road->Release();
}

TEST_F(CachedObject, DeletingAnObjectChangesEveryObjectRelatedToIt) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  road->Delete();
  EXPECT_TRUE(road->IsDeleted());
  QCObject* house = cache_->GetObject(kHouse, false);
  QCObject* lane = cache_->GetObject(kLane, false);
  QCObject* schema = cache_->GetObject(kSchema, false);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(lane, nullptr);
  ASSERT_NE(schema, nullptr);
  for (QCObject* o : {house, lane, schema}) o->AddRef();
  EXPECT_EQ(Others(house), (std::vector<uint32_t>{kSchema}));
  EXPECT_TRUE(Others(lane).empty());
  EXPECT_EQ(Others(schema), (std::vector<uint32_t>{kHouse}));
  for (QCObject* o : {house, lane, schema}) {
    EXPECT_TRUE(o->IsModified()) << o->Id();
    EXPECT_NE(cache_->FindEntry(o->Id()), nullptr);
  }
  EXPECT_EQ(house->GetFather(), 0u);
  EXPECT_EQ(lane->GetFather(), 0u);
  // Rolled back, every one of them reads as before.
  cache_->Rollback();
  EXPECT_EQ(house->GetFather(), kRoad);
  EXPECT_EQ(lane->GetFather(), kRoad);
  EXPECT_EQ(Others(house), (std::vector<uint32_t>{kRoad, kSchema}));
  EXPECT_EQ(Others(lane), (std::vector<uint32_t>{kRoad}));
  EXPECT_EQ(Others(schema), (std::vector<uint32_t>{kRoad, kHouse}));
  for (QCObject* o : {house, lane, schema}) o->Release();
  road = cache_->GetObject(kRoad, true);
  EXPECT_FALSE(road->IsDeleted());
  EXPECT_EQ(road->GetSon(1), kLane);
}

TEST_F(CachedObject, RefusedWritabilityThrows18BeforeAnythingChanges) {
  Start();
  // Another live session holds the object.
  UpStore other(base_, UpOpen::kExisting);
  ASSERT_TRUE(other.TakeLock(kHouse, other.ReserveSessions(1)));
  QCObject* house = cache_->GetObject(kHouse, true);
  EXPECT_EQ(house->GetValues(0, 10), (Words{1, 2}));
  EXPECT_EQ(Thrown([&] { house->SetValues(Words{9}); }), kQCMesNotWritable);
  EXPECT_EQ(Thrown([&] { house->Delete(); }), kQCMesNotWritable);
  EXPECT_EQ(house->GetValues(0, 10), (Words{1, 2}));
  EXPECT_FALSE(house->IsModified());
  EXPECT_EQ(cache_->TestWritable(kHouse), 0);
  EXPECT_EQ(cache_->TestWritable(kRoad), 1);
}

TEST_F(CachedObject, DatesReadAndWriteInFourSecondUnits) {
  const struct {
    const char* text;
    std::array<int32_t, 4> words;
    const char* back;
  } cases[] = {
      {"25/12/1999 13:45:30", {1999, 12, 25, 12382}, "25:12:1999,13:45:28"},
      {"01/01/2000 00:00:03", {2000, 1, 1, 0}, "1:1:2000,0:0:0"},
      {"31-07-2024T23:59:59", {2024, 7, 31, 21599}, "31:7:2024,23:59:56"},
      {"05/06/2007", {2007, 6, 5, 0}, "5:6:2007,0:0:0"},
      {"", {0, 0, 0, 0}, "0:0:0,0:0:0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QCObject::ParseDate(c.text), c.words) << c.text;
    EXPECT_EQ(QCObject::DateText(c.words), c.back) << c.text;
  }
}

TEST_F(CachedObject, DateChangesStayInTheCache) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  road->SetDate1("25/12/1999 13:45:30");
  EXPECT_EQ(road->GetDate(1), (std::array<int32_t, 4>{1999, 12, 25, 12382}));
  EXPECT_EQ(road->FormatDate(1), "25:12:1999,13:45:28");
  server_->ClearRequests();
  cache_->Commit();
  EXPECT_EQ(Requests(), (std::vector<int>{101, 104, 81, 102}));
}

TEST_F(CachedObject, MemberEnvelopeFollowsTheValueHeader) {
  Start();
  QCObject* shed = cache_->GetObject(kShed, true);
  auto* member = static_cast<QCMemberObject*>(shed);
  const struct {
    const char* what;
    Words values;
    std::array<int32_t, 4> envelope;
    int kind;
  } cases[] = {
      {"one point", {1, 4, 0x10000007, 4, -3, 9, -1}, {-3, 9, -3, 9}, 1},
      {"two parts",
       {1, 4, 0x20000002, 4, 2, 0, 10, 5, 7, 3, 1, 2, 4, 6, 8, 9, -1},
       {0, 5, 10, 9},
       5},
      {"part longer than the words", {1, 4, 0x20000001, 4, 9, 1, 2}, {0, 0, 0, 0}, 0},
      {"no geometry", {1, 4, 0x30000000, 4, -1}, {0, 0, 0, 0}, 0},
      {"too short", {1}, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shed->SetValues(c.values);
    EXPECT_EQ(shed->GetEnvelope(), c.envelope);
    EXPECT_EQ(member->GeometryKind(), c.kind);
  }
  EXPECT_EQ(member->HeaderLow(), 0);
  shed->SetValues(cases[0].values);
  EXPECT_EQ(member->HeaderLow(), 7);

  // Headers and counts that promise more words than there are are read only as far as the words go.
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 500; ++round) {
    Words values(next() % 12);
    for (int32_t& w : values) w = static_cast<int32_t>(next());
    if (values.size() > 2) values[2] = static_cast<int32_t>((next() % 3) << 28 | (next() % 5));
    shed->SetValues(values);
    EXPECT_GE(member->GeometryKind(), 0);
  }
}

TEST_F(CachedObject, NewGeometryIsGatheredByTheRootPave) {
  Start();
  QCObject* root = cache_->Base()->RootPave();
  QCObject* shed = cache_->GetObject(kShed, true);
  shed->SetValues(Words{1, 4, 0x10000000, 4, 3, 4, -1});
  shed->SetValues(Words{1, 4, 0x10000000, 4, 5, 6, -1});  // already gathered
  std::vector<std::pair<uint32_t, int32_t>> out;
  EXPECT_EQ(root->ListContents(out, 0, 10, {}), 1);
  // Without a pave extent the cells are 0, 0, 31, 31 and the outside flag is set.
  const int32_t word = 0x40000000 | (1 << 20) | (31 << 5) | 31;
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, int32_t>>{{kShed, word}}));
  EXPECT_NE(cache_->FindEntry(kQCRootId), nullptr);
  const auto* container = static_cast<QCContainerObject*>(root);
  EXPECT_TRUE(container->Related().Contains(shed));
  // Rolled back, the root forgets it and drops its reference.
  cache_->Rollback();
  EXPECT_FALSE(container->Related().Contains(shed));
  out.clear();
  EXPECT_EQ(root->ListContents(out, 0, 10, {}), 0);
}

TEST_F(CachedObject, SchemaContentsKeepTheCachesOwnChanges) {
  Start();
  QCObject* schema = cache_->GetObject(kSchema, true);
  EXPECT_EQ(cache_->Kept().Count(), 1);
  server_->ClearRequests();
  // Added before the contents were read: no request yet, the state says so.
  schema->AddRelation(0x40300000, kShed);
  EXPECT_EQ(schema->Attr(kQCRelations).state, kQCRelationsChanged);
  std::vector<std::pair<uint32_t, int32_t>> out;
  schema->ListContents(out, 0, 100, {});
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, int32_t>>{
                     {kRoad, 0x40200000}, {kHouse, 0x40100000}, {kShed, 0x40300000}}));
  EXPECT_EQ(schema->Attr(kQCRelations).state, kQCChanged);
  out.clear();
  schema->ListContents(out, 1, 1, {});
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, int32_t>>{{kHouse, 0x40100000}}));
  // The commit writes only the added pair.
  server_->ClearRequests();
  cache_->Commit();
  const std::vector<int> sent = Requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 7), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 55), 0);
}

TEST_F(CachedObject, ContentsChangedUnreadAreReadWholeAfterTheCommit) {
  Start();
  QCObject* schema = cache_->GetObject(kSchema, true);
  schema->AddRelation(0x40300000, kShed);
  cache_->Commit();
  EXPECT_EQ(schema->Attr(kQCRelations).state, kQCNotLoaded);
  std::vector<std::pair<uint32_t, int32_t>> out;
  schema->ListContents(out, 0, 100, {});
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, int32_t>>{
                     {kRoad, 0x40200000}, {kHouse, 0x40100000}, {kShed, 0x40300000}}));
}

TEST_F(CachedObject, ReferencesKeepObjectsAliveAndTheLastOneFreesThem) {
  Start();
  QCObject* lane = cache_->GetObject(kLane, true);
  QCObject* shed = cache_->GetObject(kShed, true);
  EXPECT_EQ(lane->RefCount(), 0);
  {
    QCObjList list(2);
    list.Add(lane);
    list.Add(shed);
    EXPECT_EQ(lane->RefCount(), 1);
    lane->Delete();  // deleted while the list holds it: still there, now also changed
    EXPECT_TRUE(list.Contains(lane));
    EXPECT_EQ(lane->RefCount(), 2);
    list.Add(cache_->GetObject(kHouse, true));  // past the bound: the oldest leaves
    EXPECT_FALSE(list.Contains(lane));
    EXPECT_EQ(lane->RefCount(), 1);
    EXPECT_TRUE(list.RemoveId(cache_->GetObject(kHouse, false)));
    EXPECT_FALSE(list.RemoveId(lane));
    EXPECT_EQ(cache_->GetObject(kHouse, false), nullptr);  // its last reference went
  }
  EXPECT_EQ(cache_->GetObject(kShed, false), nullptr);  // the list's end freed it
  EXPECT_EQ(cache_->GetObject(kLane, false), lane);
  EXPECT_NE(cache_->GetObject(kRoad, false), nullptr);
  cache_->Rollback();  // the map lets go: nobody holds the lane or the road any more
  EXPECT_EQ(cache_->GetObject(kLane, false), nullptr);
  EXPECT_EQ(cache_->GetObject(kRoad, false), nullptr);
  // An object never referenced stays cached until the session ends.
  EXPECT_NE(cache_->GetObject(kHouse, true), nullptr);
  EXPECT_NE(cache_->GetObject(kHouse, false), nullptr);
}

TEST(WordBuf, SpareArraysAreReusedBeforeAllocating) {
  QCWordBuf::FreeSpares();
  {
    QCWordBuf a;
    a.Reserve(150);
    EXPECT_EQ(a.Capacity(), 200);
    a.Data()[0] = 42;
    a.Reserve(250, 1);
    EXPECT_EQ(a.Capacity(), 300);
    EXPECT_EQ(a.Data()[0], 42);
    EXPECT_EQ(QCWordBuf::SpareCapacities(), (std::pair<int, int>{200, 0}));
    QCWordBuf b;
    b.Reserve(120);  // the 200-word spare is larger: taken
    EXPECT_EQ(b.Capacity(), 200);
    EXPECT_EQ(QCWordBuf::SpareCapacities(), (std::pair<int, int>{0, 0}));
  }
  EXPECT_EQ(QCWordBuf::SpareCapacities(), (std::pair<int, int>{200, 300}));
  QCWordBuf c;
  c.Reserve(500);  // no spare is large enough: the second goes, the first moves down
  EXPECT_EQ(c.Capacity(), 600);
  EXPECT_EQ(QCWordBuf::SpareCapacities(), (std::pair<int, int>{0, 200}));
  c.ReleaseToCache();
  EXPECT_EQ(QCWordBuf::SpareCapacities(), (std::pair<int, int>{600, 200}));
  QCWordBuf::FreeSpares();
}

TEST_F(CachedObject, ChangesOfOtherSessionsDropCleanAttributesOnly) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  QCObject* house = cache_->GetObject(kHouse, true);
  road->AddRef();
  house->AddRef();
  EXPECT_EQ(road->GetValues(0, 100)[4], 7);
  EXPECT_EQ(house->GetName(), "B1");
  house->SetData(Words{77});

  // Another session writes both objects and commits.
  int32_t sid = 0;
  auto otherSession = OtherSession(sid);
  QCClientKorv& other = *otherSession;
  other.Commit();
  other.SetValues(kRoad, Words{2, 4, 0x10000000, 4, 70, 80, -1});
  other.SetName(kHouse, "B2");
  const std::pair<uint32_t, int32_t> written[] = {{kRoad, 1}, {kHouse, 1}};
  other.MarkWritten(written);
  other.Request81(sid);
  other.Rollback();

  server_->ClearRequests();
  cache_->SyncChanges();
  EXPECT_EQ(Requests(), (std::vector<int>{105}));
  EXPECT_EQ(road->Attr(kQCValues).state, kQCNotLoaded);
  EXPECT_EQ(road->GetValues(0, 100), (Words{2, 4, 0x10000000, 4, 70, 80, -1}));
  EXPECT_EQ(road->GetEnvelope(), (std::array<int32_t, 4>{70, 80, 70, 80}));
  EXPECT_EQ(house->GetName(), "B2");
  EXPECT_EQ(house->GetData(), (Words{77}));  // the session's own change stays
  road->Release();
  house->Release();
}

TEST_F(CachedObject, ClassObjectChangesAreCommittedAtOnce) {
  Start();
  QCClassObject* route = cache_->FindClassByNumber(2);
  ASSERT_NE(route, nullptr);
  server_->ClearRequests();
  route->SetName(ClassName("CHEMIN"));
  EXPECT_EQ(route->Name(), "CHEMIN");
  EXPECT_EQ(cache_->FindTable(2), static_cast<QCTable*>(route));
  const std::vector<int> sent = Requests();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<int>(sent.end() - 3, sent.end()), (std::vector<int>{104, 81, 102}));
  EXPECT_EQ(cache_->ChangedMap().Count(), 0);
  EXPECT_EQ(Stored().NameOf(kClassRoute), ClassName("CHEMIN"));
  // Its description texts make its values: count, then each text one character a word.
  EXPECT_EQ(QCClassObject::DescriptionWords({"AB", "C", ""}),
            (Words{2, 3, 'A', 'B', 0, 2, 'C', 0}));
  EXPECT_EQ(QCClassObject::DescriptionWords({"A", "", "D"}),
            (Words{3, 2, 'A', 0, 1, 0, 2, 'D', 0}));
}

TEST_F(CachedObject, ContainerChangesSurviveAReloadOfItsContents) {
  Start();
  QCObject* schema = cache_->GetObject(kSchema, true);
  std::vector<std::pair<uint32_t, int32_t>> out;
  schema->ListContents(out, 0, 100, {});
  schema->AddRelation(0x40300000, kShed);
  schema->RemoveRelation(0, kHouse);

  int32_t sid = 0;
  auto other = OtherSession(sid);
  other->Commit();
  other->AddRelation(kSchema, 0x40400000, kLane);
  const std::pair<uint32_t, int32_t> written[] = {{kSchema, 1}};
  other->MarkWritten(written);
  other->Request81(sid);
  other->Rollback();

  cache_->SyncChanges();
  EXPECT_EQ(schema->Attr(kQCRelations).state, kQCRelationsChanged);
  out.clear();
  schema->ListContents(out, 0, 100, {});
  EXPECT_EQ(out, (std::vector<std::pair<uint32_t, int32_t>>{
                     {kRoad, 0x40200000}, {kLane, 0x40400000}, {kShed, 0x40300000}}));
  // The commit writes the cache's own changes only.
  server_->ClearRequests();
  cache_->Commit();
  const std::vector<int> sent = Requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 7), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 55), 1);
}

namespace {

// A cache whose upstream refuses to store values.
class RefusingCache : public QCCache {
 public:
  void StoreValues(QCObject* object) override {
    QCMes m(kQCMesError, kQCMesNotWritable, static_cast<int>(object->Id()));
    m.Throw();
  }
};

class FailedCommit : public CacheSession {
 protected:
  std::unique_ptr<QCCache> MakeCache() override { return std::make_unique<RefusingCache>(); }
};

}  // namespace

TEST_F(FailedCommit, RestoresEveryChangedObjectAndThrowsOn) {
  Start();
  QCObject* road = cache_->GetObject(kRoad, true);
  QCObject* house = cache_->GetObject(kHouse, true);
  road->AddRef();
  house->AddRef();
  const Words roadValues = road->GetValues(0, 100);
  road->SetValues(Words{2, 4, 0x10000000, 4, 1, 1, -1});
  house->SetName("B9");
  server_->ClearRequests();
  EXPECT_EQ(Thrown([&] { cache_->Commit(); }), kQCMesNotWritable);
  EXPECT_EQ(Requests(), (std::vector<int>{101, 81, 103}));
  EXPECT_EQ(road->GetValues(0, 100), roadValues);
  EXPECT_EQ(house->GetName(), "B1");
  EXPECT_EQ(cache_->ChangedMap().Count(), 0);
  EXPECT_TRUE(windowLines_.Contains("Base CADASTRE, session "));
  EXPECT_TRUE(windowLines_.Contains("annulation termin"));
  road->Release();
  house->Release();
}

}  // namespace qcobject_test
}  // namespace
