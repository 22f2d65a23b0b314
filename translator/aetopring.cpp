// Chaining a topology file's face arcs into rings, one object at a time, and judging them by the
// ring rule. The arcs' points are read back from scratch storage a block at a time; only the
// object being judged is held in memory.
#include "translator/aetopring.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "fed/fed.h"

namespace {

// An arc of an object's face, as judging needs it.
struct ObjectArc {
  int32_t alone = 0;  // 1 for a face no object holds: object is then the face
  int32_t object = 0;
  int32_t face = 0;
  int32_t side = 0;
  AeArcShape arc;
};

bool SameXY(const FedPoint& a, const FedPoint& b) { return a.x == b.x && a.y == b.y; }

// The points of arcs read back from the file's point sequence, a block at a time: the arcs of
// objects taken in order of number mostly lie near one another in the file.
class ArcPoints {
 public:
  explicit ArcPoints(const AeSpool<AeXY>& points) : points_(points) {}
  bool Read(const AeArcShape& arc, std::vector<FedPoint>& out) {
    const uint64_t first = arc.firstPoint;
    const auto count = static_cast<std::size_t>(arc.pointCount);
    if (first < start_ || first + count > start_ + block_.size()) {
      const uint64_t left = points_.size() - std::min(first, points_.size());
      block_.resize(static_cast<std::size_t>(
          std::min<uint64_t>(left, std::max(count, AeSpool<AeXY>::kBlock))));
      start_ = first;
      if (block_.size() < count || !points_.ReadAt(first, block_.size(), block_.data())) {
        block_.clear();
        return false;
      }
    }
    out.clear();
    const auto at = static_cast<std::size_t>(first - start_);
    for (std::size_t i = 0; i < count; ++i) out.push_back({block_[at + i].x, block_[at + i].y, 0});
    return true;
  }

 private:
  const AeSpool<AeXY>& points_;
  std::vector<AeXY> block_;
  uint64_t start_ = 0;
};

// The rings a face's arcs make, walked from end to end as a reader of the exchange walks them: a
// ring closes as soon as the walk is back where it began. The arcs are known to close (each end
// met an even number of times).
// Each ring's arcs go to walks, in order, as an arc's index and whether it was walked forwards.
struct Walked {
  std::size_t arc;
  bool forwards;
};
void ChainRings(const std::vector<std::vector<FedPoint>>& arcs,
                std::vector<std::vector<FedPoint>>& rings,
                std::vector<std::vector<Walked>>& walks) {
  struct End {
    int32_t x, y;
    std::size_t arc;
  };
  std::vector<End> ends;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    ends.push_back({arcs[i].front().x, arcs[i].front().y, i});
    ends.push_back({arcs[i].back().x, arcs[i].back().y, i});
  }
  const auto before = [](const End& a, const End& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.arc < b.arc;
  };
  std::sort(ends.begin(), ends.end(), before);
  // Where the search of each point's ends starts: the ends before it are of arcs walked.
  std::vector<std::size_t> cursor(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i)
    cursor[i] =
        i > 0 && ends[i].x == ends[i - 1].x && ends[i].y == ends[i - 1].y ? cursor[i - 1] : i;
  std::vector<bool> walked(arcs.size(), false);
  const auto next = [&](const FedPoint& at) -> std::size_t {
    const auto first = std::lower_bound(ends.begin(), ends.end(), End{at.x, at.y, 0}, before);
    if (first == ends.end() || first->x != at.x || first->y != at.y) return arcs.size();
    std::size_t& from = cursor[static_cast<std::size_t>(first - ends.begin())];
    for (; from < ends.size() && ends[from].x == at.x && ends[from].y == at.y; ++from)
      if (!walked[ends[from].arc]) return ends[from].arc;
    return arcs.size();
  };
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (walked[i]) continue;
    walked[i] = true;
    std::vector<FedPoint>& ring = rings.emplace_back(arcs[i]);
    std::vector<Walked>& walk = walks.emplace_back();
    walk.push_back({i, true});
    while (!SameXY(ring.back(), ring.front())) {
      const std::size_t j = next(ring.back());
      if (j == arcs.size()) break;
      walked[j] = true;
      const bool forwards = SameXY(arcs[j].front(), ring.back());
      walk.push_back({j, forwards});
      if (forwards)
        ring.insert(ring.end(), arcs[j].begin() + 1, arcs[j].end());
      else
        ring.insert(ring.end(), arcs[j].rbegin() + 1, arcs[j].rend());
    }
  }
}

