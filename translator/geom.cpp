// Ring geometry. The section walks read a surface record through the FED reader; the chaining
// of arcs lives in geomchain.cpp.
#include "translator/geom.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "fed/fed.h"
#include "session/session.h"

namespace {

constexpr int kConnectorType = 500;  // joins two rings; never part of one

bool ReadInt(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && stop == end && begin != end;
}

// Type and point count of section i; logs "AE" 470 when either is unreadable.
bool ReadSectionHead(FedRecord& record, int kind, int i, int& type, int& count) {
  std::string text;
  bool ok = FedGetSectionField(record, kind, i, 2, text) == 0 && ReadInt(text, type) &&
            FedGetSectionField(record, kind, i, 1, text) == 0 && ReadInt(text, count) && count >= 0;
  if (!ok) SesLogError("AE", 470);
  return ok;
}

// The count points from point number first; logs "AE" 471 when they cannot be read.
bool ReadSectionPoints(const FedRecord& record, int kind, int first, int count,
                       std::vector<FedPoint>& points) {
  // The count comes from the file: one larger than the record could hold must fail before
  // anything is sized by it.
  if (count < 0 || static_cast<std::size_t>(count) > record.points.size()) {
    SesLogError("AE", 471);
    return false;
  }
  points.assign(static_cast<std::size_t>(count), FedPoint{});
  if (count == 0) return true;
  if (FedGetPoints(record, kind, first, count, points.data()) != 0) {
    SesLogError("AE", 471);
    return false;
  }
  return true;
}

// The sections collected into one ring and its points, without repeats where they join.
struct Ring {
  std::vector<int> sections;
  std::vector<FedPoint> points;

  void Add(int section, const std::vector<FedPoint>& sectionPoints) {
    sections.push_back(section);
    if (sectionPoints.empty()) return;
    if (!points.empty()) points.pop_back();
    points.insert(points.end(), sectionPoints.begin(), sectionPoints.end());
  }

  // Gives the ring's sign, and its number (counted by ringCount) when rings is not empty.
  void Sign(std::span<int32_t> signs, std::span<int32_t> rings, int32_t& ringCount) {
    if (sections.empty()) return;
    int sign = GeomPolygonOrientation(points);
    ++ringCount;
    for (int i : sections) {
      if (i >= 0 && static_cast<std::size_t>(i) < signs.size())
        signs[static_cast<std::size_t>(i)] = sign;
      if (i >= 0 && static_cast<std::size_t>(i) < rings.size())
        rings[static_cast<std::size_t>(i)] = ringCount;
    }
    sections.clear();
    points.clear();
  }
};

}  // namespace

int GeomSameXY(const FedPoint& p, const FedPoint& q) { return p.x == q.x && p.y == q.y ? 1 : 0; }

int GeomPolygonOrientation(std::span<const FedPoint> p) {
  std::size_t n = p.size();
  if (n < 3) return 0;
  // Differences in 64 bits: coordinates far apart must not wrap.
  double sum = 0;
  for (std::size_t k = 2; k + 2 <= n; ++k) {
    int64_t dy1 = int64_t{p[k - 1].y} - p[k].y, dx0 = int64_t{p[0].x} - p[k].x;
    int64_t dx1 = int64_t{p[k - 1].x} - p[k].x, dy0 = int64_t{p[0].y} - p[k].y;
    sum += static_cast<double>(dy1) * static_cast<double>(dx0) -
           static_cast<double>(dx1) * static_cast<double>(dy0);
  }
  return sum / 2 > 0 ? 1 : -1;
}

int GeomOuterSection(FedRecord& record, int kind) {
  std::string text;
  int sections = 0;
  if (FedGetField(record, kind, kFedFieldSectionCount, text) != 0 || !ReadInt(text, sections)) {
    SesLogError("AE", 467);
    return -1;
  }
  int first = 1;
  int32_t smallest = std::numeric_limits<int32_t>::max();
  int result = -1;
  std::vector<FedPoint> points;
  for (int i = 1; i <= sections; ++i) {
    int type = 0, count = 0;
    if (!ReadSectionHead(record, kind, i, type, count)) return -1;
    if (type != kConnectorType) {
      if (!ReadSectionPoints(record, kind, first, count, points)) return -1;
      // A section's first point is the last point of the one before it.
      for (std::size_t k = 1; k < points.size(); ++k) {
        if (points[k].x < smallest) {
          smallest = points[k].x;
          result = i;
        }
      }
    }
    first += count;
  }
  return result;
}

int GeomOrientSections(FedRecord& record, int kind, int first, int firstPoint, int last,
                       std::span<int32_t> signs, std::span<int32_t> rings) {
  // Connectors lead away from the ring being walked to other rings; a connector that returns
  // from the first one's end to its start ends that excursion, and the ring left before it
  // goes on. Every other connector ends the ring before it, and so does a section that does not
  // start where the one before it ended (two closed rings written one after the other).
  Ring outer, inner;
  int32_t ringCount = 0;
  bool away = false;
  FedPoint leftFrom{}, leftTo{};
  std::vector<FedPoint> points;
  int number = firstPoint;
  for (int i = first; i <= last; ++i) {
    int type = 0, count = 0;
    if (!ReadSectionHead(record, kind, i, type, count)) return -1;
    if (!ReadSectionPoints(record, kind, number, count, points)) return -1;
    number += count;
    if (type != kConnectorType) {
      // A section that does not start where the ring before it ended begins a ring of its own.
      Ring& ring = away ? inner : outer;
      if (!ring.points.empty() && !points.empty() &&
          !GeomSameXY(ring.points.back(), points.front()))
        ring.Sign(signs, rings, ringCount);
      ring.Add(i, points);
      continue;
    }
    if (points.empty()) continue;
    const FedPoint& from = points.front();
    const FedPoint& to = points.back();
    if (!away) {
      away = true;
      leftFrom = from;
      leftTo = to;
    } else if (GeomSameXY(from, leftTo) && GeomSameXY(to, leftFrom)) {
      away = false;
    }
    inner.Sign(signs, rings, ringCount);
  }
  inner.Sign(signs, rings, ringCount);
  outer.Sign(signs, rings, ringCount);
  return 0;
}

void GeomReverseArc(GeomArc& arc) {
  std::swap(arc.start, arc.end);
  std::swap(arc.leftFace, arc.rightFace);
  std::reverse(arc.points.begin(), arc.points.end());
}
