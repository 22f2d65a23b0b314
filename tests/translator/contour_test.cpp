// Contours of surface objects, case by case: the rings written for a set of faces, compared as
// point cycles (any start point, either direction), with the signed area of each ring measured
// against the ring of the leftmost point, whose area counts as positive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "translator/geomface.h"

namespace {
namespace contour_test {

namespace {

using Xy = std::pair<int32_t, int32_t>;
using Cycle = std::vector<Xy>;

GeomArc Arc(const std::string& name, const std::vector<Xy>& points, const std::string& left,
            const std::string& right = "") {
  GeomArc arc;
  arc.name = name;
  arc.start = {points.front().first, points.front().second, 0};
  arc.end = {points.back().first, points.back().second, 0};
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    arc.points.push_back({points[i].first, points[i].second, 0});
  arc.leftFace = left;
  arc.rightFace = right;
  return arc;
}

// The cycle without its closing point, from its smallest point, in the smaller direction.
Cycle Canonical(Cycle ring) {
  if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  if (ring.empty()) return ring;
  std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
  Cycle back(ring.rbegin(), ring.rend());
  std::rotate(back.begin(), back.end() - 1, back.end());
  return std::min(ring, back);
}

// Twice the signed area of a closed ring.
long long Area2(const Cycle& ring) {
  long long sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    sum += static_cast<long long>(ring[i].first) * ring[i + 1].second -
           static_cast<long long>(ring[i + 1].first) * ring[i].second;
  return sum;
}

struct Written {
  int count = 0;
  std::vector<Cycle> rings;      // canonical, in the order written
  std::vector<long long> areas;  // twice the signed area, the first ring's made positive
  bool wellFormed = true;        // every ring opens with role 1, closes with role 2 on its start
};

Written Write(const std::vector<GeomFace>& faces) {
  std::vector<GeomRingItem> items;
  Written w;
  w.count = GeomFaceRings(faces, items);
  Cycle ring;
  std::vector<long long> raw;
  for (int i = 0; i < w.count; ++i) {
    const GeomRingItem& item = items[static_cast<std::size_t>(i)];
    if (ring.empty() != (item.role == kGeomRingStart)) w.wellFormed = false;
    ring.emplace_back(item.x, item.y);
    if (item.role == kGeomRingEnd) {
      if (ring.front() != ring.back() || ring.size() < 4) w.wellFormed = false;
      raw.push_back(Area2(ring));
      w.rings.push_back(Canonical(ring));
      ring.clear();
    }
  }
  if (!ring.empty()) w.wellFormed = false;
  // The ring of the leftmost point, which the others are oriented against.
  std::size_t reference = 0;
  int32_t leftmost = INT32_MAX;
  for (std::size_t r = 0; r < w.rings.size(); ++r)
    if (w.rings[r].front().first < leftmost) leftmost = w.rings[r].front().first, reference = r;
  const long long sign = raw.empty() || raw[reference] > 0 ? 1 : -1;
  for (long long a : raw) w.areas.push_back(a * sign);
  return w;
}

Cycle Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return Canonical({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

std::vector<Xy> Closed(const Cycle& c) {
  std::vector<Xy> points(c.begin(), c.end());
  points.push_back(c.front());
  return points;
}

// A face of 2,500 arcs: a 625 x 625 square cut into unit arcs, given in a scrambled order, every
// third one backwards.
Cycle UnitSteps() {
  Cycle outline;
  for (int32_t i = 0; i < 625; ++i) outline.emplace_back(i, 0);
  for (int32_t i = 0; i < 625; ++i) outline.emplace_back(625, i);
  for (int32_t i = 0; i < 625; ++i) outline.emplace_back(625 - i, 625);
  for (int32_t i = 0; i < 625; ++i) outline.emplace_back(0, 625 - i);
  return outline;
}

GeomFace ManyArcs() {
  const Cycle outline = UnitSteps();
  GeomFace face{"F", {}};
  for (std::size_t i = 0; i < outline.size(); ++i) {
    std::size_t k = (i * 1013) % outline.size();
    std::vector<Xy> ends = {outline[k], outline[(k + 1) % outline.size()]};
    if (i % 3 == 0) std::swap(ends[0], ends[1]);
    face.arcs.push_back(
        Arc("A" + std::to_string(k), ends, i % 3 == 0 ? "" : "F", i % 3 == 0 ? "F" : ""));
  }
  return face;
}

struct Case {
  const char* name;
  std::vector<GeomFace> faces;
  int count;                     // items, or kGeomRingOpen
  std::vector<Cycle> rings;      // in the order written
  std::vector<long long> areas;  // twice the signed area
};

TEST(Contour, RingsOfEachCase) {
  const Cycle outer = Rect(0, 0, 10, 10), hole = Rect(3, 3, 6, 6);
  // clang-format off
  const Case cases[] = {
      {"square with a hole",
       {{"F", {Arc("A", Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), "", "F"),
               Arc("H", Closed({{3, 3}, {6, 3}, {6, 6}, {3, 6}}), "F")}}},
       10, {outer, hole}, {200, -18}},
      {"adjacent faces of one object: one outline",
       {{"F", {Arc("W", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "F"),
               Arc("S", {{10, 0}, {10, 10}}, "F", "G")}},
        {"G", {Arc("S", {{10, 0}, {10, 10}}, "F", "G"),
               Arc("E", {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, "G")}}},
       7, {Canonical({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}})}, {400}},
      {"hole touching its outer ring at a node",
       {{"F", {Arc("O1", {{0, 0}, {5, 0}}, "F"), Arc("H", {{5, 0}, {3, 4}, {7, 4}, {5, 0}}, "F"),
               Arc("O2", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, "F")}}},
       10, {Canonical({{5, 0}, {3, 4}, {7, 4}}),
            Canonical({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})}, {-16, 200}},
      {"disjoint faces",
       {{"F", {Arc("A", Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), "F")}},
        {"G", {Arc("B", Closed({{20, 0}, {30, 0}, {30, 10}, {20, 10}}), "G")}}},
       10, {outer, Rect(20, 0, 30, 10)}, {200, 200}},
      {"face of 2,500 arcs", {ManyArcs()}, 2501, {Canonical(UnitSteps())}, {2 * 625 * 625}},
      {"unclosed ring",
       {{"F", {Arc("A", {{0, 0}, {10, 0}, {10, 10}}, "F"), Arc("B", {{10, 10}, {0, 10}}, "F")}}},
       kGeomRingOpen, {}, {}},
      // Enclaves: the arcs of a hole also bound the parcel inside it, and the outline's arcs
      // the neighbours around; only the object's own faces decide a ring's side.
      {"parcel with one enclave",
       {{"F", {Arc("A", Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), "F", "N"),
               Arc("H", Closed({{3, 3}, {6, 3}, {6, 6}, {3, 6}}), "E", "F")}}},
       10, {outer, hole}, {200, -18}},
      {"parcel with two enclaves, digitised in opposite senses",
       {{"F", {Arc("A", Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), "N", "F"),
               Arc("H1", Closed({{2, 2}, {4, 2}, {4, 4}, {2, 4}}), "E1", "F"),
               Arc("H2", Closed({{6, 6}, {6, 8}, {8, 8}, {8, 6}}), "F", "E2")}}},
       15, {outer, Rect(2, 2, 4, 4), Rect(6, 6, 8, 8)}, {200, -8, -8}},
      {"enclave touching the outline at a node",
       {{"F", {Arc("O1", {{0, 0}, {5, 0}}, "F", "N"),
               Arc("H", {{5, 0}, {7, 4}, {3, 4}, {5, 0}}, "E", "F"),
               Arc("O2", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, "F", "N")}}},
       10, {Canonical({{5, 0}, {3, 4}, {7, 4}}),
            Canonical({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})}, {-16, 200}},
      {"outline and enclave of arcs digitised both ways",
       {{"F", {Arc("O1", {{0, 0}, {10, 0}, {10, 10}}, "F", "N1"),
               Arc("O2", {{0, 0}, {0, 10}, {10, 10}}, "N2", "F"),
               Arc("H1", {{3, 3}, {6, 3}, {6, 6}}, "E", "F"),
               Arc("H2", {{3, 3}, {3, 6}, {6, 6}}, "F", "E")}}},
       10, {outer, hole}, {200, -18}},
      {"adjacent faces of one object with an enclave in one of them",
       {{"F", {Arc("W", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "F", "N"),
               Arc("S", {{10, 0}, {10, 10}}, "F", "G"),
               Arc("H", Closed({{3, 3}, {6, 3}, {6, 6}, {3, 6}}), "E", "F")}},
        {"G", {Arc("S", {{10, 0}, {10, 10}}, "F", "G"),
               Arc("E", {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, "G", "N")}}},
       12, {Canonical({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}), hole},
       {400, -18}},
      {"adjacent faces of one object with an enclave in the second",
       {{"F", {Arc("W", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "F", "N"),
               Arc("S", {{10, 0}, {10, 10}}, "F", "G")}},
        {"G", {Arc("S", {{10, 0}, {10, 10}}, "F", "G"),
               Arc("E", {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, "G", "N"),
               Arc("H", Closed({{13, 3}, {13, 6}, {16, 6}, {16, 3}}), "G", "E")}}},
       12, {Canonical({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}),
            Rect(13, 3, 16, 6)},
       {400, -18}},
      {"zero-length arc alone", {{"F", {Arc("Z", {{4, 4}, {4, 4}}, "F")}}}, 0, {}, {}},
      {"zero-length arc on a ring",
       {{"F", {Arc("A", Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), "F"),
               Arc("Z", {{10, 0}, {10, 0}, {10, 0}}, "F")}}},
       5, {outer}, {200}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Written w = Write(c.faces);
    EXPECT_EQ(w.count, c.count);
    if (c.count <= 0) continue;
    EXPECT_TRUE(w.wellFormed);
    EXPECT_EQ(w.rings, c.rings);
    EXPECT_EQ(w.areas, c.areas);
  }
}

}  // namespace

}  // namespace contour_test
}  // namespace
