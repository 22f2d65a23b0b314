// Ring geometry: orientation of a ring, the outer section and the signs of a surface record's
// sections, and arcs chained into closed rings.
#include <gtest/gtest.h>

#include <vector>

#include "ae_logged.h"
#include "translator/geom.h"

namespace {
namespace geom_test {

namespace {

struct Section {
  int32_t type;
  std::vector<FedPoint> points;
};

// A surface record (ED line object) holding the sections, its points numbered over all of them.
struct Surface {
  std::vector<FedSection> sections;
  std::vector<FedPoint> points;
  FedRecord record;

  explicit Surface(const std::vector<Section>& list) {
    for (const Section& s : list) {
      sections.push_back({static_cast<int32_t>(sections.size() + 1),
                          static_cast<int32_t>(s.points.size()), s.type, 0});
      points.insert(points.end(), s.points.begin(), s.points.end());
    }
    record.sections = sections;
    record.points = points;
  }
  int Outer() { return GeomOuterSection(record, kFedLineObject); }
  std::vector<int32_t> Signs() {
    std::vector<int32_t> signs(kFedMaxSections + 1, 77);
    int r =
        GeomOrientSections(record, kFedLineObject, 1, 1, static_cast<int>(sections.size()), signs);
    EXPECT_EQ(r, 0);
    signs.resize(sections.size() + 1);
    return signs;
  }
};

// A closed square ring from (x, y) with side d, counter-clockwise or not.
std::vector<FedPoint> Square(int32_t x, int32_t y, int32_t d, bool ccw) {
  if (ccw) return {{x, y, 0}, {x + d, y, 0}, {x + d, y + d, 0}, {x, y + d, 0}, {x, y, 0}};
  return {{x, y, 0}, {x, y + d, 0}, {x + d, y + d, 0}, {x + d, y, 0}, {x, y, 0}};
}

TEST(GeomPolygonOrientation, SignOfRingByTurn) {
  struct Case {
    const char* what;
    std::vector<FedPoint> points;
    int expected;
  };
  const Case cases[] = {
      {"counter-clockwise square", Square(0, 0, 10, true), 1},
      {"clockwise square", Square(0, 0, 10, false), -1},
      {"three points", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, -1},
      {"two points", {{0, 0, 0}, {10, 0, 0}}, 0},
      {"no point", {}, 0},
      {"collinear ring", {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}, {5, 5, 0}, {0, 0, 0}}, -1},
      {"counter-clockwise far apart",
       {{-2000000000, -2000000000, 0},
        {2000000000, -2000000000, 0},
        {2000000000, 2000000000, 0},
        {-2000000000, 2000000000, 0},
        {-2000000000, -2000000000, 0}},
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(GeomPolygonOrientation(c.points), c.expected) << c.what;
}

class GeomSections : public AeLogged {};

TEST_F(GeomSections, OuterIsTheFirstSectionReachingTheSmallestX) {
  Surface s({{510, {{5, 0, 0}, {0, 0, 0}, {5, 5, 0}}}, {510, {{5, 5, 0}, {0, 9, 0}, {5, 0, 0}}}});
  EXPECT_EQ(s.Outer(), 1);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(GeomSections, OuterIgnoresEachSectionsFirstPoint) {
  Surface s(
      {{510, {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}}}, {510, {{5, 10, 0}, {30, 10, 0}, {30, 0, 0}}}});
  EXPECT_EQ(s.Outer(), 1);
}

TEST_F(GeomSections, OuterPassesOverConnectorsButCountsTheirPoints) {
  Surface s({{500, {{-50, 0, 0}, {-40, 0, 0}}}, {510, Square(100, 0, 10, true)}});
  EXPECT_EQ(s.Outer(), 2);
  Surface connectors({{500, {{-50, 0, 0}, {-40, 0, 0}}}, {500, {{-40, 0, 0}, {-50, 0, 0}}}});
  EXPECT_EQ(connectors.Outer(), -1);
  Surface empty({});
  EXPECT_EQ(empty.Outer(), -1);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(GeomSections, UnreadableRecordIsLogged) {
  Surface s({{510, Square(0, 0, 10, true)}});
  EXPECT_EQ(GeomOuterSection(s.record, kFedNonGraphic), -1);
  s.sections[0].pointCount = -1;
  EXPECT_EQ(s.Outer(), -1);
  s.sections[0].pointCount = 6;
  EXPECT_EQ(s.Outer(), -1);
  std::vector<int32_t> signs(kFedMaxSections + 1, 0);
  EXPECT_EQ(GeomOrientSections(s.record, kFedLineObject, 1, 1, 1, signs), -1);
  s.sections[0].pointCount = -1;
  EXPECT_EQ(GeomOrientSections(s.record, kFedLineObject, 1, 1, 1, signs), -1);
  s.sections[0].pointCount = 2147483647;
  EXPECT_EQ(s.Outer(), -1);
  EXPECT_EQ(GeomOrientSections(s.record, kFedLineObject, 1, 1, 1, signs), -1);
  EXPECT_EQ(Logged(), std::vector<std::string>({Line("AE", 467), Line("AE", 470), Line("AE", 471),
                                                Line("AE", 471), Line("AE", 470), Line("AE", 471),
                                                Line("AE", 471)}));
}

TEST_F(GeomSections, SectionsJoinedEndToStartShareTheirRingsSign) {
  Surface ccw(
      {{510, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, {510, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}});
  EXPECT_EQ(ccw.Signs(), std::vector<int32_t>({77, 1, 1}));
  Surface cw(
      {{510, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}}, {510, {{10, 10, 0}, {10, 0, 0}, {0, 0, 0}}}});
  EXPECT_EQ(cw.Signs(), std::vector<int32_t>({77, -1, -1}));
  EXPECT_TRUE(Logged().empty());
}

// Rings of one face written one after another, joined by connectors: each its own sign, the
// connectors none.
TEST_F(GeomSections, RingsJoinedByConnectorsAreSignedApart) {
  Surface s({{510, Square(0, 0, 100, false)},
             {500, {{0, 0, 0}, {10, 10, 0}}},
             {510, Square(10, 10, 10, true)},
             {500, {{10, 10, 0}, {50, 50, 0}}},
             {510, Square(50, 50, 10, false)}});
  EXPECT_EQ(s.Signs(), std::vector<int32_t>({77, -1, 77, 1, 77, -1}));
}

// Rings of several faces written as one surface: each framed by connectors that leave the first
// ring's end and come back to it.
TEST_F(GeomSections, FramedRingsAreSignedApart) {
  Surface s({{510, Square(0, 0, 100, true)},
             {500, {{0, 0, 0}, {200, 0, 0}}},
             {510, Square(200, 0, 10, false)},
             {500, {{200, 0, 0}, {0, 0, 0}}},
             {500, {{0, 0, 0}, {300, 0, 0}}},
             {510, Square(300, 0, 10, true)},
             {500, {{300, 0, 0}, {0, 0, 0}}}});
  EXPECT_EQ(s.Signs(), std::vector<int32_t>({77, 1, 77, -1, 77, 77, 1, 77}));
}

// A ring interrupted by a framed excursion goes on after it.
TEST_F(GeomSections, RingGoesOnAfterAnExcursion) {
  Surface s({{510, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}},
             {500, {{100, 100, 0}, {40, 40, 0}}},
             {510, Square(40, 40, 10, false)},
             {500, {{40, 40, 0}, {100, 100, 0}}},
             {510, {{100, 100, 0}, {0, 100, 0}, {0, 0, 0}}}});
  EXPECT_EQ(s.Signs(), std::vector<int32_t>({77, 1, 77, -1, 77, 1}));
}

GeomArc Arc(const char* name, FedPoint start, FedPoint end, std::vector<FedPoint> points = {},
            const char* left = "", const char* right = "") {
  GeomArc arc;
  arc.name = name;
  arc.start = start;
  arc.end = end;
  arc.points = std::move(points);
  arc.leftFace = left;
  arc.rightFace = right;
  return arc;
}

struct Item {
  int32_t x, y, role;
  bool operator==(const Item&) const = default;
};

std::vector<Item> Items(const std::vector<GeomRingItem>& items, int count) {
  std::vector<Item> out;
  for (int i = 0; i < count; ++i) out.push_back({items[i].x, items[i].y, items[i].role});
  return out;
}

void PrintTo(const Item& item, std::ostream* os) {
  *os << "(" << item.x << "," << item.y << " role " << item.role << ")";
}

const FedPoint P{0, 0, 0}, Q{10, 0, 0}, R{10, 10, 0};

TEST(GeomChainArcs, ArcsInAnyOrderAndSenseCloseOneRing) {
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("B", R, Q), Arc("C", R, P)};
  std::vector<GeomRingItem> items;
  int n = GeomChainArcs(arcs, items);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 0, 2}}));
  EXPECT_TRUE(GeomSameXY(arcs[1].start, Q));
  EXPECT_TRUE(GeomSameXY(arcs[1].end, R));
  EXPECT_TRUE(GeomSameXY(arcs[0].start, P));
}

