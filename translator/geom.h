// Ring geometry shared by both translation directions. FED to EDIGeO: which section of a
// surface record holds the leftmost point and on which side its ring turns. EDIGeO to FED: the
// arcs of a face boundary chained into closed rings of points. Points are unscaled FED integers
// compared on x and y only. Only the section walks log (class "AE"); nothing here writes a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"

// One arc of a face boundary.
struct GeomArc {
  std::string name;                 // arcs of one name are the same arc
  FedPoint start, end;              // nodes
  std::vector<FedPoint> points;     // intermediate points, from start to end
  int32_t reverse = 0;              // -1: reverse the arc before chaining
  std::string leftFace, rightFace;  // empty when none
};

// One point of the chained rings.
inline constexpr int32_t kGeomRingInner = 0;
inline constexpr int32_t kGeomRingStart = 1;
inline constexpr int32_t kGeomRingEnd = 2;

struct GeomRingItem {
  int32_t x = 0, y = 0, z = 0;
  int32_t role = 0;  // kGeomRingStart, kGeomRingInner or kGeomRingEnd
  // Ring starts only: -1 when the first of the ring's arcs that names a face on one side only
  // names it on its left, else +1.
  int32_t side = 0;
};

// One face with the arcs that bound it.
struct GeomFace {
  std::string name;
  std::vector<GeomArc> arcs;
};

// +1 when the closed ring (its last point repeating the first) turns counter-clockwise with y
// upwards, -1 clockwise or of zero area, 0 for fewer than 3 points.
int GeomPolygonOrientation(std::span<const FedPoint> points);

// The number (from 1) of the first section, type 500 passed over, whose points after its first
// reach the record's smallest x; -1 when none ("AE" 467, 470 or 471 logged for a read failure).
int GeomOuterSection(FedRecord& record, int kind);

// Signs sections first to last (numbered from 1), reading points from point number firstPoint:
// every section but those of type 500 gets the orientation sign of the ring it belongs to,
// at signs[i]. Sections of type 500 join rings and separate them; one that leads back to where
// the first of them left returns to the ring left there, which goes on. A section that does not
// start where the section before it ended begins a ring of its own. -1 after a read
// failure ("AE" 470 or 471 logged), else 0. When rings is not empty, rings[i] receives the
// number (from 1) of the ring that section i belongs to.
int GeomOrientSections(FedRecord& record, int kind, int first, int firstPoint, int last,
                       std::span<int32_t> signs, std::span<int32_t> rings = {});

// Chains the arcs into rings and writes their points from items[0]: the number of items
// written. A ring closes only where it returns to its own first point; a chain that comes back
// to one of its inner nodes gives up that loop as a ring of its own. Arcs that cannot be brought
// back to where they began are written as an open chain (first item role 1, last role 2) and
// counted in *openChains. Arcs of one name count once. items grows to the room the arcs can need
// (two per arc plus their intermediate points); items it already held keep what they held
// except where written. Arcs are reversed in place as chaining needs and every reverse flag
// ends 0. Linear in the number of arcs and points: arcs are found through an index of their ends.
int GeomChainArcs(std::span<GeomArc> arcs, std::vector<GeomRingItem>& items,
                  int* openChains = nullptr);

// Swaps the nodes and the two face names and reverses the intermediate points.
void GeomReverseArc(GeomArc& arc);

// 1 when x and y are equal, else 0.
int GeomSameXY(const FedPoint& p, const FedPoint& q);
