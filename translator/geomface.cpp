// Contours of surfaces. The chaining reverses arcs in place, so it works on copies; the rings it
// gives only say on which side of their arcs the set's faces lay, and the orientation makes that
// side the same for all of them, so that a hole turns against its outer ring whatever face
// fills it. An arc shared by two faces of the set carries both their names
// (the caller gives each copy every face it bounds), so it is left out of the outline.
#include "translator/geomface.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <utility>

namespace {

// An arc whose points all coincide bounds nothing.
bool ZeroLength(const GeomArc& arc) {
  if (!GeomSameXY(arc.start, arc.end)) return false;
  for (const FedPoint& p : arc.points)
    if (!GeomSameXY(p, arc.start)) return false;
  return true;
}

// Reverses the points of items[first..last], leaving roles and sides where they are.
void ReverseRing(std::vector<GeomRingItem>& items, std::size_t first, std::size_t last) {
  while (first < last) {
    GeomRingItem& a = items[first++];
    GeomRingItem& b = items[last--];
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.z, b.z);
  }
}

}  // namespace

int GeomFaceRings(std::span<const GeomFace> faces, std::vector<GeomRingItem>& items) {
  // An arc with the set on both sides lies inside the outline. The names are hashed: an object
  // of many faces must not cost faces times arcs.
  std::unordered_set<std::string> inSet;
  std::size_t arcCount = 0;
  for (const GeomFace& face : faces) {
    inSet.insert(face.name);
    arcCount += face.arcs.size();
  }
  std::vector<GeomArc> chosen;
  chosen.reserve(arcCount);
  for (const GeomFace& face : faces) {
    for (const GeomArc& arc : face.arcs) {
      if (inSet.contains(arc.leftFace) && inSet.contains(arc.rightFace)) continue;
      if (ZeroLength(arc)) continue;
      chosen.push_back(arc);
      GeomArc& copy = chosen.back();
      copy.reverse = 0;
      // Only the set's own faces say which side of a ring is inside: the face across an arc
      // (a neighbour, or an enclave within a hole) must not decide it.
      if (!inSet.contains(copy.leftFace)) copy.leftFace.clear();
      if (!inSet.contains(copy.rightFace)) copy.rightFace.clear();
    }
  }
  if (chosen.empty()) return 0;

  int open = 0;
  int count = GeomChainArcs(chosen, items, &open);
  if (open > 0) return kGeomRingOpen;
  if (count <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(count);

  std::size_t leftmost = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (items[i].x < items[leftmost].x) leftmost = i;
  }
  std::size_t start = leftmost;
  while (start > 0 && items[start].role != kGeomRingStart) --start;
  const int32_t side = items[start].side;

  for (std::size_t i = 0; i < n; ++i) {
    if (items[i].role != kGeomRingStart) continue;
    std::size_t end = i + 1;
    while (end < n && items[end].role != kGeomRingEnd) ++end;
    if (end >= n) break;
    if (items[i].side != side) ReverseRing(items, i, end);
    i = end;
  }
  return count;
}