TEST(GeomChainArcs, LoneArcIsEmittedReversed) {
  std::vector<GeomArc> arcs = {
      Arc("H", {3, 3, 1}, {3, 3, 1}, {{6, 3, 2}, {6, 6, 3}, {3, 6, 4}}, "F1")};
  std::vector<GeomRingItem> items;
  int n = GeomChainArcs(arcs, items);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(Items(items, n),
            std::vector<Item>({{3, 3, 1}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}, {3, 3, 2}}));
  EXPECT_EQ(items[1].z, 4);
  // The left face moved to the right when the arc was turned.
  EXPECT_EQ(items[0].side, 1);
  EXPECT_EQ(arcs[0].rightFace, "F1");
  EXPECT_EQ(arcs[0].leftFace, "");
}

TEST(GeomChainArcs, SideFollowsTheFirstArcsLeftFace) {
  std::vector<GeomArc> arcs = {Arc("A", P, Q, {}, "F1"), Arc("B", Q, R), Arc("C", R, P)};
  std::vector<GeomRingItem> items;
  ASSERT_EQ(GeomChainArcs(arcs, items), 4);
  EXPECT_EQ(items[0].side, -1);
  arcs = {Arc("A", P, Q, {}, "", "F1"), Arc("B", Q, R), Arc("C", R, P)};
  items.clear();
  ASSERT_EQ(GeomChainArcs(arcs, items), 4);
  EXPECT_EQ(items[0].side, 1);
}

