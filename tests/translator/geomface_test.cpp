// Contours of surfaces: faces' arcs chained into rings, each ring oriented like the ring of the
// leftmost point, the caller's arcs untouched.
#include <gtest/gtest.h>

#include <vector>

#include "translator/geomface.h"

namespace {
namespace geomface_test {

namespace {

struct Pt {
  int32_t x, y, z, role;
  bool operator==(const Pt&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pt& p) {
  return os << "(" << p.x << "," << p.y << "," << p.z << " r" << p.role << ")";
}

// A closed or open arc through the points, the face on its left (kind 1) or right (kind 2).
GeomArc Arc(const std::string& name, std::vector<FedPoint> points, const std::string& left,
            const std::string& right) {
  GeomArc arc;
  arc.name = name;
  arc.start = points.front();
  arc.end = points.back();
  arc.points.assign(points.begin() + 1, points.end() - 1);
  arc.leftFace = left;
  arc.rightFace = right;
  return arc;
}

GeomArc Square(const std::string& name, int32_t x0, int32_t y0, int32_t size,
               const std::string& left, const std::string& right, int32_t z = 0) {
  // A three-dimensional square climbs by 1 at each corner, to tell its points apart.
  int32_t step = z != 0 ? 1 : 0;
  return Arc(name,
             {{x0, y0, z},
              {x0 + size, y0, z + step},
              {x0 + size, y0 + size, z + 2 * step},
              {x0, y0 + size, z + 3 * step},
              {x0, y0, z}},
             left, right);
}

std::vector<Pt> Rings(const std::vector<GeomFace>& faces) {
  std::vector<GeomRingItem> items;
  int n = GeomFaceRings(faces, items);
  std::vector<Pt> out;
  for (int i = 0; i < n; ++i) out.push_back({items[i].x, items[i].y, items[i].z, items[i].role});
  return out;
}

const std::vector<Pt> kOuter = {
    {0, 0, 0, 1}, {0, 10, 0, 0}, {10, 10, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 2}};

TEST(GeomFaceRings, HoleOnTheOtherSideIsTurnedAgainstTheOuterRing) {
  GeomFace face{"F", {Square("A", 0, 0, 10, "", "F"), Square("H", 3, 3, 3, "F", "")}};
  std::vector<Pt> expected = kOuter;
  std::vector<Pt> hole = {{3, 3, 0, 1}, {6, 3, 0, 0}, {6, 6, 0, 0}, {3, 6, 0, 0}, {3, 3, 0, 2}};
  expected.insert(expected.end(), hole.begin(), hole.end());
  EXPECT_EQ(Rings({face}), expected);
}

TEST(GeomFaceRings, HoleOnTheSameSideKeepsTheChainedOrder) {
  GeomFace face{"F", {Square("A", 0, 0, 10, "", "F"), Square("H", 3, 3, 3, "", "F")}};
  std::vector<Pt> expected = kOuter;
  std::vector<Pt> hole = {{3, 3, 0, 1}, {3, 6, 0, 0}, {6, 6, 0, 0}, {6, 3, 0, 0}, {3, 3, 0, 2}};
  expected.insert(expected.end(), hole.begin(), hole.end());
  EXPECT_EQ(Rings({face}), expected);
}

TEST(GeomFaceRings, FirstRingReachingTheSmallestXIsTheReference) {
  // Two separate squares both reaching x = 0, on opposite sides: whichever is chained first
  // keeps its order and the other is reversed.
  GeomArc low = Square("L", 0, 0, 10, "", "F");
  GeomArc high = Square("U", 0, 20, 10, "F", "");
  std::vector<Pt> lowAsChained = kOuter;
  std::vector<Pt> lowReversed = {
      {0, 0, 0, 1}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 2}};
  std::vector<Pt> highAsChained = {
      {0, 20, 0, 1}, {0, 30, 0, 0}, {10, 30, 0, 0}, {10, 20, 0, 0}, {0, 20, 0, 2}};
  std::vector<Pt> highReversed = {
      {0, 20, 0, 1}, {10, 20, 0, 0}, {10, 30, 0, 0}, {0, 30, 0, 0}, {0, 20, 0, 2}};

  std::vector<Pt> expected = lowAsChained;
  expected.insert(expected.end(), highReversed.begin(), highReversed.end());
  EXPECT_EQ(Rings({GeomFace{"F", {low, high}}}), expected);

