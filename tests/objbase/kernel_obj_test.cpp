// Objects, names, the tree, relations, data blocks, dates and classes through the wrapper
// interface, with the engine's edge cases and its status codes.
#include "objbase/dir.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "tests/objbase/kernel_fixture.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
namespace kernel_obj_test {

namespace {

using ObjTest = KernelTest;

std::vector<int> Relations(int object) {
  std::vector<int> others(2000), kinds(2000);
  int count = -1;
  EXPECT_EQ(DbRelatedList(object, 1, 2000, &count, others.data(), kinds.data()), 0);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(kinds[static_cast<std::size_t>(i)]);
    out.push_back(others[static_cast<std::size_t>(i)]);
  }
  return out;
}

// The relation list record of an object as stored: count, free entry, pairs.
std::vector<std::int32_t> StoredList(int object) {
  int slot = 0;
  EXPECT_EQ(DirFetch(object, slot), 0);
  std::int32_t start = DirSlotAt(slot)(DirRelations);
  if (start == 0) return {};
  std::vector<std::int32_t> words(64);
  std::int32_t read = 0;
  EXPECT_EQ(PageFileReadAt(kernel.relContext, start, object, 1, 64, read, words.data()), 0);
  words.resize(static_cast<std::size_t>(read));
  return words;
}

TEST_F(ObjTest, NumbersAreReusedOnlyWhenTheBaseSaysSo) {
  Create();
  EXPECT_EQ(New(), 3);
  EXPECT_EQ(New(), 4);
  ASSERT_EQ(DbDeleteObject(3), 0);
  EXPECT_EQ(New(), 3);
  Reopen(1);
  ASSERT_EQ(DbDeleteObject(3), 0);
  EXPECT_EQ(New(), 5);
  ASSERT_EQ(DbCloseBase(), 0);
  std::ifstream in("B.DIR", std::ios::binary);
  std::vector<char> dir((std::istreambuf_iterator<char>(in)), {});
  std::int32_t word1 = 0;
  std::memcpy(&word1, dir.data() + 2 * 23 * 4, 4);
  EXPECT_EQ(word1, -3);
  int option = 1, nb = 0, base = 0;
  ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
  int dummy[10];
  EXPECT_EQ(DbGetAttrs(3, dummy), 3);
}

TEST_F(ObjTest, RecordsReadAheadNeverShowAGivenBackRecordAsLive) {
  Create();
  for (int i = 0; i < 200; ++i) New();
  Reopen();
  int words[10] = {};
  for (int n = 3; n < 203; ++n) ASSERT_EQ(DbGetAttrs(n, words), 0);
  for (int n : {10, 202, 201, 50}) {
    ASSERT_EQ(DbDeleteObject(n), 0);
    // Fetch 64 other records so that the deleted one cannot linger in the directory cache.
    for (int k = 100; k < 164; ++k) ASSERT_EQ(DbGetAttrs(k, words), 0);
    EXPECT_EQ(DbGetAttrs(n, words), 3) << n;
  }
  EXPECT_EQ(New(), 50);
  words[0] = 5;
  ASSERT_EQ(DbPutAttrs(50, words), 0);
  ASSERT_EQ(DbFlush(), 0);
  for (int k = 100; k < 164; ++k) ASSERT_EQ(DbGetAttrs(k, words), 0);
  ASSERT_EQ(DbGetAttrs(50, words), 0);
  EXPECT_EQ(words[0], 5);
}

TEST_F(ObjTest, NamesAreUniqueAmongLiveObjects) {
  Create();
  int a = New(), b = New(), given = -1;
  ASSERT_EQ(DbSetName(a, "Shared", &given), 0);
  EXPECT_EQ(given, 1);
  EXPECT_EQ(DbSetName(a, "Other", &given), 10);
  ASSERT_EQ(DbSetName(b, "Shared", &given), 0);
  EXPECT_EQ(given, 0);
  char name[81];
  ASSERT_EQ(DbGetName(b, name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(DbGetName(2, name), 3);
  ASSERT_EQ(DbDeleteObject(a), 0);
  ASSERT_EQ(DbSetName(b, "Shared", &given), 0);
  EXPECT_EQ(given, 1);
  int found = 0;
  ASSERT_EQ(DbFindByName("Shared   ", &found), 0);
  EXPECT_EQ(found, b);
  ASSERT_EQ(DbUnsetName(b), 0);
  ASSERT_EQ(DbFindByName("Shared", &found), 0);
  EXPECT_EQ(found, 0);
  ASSERT_EQ(DbGetName(b, name), 0);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(DbUnsetName(b), 0);
  ASSERT_EQ(DbSetName(b, "Again", &given), 0);
  EXPECT_EQ(given, 1);
}

TEST_F(ObjTest, ANameLeftByAVanishedObjectIsTakenOver) {
  Create();
  int a = New(), b = New(), given = 0;
  ASSERT_EQ(DbSetName(a, "Stale", &given), 0);
  ASSERT_EQ(DbFlush(), 0);
  // The record disappears while its name stays in the index.
  DirForget(a);
  std::array<std::int32_t, DirMaxWords> tombstone{};
  tombstone[0] = DirDeletedMark;
  ASSERT_EQ(DirWriteRecord(kernel.dirUnit, a, tombstone.data()), 0);
  int found = 0;
  ASSERT_EQ(DbFindByName("Stale", &found), 0);
  EXPECT_EQ(found, a);
  ASSERT_EQ(DbSetName(b, "Stale", &given), 0);
  EXPECT_EQ(given, 1);
  ASSERT_EQ(DbFindByName("Stale", &found), 0);
  EXPECT_EQ(found, b);
}

TEST_F(ObjTest, WrapperNameRules) {
  Create();
  int a = New(), given = -1, found = -1;
  EXPECT_EQ(DbFindByName("", &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(DbSetName(a, "", &given), 10);
  const std::string n80(80, 'Z'), n81(81, 'Z');
  EXPECT_EQ(DbSetName(a, n81.c_str(), &given), 10);
  EXPECT_EQ(DbFindByName(n81.c_str(), &found), 3);
  ASSERT_EQ(DbSetName(a, n80.c_str(), &given), 0);
  char name[82];
  std::memset(name, '#', sizeof name);
  ASSERT_EQ(DbGetName(a, name), 0);
  EXPECT_EQ(std::string(name, 80), n80);
  EXPECT_EQ(name[80], '\0');
  EXPECT_EQ(name[81], '#');
  ASSERT_EQ(DbFindByName(n80.c_str(), &found), 0);
  EXPECT_EQ(found, a);
  const char bytes[4] = {'A', 'B', 'C', 'D'};
  int word = DbTextWord(bytes);
  EXPECT_EQ(std::memcmp(&word, bytes, 4), 0);
}

TEST_F(ObjTest, ChildrenKeepTheOrderOfAttachment) {
  Create();
  int p = New(), c1 = New(), c2 = New(), c3 = New();
  EXPECT_EQ(DbAttachChild(p, p), 5);
  int index = 2, child = -1;
  ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
  EXPECT_EQ(child, 0);
  for (int c : {c1, c2, c3}) ASSERT_EQ(DbAttachChild(p, c), 0);
  EXPECT_EQ(DbAttachChild(p, c1), 5);
  ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
  EXPECT_EQ(child, c2);
  int current = 0, forward = 1, backward = -1;
  ASSERT_EQ(DbNextChild(&p, &current, &forward), 0);
  EXPECT_EQ(current, c1);
  current = 0;
  ASSERT_EQ(DbNextChild(&p, &current, &backward), 0);
  EXPECT_EQ(current, c3);
  int sibling = 0;
  ASSERT_EQ(DbSibling(&c2, &backward, &sibling), 0);
  EXPECT_EQ(sibling, c1);
  int zero = 0;
  EXPECT_EQ(DbSibling(&c2, &zero, &sibling), 1);
  // Removing an earlier child while the cursor stands on a later one.
  index = 3;
  ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
  EXPECT_EQ(child, c3);
  ASSERT_EQ(DbDeleteObject(c1), 0);
  index = 2;
  ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
  EXPECT_EQ(child, c3);
  ASSERT_EQ(DbDeleteObject(c2), 0);
  index = 1;
  ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
  EXPECT_EQ(child, c3);
}

TEST_F(ObjTest, AttachingUnderADescendantIsRefused) {
  Create();
  int a = New(), b = New(), c = New(), d = New();
  ASSERT_EQ(DbAttachChild(a, b), 0);
  ASSERT_EQ(DbAttachChild(b, c), 0);
  EXPECT_EQ(DbAttachChild(c, a), 5);
  EXPECT_EQ(DbAttachChild(b, a), 5);
  EXPECT_EQ(DbAttachChild(d, a), 0);
  ASSERT_EQ(DbDeleteTree(d), 0);
  int dir = 0, object = -1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 0);
}

TEST_F(ObjTest, DeletingATreeOf10000NodesLeavesNoLiveObject) {
  Create();
  std::vector<int> nodes = {New()};
  for (int i = 1; i < 10000; ++i) {
    int n = New();
    ASSERT_EQ(DbAttachChild(nodes[static_cast<std::size_t>(i - 1) / 3 * (i % 7 == 0 ? 0 : 1)], n),
              0);
    nodes.push_back(n);
    int given = 0;
    if (i % 5 == 0) {
      ASSERT_EQ(DbSetName(n, std::string("T").append(std::to_string(i)).c_str(), &given), 0);
    }
    if (i % 3 == 0) {
      ASSERT_EQ(DbLink(n, 1, nodes[static_cast<std::size_t>(i / 2)]), 0);
    }
    if (i % 4 == 0) {
      ASSERT_EQ(DbSetClass(n, 2), 0);
    }
  }
  const int outsider = New();
  ASSERT_EQ(DbLink(outsider, 3, nodes[5]), 0);
  EXPECT_EQ(DbDeleteObject(nodes[0]), 3);
  ASSERT_EQ(DbDeleteTree(nodes[0]), 0);
  int dir = 0, object = -1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, outsider);
  dir = 1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 0);
  EXPECT_TRUE(Relations(outsider).empty());
  int found = -1;
  ASSERT_EQ(DbFindByName("T5", &found), 0);
  EXPECT_EQ(found, 0);
  ASSERT_EQ(DbClassNthObject(2, 1, &object), 0);
  EXPECT_EQ(object, 0);
}

TEST_F(ObjTest, ScanSkipsDeletedObjects) {
  Create();
  for (int i = 0; i < 5; ++i) New();
  ASSERT_EQ(DbDeleteObject(3), 0);
  ASSERT_EQ(DbDeleteObject(4), 0);
  int dir = 0, object = 0;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 5);
  dir = -1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 0);
  object = 7;
  dir = 1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 0);
}

