// Contours of surfaces: the arcs of a set of faces turned into closed rings of points, every
// ring oriented like the ring that holds the leftmost point, so that the faces lie on the same
// side of all of them. The caller's faces and arcs are never changed; nothing is logged and
// nothing fails: a set that yields no ring gives 0 items.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "translator/geom.h"

inline constexpr int kGeomRingOpen = -1;

// Chains the arcs of the faces that bound the set's outline (an arc with both sides in the set
// is left out, and so is an arc of zero length) and writes the oriented rings from items[0]: the
// number of items written, or kGeomRingOpen when some arcs form no closed ring. items grows to
// the room the arcs can need; items past the result keep what they held.
int GeomFaceRings(std::span<const GeomFace> faces, std::vector<GeomRingItem>& items);
