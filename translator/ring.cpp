// Ring validity. Coordinates are 32-bit integers, so every test is exact: orientations are
// computed on 128-bit products. Segments that may meet are found by halving their box until a
// box holds few of them; a ring's containment of a point reads only the edges of one band of the
// ring's height.
#include "translator/ring.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using Wide = __int128;

struct Pt {
  int64_t x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

struct Box {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Segment {
  Pt a, b;
  int ring = 0;
  int index = 0;  // within its ring
};

int Orient(const Pt& a, const Pt& b, const Pt& c) {
  const Wide v =
      static_cast<Wide>(b.x - a.x) * (c.y - a.y) - static_cast<Wide>(b.y - a.y) * (c.x - a.x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool Within(int64_t v, int64_t a, int64_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

bool OnSegment(const Pt& a, const Pt& b, const Pt& p) {
  return Orient(a, b, p) == 0 && Within(p.x, a.x, b.x) && Within(p.y, a.y, b.y);
}

enum class Contact { kNone, kPoint, kStretch };

// How two segments meet: not at all, at one point (crossing or touching), or along a stretch.
Contact Meet(const Segment& s, const Segment& t) {
  const int o1 = Orient(s.a, s.b, t.a), o2 = Orient(s.a, s.b, t.b);
  const int o3 = Orient(t.a, t.b, s.a), o4 = Orient(t.a, t.b, s.b);
  if (o1 == 0 && o2 == 0) {
    // Collinear: overlap of the projections on the longer axis.
    const bool alongX = std::max(s.a.x, s.b.x) - std::min(s.a.x, s.b.x) >=
                        std::max(s.a.y, s.b.y) - std::min(s.a.y, s.b.y);
    auto lo = [&](const Segment& g) {
      return alongX ? std::min(g.a.x, g.b.x) : std::min(g.a.y, g.b.y);
    };
    auto hi = [&](const Segment& g) {
      return alongX ? std::max(g.a.x, g.b.x) : std::max(g.a.y, g.b.y);
    };
    const int64_t from = std::max(lo(s), lo(t)), to = std::min(hi(s), hi(t));
    if (from < to) return Contact::kStretch;
    return from == to ? Contact::kPoint : Contact::kNone;
  }
  if (o1 * o2 < 0 && o3 * o4 < 0) return Contact::kPoint;
  if ((o1 == 0 && OnSegment(s.a, s.b, t.a)) || (o2 == 0 && OnSegment(s.a, s.b, t.b)) ||
      (o3 == 0 && OnSegment(t.a, t.b, s.a)) || (o4 == 0 && OnSegment(t.a, t.b, s.b)))
    return Contact::kPoint;
  return Contact::kNone;
}

bool TouchesBox(const Segment& s, const Box& box) {
  if (std::max(s.a.x, s.b.x) < box.x0 || std::min(s.a.x, s.b.x) > box.x1 ||
      std::max(s.a.y, s.b.y) < box.y0 || std::min(s.a.y, s.b.y) > box.y1)
    return false;
  // The segment's line passes through the box when the corners are not all on one side of it.
  const Pt corners[] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
  int pos = 0, neg = 0;
  for (const Pt& c : corners) {
    const int o = Orient(s.a, s.b, c);
    pos += o > 0;
    neg += o < 0;
  }
  return pos < 4 && neg < 4;
}

class Checker {
 public:
  Checker(std::vector<std::vector<Pt>>& rings, std::vector<RingInfo>& info)
      : rings_(rings), info_(info) {}

  void Segments() {
    std::vector<int> all;
    Box box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (std::size_t r = 0; r < rings_.size(); ++r) {
      if (RingDegenerate(info_[r].fault)) continue;
      const auto& ring = rings_[r];
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt& a = ring[i];
        const Pt& b = ring[(i + 1) % ring.size()];
        all.push_back(static_cast<int>(segments_.size()));
        segments_.push_back({a, b, static_cast<int>(r), static_cast<int>(i)});
        box = {std::min(box.x0, a.x), std::min(box.y0, a.y), std::max(box.x1, a.x),
               std::max(box.y1, a.y)};
      }
    }
    if (!all.empty()) Split(all, box, 0);
  }

  void Containment() {
    std::vector<Bands> bands(rings_.size());
    for (std::size_t r = 0; r < rings_.size(); ++r)
      if (!RingDegenerate(info_[r].fault)) bands[r] = MakeBands(rings_[r]);
    // Rings by their left edge: only a ring whose box holds a point can hold it.
    std::vector<int> order;
    for (std::size_t r = 0; r < rings_.size(); ++r)
      if (!RingDegenerate(info_[r].fault)) order.push_back(static_cast<int>(r));
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return bands[a].box.x0 < bands[b].box.x0; });
    for (int inner : order) {
      const Box& in = bands[inner].box;
      double parentArea = 0.0;
      for (int outer : order) {
        const Box& out = bands[outer].box;
        if (out.x0 > in.x0) break;
        if (outer == inner || out.x1 < in.x1 || out.y0 > in.y0 || out.y1 < in.y1) continue;
        if (!Holds(bands[outer], rings_[outer], rings_[inner])) continue;
        RingInfo& info = info_[inner];
        ++info.depth;
        const double area = std::fabs(info_[outer].area);
        if (info.parent < 0 || area < parentArea) {
          info.parent = outer;
          parentArea = area;
        }
      }
    }
  }

 private:
  static constexpr std::size_t kLeaf = 24;

  // Segments that meet are found in the smallest boxes; a box is halved until it holds few of
  // them or is one unit wide. Boxes are closed, so a meeting point on a cut lies in both halves.
  void Split(const std::vector<int>& ids, const Box& box, int depth) {
    if (ids.size() <= kLeaf || depth >= 64 || (box.x1 - box.x0 <= 1 && box.y1 - box.y0 <= 1)) {
      Pairs(ids);
      return;
    }
    const int64_t mx = box.x0 + (box.x1 - box.x0) / 2, my = box.y0 + (box.y1 - box.y0) / 2;
    const Box quarters[] = {{box.x0, box.y0, mx, my},
                            {mx, box.y0, box.x1, my},
                            {box.x0, my, mx, box.y1},
                            {mx, my, box.x1, box.y1}};
    for (const Box& q : quarters) {
      std::vector<int> inside;
      for (int id : ids)
        if (TouchesBox(segments_[static_cast<std::size_t>(id)], q)) inside.push_back(id);
      // Segments that all pass through one point never separate: halving them again gains
      // nothing once the box no longer shrinks their number.
      if (inside.size() == ids.size() && depth > 40) {
        Pairs(inside);
        continue;
      }
      Split(inside, q, depth + 1);
    }
  }

  void Fault(int ring, RingFault fault, int other = -1) {
    RingInfo& info = info_[static_cast<std::size_t>(ring)];
    if (info.fault != RingFault::kNone && info.fault <= fault) return;
    info.fault = fault;
    info.other = other;
  }

  bool Faulted(int ring) const {
    return info_[static_cast<std::size_t>(ring)].fault != RingFault::kNone;
  }

  bool Settled(int ring) const {
    const RingFault fault = info_[static_cast<std::size_t>(ring)].fault;
    return fault != RingFault::kNone && fault <= RingFault::kSpike;
  }

  void Pairs(const std::vector<int>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const Segment& s = segments_[static_cast<std::size_t>(ids[i])];
      for (std::size_t j = i + 1; j < ids.size(); ++j) {
        const Segment& t = segments_[static_cast<std::size_t>(ids[j])];
        if (s.ring != t.ring) {
          if (Faulted(s.ring) && Faulted(t.ring)) continue;
          const Contact c = Meet(s, t);
          if (c == Contact::kStretch || (c == Contact::kPoint && Crossing(s, t))) {
            Fault(s.ring, RingFault::kCrossesOther, t.ring);
            Fault(t.ring, RingFault::kCrossesOther, s.ring);
          }
          continue;
        }
        // A spike is told before a ring touching itself: it is what a user can find and mend.
        if (Settled(s.ring)) continue;
        const int m = static_cast<int>(rings_[static_cast<std::size_t>(s.ring)].size());
        const int gap = std::abs(s.index - t.index);
        if (gap == 1 || gap == m - 1) {
          // Neighbours share a point; they fail only when the second turns back along the first.
          const Segment& first = (t.index == (s.index + 1) % m) ? s : t;
          const Segment& second = (&first == &s) ? t : s;
          const Wide dot = static_cast<Wide>(first.b.x - first.a.x) * (second.b.x - second.a.x) +
                           static_cast<Wide>(first.b.y - first.a.y) * (second.b.y - second.a.y);
          if (Orient(first.a, first.b, second.b) == 0 && dot < 0) Fault(s.ring, RingFault::kSpike);
          continue;
        }
        if (Meet(s, t) != Contact::kNone) Fault(s.ring, RingFault::kSelfCrossing);
      }
    }
  }