TEST_F(ObjTest, NinthUserWordKeepsTheCenturies) {
  Create(10);
  int a = New();
  std::vector<int> attrs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(DbPutAttrs(a, attrs.data()), 0);
  EXPECT_EQ(attrs[8], 20 * 256 + 20);
  std::vector<int> out(10);
  ASSERT_EQ(DbGetAttrs(a, out.data()), 0);
  EXPECT_EQ(out, attrs);
}

TEST_F(ObjTest, RelationsAreStoredTwiceAndFreedEntriesReused) {
  Create();
  for (int i = 0; i < 5; ++i) New();
  EXPECT_EQ(DbLink(5, 1, 5), 3);
  EXPECT_EQ(DbLink(5, 0, 7), 3);
  EXPECT_TRUE(StoredList(5).empty());
  ASSERT_EQ(DbLink(5, 1, 7), 0);
  EXPECT_EQ(StoredList(5), (std::vector<std::int32_t>{1, 0, 1, 7}));
  EXPECT_EQ(StoredList(7), (std::vector<std::int32_t>{1, 0, 1, 5}));
  ASSERT_EQ(DbLink(5, 2, 3), 0);
  ASSERT_EQ(DbLink(5, 3, 4), 0);
  EXPECT_EQ(Relations(5), (std::vector<int>{1, 7, 2, 3, 3, 4}));
  std::vector<int> others(4), kinds(4);
  int count = -1;
  ASSERT_EQ(DbRelatedList(5, 4, 2000, &count, others.data(), kinds.data()), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbRelatedList(5, 1, 0, &count, others.data(), kinds.data()), 1);
  int index = 2, kind = 0, related = -1;
  ASSERT_EQ(DbNthRelated(5, &index, &kind, &related), 0);
  EXPECT_EQ(related, 3);
  EXPECT_EQ(kind, 2);
  index = 4;
  kind = 0;
  ASSERT_EQ(DbNthRelated(5, &index, &kind, &related), 0);
  EXPECT_EQ(related, 0);
  EXPECT_EQ(DbNthRelated(2, &index, &kind, &related), 1);

  ASSERT_EQ(DbDeleteObject(3), 0);
  EXPECT_EQ(Relations(5), (std::vector<int>{1, 7, 3, 4}));
  EXPECT_EQ(StoredList(5), (std::vector<std::int32_t>{2, 5, 1, 7, 0, 0, 3, 4}));
  ASSERT_EQ(DbLink(5, 4, 6), 0);
  EXPECT_EQ(Relations(5), (std::vector<int>{1, 7, 4, 6, 3, 4}));
  ASSERT_EQ(DbDeleteObject(5), 0);
  int slot = 0;
  ASSERT_EQ(DirFetch(7, slot), 0);
  EXPECT_EQ(DirSlotAt(slot)(DirRelations), 0);
  EXPECT_TRUE(Relations(4).empty());
}

