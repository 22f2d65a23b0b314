#include "zelrpc/runtime/zelrpc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace list_test {

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const char* const kInsertNotice = "==> List : Indice out of boundaries\n";
const char* const kRemoveNotice = "==> List : indice out of boundaries\n";

// Items live in a pool the test owns, so the list never has to free them.
struct Pool {
  std::vector<std::unique_ptr<int>> items;
  int* make(int v) {
    items.push_back(std::make_unique<int>(v));
    return items.back().get();
  }
};

std::vector<int> Values(const List<int>& list) {
  std::vector<int> out;
  for (ListNode<int>* n = list.head(); n; n = n->next) out.push_back(*n->item);
  return out;
}

void Fill(List<int>& list, Pool& pool, std::vector<int> values) {
  for (int v : values) list.insert(pool.make(v), -1);
}

TEST(List, InsertPlacesItemAtEveryValidPosition) {
  struct Case {
    std::vector<int> start;
    int position;
    std::vector<int> expected;
  } cases[] = {
      {{}, 0, {9}},
      {{}, -1, {9}},
      {{1, 2, 3}, 0, {9, 1, 2, 3}},
      {{1, 2, 3}, -1, {1, 2, 3, 9}},
      {{1, 2, 3}, 1, {1, 9, 2, 3}},
      {{1, 2, 3}, 2, {1, 2, 9, 3}},
      {{1}, -1, {1, 9}},
  };
  for (const Case& c : cases) {
    Pool pool;
    List<int> list;
    Fill(list, pool, c.start);
    CaptureStderr();
    list.insert(pool.make(9), c.position);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(Values(list), c.expected) << "position " << c.position;
    EXPECT_EQ(list.count(), static_cast<int>(c.expected.size()));
  }
}

TEST(List, InsertOutOfBoundsPrintsCapitalisedNoticeAndChangesNothing) {
  struct Case {
    std::vector<int> start;
    int position;
  } cases[] = {
      {{}, 1},         // an empty list takes only 0 and -1
      {{1, 2, 3}, 3},  // position count: appending is done with -1
      {{1, 2, 3}, 7}, {{1, 2, 3}, -2}, {{}, -5},
  };
  for (const Case& c : cases) {
    Pool pool;
    List<int> list;
    Fill(list, pool, c.start);
    CaptureStderr();
    list.insert(pool.make(9), c.position);
    EXPECT_EQ(GetCapturedStderr(), kInsertNotice) << "position " << c.position;
    EXPECT_EQ(Values(list), c.start);
  }
}

TEST(List, RemoveReturnsItemAndRefusesPositionsOutsideTheList) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2, 3, 4});
  EXPECT_EQ(*list.remove(0), 1);
  EXPECT_EQ(*list.remove(2), 4);  // the last one
  EXPECT_EQ(*list.remove(1), 3);  // a middle one
  EXPECT_EQ(Values(list), std::vector<int>({2}));
  for (int position : {1, 5, -1}) {
    CaptureStderr();
    EXPECT_EQ(list.remove(position), nullptr);
    EXPECT_EQ(GetCapturedStderr(), kRemoveNotice) << "position " << position;
  }
  EXPECT_EQ(*list.remove(0), 2);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.head(), nullptr);
  CaptureStderr();
  EXPECT_EQ(list.remove(0), nullptr);
  EXPECT_EQ(GetCapturedStderr(), kRemoveNotice);
}

TEST(List, NodeAtWalksFromHeadAndRefusesCount) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {5, 6, 7});
  EXPECT_EQ(*list.nodeAt(0)->item, 5);
  EXPECT_EQ(*list.nodeAt(2)->item, 7);
  CaptureStderr();
  EXPECT_EQ(list.nodeAt(3), nullptr);
  EXPECT_EQ(GetCapturedStderr(), kRemoveNotice);
}

TEST(List, ClearKeepsItemsAndDeleteAllFreesThem) {
  Pool pool;
  List<int> kept;
  Fill(kept, pool, {1, 2});
  kept.clear();
  EXPECT_EQ(kept.count(), 0);
  EXPECT_EQ(kept.head(), nullptr);
  EXPECT_EQ(*pool.items[1], 2);  // still alive: ASan would flag a use after free

  List<std::string> owned;
  owned.insert(new std::string("a"), -1);
  owned.insert(new std::string("b"), -1);
  owned.deleteAll();  // ASan's leak check fails the run if an item survives
  EXPECT_EQ(owned.count(), 0);
  owned.insert(new std::string("c"), 0);
  owned.deleteAll();
}