  expected = highAsChained;
  expected.insert(expected.end(), lowReversed.begin(), lowReversed.end());
  EXPECT_EQ(Rings({GeomFace{"F", {high, low}}}), expected);
}

TEST(GeomFaceRings, ReversedRingKeepsEachPointsZ) {
  GeomFace face{"F", {Square("A", 0, 0, 10, "", "F", 100), Square("H", 3, 3, 3, "F", "", 200)}};
  std::vector<Pt> rings = Rings({face});
  ASSERT_EQ(rings.size(), 10u);
  std::vector<Pt> hole(rings.begin() + 5, rings.end());
  std::vector<Pt> expected = {
      {3, 3, 200, 1}, {6, 3, 201, 0}, {6, 6, 202, 0}, {3, 6, 203, 0}, {3, 3, 200, 2}};
  EXPECT_EQ(hole, expected);
}

TEST(GeomFaceRings, FacesWithoutArcsWriteNothing) {
  std::vector<GeomRingItem> items(4, GeomRingItem{7, 7, 7, 7, 7});
  std::vector<GeomFace> faces = {{"F", {}}, {"G", {}}};
  EXPECT_EQ(GeomFaceRings(faces, items), 0);
  ASSERT_EQ(items.size(), 4u);
  for (const GeomRingItem& item : items) EXPECT_EQ(item.x + item.y + item.z + item.role, 28);
  EXPECT_EQ(GeomFaceRings({}, items), 0);
}

TEST(GeomFaceRings, ArcsWithTheSetOnBothSidesAreLeftOut) {
  // Inside "A": both sides in the set, never chained. Outside the set on one side, "B" is.
  GeomFace f{"F",
             {Arc("A", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}}, "F", "G"),
              Arc("B", {{20, 0, 0}, {30, 0, 0}, {20, 10, 0}, {20, 0, 0}}, "F", "X")}};
  GeomFace g{"G", {}};
  std::vector<Pt> rings = Rings({f, g});
  ASSERT_EQ(rings.size(), 4u);
  EXPECT_EQ(rings.front(), (Pt{20, 0, 0, 1}));
  // With "G" no longer in the set, the inside arc becomes part of the outline.
  EXPECT_EQ(Rings({f}).size(), 8u);
  // An arc with no face name at all is always chained.
  GeomFace bare{"F", {Arc("C", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}}, "", "")}};
  EXPECT_EQ(Rings({bare}).size(), 4u);
}

TEST(GeomFaceRings, ArcSharedByTwoFacesIsLeftOutOfTheirOutline) {
  // F on the left of x = 10, G on its right; each copy of "S" names both faces.
  GeomArc west = Arc("W", {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}, "F", "");
  GeomArc shared = Arc("S", {{10, 0, 0}, {10, 10, 0}}, "F", "G");
  GeomArc east = Arc("E", {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}, "G", "");
  std::vector<Pt> rings = Rings({GeomFace{"F", {west, shared}}, GeomFace{"G", {shared, east}}});
  ASSERT_EQ(rings.size(), 7u);
  for (const Pt& p : rings) EXPECT_FALSE(p.x == 10 && p.y != 0 && p.y != 10) << p;
  EXPECT_EQ(rings.front().role, 1);
  EXPECT_EQ(rings.back().role, 2);
}

TEST(GeomFaceRings, CallersArcsKeepTheirSensesAndFlags) {
  GeomArc a = Square("A", 0, 0, 10, "", "F");
  GeomArc h = Square("H", 3, 3, 3, "F", "");
  h.reverse = -1;
  std::vector<GeomFace> faces = {{"F", {a, h}}};
  std::vector<GeomRingItem> items;
  EXPECT_EQ(GeomFaceRings(faces, items), 10);
  const GeomArc& a2 = faces[0].arcs[0];
  const GeomArc& h2 = faces[0].arcs[1];
  EXPECT_EQ(a2.points.size(), a.points.size());
  EXPECT_EQ(a2.points[0].x, a.points[0].x);
  EXPECT_EQ(a2.points[0].y, a.points[0].y);
  EXPECT_EQ(a2.rightFace, "F");
  EXPECT_EQ(a2.leftFace, "");
  EXPECT_EQ(h2.reverse, -1);
  EXPECT_EQ(h2.leftFace, "F");
  EXPECT_EQ(h2.points[2].y, h.points[2].y);
}

}  // namespace

}  // namespace geomface_test
}  // namespace
