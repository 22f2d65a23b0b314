// Rings of the EDIGeO to FED side. GeomFaceRings has already turned every ring so that the faces
// lie on the side the first ring's arc declared; here the rings are turned again as the
// geometry places them, the ring of the leftmost point keeping the sense it has, so that a lot
// whose sides are right gives the same rings as before.
#include "translator/earing.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "objbase/db.h"
#include "session/session.h"
#include "translator/eawork.h"
#include "translator/ring.h"

namespace {

constexpr int kUserWords = 10;  // an object's user words, as the work base keeps them
constexpr int kNoteWrongSideHole = 50;
constexpr int kNoteInvalid = 51;
constexpr int kNoteNoAreaRing = 52;
constexpr int kNoteWrongSideOuter = 53;

struct Bounds {
  std::size_t first, last;  // items of one ring, both ends closing it
};

std::vector<Bounds> Rings(const std::vector<GeomRingItem>& items, int count) {
  std::vector<Bounds> rings;
  const std::size_t n = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < n; ++i) {
    if (items[i].role != kGeomRingStart) continue;
    std::size_t end = i + 1;
    while (end < n && items[end].role != kGeomRingEnd) ++end;
    if (end >= n) break;
    rings.push_back({i, end});
    i = end;
  }
  return rings;
}

// The arc a ring starts with: the one with a node at the ring's first point and the ring's
// second point next to that node. Notices only need it, so a plain search does.
std::string FirstArc(std::span<const GeomFace> faces, const GeomRingItem& first,
                     const GeomRingItem& second) {
  const FedPoint p{first.x, first.y, 0}, q{second.x, second.y, 0};
  for (const GeomFace& face : faces) {
    for (const GeomArc& arc : face.arcs) {
      const FedPoint& afterStart = arc.points.empty() ? arc.end : arc.points.front();
      const FedPoint& beforeEnd = arc.points.empty() ? arc.start : arc.points.back();
      if ((GeomSameXY(arc.start, p) && GeomSameXY(afterStart, q)) ||
          (GeomSameXY(arc.end, p) && GeomSameXY(beforeEnd, q)))
        return arc.name;
    }
  }
  return std::string();
}

void Reverse(std::vector<GeomRingItem>& items, Bounds ring) {
  for (std::size_t a = ring.first, b = ring.last; a < b; ++a, --b) {
    std::swap(items[a].x, items[b].x);
    std::swap(items[a].y, items[b].y);
    std::swap(items[a].z, items[b].z);
  }
}

}  // namespace

std::string EaIduText(int object) {
  int attrs[kUserWords] = {};
  if (DbGetAttrs(object, attrs) != 0 || attrs[0] < 1) return std::string();
  std::vector<int> words(static_cast<std::size_t>(attrs[0]), 0);
  int read = 0;
  EaAttributes pairs;
  if (DbGetData(object, 1, attrs[0], &read, words.data()) != 0 || read != attrs[0] ||
      !EaUnpackAttributes(words, pairs))
    return std::string();
  for (const auto& [key, value] : pairs)
    if (key.ends_with(";IDU_id")) return " (IDU <" + value + ">)";
  return std::string();
}

int EaRingRule(int object, const std::string& name, std::span<const GeomFace> faces,
               std::vector<GeomRingItem>& items, int count, std::string& reason) {
  try {
    const std::vector<Bounds> bounds = Rings(items, count);
    std::vector<std::vector<FedPoint>> rings(bounds.size());
    for (std::size_t r = 0; r < bounds.size(); ++r)
      for (std::size_t i = bounds[r].first; i <= bounds[r].last; ++i)
        rings[r].push_back({items[i].x, items[i].y, items[i].z});
    std::vector<RingInfo> info;
    RingCheck(rings, info);

    // The reference: the ring of the leftmost point, as GeomFaceRings chose it.
    std::size_t leftmost = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(count); ++i)
      if (items[i].x < items[leftmost].x) leftmost = i;
    std::size_t reference = 0;
    while (reference + 1 < bounds.size() && bounds[reference].last < leftmost) ++reference;

    bool anyArea = false;
    for (const RingInfo& ring : info) anyArea = anyArea || !RingDegenerate(ring.fault);
    // The IDU and the arcs are looked for only when something is told.
    std::string iduText;
    bool iduRead = false;
    auto idu = [&]() -> const std::string& {
      if (!iduRead) iduText = EaIduText(object), iduRead = true;
      return iduText;
    };
    if (!anyArea) {
      reason = RingFaultText(info.empty() ? RingFault::kTooFewPoints : info.front().fault);
      return 0;
    }
    // A dropped reference gives its sense to no ring: the first ring with an area does.
    if (RingDegenerate(info[reference].fault)) {
      reference = 0;
      while (RingDegenerate(info[reference].fault)) ++reference;
    }
    const bool referenceTurn = info[reference].area > 0;
    const bool referenceOuter = info[reference].depth % 2 == 0;
    // The reference's own arc names the face on its left (side -1) or right: inside the ring
    // when that side is the one the ring turns to.
    const bool referenceDeclaredOuter =
        (items[bounds[reference].first].side == -1) == referenceTurn;
    std::string fault;
    std::vector<GeomRingItem> kept;
    kept.reserve(static_cast<std::size_t>(count));
    for (std::size_t r = 0; r < bounds.size(); ++r) {
      const RingInfo& ring = info[r];
      auto arc = [&] {
        return FirstArc(faces, items[bounds[r].first], items[bounds[r].first + 1]);
      };
      if (RingDegenerate(ring.fault)) {
        SesLogError("NT", kNoteNoAreaRing, {name, idu(), RingFaultText(ring.fault), arc()});
        continue;
      }
      if (ring.fault != RingFault::kNone && fault.empty()) fault = RingFaultText(ring.fault);
      // Rings turned like the reference were declared of its kind; the geometry says which
      // kind each is, but where rings cross containment says nothing sound and a ring keeps the
      // kind declared.
      const bool declaredOuter = ((ring.area > 0) == referenceTurn) == referenceDeclaredOuter;
      const bool outer =
          ring.fault == RingFault::kCrossesOther ? declaredOuter : ring.depth % 2 == 0;
      if (declaredOuter != outer)
        SesLogError("NT", outer ? kNoteWrongSideOuter : kNoteWrongSideHole, {name, idu(), arc()});
      if ((outer == referenceOuter) != ((ring.area > 0) == referenceTurn))
        Reverse(items, bounds[r]);
      kept.insert(kept.end(), items.begin() + static_cast<std::ptrdiff_t>(bounds[r].first),
                  items.begin() + static_cast<std::ptrdiff_t>(bounds[r].last) + 1);
    }
    if (!fault.empty()) SesLogError("NT", kNoteInvalid, {name, idu(), fault});
    std::copy(kept.begin(), kept.end(), items.begin());
    return static_cast<int>(kept.size());
  } catch (const std::bad_alloc&) {
    SesReportError(kSesNoMemory);
    return kSesReported;
  }
}