TEST(GeomChainArcs, SeparateTrianglesGiveTwoRings) {
  const FedPoint S{100, 0, 0}, T{110, 0, 0}, U{110, 10, 0};
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("D", S, T), Arc("B", Q, R),
                               Arc("E", U, T), Arc("C", R, P), Arc("F", U, S)};
  std::vector<GeomRingItem> items;
  int n = GeomChainArcs(arcs, items);
  ASSERT_EQ(n, 8);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{0, 0, 1},
                                                {10, 0, 0},
                                                {10, 10, 0},
                                                {0, 0, 2},
                                                {100, 0, 1},
                                                {110, 0, 0},
                                                {110, 10, 0},
                                                {100, 0, 2}}));
}

TEST(GeomChainArcs, ReverseFlagTurnsTheArcFirstAndEveryFlagEndsZero) {
  std::vector<GeomArc> arcs = {Arc("A", Q, P, {{5, -1, 0}}), Arc("B", Q, R), Arc("C", R, P)};
  arcs[0].reverse = -1;
  arcs[1].reverse = 1;
  std::vector<GeomRingItem> items;
  int n = GeomChainArcs(arcs, items);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(Items(items, n),
            std::vector<Item>({{0, 0, 1}, {5, -1, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 2}}));
  for (const GeomArc& arc : arcs) EXPECT_EQ(arc.reverse, 0) << arc.name;
}

TEST(GeomChainArcs, ArcOfARepeatedNameIsChainedOnce) {
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("B", Q, R), Arc("C", R, P), Arc("B", Q, R)};
  std::vector<GeomRingItem> items;
  int n = GeomChainArcs(arcs, items);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 0, 2}}));
  // The copy of the ring's first arc does not continue it back to where it began.
  std::vector<GeomArc> copies = {Arc("S", Q, R, {}, "F1"), Arc("S", Q, R, {}, "F2")};
  int open = 0;
  n = GeomChainArcs(copies, items, &open);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{10, 10, 1}, {10, 0, 2}}));
}

TEST(GeomChainArcs, ChainThatCannotCloseIsCountedOpenAndGrowsFromBothEnds) {
  // Chaining starts at A, runs on through B, then turns to grow from A's start: C comes first.
  const FedPoint S{-10, 0, 0};
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("B", Q, R), Arc("C", S, P)};
  std::vector<GeomRingItem> items;
  int open = 0;
  int n = GeomChainArcs(arcs, items, &open);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{10, 10, 1}, {10, 0, 0}, {0, 0, 0}, {-10, 0, 2}}));
  // A ring that closes counts nothing open.
  arcs = {Arc("A", P, Q), Arc("B", Q, R), Arc("C", R, P)};
  ASSERT_EQ(GeomChainArcs(arcs, items, &open), 4);
  EXPECT_EQ(open, 0);
}