  // Two rings meeting at one point are sound when they touch there, wrong when one passes to the
  // other side of the other. A touch at a vertex is told from a crossing by the four directions
  // leaving the point: the ring crosses when its two directions lie on both sides of the other's.
  bool Crossing(const Segment& s, const Segment& t) const {
    const int o1 = Orient(s.a, s.b, t.a), o2 = Orient(s.a, s.b, t.b);
    const int o3 = Orient(t.a, t.b, s.a), o4 = Orient(t.a, t.b, s.b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;  // a crossing inside both segments
    // The meeting point is an end of one of them. Find it and the neighbouring segments there.
    Pt p;
    if (OnSegment(t.a, t.b, s.a))
      p = s.a;
    else if (OnSegment(t.a, t.b, s.b))
      p = s.b;
    else if (OnSegment(s.a, s.b, t.a))
      p = t.a;
    else
      p = t.b;
    return Passes(s.ring, t.ring, p);
  }

  // The directions leaving p along a ring: the points before and after p when p is a vertex, the
  // two ends of the segment when p lies inside one.
  void Around(int ring, const Pt& p, std::vector<std::pair<Pt, Pt>>& out) const {
    const auto& r = rings_[static_cast<std::size_t>(ring)];
    const std::size_t m = r.size();
    for (std::size_t i = 0; i < m; ++i) {
      const Pt& a = r[i];
      const Pt& b = r[(i + 1) % m];
      if (a == p)
        out.emplace_back(r[(i + m - 1) % m], b);
      else if (!(b == p) && OnSegment(a, b, p))
        out.emplace_back(a, b);
    }
  }

  // Angle order around p: half-plane first, then the turn.
  static bool Before(const Pt& p, const Pt& u, const Pt& v) {
    auto upper = [&](const Pt& q) { return q.y > p.y || (q.y == p.y && q.x > p.x); };
    if (upper(u) != upper(v)) return upper(u);
    return Orient(p, u, v) > 0;
  }

  // Whether the wedge (from, to) turning counter-clockwise around p holds direction q strictly.
  static bool InWedge(const Pt& p, const Pt& from, const Pt& to, const Pt& q) {
    const bool fq = Before(p, from, q), qt = Before(p, q, to), ft = Before(p, from, to);
    return ft ? (fq && qt) : (fq || qt);
  }

  bool Passes(int ringA, int ringB, const Pt& p) const {
    std::vector<std::pair<Pt, Pt>> a, b;
    Around(ringA, p, a);
    Around(ringB, p, b);
    for (const auto& [a0, a1] : a) {
      for (const auto& [b0, b1] : b) {
        // Ring b passes ring a at p when one of its directions lies strictly inside each of the
        // two wedges a's directions make there.
        if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1) continue;
        if (Orient(p, a0, a1) == 0 && Orient(p, a0, b0) == 0) continue;
        const bool b0In = InWedge(p, a0, a1, b0), b1In = InWedge(p, a0, a1, b1);
        if (b0In != b1In) return true;
      }
    }
    return false;
  }

