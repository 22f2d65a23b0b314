// The ring rule on rings built by hand: what is wrong with each ring, which rings are holes, and
// the signed areas, whichever way each ring is digitised.
#include "translator/ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {
namespace ring_test {

namespace {

using Ring = std::vector<FedPoint>;

Ring R(std::initializer_list<std::pair<int32_t, int32_t>> xy) {
  Ring ring;
  for (auto [x, y] : xy) ring.push_back({x, y, 0});
  if (!ring.empty()) ring.push_back(ring.front());
  return ring;
}

Ring Reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

Ring Square(int32_t x0, int32_t y0, int32_t side) {
  return R({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

struct Expected {
  RingFault fault;
  int depth;
  double area;
};

struct Case {
  std::string name;
  std::vector<Ring> rings;
  std::vector<Expected> expected;
};

TEST(RingRule, EachRingIsJudgedAndPlacedByContainment) {
  using F = RingFault;
  const std::vector<Case> cases = {
      {"square", {Square(0, 0, 10)}, {{F::kNone, 0, 100}}},
      {"square clockwise", {Reversed(Square(0, 0, 10))}, {{F::kNone, 0, -100}}},
      {"bowtie", {R({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}, {{F::kSelfCrossing, 0, 0}}},
      {"bowtie of unequal lobes",
       {R({{0, 0}, {20, 20}, {20, 0}, {0, 10}})},
       {{F::kSelfCrossing, 0, -100}}},
      {"collinear points", {R({{0, 0}, {5, 0}, {10, 0}})}, {{F::kZeroArea, 0, 0}}},
      {"two distinct points", {R({{0, 0}, {10, 0}, {10, 0}})}, {{F::kTooFewPoints, 0, 0}}},
      {"zero-width spike",
       {R({{0, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 10}, {0, 10}})},
       {{F::kSpike, 0, 100}}},
      {"ring through one of its own points",
       {R({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}})},
       {{F::kSelfCrossing, 0, 50}}},
      {"overlapping outer rings",
       {Square(0, 0, 10), Square(5, 5, 10)},
       {{F::kCrossesOther, 0, 100}, {F::kCrossesOther, 0, 100}}},
      {"hole crossing its outer ring",
       {Square(0, 0, 10), Reversed(Square(8, 3, 4))},
       {{F::kCrossesOther, 0, 100}, {F::kCrossesOther, 0, -16}}},
      {"hole sharing a stretch of its outer ring",
       {Square(0, 0, 10), Reversed(R({{0, 2}, {4, 2}, {4, 6}, {0, 6}}))},
       {{F::kCrossesOther, 0, 100}, {F::kCrossesOther, 1, -16}}},
      {"hole outside its outer ring is an outer ring",
       {Square(0, 0, 10), Reversed(Square(20, 0, 5))},
       {{F::kNone, 0, 100}, {F::kNone, 0, -25}}},
      {"hole touching the outline at a node",
       {Square(0, 0, 10), R({{0, 0}, {1, 3}, {3, 1}})},
       {{F::kNone, 0, 100}, {F::kNone, 1, -4}}},
      {"hole touching the outline inside a segment",
       {Square(0, 0, 10), R({{0, 5}, {3, 4}, {3, 6}})},
       {{F::kNone, 0, 100}, {F::kNone, 1, 3}}},
      {"hole passing through the outline at a node",
       {Square(0, 0, 10), R({{0, 0}, {-2, 3}, {3, 3}})},
       {{F::kCrossesOther, 0, 100}, {F::kCrossesOther, 0, -7.5}}},
      {"holes digitised both ways",
       {Square(0, 0, 10), Square(1, 1, 2), Reversed(Square(5, 5, 2))},
       {{F::kNone, 0, 100}, {F::kNone, 1, 4}, {F::kNone, 1, -4}}},
      {"two holes touching at a point",
       {Square(0, 0, 10), Square(2, 2, 2), Square(4, 4, 2)},
       {{F::kNone, 0, 100}, {F::kNone, 1, 4}, {F::kNone, 1, 4}}},
      {"enclave inside a hole",
       {Square(0, 0, 30), Reversed(Square(5, 5, 20)), Square(10, 10, 10)},
       {{F::kNone, 0, 900}, {F::kNone, 1, -400}, {F::kNone, 2, 100}}},
      {"outer ring given inside another is a hole",
       {Square(0, 0, 10), Square(2, 2, 2)},
       {{F::kNone, 0, 100}, {F::kNone, 1, 4}}},
      {"degenerate ring beside a sound one",
       {Square(0, 0, 10), R({{20, 0}, {25, 0}, {20, 0}})},
       {{F::kNone, 0, 100}, {F::kTooFewPoints, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RingInfo> info;
    RingCheck(c.rings, info);
    ASSERT_EQ(info.size(), c.expected.size());
    for (std::size_t r = 0; r < info.size(); ++r) {
      SCOPED_TRACE("ring " + std::to_string(r));
      EXPECT_EQ(info[r].fault, c.expected[r].fault);
      EXPECT_EQ(info[r].depth, c.expected[r].depth);
      EXPECT_DOUBLE_EQ(info[r].area, c.expected[r].area);
    }
  }
}

TEST(RingRule, AHoleNamesTheInnermostRingAroundIt) {
  const std::vector<Ring> rings = {Square(0, 0, 30), Reversed(Square(5, 5, 20)), Square(10, 10, 10),
                                   Reversed(Square(12, 12, 2))};
  std::vector<RingInfo> info;
  RingCheck(rings, info);
  EXPECT_EQ(info[0].parent, -1);
  EXPECT_EQ(info[1].parent, 0);
  EXPECT_EQ(info[2].parent, 1);
  EXPECT_EQ(info[3].parent, 2);
  EXPECT_EQ(info[3].depth, 3);
}

// A saw-toothed ring of 10,000 points with 2,500 small holes in its body, and the same ring with
// one tooth bent across its neighbour: the whole check stays far from the pairwise cost (50
// million segment pairs), a bound wide enough for any machine to catch a quadratic return.
TEST(RingRule, LargeRingsAreCheckedWithoutComparingEverySegmentPair) {
  auto build = [](bool bent) {
    std::vector<Ring> rings;
    Ring outer;
    const int teeth = 4998;
    for (int i = 0; i < teeth; ++i) {
      outer.push_back({i * 10, 0, 0});
      outer.push_back({i * 10 + 5, -20, 0});
    }
    outer.push_back({teeth * 10, 0, 0});
    outer.push_back({teeth * 10, 1000, 0});
    outer.push_back({0, 1000, 0});
    if (bent) outer[4001] = {20015, -5, 0};  // crosses the tooth after it
    outer.push_back(outer.front());
    rings.push_back(outer);
    for (int i = 0; i < 2500; ++i)
      rings.push_back(Reversed(Square(i * 19 + 2, 100 + (i % 7) * 100, 5)));
    return rings;
  };
  for (bool bent : {false, true}) {
    SCOPED_TRACE(bent ? "bent" : "sound");
    std::vector<RingInfo> info;
    const auto start = std::chrono::steady_clock::now();
    RingCheck(build(bent), info);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(info[0].fault, bent ? RingFault::kSelfCrossing : RingFault::kNone);
    int holes = 0;
    for (std::size_t r = 1; r < info.size(); ++r)
      holes += info[r].depth == 1 && info[r].parent == 0;
    EXPECT_EQ(holes, 2500);
  }
}

}  // namespace

}  // namespace ring_test
}  // namespace
