// Validity of the rings of one surface, one rule for both translation directions, the rule a
// reader of the exchange applies: each ring closed with at least three distinct points and an
// area, not touching or crossing itself, turning back on no segment; rings meeting only at
// points, never crossing nor sharing a stretch. Which ring is a hole is found by containment
// alone: a ring inside an odd number of others is a hole. Nothing here logs or writes a file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fed/fed.h"

// What is wrong with one ring, worst first.
enum class RingFault {
  kNone,
  kTooFewPoints,  // fewer than three distinct points: no area
  kZeroArea,      // its points all on one line
  kSpike,         // turns back on its own segment
  kSelfCrossing,  // touches or crosses itself
  kCrossesOther,  // crosses another ring, or shares a stretch with it
};

struct RingInfo {
  RingFault fault = RingFault::kNone;
  int other = -1;     // kCrossesOther: the ring it meets
  int depth = 0;      // rings around it: even for an outer ring, odd for a hole
  int parent = -1;    // the innermost ring around it, -1 for none
  double area = 0.0;  // signed, positive counter-clockwise with y upwards, in square units
};

// True when the ring bounds nothing and is to be left out: no area to write.
inline bool RingDegenerate(RingFault fault) {
  return fault == RingFault::kTooFewPoints || fault == RingFault::kZeroArea;
}

// The fault as the translator's notices say it (plain ASCII, French).
const char* RingFaultText(RingFault fault);

// Checks the rings of one surface (each a list of points whose last joins its first, repeated or
// not) and fills one entry per ring. Degenerate rings take no part in the checks between rings
// and have depth 0. Near O(n log n) in the number of points: segments meet only through a grid of
// cells, and containment is a ray cast along one row of it.
void RingCheck(std::span<const std::vector<FedPoint>> rings, std::vector<RingInfo>& info);