  struct Bands {
    Box box;
    int64_t height = 1;  // of one band
    std::vector<std::vector<int>> edges;
  };

  static Bands MakeBands(const std::vector<Pt>& ring) {
    Bands bands;
    bands.box = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const Pt& p : ring)
      bands.box = {std::min(bands.box.x0, p.x), std::min(bands.box.y0, p.y),
                   std::max(bands.box.x1, p.x), std::max(bands.box.y1, p.y)};
    const std::size_t m = ring.size();
    const int64_t count =
        std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(m))));
    bands.height = std::max<int64_t>(1, (bands.box.y1 - bands.box.y0) / count + 1);
    bands.edges.resize(static_cast<std::size_t>((bands.box.y1 - bands.box.y0) / bands.height + 1));
    for (std::size_t i = 0; i < m; ++i) {
      const Pt& a = ring[i];
      const Pt& b = ring[(i + 1) % m];
      const int64_t lo = (std::min(a.y, b.y) - bands.box.y0) / bands.height;
      const int64_t hi = (std::max(a.y, b.y) - bands.box.y0) / bands.height;
      for (int64_t k = lo; k <= hi; ++k)
        bands.edges[static_cast<std::size_t>(k)].push_back(static_cast<int>(i));
    }
    return bands;
  }

  // -1 when p lies on the ring, else 1 inside and 0 outside.
  static int Locate(const Bands& bands, const std::vector<Pt>& ring, const Pt& p) {
    if (p.y < bands.box.y0 || p.y > bands.box.y1) return 0;
    const auto& band = bands.edges[static_cast<std::size_t>((p.y - bands.box.y0) / bands.height)];
    const std::size_t m = ring.size();
    bool inside = false;
    for (int i : band) {
      const Pt& a = ring[static_cast<std::size_t>(i)];
      const Pt& b = ring[(static_cast<std::size_t>(i) + 1) % m];
      if (OnSegment(a, b, p)) return -1;
      if ((a.y > p.y) != (b.y > p.y)) {
        const int o = Orient(a, b, p);
        if ((b.y > a.y) ? o > 0 : o < 0) inside = !inside;
      }
    }
    return inside ? 1 : 0;
  }

  // A ring holds another when a point of the other not on it lies inside it.
  static bool Holds(const Bands& bands, const std::vector<Pt>& outer,
                    const std::vector<Pt>& inner) {
    for (const Pt& p : inner) {
      const int at = Locate(bands, outer, p);
      if (at >= 0) return at == 1;
    }
    return false;
  }

  std::vector<std::vector<Pt>>& rings_;
  std::vector<RingInfo>& info_;
  std::vector<Segment> segments_;
};

}  // namespace