// Each object's face arcs, by object, face and arc: the faces' one-sided arcs joined to the
// objects that hold the faces; after them the arcs of each written face no object holds.
std::unique_ptr<AeSpool<ObjectArc>> ObjectArcs(const AeSpool<AeFaceArcShape>& shapes,
                                               AeSpool<AeFaceObject>& faceObjects,
                                               const AeSpool<int32_t>& written) {
  AeSpool<ObjectArc> objectArcs;
  {
    const auto byFace = AeSorted(faceObjects, [](const AeFaceObject& a, const AeFaceObject& b) {
      return a.face != b.face ? a.face < b.face : a.object < b.object;
    });
    AeSpool<AeFaceObject>::Reader objects(*byFace);
    AeFaceObject link;
    bool moreObjects = objects.Next(link);
    AeSpool<int32_t>::Reader writtenReader(written);
    int32_t writtenFace = 0;
    bool moreWritten = writtenReader.Next(writtenFace);
    AeOneSidedArcs arcs(shapes);
    AeFaceArcShape at;
    bool more = arcs.Next(at);
    std::vector<std::pair<AeArcShape, int32_t>> faceArcs;
    while (more) {
      const int32_t face = at.face;
      faceArcs.clear();
      for (; more && at.face == face; more = arcs.Next(at)) faceArcs.emplace_back(at.arc, at.side);
      while (moreObjects && link.face < face) moreObjects = objects.Next(link);
      while (moreWritten && writtenFace < face) moreWritten = writtenReader.Next(writtenFace);
      if (moreObjects && link.face == face) {
        for (; moreObjects && link.face == face; moreObjects = objects.Next(link))
          for (const auto& [arc, side] : faceArcs)
            objectArcs.Add({0, link.object, face, side, arc});
      } else if (moreWritten && writtenFace == face) {
        for (const auto& [arc, side] : faceArcs) objectArcs.Add({1, face, face, side, arc});
      }
    }
  }
  return AeSorted(objectArcs, [](const ObjectArc& a, const ObjectArc& b) {
    if (a.alone != b.alone) return a.alone < b.alone;
    if (a.object != b.object) return a.object < b.object;
    return a.face != b.face ? a.face < b.face : a.arc.number < b.arc.number;
  });
}

// One object's rings, with the face of each and its arcs by number and declared side.
struct ObjectRings {
  std::vector<std::vector<FedPoint>> rings;
  std::vector<std::vector<Walked>> walks;  // arc indexes into ringArcs
  std::vector<std::pair<int32_t, int32_t>> ringArcs;
  std::vector<int32_t> ringFace;
  std::vector<RingInfo> info;
};