TEST_F(ObjTest, RelationWalksByKindAndByRankAcrossChunks) {
  Create();
  int hub = New();
  std::vector<int> others;
  for (int i = 0; i < 1500; ++i) {
    int n = New();
    others.push_back(n);
    ASSERT_EQ(DbLink(hub, 1 + i % 3, n), 0);
  }
  std::vector<int> got(700), kinds(700);
  int count = 0, total = 0;
  for (int first = 1; first <= 1501; first += 700) {
    ASSERT_EQ(DbRelatedList(hub, first, 700, &count, got.data(), kinds.data()), 0);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(got[static_cast<std::size_t>(i)], others[static_cast<std::size_t>(total + i)]);
    total += count;
  }
  EXPECT_EQ(total, 1500);
  // A walk by kind right after a list call must not count from the list's position.
  ASSERT_EQ(DbRelatedList(hub, 1, 10, &count, got.data(), kinds.data()), 0);
  for (int index = 1; index <= 501; ++index) {
    int kind = 2, related = -1;
    ASSERT_EQ(DbNthRelated(hub, &index, &kind, &related), 0);
    EXPECT_EQ(related, index <= 500 ? others[static_cast<std::size_t>(3 * (index - 1) + 1)] : 0)
        << index;
  }
}

// A list's head and first chunk come in one read, which gives its length unless the list fills
// the chunk: lists ending just before, at and just after the chunk's end read back whole.
TEST_F(ObjTest, ARelationListReadsBackWholeAtEveryLengthAroundItsFirstChunk) {
  Create();
  for (int n : {1, 2, 510, 511, 512, 513, 1024, 1025}) {
    SCOPED_TRACE(n);
    int hub = New();
    std::vector<int> others;
    for (int i = 0; i < n; ++i) {
      others.push_back(New());
      ASSERT_EQ(DbLink(hub, 1 + i % 2, others.back()), 0);
    }
    std::vector<int> got(static_cast<std::size_t>(n) + 1), kinds(got.size());
    int count = -1;
    ASSERT_EQ(DbRelatedList(hub, 1, n + 1, &count, got.data(), kinds.data()), 0);
    got.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(got, others);
    for (int index : {n, n + 1}) {
      int kind = 0, related = -1;
      ASSERT_EQ(DbNthRelated(hub, &index, &kind, &related), 0);
      EXPECT_EQ(related, index <= n ? others.back() : 0) << index;
    }
  }
}

