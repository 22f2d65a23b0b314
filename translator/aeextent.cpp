// The extent the FED to EDIGeO direction writes into the GEN. The parameter file gives it
// (C_MIN, C_MAX), but an exchange must not say its data lie where they do not: every point
// written is measured, and once the lot is read the extent is the parameter file's widened to
// cover them, with a notice naming the first elements that lay outside it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "edigeo/edigeo.h"
#include "session/session.h"
#include "translator/aestate.h"

namespace {

constexpr std::size_t kNamed = 3;

struct ExtentState {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  long outside = 0;         // elements with a point outside the parameter file's extent
  std::string lastOutside;  // an element is counted once, however many of its points lie out
  std::vector<std::string> named;
} g;

bool Outside(const EdiPoint& p) {
  const ParGeneral& general = ParTheModel().general;
  return p.x < general.cMin[0] || p.y < general.cMin[1] || p.x > general.cMax[0] ||
         p.y > general.cMax[1];
}

// A coordinate as the GEN writes it, at most the lot's decimals.
std::string Text(double x, double y) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f;%.*f", AeState().xyDecimals, x, AeState().xyDecimals, y);
  return text;
}

}  // namespace

void AeExtentClear() { g = ExtentState{}; }

int AeAddPoint(const EdiPoint& point, EdiElement* element) {
  if (!EdiAddElementPoint(&point, element)) return 0;
  if (!g.any) {
    g.any = true;
    g.minX = g.maxX = point.x;
    g.minY = g.maxY = point.y;
  } else {
    g.minX = std::min(g.minX, point.x);
    g.minY = std::min(g.minY, point.y);
    g.maxX = std::max(g.maxX, point.x);
    g.maxY = std::max(g.maxY, point.y);
  }
  const std::string id = element->id != nullptr ? element->id : "";
  if (Outside(point) && id != g.lastOutside) {
    g.lastOutside = id;
    ++g.outside;
    if (g.named.size() < kNamed) g.named.push_back(id);
  }
  return 1;
}

void AeWrittenExtent(EdiPoint& min, EdiPoint& max) {
  if (g.outside == 0) return;
  const EdiPoint declaredMin = min, declaredMax = max;
  min.x = std::min(min.x, g.minX);
  min.y = std::min(min.y, g.minY);
  max.x = std::max(max.x, g.maxX);
  max.y = std::max(max.y, g.maxY);
  std::string named;
  for (const std::string& id : g.named) named += (named.empty() ? "" : ">, <") + id;
  AeLogError(742,
             {std::to_string(g.outside), Text(declaredMin.x, declaredMin.y),
              Text(declaredMax.x, declaredMax.y), named, Text(min.x, min.y), Text(max.x, max.y)});
}
