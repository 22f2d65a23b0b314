// The base directory and the tables as a session start-up reads them from the upstream.
#include <gtest/gtest.h>

#include "cache/qcbase.h"
#include "cache/qcobjkinds.h"
#include "cache/qctable.h"
#include "cache_fixture.h"

namespace {
namespace qcbase_test {

using namespace cachebase;

using Directory = CacheSession;

TEST_F(Directory, StartUpReadsRangesSlotsClassesAndMarksInOrder) {
  Start();
  EXPECT_EQ(Requests(), (std::vector<int>{63, 64, 65, 45, 35, 45, 35, 45, 73, 45, 45, 45}));

  QCBase* base = cache_->Base();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetWindow(), (std::array<int32_t, 4>{100, 200, 1000, 2000}));
  EXPECT_EQ(base->GetScale(), 25);

  // Three ranges from the class list (first slots 1, 2, 6 counted from 1), then the last range.
  ASSERT_EQ(base->CountClasses(), 4);
  const int firsts[] = {0, 1, 5, 21};
  const int32_t sizes[] = {1, 4, 16, QCBase::LastRangeSize};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(base->ClassRange(k), nullptr);
    EXPECT_EQ(base->ClassRange(k)->Number(), k + 1);
    EXPECT_EQ(base->ClassRange(k)->FirstSlot(), firsts[k]);
    EXPECT_EQ(base->ClassRange(k)->Size(), sizes[k]);
    EXPECT_EQ(base->ClassRange(k)->Window(), base->GetWindow());
  }
  EXPECT_EQ(base->ClassRange(4), nullptr);
  EXPECT_EQ(base->ClassRange(-1), nullptr);
  EXPECT_EQ(base->ClassRange(32), nullptr);

  EXPECT_EQ(base->ClassCount(), 22);
  EXPECT_EQ(base->ClassIdAt(0), SlotId(0));
  EXPECT_EQ(base->ClassIdAt(20), SlotId(20));
  EXPECT_EQ(base->ClassIdAt(21), kQCRootId);
  EXPECT_EQ(base->ClassIdAt(-1), 0u);
  EXPECT_EQ(base->ClassIdAt(22), 0u);

  // Each slot id maps to the range that holds its slot.
  const struct {
    int slot;
    int range;
  } owners[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {20, 2}};
  for (const auto& o : owners)
    EXPECT_EQ(base->LookupId(SlotId(o.slot)), base->ClassRange(o.range)) << o.slot;
  EXPECT_EQ(base->LookupId(kQCRootId), base->ClassRange(3));
  EXPECT_EQ(base->LookupId(kRoad), nullptr);

  // The root pave: cached, held by the directory, in the last range.
  ASSERT_NE(base->RootPave(), nullptr);
  EXPECT_EQ(cache_->GetObject(kQCRootId, false), base->RootPave());
  EXPECT_EQ(base->RootPave()->GetKind(), kQCPaveKind);
  EXPECT_EQ(base->RootPave()->GetData(),
            (std::vector<int32_t>{100, 200, QCBase::LastRangeSize, 4, 0, 0, 0, 0, 0, 0}));

  // The file log: one line per range, then the component numbers.
  EXPECT_EQ(file_.str(),
            "Classe 0\nClasse 1\nClasse 2\nindirection des composants\nBATI = 1\nROUTE = 2\n");
}

TEST_F(Directory, TablesAndClassObjectsAreFoundByTypeCode) {
  Start();
  const struct {
    int32_t type;
    const char* name;
    int kind;
  } tables[] = {{1027, "PAVE", 1}, {1032, "SCHEMA", 3}, {1040, "CLASS", 2},
                {1041, "MARQ", 4}, {2, "ROUTE", 5},     {1, "BATI", 5}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    QCTable* table = cache_->FindTable(t.type);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name(), t.name);
    EXPECT_EQ(table->Kind(), t.kind);
    EXPECT_EQ(table->GetTypeCode(), t.type);
  }
  EXPECT_EQ(cache_->FindTable(3), nullptr);

  // Class objects and marks, newest first.
  ASSERT_EQ(cache_->ClassObjectCount(), 2);
  EXPECT_EQ(cache_->ClassObjectAt(0)->Id(), kClassBati);
  EXPECT_EQ(cache_->ClassObjectAt(1)->Id(), kClassRoute);
  EXPECT_EQ(cache_->ClassObjectAt(2), nullptr);
  EXPECT_EQ(cache_->FindClassByNumber(2)->Id(), kClassRoute);
  EXPECT_EQ(cache_->FindClassByNumber(7), nullptr);
  EXPECT_EQ(cache_->FindClassByName(ClassName("BATI"))->Id(), kClassBati);
  ASSERT_EQ(cache_->MarqCount(), 2);
  EXPECT_EQ(cache_->MarqAt(0)->Id(), kMarq2);
  EXPECT_EQ(cache_->MarqAt(1)->Id(), kMarq1);

  // Components: the CLASS table walks its list, the PAVE table the class slots, a member table
  // asks the upstream.
  QCTable* classes = cache_->FindTable(1040);
  EXPECT_EQ(classes->ComponentAt(0), kClassBati);
  EXPECT_EQ(classes->ComponentAt(2), 0u);
  EXPECT_EQ(classes->NextComponent(0), kClassBati);
  EXPECT_EQ(classes->NextComponent(kClassBati), kClassRoute);
  EXPECT_EQ(classes->NextComponent(kClassRoute), 0u);
  EXPECT_EQ(cache_->FindTable(1027)->ComponentAt(3), SlotId(3));
  EXPECT_EQ(cache_->FindTable(1041)->ComponentAt(1), kMarq1);
  server_->ClearRequests();
  EXPECT_EQ(cache_->FindTable(1)->ComponentAt(0), kHouse);
  EXPECT_EQ(cache_->FindTable(1)->ComponentAt(1), kShed);
  EXPECT_EQ(cache_->FindTable(1)->ComponentAt(2), 0u);
  EXPECT_EQ(Requests(), (std::vector<int>{45, 45, 45}));
}

