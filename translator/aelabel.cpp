// Text labels: where the label of a value without position is anchored, and the text object
// (node, feature of the text class, two links) written for each label of an object.
#include <charconv>
#include <cmath>
#include <new>
#include <numbers>

#include "translator/aerepr.h"
#include "translator/aestate.h"
#include "translator/geom.h"

namespace {

// An element that releases what it holds unless the builder took it.
struct Element {
  EdiElement e{};
  ~Element() { EdiFreeElement(&e); }
};

bool ToInt(const std::string& text, int32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool RecordInt(FedRecord& record, int kind, int field, int32_t& value) {
  std::string text;
  return FedGetField(record, kind, field, text) == 0 && ToInt(text, value);
}

// The real as "%f" writes it, in the C form.
std::string Fixed(double value) {
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The mean of a surface's outline: every section's points but a last one that repeats the
// point where the next section (after the last, the first section) begins.
int SurfaceAnchor(FedRecord& record, int kind, EdiPoint& anchor) {
  int32_t sections = 0, points = 0;
  if (!RecordInt(record, kind, kFedFieldSectionCount, sections)) return AeFail(467);
  if (sections <= 0) return AeFail(628);
  if (!RecordInt(record, kind, kFedFieldPointCount, points)) return AeFail(626);
  if (points < 2) return AeFail(627);
  try {
    std::vector<std::vector<FedPoint>> rings(static_cast<std::size_t>(sections));
    int first = 1;
    for (int i = 1; i <= sections; ++i) {
      std::string text;
      int32_t count = 0;
      if (FedGetSectionField(record, kind, i, 1, text) != 0 || !ToInt(text, count))
        return AeFail(629);
      if (count < 2) return AeFail(630);
      std::vector<FedPoint>& ring = rings[static_cast<std::size_t>(i - 1)];
      ring.resize(static_cast<std::size_t>(count));
      if (FedGetPoints(record, kind, first, count, ring.data()) != 0) return AeFail(471);
      first += count;
    }
    std::vector<FedPoint> kept;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      const std::vector<FedPoint>& ring = rings[i];
      const FedPoint& next = rings[(i + 1) % rings.size()].front();
      std::size_t n = GeomSameXY(ring.back(), next) ? ring.size() - 1 : ring.size();
      kept.insert(kept.end(), ring.begin(), ring.begin() + static_cast<long>(n));
    }
    if (AeMeanPoint(kept, anchor) != 0) return AeFail(631);
  } catch (const std::bad_alloc&) {
    return AeFail(500);
  }
  return 0;
}

}  // namespace

int AeMeanPoint(std::span<const FedPoint> points, EdiPoint& mean) {
  if (points.empty()) return -1;
  const double x1 = points.front().x, y1 = points.front().y;
  double dx = 0, dy = 0;
  for (const FedPoint& p : points) {
    dx += p.x - x1;
    dy += p.y - y1;
  }
  const double n = static_cast<double>(points.size());
  mean.x = x1 + dx / n;
  mean.y = y1 + dy / n;
  return 0;
}

int AeLabelPosition(FedRecord& record, int kind, std::string_view componentKind, EdiPoint& anchor) {
  anchor = {0, 0, 0};
  if (componentKind == "SYM") {
    int32_t x = 0, y = 0, z = 0;
    if (!RecordInt(record, kind, kFedFieldX, x)) return AeFail(486);
    if (!RecordInt(record, kind, kFedFieldY, y)) return AeFail(487);
    // A two-dimensional symbol has no z.
    if (kind != kFedSymbol && !RecordInt(record, kind, kFedFieldZ, z)) return AeFail(900);
    anchor = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
    return 0;
  }
  if (componentKind == "EDL") {
    FedPoint p;
    if (FedGetPoints(record, kind, 1, 1, &p) != 0) return AeFail(471);
    anchor = {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
    return 0;
  }
  if (componentKind == "ENL") return 0;
  if (componentKind == "EDS") return SurfaceAnchor(record, kind, anchor);
  return AeFail(632);
}

int AeTextObject(const AeTextLabelEntry& label, std::string_view objectNumber, ParEquivCo& equiv,
                 EdiVecSubset* subset) {
  const char* lot = AeLot();
  const char* vec = subset->head.id;
  const std::string node = AeJoin({"Noeud", "Attribut", label.attribute, "Objet", objectNumber});
  {
    Element e;
    if (!EdiCreateElement(node.c_str(), EdiElementPNO, &e.e)) return AeFail(407, {node});
    if (!EdiSetElementScdRef(lot, kAeScdSubsetId, EdiBlockPGE, "ID_S_PRI_NOD", &e.e))
      return AeFail(408, {node});
    if (!EdiSetElementNodeType(2, &e.e)) return AeFail(409, {node});
    const EdiPoint at{label.x, label.y, label.z};
    if (!AeAddPoint(at, &e.e)) return AeFail(410, {node});
    if (!EdiAssignElementToVec(&e.e, subset)) return AeFail(411, {node});
  }

  const std::string feature = AeJoin({"Attribut", label.attribute, "Objet", objectNumber});
  {
    Element e;
    if (!EdiCreateElement(feature.c_str(), EdiElementFEA, &e.e)) return AeFail(658);
    if (!EdiSetElementScdRef(lot, kAeScdSubsetId, EdiBlockOBJ, "ID_S_OBJ_Z_1_2_2", &e.e))
      return AeFail(659);
    std::string reference;
    if (!EdiFormatP(lot, kAeScdSubsetId, EdiBlockATT, label.attribute.c_str(), reference))
      return AeFail(657, {label.attribute});
    const double a = label.angle / 1800.0 * std::numbers::pi;
    const struct {
      const char* att;
      char format;
      std::string value;
    } values[] = {
        {"ID_S_ATT_FON", 'T', label.font},
        {"ID_S_ATT_HEI", 'R', Fixed(label.height)},
        {"ID_S_ATT_TYU", 'A', "1"},
        {"ID_S_ATT_CEF", 'R', Fixed(label.widthFactor)},
        {"ID_S_ATT_CSP", 'R', Fixed(label.spacing)},
        {"ID_S_ATT_DI1", 'R', Fixed(-std::sin(a))},
        {"ID_S_ATT_DI2", 'R', Fixed(std::cos(a))},
        {"ID_S_ATT_DI3", 'R', Fixed(std::cos(a))},
        {"ID_S_ATT_DI4", 'R', Fixed(std::sin(a))},
        {"ID_S_ATT_TPA", 'A', "1"},
        {"ID_S_ATT_HTA", 'A', "1"},
        {"ID_S_ATT_VTA", 'A', "1"},
        {"ID_S_ATT_ATR", 'P', reference},
    };
    for (const auto& v : values)
      if (AeAddAttributeValue(v.format, v.value.c_str(), v.att, &e.e) != 0)
        return AeFail(601, {v.att});
    if (!EdiAssignElementToVec(&e.e, subset)) return AeFail(660);
  }

  const std::string object = AeJoin({"Objet", objectNumber});
  const struct {
    std::string id;
    int scdType;
    std::string scd;
    int otherType;
    const std::string& other;
  } links[] = {
      {AeJoin({"Compo_IDB", feature}), EdiBlockREL, AeJoin({"ID_S_RCO", "Z_1_2_2"}), EdiBlockPNO,
       node},
      {AeJoin({"Rel", "IWW", feature}), EdiBlockASS, AeJoin({"IS_S_REL", "IWW"}), EdiBlockFEA,
       object},
  };
  for (const auto& link : links) {
    Element e;
    const std::vector<std::string> id{link.id};
    if (!EdiCreateElement(link.id.c_str(), EdiElementLNK, &e.e)) return AeFail(650, id);
    if (!EdiSetElementScdRef(lot, kAeScdSubsetId, link.scdType, link.scd.c_str(), &e.e))
      return AeFail(651, id);
    if (!EdiAddElementComponent(lot, vec, EdiBlockFEA, feature.c_str(), '?', &e.e))
      return AeFail(652, {feature, link.id});
    if (!EdiAddElementComponent(lot, vec, link.otherType, link.other.c_str(), '?', &e.e))
      return AeFail(652, {link.other, link.id});
    if (!EdiAssignElementToVec(&e.e, subset)) return AeFail(653, id);
  }

  if (ParEquivCoAttr* data = AeFindEquivData(label.attribute, equiv)) {
    ++data->data->mark;
    ++data->attribute->mark;
  }
  return 0;
}
