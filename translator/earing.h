// The ring rule on the EDIGeO to FED side: the rings chained from an object's faces are judged
// (translator/ring.h), rings without area dropped, and every ring turned as containment places
// it, whatever side its arcs declared. What disagrees is told as notices naming the object (and
// a parcel's IDU) and the arc; an object left without area is for the caller to leave out.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "translator/geom.h"

// items[0, count) are rings as GeomFaceRings gives them. Rewrites them in place and returns the
// new count: 0 when no ring has an area, reason then saying why (reported by the caller, who
// leaves the object out). object is its work-base number, name its reference; -9999 after a
// failure reported.
int EaRingRule(int object, const std::string& name, std::span<const GeomFace> faces,
               std::vector<GeomRingItem>& items, int count, std::string& reason);

// " (IDU <value>)" for an object holding an IDU value, else empty: what the notices add to an
// object's name.
std::string EaIduText(int object);