const char* RingFaultText(RingFault fault) {
  switch (fault) {
    case RingFault::kNone: return "";
    case RingFault::kTooFewPoints: return "moins de trois points distincts";
    case RingFault::kZeroArea: return "aire nulle, points sur une ligne";
    case RingFault::kSelfCrossing: return "anneau qui se touche ou se coupe";
    case RingFault::kSpike: return "pointe de largeur nulle";
    case RingFault::kCrossesOther: return "anneaux qui se coupent ou se chevauchent";
  }
  return "";
}

void RingCheck(std::span<const std::vector<FedPoint>> rings, std::vector<RingInfo>& info) {
  info.assign(rings.size(), RingInfo{});
  std::vector<std::vector<Pt>> clean(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    // Repeated points, the closing one among them, add no segment.
    auto& ring = clean[r];
    for (const FedPoint& p : rings[r]) {
      const Pt q{p.x, p.y};
      if (ring.empty() || !(ring.back() == q)) ring.push_back(q);
    }
    while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
    std::vector<Pt> sorted = ring;
    std::sort(sorted.begin(), sorted.end(),
              [](const Pt& a, const Pt& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const auto distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    Wide twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Pt& a = ring[i];
      const Pt& b = ring[(i + 1) % ring.size()];
      twice += static_cast<Wide>(a.x) * b.y - static_cast<Wide>(b.x) * a.y;
    }
    info[r].area = static_cast<double>(twice) / 2.0;
    if (distinct < 3)
      info[r].fault = RingFault::kTooFewPoints;
    else if (twice == 0 && !ring.empty()) {
      // Zero area with points off one line is a ring that crosses itself; on one line, no area.
      bool line = true;
      for (const Pt& p : ring) line = line && Orient(sorted[0], sorted[distinct - 1], p) == 0;
      if (line) info[r].fault = RingFault::kZeroArea;
    }
  }
  Checker checker(clean, info);
  checker.Segments();
  checker.Containment();
}