TEST_F(Directory, RangeOfIndexTakesTheLastRangeStartingAtOrBeforeTheSlot) {
  Start();
  QCBase* base = cache_->Base();
  const struct {
    int slot;
    int range;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 1}, {5, 2}, {20, 2}, {21, 3}, {31999, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(base->RangeOfIndex(c.slot), base->ClassRange(c.range)) << c.slot;
}

TEST_F(Directory, PaveNeighboursStayWithinTheirRange) {
  Start();
  QCTable* paves = cache_->FindTable(1027);
  const struct {
    int slot;
    int direction;
    uint32_t expected;
  } cases[] = {
      {0, -1, 0},  // slot 0 has nothing before it
      {0, 1, SlotId(1)},  {2, -1, SlotId(1)}, {2, 1, SlotId(3)}, {7, 2, 0},  // only -1 and 1 step
      {20, 1, kQCRootId},  // the slot after it holds the root pave's id
  };
  for (const auto& c : cases)
    EXPECT_EQ(paves->Neighbour(c.direction, SlotId(c.slot)), c.expected)
        << c.slot << " " << c.direction;
  EXPECT_EQ(paves->Neighbour(1, kRoad), 0u);        // not a pave
  EXPECT_EQ(paves->Neighbour(1, 0x00777777u), 0u);  // unknown upstream
  EXPECT_EQ(paves->Neighbour(1, kQCRootId), 0u);    // the last slot in use
}

TEST_F(Directory, SlotUpdatesAndOutOfRangeSlotsWriteNothingBeyondTheTable) {
  Start();
  QCBase* base = cache_->Base();
  QCClassDesc* range = base->RangeOfIndex(2);
  base->SetClassSlot(2, 0x00250002u, range);
  EXPECT_EQ(base->ClassIdAt(2), 0x00250002u);
  EXPECT_EQ(base->LookupId(0x00250002u), range);
  base->SetClassSlot(-1, 0x00250003u, range);
  base->SetClassSlot(QCBase::ClassSlots, 0x00250004u, range);
  EXPECT_EQ(base->LookupId(0x00250003u), nullptr);
  EXPECT_EQ(base->LookupId(0x00250004u), nullptr);

  // Request 100 sets every listed slot with the range that holds it.
  const std::vector<int32_t> answer = cache_->FetchRequest100();
  ASSERT_GE(answer.size(), 4u);
  EXPECT_EQ(answer[3], 21);
  EXPECT_EQ(base->ClassIdAt(2), SlotId(2));
  EXPECT_EQ(base->LookupId(SlotId(2)), range);
}

TEST_F(Directory, ClassListWithoutRangesStillGetsTheLastRange) {
  store_->Rollback();
  store_->Begin();
  store_->AddAccount("alice");
  Start();
  QCBase* base = cache_->Base();
  EXPECT_EQ(base->CountClasses(), 1);
  ASSERT_NE(base->ClassRange(0), nullptr);
  EXPECT_EQ(base->ClassRange(0)->Number(), 1);
  EXPECT_EQ(base->ClassRange(0)->FirstSlot(), 0);
  EXPECT_EQ(base->ClassCount(), 1);
  EXPECT_EQ(base->ClassIdAt(0), kQCRootId);
  EXPECT_EQ(base->RangeOfIndex(7), base->ClassRange(0));
}

TEST_F(Directory, NextComponentGivesNewObjectsFirstThenSkipsDeletedAndNewOnes) {
  store_->AddObject(0x00010005u, 2, "R5");
  Start();
  QCTable* routes = cache_->FindTable(2);
  QCObject* gone = routes->MakeNewObject();
  QCObject* kept = routes->MakeNewObject();
  gone->AddRef();
  gone->Delete();
  EXPECT_EQ(gone->Attr(kQCValues).state, kQCNewDeleted);
  cache_->GetObject(kLane, true)->Delete();

  EXPECT_EQ(routes->ComponentAt(0), gone->Id());
  EXPECT_EQ(routes->ComponentAt(1), kept->Id());
  EXPECT_EQ(routes->ComponentAt(2), kRoad);  // then the upstream's, from the first
  const struct {
    uint32_t from;
    uint32_t next;
  } steps[] = {
      {0, kept->Id()},  // the deleted new object is skipped
      {gone->Id(), kept->Id()},
      {kept->Id(), kRoad},   // past the new ones, the upstream's walk from the start
      {kRoad, 0x00010005u},  // the deleted lane is stepped over
      {0x00010005u, 0},
  };
  for (const auto& s : steps)
    EXPECT_EQ(routes->NextComponent(s.from), s.next) << std::hex << s.from;
  gone->Release();
}

}  // namespace qcbase_test
}  // namespace