TEST_F(ObjTest, DataBlocksAndDates) {
  Create();
  int a = New();
  std::vector<int> words(10);
  int read = -1;
  EXPECT_EQ(DbGetData(a, 1, 10, &read, words.data()), 3);
  int five[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(DbPutData(a, 5, five), 0);
  ASSERT_EQ(DbGetData(a, 4, 10, &read, words.data()), 0);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(words[0], 4);
  EXPECT_EQ(words[1], 5);
  EXPECT_EQ(DbGetData(a, 6, 10, &read, words.data()), 3);
  std::vector<int> big(2500, 9);
  ASSERT_EQ(DbPutData(a, 2500, big.data()), 0);
  std::vector<int> back(2600);
  ASSERT_EQ(DbGetData(a, 1, 2600, &read, back.data()), 0);
  EXPECT_EQ(read, 2500);
  EXPECT_EQ(DbPutData(a, 0, five), 13);
  EXPECT_EQ(DbPutData(2, 5, five), 13);

  int created[4], written[4];
  ASSERT_EQ(DbGetDate(a, 1, created), 0);
  ASSERT_EQ(DbGetDate(a, 2, written), 0);
  EXPECT_GE(created[0], 2000);
  EXPECT_LE(created[0], 2099);
  EXPECT_GE(written[0] * 10000 + written[1] * 100 + written[2],
            created[0] * 10000 + created[1] * 100 + created[2]);
  EXPECT_EQ(DbGetDate(1, 3, created), 8);
  EXPECT_EQ(DbGetDate(2, 1, created), 1);
  EXPECT_EQ(DbGetDate(99, 1, created), 3);
}

TEST_F(ObjTest, ClassTableEntriesAndWalks) {
  Create();
  std::vector<int> objs;
  for (int i = 0; i < 12; ++i) objs.push_back(New());
  ASSERT_EQ(DbSetClass(objs[0], 7), 0);
  std::array<std::int32_t, 6> table{};
  std::int32_t read = 0;
  ASSERT_EQ(PageFileReadAt(kernel.relContext, kernel.classStart, 1, 1, 6, read, table.data()), 0);
  EXPECT_EQ(read, 6);
  EXPECT_EQ(table, (std::array<std::int32_t, 6>{1, 6, 7, 1, objs[0], objs[0]}));
  EXPECT_EQ(DbSetClass(objs[0], 8), 11);
  EXPECT_EQ(DbSetClass(objs[1], 0), 11);
  ASSERT_EQ(DbUnsetClass(objs[0]), 0);
  ASSERT_EQ(PageFileReadAt(kernel.relContext, kernel.classStart, 1, 1, 6, read, table.data()), 0);
  EXPECT_EQ(table, (std::array<std::int32_t, 6>{1, 6, 7, 0, 0, 0}));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(DbSetClass(objs[static_cast<std::size_t>(i)], 7), 0);
  ASSERT_EQ(PageFileReadAt(kernel.relContext, kernel.classStart, 1, 1, 2, read, table.data()), 0);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 6);
  int object = -1;
  for (int i : {1, 10, 3, 9, 10, 1, 5}) {
    ASSERT_EQ(DbClassNthObject(7, i, &object), 0);
    EXPECT_EQ(object, objs[static_cast<std::size_t>(i - 1)]) << i;
  }
  ASSERT_EQ(DbClassNthObject(7, 11, &object), 0);
  EXPECT_EQ(object, 0);
  EXPECT_EQ(DbClassNthObject(7, 0, &object), 3);
  ASSERT_EQ(DbClassNthObject(5, 1, &object), 0);
  EXPECT_EQ(object, 0);
  object = 0;
  ASSERT_EQ(DbClassStep(5, &object, 1), 0);
  EXPECT_EQ(object, 0);
  object = 0;
  ASSERT_EQ(DbClassStep(7, &object, -1), 0);
  EXPECT_EQ(object, objs[9]);
  ASSERT_EQ(DbClassStep(0, &object, -1), 0);
  EXPECT_EQ(object, objs[8]);
  EXPECT_EQ(DbClassStep(7, &object, 0), 3);
  EXPECT_EQ(object, 0);
  // Taking one out of the middle keeps the chain and the walk right.
  ASSERT_EQ(DbUnsetClass(objs[4]), 0);
  ASSERT_EQ(DbClassNthObject(7, 5, &object), 0);
  EXPECT_EQ(object, objs[5]);
  int c = -1;
  ASSERT_EQ(DbGetClass(objs[4], &c), 0);
  EXPECT_EQ(c, 0);
  // Many classes: the table spans more than one 4096-word block.
  for (int k = 0; k < 1100; ++k) {
    int n = New();
    ASSERT_EQ(DbSetClass(n, 100 + k), 0);
  }
  Reopen();
  ASSERT_EQ(DbClassNthObject(100 + 1099, 1, &object), 0);
  EXPECT_NE(object, 0);
  ASSERT_EQ(DbClassNthObject(7, 9, &object), 0);
  EXPECT_EQ(object, objs[9]);
}

