#include "edigeo/pile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {
namespace pile_test {

namespace {

struct Item {
  int value;
  double weight;
};

class PileContainer : public ::testing::Test {
 protected:
  void SetUp() override { PileInit(&pile, sizeof(Item)); }
  void TearDown() override { PileClear(&pile); }

  void PushValues(int n) {
    for (int i = 1; i <= n; ++i) {
      Item item{i * 10, i * 0.5};
      ASSERT_EQ(PilePush(&pile, &item), i);
    }
  }

  int ValueAt(uint32_t rank) {
    Item item{};
    EXPECT_EQ(PileGet(&pile, rank, &item), 1) << "rank " << rank;
    return item.value;
  }

  Pile pile;
};

TEST_F(PileContainer, PushCopiesElementsAndMovesCursorToTail) {
  Item item{7, 1.25};
  EXPECT_EQ(PilePush(&pile, &item), 1);
  item.value = 8;
  EXPECT_EQ(PilePush(&pile, &item), 2);
  item.value = 99;  // the Pile holds copies, not the caller's storage
  EXPECT_EQ(pile.cursorRank, 2u);
  EXPECT_EQ(pile.cursor, pile.tail);

  Item out{};
  ASSERT_EQ(PileGet(&pile, 1, &out), 1);
  EXPECT_EQ(out.value, 7);
  EXPECT_EQ(out.weight, 1.25);
  EXPECT_EQ(ValueAt(2), 8);
}

TEST_F(PileContainer, PopFromEmptyReturnsMinusOneAndWritesNothing) {
  Item out{42, 0};
  EXPECT_EQ(PilePopFront(&pile, &out), -1);
  EXPECT_EQ(PilePopBack(&pile, &out), -1);
  EXPECT_EQ(out.value, 42);
  EXPECT_EQ(pile.count, 0);
}

TEST_F(PileContainer, PopFrontShiftsRanksAndKeepsCursorNode) {
  PushValues(3);
  PileNode* third = pile.cursor;
  ASSERT_EQ(pile.cursorRank, 3u);

  Item out{};
  EXPECT_EQ(PilePopFront(&pile, &out), 2);
  EXPECT_EQ(out.value, 10);
  EXPECT_EQ(pile.cursorRank, 2u);
  EXPECT_EQ(pile.cursor, third);
  EXPECT_EQ(ValueAt(1), 20);
  EXPECT_EQ(ValueAt(2), 30);
}

TEST_F(PileContainer, PopFrontOfCursorNodeMovesCursorToNewHead) {
  PushValues(3);
  ASSERT_EQ(ValueAt(1), 10);
  Item out{};
  EXPECT_EQ(PilePopFront(&pile, &out), 2);
  EXPECT_EQ(pile.cursorRank, 1u);
  EXPECT_EQ(pile.cursor, pile.head);
  EXPECT_EQ(ValueAt(1), 20);
}

TEST_F(PileContainer, PopBackMovesCursorOnlyWhenItStoodOnTail) {
  PushValues(4);
  Item out{};
  EXPECT_EQ(PilePopBack(&pile, &out), 3);
  EXPECT_EQ(out.value, 40);
  EXPECT_EQ(pile.cursorRank, 3u);
  EXPECT_EQ(pile.cursor, pile.tail);

  ASSERT_EQ(ValueAt(2), 20);
  PileNode* second = pile.cursor;
  EXPECT_EQ(PilePopBack(&pile, &out), 2);
  EXPECT_EQ(out.value, 30);
  EXPECT_EQ(pile.cursorRank, 2u);
  EXPECT_EQ(pile.cursor, second);
}

TEST_F(PileContainer, PoppingLastElementEmptiesPile) {
  PushValues(2);
  Item out{};
  EXPECT_EQ(PilePopBack(&pile, &out), 1);
  EXPECT_EQ(PilePopFront(&pile, &out), 0);
  EXPECT_EQ(out.value, 10);
  EXPECT_EQ(pile.count, 0);
  EXPECT_EQ(pile.cursorRank, 0u);
  EXPECT_EQ(pile.head, nullptr);
  EXPECT_EQ(pile.tail, nullptr);
  EXPECT_EQ(pile.cursor, nullptr);
  EXPECT_EQ(pile.elementSize, sizeof(Item));

  PushValues(1);
  EXPECT_EQ(ValueAt(1), 10);
}

TEST_F(PileContainer, OutOfRangeGetClearsFirstByteAndLeavesCursor) {
  PushValues(3);
  ASSERT_EQ(ValueAt(2), 20);
  for (uint32_t rank : {0u, 4u, 1000u}) {
    unsigned char out[sizeof(Item)];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(PileGet(&pile, rank, out), 0) << "rank " << rank;
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0xAB);
    EXPECT_EQ(pile.cursorRank, 2u);
    EXPECT_EQ(PileAt(&pile, rank), nullptr) << "rank " << rank;
    EXPECT_EQ(pile.cursorRank, 2u);
  }
}

TEST_F(PileContainer, SetOverwritesInRangeAndRefusesOutOfRange) {
  PushValues(3);
  Item item{77, 0};
  EXPECT_EQ(PileSet(&pile, 2, &item), 1);
  EXPECT_EQ(pile.cursorRank, 2u);
  EXPECT_EQ(PileSet(&pile, 0, &item), 0);
  EXPECT_EQ(PileSet(&pile, 4, &item), 0);
  EXPECT_EQ(pile.cursorRank, 2u);
  EXPECT_EQ(ValueAt(1), 10);
  EXPECT_EQ(ValueAt(2), 77);
  EXPECT_EQ(ValueAt(3), 30);
}

// Every pair (cursor rank, target rank) exercises one of the walks: from the head, forward or
// back from the cursor, back from the tail.
TEST_F(PileContainer, EveryRankIsReachedFromEveryCursorPosition) {
  constexpr int n = 11;
  PushValues(n);
  for (uint32_t from = 1; from <= n; ++from) {
    for (uint32_t to = 1; to <= n; ++to) {
      ASSERT_EQ(ValueAt(from), static_cast<int>(from) * 10);
      ASSERT_EQ(ValueAt(to), static_cast<int>(to) * 10) << "from " << from;
      ASSERT_EQ(pile.cursorRank, to);
    }
  }
}

TEST_F(PileContainer, SequentialWalksInBothDirectionsReadEveryElement) {
  constexpr int n = 50;
  PushValues(n);
  for (uint32_t rank = 1; rank <= n; ++rank) ASSERT_EQ(ValueAt(rank), static_cast<int>(rank) * 10);
  for (uint32_t rank = n; rank >= 1; --rank) ASSERT_EQ(ValueAt(rank), static_cast<int>(rank) * 10);
}

// Clearing keeps the element size, so a cleared Pile can be refilled at once.
TEST_F(PileContainer, ClearKeepsElementSizeForLaterPushes) {
  PushValues(3);
  PileClear(&pile);
  EXPECT_EQ(pile.count, 0);
  EXPECT_EQ(pile.head, nullptr);
  EXPECT_EQ(pile.tail, nullptr);
  EXPECT_EQ(pile.cursorRank, 0u);
  EXPECT_EQ(pile.elementSize, sizeof(Item));

  Item item{5, 2.5};
  EXPECT_EQ(PilePush(&pile, &item), 1);
  Item out{};
  ASSERT_EQ(PileGet(&pile, 1, &out), 1);
  EXPECT_EQ(out.value, 5);
  EXPECT_EQ(out.weight, 2.5);
}

TEST_F(PileContainer, ClearOfEmptyPileLeavesItUntouched) {
  PileClear(&pile);
  EXPECT_EQ(pile.elementSize, sizeof(Item));
  EXPECT_EQ(pile.count, 0);
}

// Nodes given back are kept for later pushes of the same element size; piles of more sizes
// than are kept at once, emptied and refilled in turn, must each get nodes of their own size
// (a node of a smaller one would be overrun, which the sanitizer build reports) and read back
// exactly what was pushed.
TEST(PileSpareNodes, PilesOfManySizesRefilledInTurnKeepTheirElements) {
  constexpr uint32_t kSizes[] = {1, 8, 24, 40, 64, 200};
  constexpr int kRounds = 3, kCount = 40;
  Pile piles[std::size(kSizes)];
  for (std::size_t p = 0; p < std::size(kSizes); ++p) PileInit(&piles[p], kSizes[p]);
  unsigned char element[200];
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t p = 0; p < std::size(kSizes); ++p) {
      for (int i = 0; i < kCount; ++i) {
        std::memset(element, (round * 31 + static_cast<int>(p) * 7 + i) & 0xFF, kSizes[p]);
        ASSERT_EQ(PilePush(&piles[p], element), i + 1);
      }
    }
    for (std::size_t p = 0; p < std::size(kSizes); ++p) {
      for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(PilePopFront(&piles[p], element), kCount - i - 1);
        const auto expected =
            static_cast<unsigned char>((round * 31 + static_cast<int>(p) * 7 + i) & 0xFF);
        for (uint32_t b = 0; b < kSizes[p]; ++b)
          ASSERT_EQ(element[b], expected) << "size " << kSizes[p] << ", element " << i;
      }
    }
  }
}

}  // namespace

}  // namespace pile_test
}  // namespace