// What the rings of one object, or of a face no object holds (alone), say: the fault, the rings
// without area left out and every arc whose declared side the geometry contradicts.
void Judge(int32_t object, bool alone, ObjectRings& o, AeTopJudgement& out) {
  RingCheck(o.rings, o.info);
  AeTopVerdict found{object, 0, RingFault::kNone, 0, out.leftOut.size(), out.sides.size(), 0};
  for (const RingInfo& ring : o.info) found.hasArea = found.hasArea || !RingDegenerate(ring.fault);
  // The rings of a face come one after the other: whether each ring's face has one with area.
  std::vector<char> faceHasArea(o.info.size(), 0);
  for (std::size_t first = 0, last = 0; first < o.info.size(); first = last) {
    bool any = false;
    for (last = first; last < o.info.size() && o.ringFace[last] == o.ringFace[first]; ++last)
      any = any || !RingDegenerate(o.info[last].fault);
    std::fill(faceHasArea.begin() + static_cast<std::ptrdiff_t>(first),
              faceHasArea.begin() + static_cast<std::ptrdiff_t>(last), any ? 1 : 0);
  }
  for (std::size_t r = 0; r < o.info.size(); ++r) {
    const RingInfo& ring = o.info[r];
    if (RingDegenerate(ring.fault)) {
      // With no ring of area anywhere the object is refused; its first fault says why.
      if (!found.hasArea) {
        if (found.fault == RingFault::kNone) found.fault = ring.fault;
        continue;
      }
      // A face with no ring of area is left out whole, told once; else the ring alone, its arcs
      // no longer bounding the face.
      const int32_t face = o.ringFace[r];
      const int32_t arc = o.ringArcs[o.walks[r].front().arc].first;
      if (faceHasArea[r] == 0) {
        if (r == 0 || o.ringFace[r - 1] != face) out.leftOut.Add({face, 0, ring.fault});
      } else {
        if (alone)
          out.faceNotes.Add({face, arc, AeFaceNoteKind::kRingOut, 0, ring.fault});
        else
          out.leftOut.Add({face, arc, ring.fault});
        for (const Walked& step : o.walks[r])
          out.dropped.Insert(AeFaceArcKey(face, o.ringArcs[step.arc].first));
        out.anyDropped = true;
      }
      continue;
    }
    if (found.fault == RingFault::kNone) found.fault = ring.fault;
    if (ring.fault != RingFault::kNone) continue;
    // The face lies inside an outer ring and outside a hole, whatever side an arc declares.
    const bool hole = ring.depth % 2 != 0;
    for (const Walked& step : o.walks[r]) {
      const auto [number, side] = o.ringArcs[step.arc];
      const bool faceOnLeft = (side > 0) == step.forwards;
      if ((faceOnLeft == (ring.area > 0)) != hole) continue;
      out.swapped.Insert(AeFaceArcKey(o.ringFace[r], number));
      // The universe face is never judged: it takes the side the face leaves.
      out.swapped.Insert(AeFaceArcKey(0, number));
      out.anySwapped = true;
      if (alone)
        out.faceNotes.Add({object, number, AeFaceNoteKind::kSide, hole ? 1 : 0, RingFault::kNone});
      else
        out.sides.Add({number, hole ? 1 : 0, o.ringFace[r]});
    }
  }
  if (alone) {
    // A face alone is written whatever its rings: what they break is told, once.
    if (!found.hasArea)
      out.faceNotes.Add({object, 0, AeFaceNoteKind::kNoArea, 0, found.fault});
    else if (found.fault != RingFault::kNone)
      out.faceNotes.Add({object, 0, AeFaceNoteKind::kInvalid, 0, found.fault});
    return;
  }
  found.leftOutCount = static_cast<int32_t>(out.leftOut.size() - found.firstLeftOut);
  found.sideCount = static_cast<int32_t>(out.sides.size() - found.firstSide);
  if (found.fault != RingFault::kNone || found.sideCount != 0 || found.leftOutCount != 0)
    out.faults.Add(found);
}

}  // namespace

AeOneSidedArcs::AeOneSidedArcs(const AeSpool<AeFaceArcShape>& shapes) : reader_(shapes) {
  more_ = reader_.Next(at_);
}

bool AeOneSidedArcs::Next(AeFaceArcShape& out) {
  while (more_) {
    out = at_;
    int sides = 0;
    while (more_ && at_.face == out.face && at_.arc.number == out.arc.number) {
      ++sides;
      more_ = reader_.Next(at_);
    }
    if (sides == 1) return true;
  }
  return false;
}

// All an object's faces' rings are judged together, as a reader of the exchange makes one
// surface of them.
void AeJudgeTopRings(const AeSpool<AeXY>& points, const AeSpool<AeFaceArcShape>& shapes,
                     AeSpool<AeFaceObject>& faceObjects, const AeSpool<int32_t>& written,
                     AeTopJudgement& out) {
  const auto byObject = ObjectArcs(shapes, faceObjects, written);
  ArcPoints arcPoints(points);
  AeSpool<ObjectArc>::Reader reader(*byObject);
  std::vector<std::vector<FedPoint>> arcs;
  std::vector<std::pair<int32_t, int32_t>> arcSides;  // number and side
  ObjectRings o;
  ObjectArc at;
  bool more = reader.Next(at);
  while (more && !AeScratchFailed()) {
    const int32_t object = at.object;
    const bool alone = at.alone != 0;
    o.rings.clear();
    o.walks.clear();
    o.ringArcs.clear();
    o.ringFace.clear();
    while (more && at.object == object && (at.alone != 0) == alone) {
      const int32_t face = at.face;
      arcs.clear();
      arcSides.clear();
      for (; more && at.object == object && (at.alone != 0) == alone && at.face == face;
           more = reader.Next(at)) {
        if (!arcPoints.Read(at.arc, arcs.emplace_back())) return;
        arcSides.emplace_back(at.arc.number, at.side);
      }
      const std::size_t from = o.walks.size();
      ChainRings(arcs, o.rings, o.walks);
      // Walks name arcs of this face; they are kept by number and side from here on.
      for (std::size_t w = from; w < o.walks.size(); ++w) {
        o.ringFace.push_back(face);
        for (Walked& step : o.walks[w]) {
          o.ringArcs.push_back(arcSides[step.arc]);
          step.arc = o.ringArcs.size() - 1;
        }
      }
    }
    Judge(object, alone, o, out);
  }
}