// Walks read links kept from earlier reads; every later change must show in them, whether it
// is still in the directory cache, written back on eviction, or a record given back and reused.
// A kept base reopened; and a work base bounded to 2 MiB, past whose class links a walk reads
// NAME.DIR through, many blocks at a time, into a dozen places (a reopen would unbind it).
TEST_F(ObjTest, ClassWalksSeeEveryChangeAfterTheRecordsWereRead) {
  struct Row {
    const char* what;
    int nb;
    std::int64_t bound;  // bytes; 0 for a kept base
    int objects;
  };
  for (const Row& row : {Row{"kept base", 10, 0, 3000}, Row{"bounded base", 0, 2 << 20, 17500}}) {
    SCOPED_TRACE(row.what);
    const bool kept = row.bound == 0;
    if (kept) {
      ASSERT_NO_FATAL_FAILURE(Create(row.nb));
    } else {
      int base = 0;
      ASSERT_EQ(BaseCreate("W", row.nb, base, BaseMode::Work, row.bound), 0);
    }
    std::vector<int> objs;
    for (int i = 0; i < row.objects; ++i) {
      objs.push_back(New());
      ASSERT_EQ(DbSetClass(objs.back(), 1 + i % 3), 0);
    }
    auto again = [&] {
      if (kept) {
        ASSERT_NO_FATAL_FAILURE(Reopen());
      }
    };
    ASSERT_NO_FATAL_FAILURE(again());
    std::array<std::vector<int>, 4> expected;
    for (std::size_t i = 0; i < objs.size(); ++i) expected[1 + i % 3].push_back(objs[i]);
    auto walk = [&](const char* when) {
      for (int c = 1; c <= 3; ++c) {
        const auto& members = expected[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i <= members.size(); ++i) {
          int object = -1;
          ASSERT_EQ(DbClassNthObject(c, static_cast<int>(i) + 1, &object), 0);
          ASSERT_EQ(object, i < members.size() ? members[i] : 0) << when << " class " << c;
        }
        // Backwards, through the previous links.
        for (std::size_t i = members.size(); i >= 1; --i) {
          int object = -1;
          ASSERT_EQ(DbClassNthObject(c, static_cast<int>(i), &object), 0);
          ASSERT_EQ(object, members[i - 1]) << when << " class " << c << " backwards";
        }
      }
    };
    ASSERT_NO_FATAL_FAILURE(walk("after reopen"));
    // Takes the objects out of every class, in one pass.
    auto remove = [&](const std::set<int>& gone) {
      for (auto& members : expected) std::erase_if(members, [&](int o) { return gone.count(o); });
    };
    // Far more changed records than the cache holds, so most are written back before the walk.
    std::set<int> moved;
    for (std::size_t i = 0; i < objs.size(); i += 2) {
      ASSERT_EQ(DbUnsetClass(objs[i]), 0);
      moved.insert(objs[i]);
      if (i % 4 == 0) {
        ASSERT_EQ(DbSetClass(objs[i], 3), 0);
      }
    }
    remove(moved);
    for (std::size_t i = 0; i < objs.size(); i += 4) expected[3].push_back(objs[i]);
    ASSERT_NO_FATAL_FAILURE(walk("after moves"));
    // Deleted records are given back and taken again by new objects of another class.
    std::set<int> deleted;
    for (std::size_t i = 1; i < objs.size(); i += 6) {
      ASSERT_EQ(DbDeleteObject(objs[i]), 0);
      deleted.insert(objs[i]);
    }
    remove(deleted);
    for (int k = 0; k < 500; ++k) {
      int n = New();
      ASSERT_EQ(DbSetClass(n, 2), 0);
      expected[2].push_back(n);
    }
    ASSERT_NO_FATAL_FAILURE(walk("after reuse"));
    ASSERT_EQ(DbFlush(), 0);
    ASSERT_NO_FATAL_FAILURE(walk("after flush"));
    ASSERT_NO_FATAL_FAILURE(again());
    ASSERT_NO_FATAL_FAILURE(walk("after the second reopen"));
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

TEST_F(ObjTest, EveryOperationFailsWithoutAnOpenBase) {
  Create();
  int a = New(), b = New();
  ASSERT_EQ(DbLink(a, 1, b), 0);
  ASSERT_EQ(DbSetClass(a, 1), 0);
  ASSERT_EQ(DbCloseBase(), 0);
  int out = -1, given = -1, words[10] = {}, read = 0, count = 0, index = 1, kind = 0;
  char name[81];
  EXPECT_EQ(DbNewObject(&out), 10);
  EXPECT_EQ(DbSetName(a, "x", &given), 10);
  EXPECT_EQ(DbSetClass(a, 2), 11);
  EXPECT_EQ(DbAttachChild(a, b), 5);
  EXPECT_EQ(DbLink(a, 1, b), 3);
  EXPECT_EQ(DbPutData(a, 1, words), 13);
  EXPECT_EQ(DbFindByName("x", &out), 3);
  EXPECT_EQ(DbGetData(a, 1, 1, &read, words), 3);
  EXPECT_EQ(DbGetName(a, name), 3);
  EXPECT_EQ(DbGetClass(a, &out), 3);
  EXPECT_EQ(DbPutAttrs(a, words), 14);
  EXPECT_EQ(DbGetAttrs(a, words), 3);
  EXPECT_EQ(DbRelatedList(a, 1, 10, &count, words, words), 1);
  EXPECT_EQ(DbNthRelated(a, &index, &kind, &out), 1);
  EXPECT_EQ(DbClassNthObject(1, 1, &out), 3);
  EXPECT_EQ(DbFlush(), 3);
  EXPECT_EQ(DbDeleteObject(a), 3);
  EXPECT_EQ(DbUnsetName(a), 3);
  int dir = 0, object = -1;
  DbScan(&dir, &object);
  EXPECT_EQ(object, 0);
}

}  // namespace

}  // namespace kernel_obj_test
}  // namespace