TEST(List, TakeOverMovesNodesAndEmptiesTheOther) {
  Pool pool;
  List<int> parsed;
  Fill(parsed, pool, {1, 2, 3});
  List<int> owner;
  Fill(owner, pool, {8});  // its own node must not leak
  owner.takeOver(parsed);
  EXPECT_EQ(Values(owner), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(owner.count(), 3);
  EXPECT_EQ(parsed.count(), 0);
  EXPECT_EQ(parsed.head(), nullptr);
  owner.takeOver(owner);
  EXPECT_EQ(owner.count(), 3);
}

std::vector<int> Walk(List<int>& list, int start, int last) {
  std::vector<int> seen;
  for (ListIterator<int> it(list, start, last); it.more(); it.next()) seen.push_back(*it.item());
  return seen;
}

TEST(ListIterator, VisitsTheRequestedRange) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {0, 1, 2, 3, 4});
  struct Case {
    int start, last;
    std::vector<int> expected;
  } cases[] = {
      {0, -1, {0, 1, 2, 3, 4}}, {2, -1, {2, 3, 4}}, {1, 3, {1, 2, 3}},
      {3, 99, {3, 4}},          {4, 4, {4}},        {3, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Walk(list, c.start, c.last), c.expected) << c.start << ".." << c.last;
}

TEST(ListIterator, EmptyListHasLastMinusOneAndVisitsNothing) {
  List<int> list;
  ListIterator<int> it(list);
  EXPECT_EQ(it.last(), -1);
  EXPECT_EQ(it.position(), 0);
  EXPECT_FALSE(it.more());
  EXPECT_EQ(it.item(), nullptr);
}

TEST(ListIterator, StartPastTheEndPrintsNoticeAndVisitsNothing) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2});
  CaptureStderr();
  ListIterator<int> it(list, 5);
  EXPECT_EQ(GetCapturedStderr(), kRemoveNotice);
  EXPECT_FALSE(it.more());
  EXPECT_EQ(it.removeCurrent(), nullptr);
}

TEST(ListIterator, RemovingEveryItemInOneWalkEmptiesTheList) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2, 3});
  std::vector<int> removed;
  for (ListIterator<int> it(list); it.more();) removed.push_back(*it.removeCurrent());
  EXPECT_EQ(removed, std::vector<int>({1, 2, 3}));
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.head(), nullptr);
}

TEST(ListIterator, RemovalDuringWalkContinuesWithTheFollowingItem) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2, 3, 4, 5, 6});
  std::vector<int> visited;
  for (ListIterator<int> it(list); it.more();) {
    visited.push_back(*it.item());
    if (*it.item() % 2 == 0)
      it.removeCurrent();
    else
      it.next();
  }
  EXPECT_EQ(visited, std::vector<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Values(list), std::vector<int>({1, 3, 5}));
  EXPECT_EQ(list.count(), 3);
}

TEST(ListIterator, RemovingTheLastItemOfARangeEndsTheWalk) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2, 3, 4});
  ListIterator<int> it(list, 1, 2);
  it.next();
  EXPECT_EQ(*it.removeCurrent(), 3);
  EXPECT_FALSE(it.more());
  EXPECT_EQ(Values(list), std::vector<int>({1, 2, 4}));
}

TEST(ListIterator, AppendsOnAFreshIteratorKeepCallOrder) {
  Pool pool;
  List<int> list;
  ListIterator<int> it(list);
  for (int v : {7, 8, 9}) it.append(pool.make(v));
  EXPECT_EQ(Values(list), std::vector<int>({7, 8, 9}));
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(it.position(), 3);
  EXPECT_EQ(it.last(), 2);
  EXPECT_FALSE(it.more());
}

TEST(ListIterator, AppendDuringWalkGoesBeforeCurrentAndWalkKeepsItsItems) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2, 3});
  std::vector<int> visited;
  for (ListIterator<int> it(list); it.more(); it.next()) {
    visited.push_back(*it.item());
    if (*it.item() == 2) {
      it.append(pool.make(20));  // lands before 2 and is not visited
      EXPECT_EQ(*it.item(), 2);
    }
  }
  EXPECT_EQ(visited, std::vector<int>({1, 2, 3}));
  EXPECT_EQ(Values(list), std::vector<int>({1, 20, 2, 3}));
  EXPECT_EQ(list.count(), 4);
}

TEST(ListIterator, AppendAfterRemovalAtHeadRelinksTheHead) {
  Pool pool;
  List<int> list;
  Fill(list, pool, {1, 2});
  ListIterator<int> it(list);
  it.removeCurrent();
  it.append(pool.make(5));
  EXPECT_EQ(Values(list), std::vector<int>({5, 2}));
  EXPECT_EQ(*it.item(), 2);
  EXPECT_EQ(list.count(), 2);
}

}  // namespace

}  // namespace list_test
}  // namespace