TEST(GeomChainArcs, ReturnToAnInnerNodeSplitsOffItsLoop) {
  // A figure eight through Q: the loop Q-T-U-Q is met before the chain gets back to P, and
  // becomes a ring of its own instead of a pinch in the outer ring.
  const FedPoint T{20, 0, 0}, U{20, 10, 0};
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("L", Q, T), Arc("M", T, U),
                               Arc("N", U, Q), Arc("B", Q, R), Arc("C", R, P)};
  std::vector<GeomRingItem> items;
  int open = -1;
  int n = GeomChainArcs(arcs, items, &open);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(Items(items, n), std::vector<Item>({{10, 0, 1},
                                                {20, 0, 0},
                                                {20, 10, 0},
                                                {10, 0, 2},
                                                {0, 0, 1},
                                                {10, 0, 0},
                                                {10, 10, 0},
                                                {0, 0, 2}}));
}

TEST(GeomChainArcs, LongRingInAnyOrderIsChainedWhole) {
  // 100,000 arcs around a square, shuffled, every other one reversed: a scan of all arcs at
  // every step would not finish.
  constexpr int kArcs = 100000;
  std::vector<GeomArc> arcs;
  auto corner = [](int i) {
    const int side = kArcs / 4, k = i % kArcs;
    const int32_t a = k % side;
    switch (k / side) {
      case 0: return FedPoint{a, 0, 0};
      case 1: return FedPoint{side, a, 0};
      case 2: return FedPoint{side - a, side, 0};
      default: return FedPoint{0, side - a, 0};
    }
  };
  for (int i = 0; i < kArcs; ++i) {
    GeomArc arc = Arc("", corner(i), corner(i + 1));
    arc.name = std::to_string(i);
    if (i % 2 == 1) GeomReverseArc(arc);
    arcs.push_back(std::move(arc));
  }
  for (std::size_t i = 0; i < arcs.size(); ++i) std::swap(arcs[i], arcs[(i * 7919) % arcs.size()]);
  std::vector<GeomRingItem> items;
  int open = -1;
  ASSERT_EQ(GeomChainArcs(arcs, items, &open), kArcs + 1);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(items[0].role, kGeomRingStart);
  EXPECT_EQ(items[kArcs].role, kGeomRingEnd);
  EXPECT_TRUE(GeomSameXY({items[0].x, items[0].y, 0}, {items[kArcs].x, items[kArcs].y, 0}));
}

TEST(GeomChainArcs, ItemsNotWrittenKeepWhatTheyHeld) {
  std::vector<GeomArc> arcs = {Arc("A", P, Q), Arc("B", Q, R), Arc("C", R, P)};
  std::vector<GeomRingItem> items(8, GeomRingItem{0, 0, 0, 0, 7});
  ASSERT_EQ(GeomChainArcs(arcs, items), 4);
  EXPECT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].side, 1);
  EXPECT_EQ(items[1].side, 7);
  EXPECT_EQ(items[5].side, 7);
  // An arc with a face on each side tells nothing; the next one that names one side does.
  arcs = {Arc("A", P, Q, {}, "F1", "F2"), Arc("B", Q, R, {}, "", "F1"), Arc("C", R, P)};
  ASSERT_EQ(GeomChainArcs(arcs, items), 4);
  EXPECT_EQ(items[0].side, 1);
  std::vector<GeomArc> none;
  EXPECT_EQ(GeomChainArcs(none, items), 0);
}

TEST(GeomReverseArc, SwapsNodesFacesAndPointOrder) {
  GeomArc arc = Arc("A", P, Q, {{1, 1, 0}, {2, 2, 0}}, "", "F2");
  GeomReverseArc(arc);
  EXPECT_TRUE(GeomSameXY(arc.start, Q));
  EXPECT_TRUE(GeomSameXY(arc.end, P));
  EXPECT_EQ(arc.points[0].x, 2);
  EXPECT_EQ(arc.leftFace, "F2");
  EXPECT_EQ(arc.rightFace, "");
  GeomReverseArc(arc);
  EXPECT_EQ(arc.rightFace, "F2");
  EXPECT_EQ(arc.points[0].x, 1);
  // An arc between two faces keeps each of them on its own side.
  arc = Arc("B", P, Q, {}, "F1", "F2");
  GeomReverseArc(arc);
  EXPECT_EQ(arc.leftFace, "F2");
  EXPECT_EQ(arc.rightFace, "F1");
}

TEST(GeomSameXY, ComparesXAndYOnly) {
  EXPECT_EQ(GeomSameXY({1, 2, 3}, {1, 2, 9}), 1);
  EXPECT_EQ(GeomSameXY({1, 2, 3}, {1, 3, 3}), 0);
}

}  // namespace

}  // namespace geom_test
}  // namespace
