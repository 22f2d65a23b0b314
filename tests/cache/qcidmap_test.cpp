#include "cache/qcidmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {
namespace qcidmap_test {

namespace {

struct Value : QCMapped {
  explicit Value(int* deaths = nullptr, QCIdMap* owner = nullptr, std::uint32_t id = 0)
      : deaths_(deaths), owner_(owner), id_(id) {}
  ~Value() override {
    if (deaths_) ++*deaths_;
    if (owner_) owner_->Remove(id_);  // as a cached object unmapping itself
  }
  int* deaths_;
  QCIdMap* owner_;
  std::uint32_t id_;
};

// Checks the links of every node and that no node is left holding one lone entry;
// returns the number of entries below the cell.
int CheckCell(const QCIdCell& cell, const QCIdNode* parent, int index, int minLevel) {
  if (cell.leaf) {
    EXPECT_FALSE(cell.node);
    return 1;
  }
  if (!cell.node) return 0;
  const QCIdNode& n = *cell.node;
  EXPECT_EQ(n.parent, parent);
  EXPECT_EQ(n.index, index);
  EXPECT_GE(n.level, minLevel);
  EXPECT_LE(n.level, QCIdMap::MaxLevel);
  int used = 0, leaves = 0, below = 0;
  for (int i = 0; i < 4; ++i) {
    const QCIdCell& c = n.children[static_cast<std::size_t>(i)];
    if (c.Empty()) continue;
    ++used;
    if (c.leaf) {
      ++leaves;
      EXPECT_EQ(QCIdMap::Digit(c.entry.id, n.level), i);
    }
    below += CheckCell(c, &n, i, n.level + 1);
  }
  EXPECT_FALSE(used == 0 || (used == 1 && leaves == 1)) << "node of level " << n.level;
  return below;
}

void CheckMap(const QCIdMap& map) {
  int total = 0;
  for (int s = 0; s < QCIdMap::SlotCount; ++s) total += CheckCell(map.SlotCell(s), nullptr, s, 1);
  EXPECT_EQ(total, map.Count());
}

// The map order: slot, then the digits of levels 1 to 10 (an array: sorts compare many keys).
std::array<int, 1 + QCIdMap::MaxLevel> OrderKey(std::uint32_t id) {
  std::array<int, 1 + QCIdMap::MaxLevel> key{QCIdMap::Slot(id)};
  for (int level = 1; level <= QCIdMap::MaxLevel; ++level) key[level] = QCIdMap::Digit(id, level);
  return key;
}

std::vector<std::uint32_t> Walk(QCIdMap& map) {
  std::vector<std::uint32_t> ids;
  QCIdMapIter it(map);
  while (QCIdEntry* e = it.Next()) ids.push_back(e->id);
  return ids;
}

}  // namespace

TEST(IdMap, DigitsFollowTheLevelTable) {
  const struct {
    std::uint32_t id;
    int level;
    int digit;
  } cases[] = {
      {0xC0000000u, 1, 3}, {0x40000000u, 1, 1},  {0x20000000u, 2, 2},  {0x0000C000u, 3, 3},
      {0x00001000u, 4, 1}, {0x00000800u, 5, 2},  {0x00000300u, 6, 3},  {0x00000040u, 7, 1},
      {0x00000020u, 8, 2}, {0x0000000Cu, 9, 3},  {0x00000001u, 10, 1}, {0x0FFF0000u, 1, 0},
      {0x0FFF0000u, 3, 0}, {0xFFFFFFFFu, 10, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QCIdMap::Digit(c.id, c.level), c.digit) << std::hex << c.id << " level " << c.level;
  EXPECT_EQ(QCIdMap::Slot(0x0ABC1234u), 0xABC);
  EXPECT_EQ(QCIdMap::Slot(0xFFFFFFFFu), 0xFFF);
}

TEST(IdMap, IdsOfDifferentSlotsStaySingleEntries) {
  QCIdMap map;
  Value a, b;
  map.Insert(0x00010000u, &a);
  map.Insert(0x00020000u, &b);
  EXPECT_EQ(map.Count(), 2);
  for (int slot : {1, 2}) {
    EXPECT_TRUE(map.SlotCell(slot).leaf);
    EXPECT_FALSE(map.SlotCell(slot).node);
  }
  EXPECT_EQ(map.Find(0x00010000u)->value, &a);
  EXPECT_EQ(map.Find(0x00020000u)->value, &b);
  EXPECT_EQ(map.Find(0x00030000u), nullptr);
  EXPECT_EQ(map.Find(0x00010001u), nullptr);  // same slot, other id
}

TEST(IdMap, IdsDifferingAtLevelOneShareOneNode) {
  QCIdMap map;
  Value a, b;
  map.Insert(0x40010000u, &a);
  map.Insert(0x80010000u, &b);
  const QCIdCell& slot = map.SlotCell(1);
  ASSERT_FALSE(slot.leaf);
  ASSERT_TRUE(slot.node);
  const QCIdNode& n = *slot.node;
  EXPECT_EQ(n.level, 1);
  EXPECT_EQ(n.parent, nullptr);
  EXPECT_EQ(n.index, 1);
  EXPECT_TRUE(n.children[1].leaf);
  EXPECT_EQ(n.children[1].entry.id, 0x40010000u);
  EXPECT_TRUE(n.children[2].leaf);
  EXPECT_EQ(n.children[2].entry.id, 0x80010000u);
  EXPECT_TRUE(n.children[0].Empty());
  EXPECT_TRUE(n.children[3].Empty());
  CheckMap(map);
}

TEST(IdMap, IdsDifferingInTheLastDigitBuildAChainThatCollapsesOnRemoval) {
  QCIdMap map;
  Value a, b;
  map.Insert(0x00010001u, &a);
  map.Insert(0x00010002u, &b);
  const QCIdCell* cell = &map.SlotCell(1);
  for (int level = 1; level <= 10; ++level) {
    ASSERT_TRUE(cell->node) << "level " << level;
    const QCIdNode& n = *cell->node;
    EXPECT_EQ(n.level, level);
    if (level < 10) {
      int used = 0;
      for (const QCIdCell& c : n.children) used += c.Empty() ? 0 : 1;
      EXPECT_EQ(used, 1);
      EXPECT_FALSE(n.children[0].leaf);
      cell = &n.children[0];
    } else {
      EXPECT_EQ(n.children[1].entry.id, 0x00010001u);
      EXPECT_EQ(n.children[2].entry.id, 0x00010002u);
      EXPECT_TRUE(n.children[1].leaf && n.children[2].leaf);
    }
  }
  CheckMap(map);

  EXPECT_EQ(map.Remove(0x00010001u), &a);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_TRUE(map.SlotCell(1).leaf);
  EXPECT_FALSE(map.SlotCell(1).node);
  EXPECT_EQ(map.SlotCell(1).entry.id, 0x00010002u);
  EXPECT_EQ(map.Find(0x00010002u)->value, &b);
  CheckMap(map);
}

TEST(IdMap, InsertingAPresentIdReplacesItsValueOnly) {
  QCIdMap map;
  Value a, b;
  for (std::uint32_t id : {0x00010001u, 0x00010002u, 0x00050000u}) map.Insert(id, &a);
  map.Insert(0x00010002u, &b);
  map.Insert(0x00050000u, &b);
  EXPECT_EQ(map.Count(), 3);
  EXPECT_EQ(map.Find(0x00010001u)->value, &a);
  EXPECT_EQ(map.Find(0x00010002u)->value, &b);
  EXPECT_EQ(map.Find(0x00050000u)->value, &b);
}

TEST(IdMap, RootPaveIdIsAnOrdinaryId) {
  QCIdMap map;
  Value a, b;
  map.Insert(0xFFFFFFFFu, &a);
  map.Insert(0xFFFFFFFEu, &b);
  EXPECT_EQ(map.Find(0xFFFFFFFFu)->value, &a);
  EXPECT_EQ(map.Find(0xFFFFFFFEu)->value, &b);
  EXPECT_EQ(Walk(map), (std::vector<std::uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu}));
  EXPECT_EQ(map.Remove(0xFFFFFFFFu), &a);
  EXPECT_EQ(map.Remove(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(map.Count(), 1);
}

TEST(IdMap, RemovingAnAbsentIdChangesNothing) {
  QCIdMap map;
  Value a;
  map.Insert(0x40010000u, &a);
  map.Insert(0x80010000u, &a);
  for (std::uint32_t id : {0x00010000u, 0xC0010000u, 0x40020000u, 0x40010001u})
    EXPECT_EQ(map.Remove(id), nullptr) << std::hex << id;
  EXPECT_EQ(map.Count(), 2);
  CheckMap(map);
}

TEST(IdMap, WalkFollowsSlotsThenDigitsDepthFirst) {
  QCIdMap map;
  Value v;
  const std::vector<std::uint32_t> ids = {
      0xFFFFFFFFu, 0x00020000u, 0xC0010000u, 0x00010003u, 0x40010000u, 0x00010001u,
      0x0001C000u, 0x80010000u, 0x00000000u, 0x00010002u, 0x00014000u, 0x0FFF0000u,
  };
  for (std::uint32_t id : ids) map.Insert(id, &v);
  EXPECT_EQ(Walk(map),
            (std::vector<std::uint32_t>{0x00000000u, 0x00010001u, 0x00010002u, 0x00010003u,
                                        0x00014000u, 0x0001C000u, 0x40010000u, 0x80010000u,
                                        0xC0010000u, 0x00020000u, 0x0FFF0000u, 0xFFFFFFFFu}));

  QCIdMap empty;
  QCIdMapIter it(empty);
  EXPECT_FALSE(it.Seek());
  EXPECT_EQ(it.Next(), nullptr);
}

TEST(IdMap, GrowsAndShrinksThroughManyCollidingIds) {
  std::mt19937 rng(20261216);
  QCIdMap map;
  Value v;
  std::set<std::uint32_t> present;
  // Few slots and dense low bits make long chains and splits at every level.
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t id = rng();
    id = (id & 0xF000FFFFu) | ((id % 3u) << 16);
    if (i % 7 == 0) id &= 0x0003000Fu;
    map.Insert(id, &v);
    present.insert(id);
  }
  EXPECT_EQ(map.Count(), static_cast<int>(present.size()));
  CheckMap(map);

  std::vector<std::uint32_t> expected(present.begin(), present.end());
  std::sort(expected.begin(), expected.end(),
            [](std::uint32_t a, std::uint32_t b) { return OrderKey(a) < OrderKey(b); });
  EXPECT_EQ(Walk(map), expected);

  int n = 0;
  for (auto it = present.begin(); it != present.end();) {
    if (n++ % 2 == 0) {
      EXPECT_EQ(map.Remove(*it), &v);
      it = present.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(map.Count(), static_cast<int>(present.size()));
  CheckMap(map);
  for (std::uint32_t id : present) ASSERT_NE(map.Find(id), nullptr) << std::hex << id;

  for (std::uint32_t id : present) map.Remove(id);
  EXPECT_EQ(map.Count(), 0);
  for (int s = 0; s < QCIdMap::SlotCount; ++s) EXPECT_TRUE(map.SlotCell(s).Empty()) << s;
}

TEST(IdMap, ClearDeletesEveryValueOnceEvenWhenValuesUnmapThemselves) {
  int deaths = 0;
  QCIdMap map;
  const std::vector<std::uint32_t> ids = {0x00010001u, 0x00010002u, 0x40010000u, 0x00020000u,
                                          0xFFFFFFFFu};
  for (std::uint32_t id : ids) map.Insert(id, new Value(&deaths, &map, id));
  map.Clear(true);
  EXPECT_EQ(deaths, static_cast<int>(ids.size()));
  EXPECT_EQ(map.Count(), 0);

  Value kept(&deaths);
  map.Insert(0x00010001u, &kept);
  map.Insert(0x00010002u, &kept);
  map.Clear(false);
  EXPECT_EQ(deaths, static_cast<int>(ids.size()));
  EXPECT_EQ(map.Find(0x00010001u), nullptr);
  map.Insert(0x00010001u, &kept);  // usable again after a clear
  EXPECT_EQ(map.Count(), 1);
}

}  // namespace qcidmap_test
}  // namespace
