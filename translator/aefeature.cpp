// Object records to features. An ED object that a REPRESPA link listed lives in that link's
// topology subset and is composed of the link's faces; any other object lives in the spatial
// subset with geometry of its own. The identifier entry of an ED object is marked done only once
// all its elements were written, so that relations never point at a half-written object.
#include "translator/aefeature.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "translator/aeelement.h"
#include "translator/aemodel.h"
#include "translator/aeread.h"
#include "translator/aerelation.h"
#include "translator/aerepr.h"
#include "translator/aespill.h"
#include "translator/aestate.h"
#include "translator/geom.h"
#include "translator/ring.h"

namespace {

constexpr int32_t kSectionLink = 500;  // joins two rings; carries no arc of its own

const char* kPrimitiveNode = "ID_S_PRI_NOD";
const char* kPrimitiveArc = "ID_S_PRI_ARC";
const char* kPrimitiveFace = "ID_S_PRI_FAC";

int NbSeTopo() { return ParTheModel().general.nbSeTopo; }

const std::string& ObjetKind(const AeObjectRecord& object) { return object.objet->kind; }

std::string Construction(const AeObjectRecord& object) {
  return AeJoin({"ID_S_RCO", object.objet->name});
}

// The arc of section i: "Arc" and n when the record has one section, else also i.
std::string ArcId(const AeObjectRecord& object, int32_t sectionCount, int i) {
  if (sectionCount == 1) return AeJoin({"Arc", object.number});
  return AeJoin({"Arc", object.number, AeNumber(i)});
}

// The start of every object handler: the number, the component and its EQUIV_CO item. 1 when the
// record is to be translated, 0 when it is passed over, -1 after a message.
int StartObject(FedRecord& record, int kind, const char* kind1, const char* kind2,
                AeObjectRecord& object) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(453);
  object.number = AeNumber(n);
  object.id = AeJoin({"Objet", object.number});
  std::string component;
  if (FedGetField(record, kind, kFedFieldComponent, component) != 0)
    return AeFail(455, {object.id});
  // What the model does not translate is left out, counted by component.
  object.compo = ParFindCompo(component, ParTheModel().compos);
  object.equiv = object.compo == nullptr ? nullptr : AeFindEquivCo(component);
  if (object.equiv == nullptr || object.equiv->objet == nullptr) {
    AeModelUnmappedObject(component);
    return 0;
  }
  object.objet = object.equiv->objet;
  if (object.compo->kind != kind1 && object.compo->kind != kind2)
    return AeFail(456, {object.id, object.compo->kind});
  return 1;
}

// A node "Noeud" and the object number at point, of node type 2, into the object's subset.
int WriteObjectNode(const AeObjectRecord& object, const EdiPoint& point) {
  const std::string id = AeJoin({"Noeud", object.number});
  AeElement node;
  if (!EdiCreateElement(id.c_str(), EdiElementPNO, node.get())) return AeFail(483);
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveNode, node.get()))
    return AeFail(484);
  if (!EdiSetElementNodeType(2, node.get())) return AeFail(485);
  if (!AeAddPoint(point, node.get())) return AeFail(488);
  if (!EdiAssignElementToVec(node.get(), object.subset)) return AeFail(489);
  return 0;
}

// The composition link of a point object: its feature and its node.
int WritePointComposition(const AeObjectRecord& object) {
  const std::string id = AeJoin({"Compo_IDB", object.id});
  const std::string scd = Construction(object);
  const std::string node = AeJoin({"Noeud", object.number});
  const char* subset = object.subset->head.id;
  AeElement link;
  if (!EdiCreateElement(id.c_str(), EdiElementLNK, link.get())) return AeFail(478);
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockREL, scd.c_str(), link.get()))
    return AeFail(479);
  if (!EdiAddElementComponent(AeLot(), subset, EdiBlockFEA, object.id.c_str(), '?', link.get()) ||
      !EdiAddElementComponent(AeLot(), subset, EdiBlockPNO, node.c_str(), '?', link.get()))
    return AeFail(480);
  if (!EdiAssignElementToVec(link.get(), object.subset)) return AeFail(481);
  return 0;
}

bool LeftOut(const AeObjectRecord& object, int i) {
  return static_cast<size_t>(i) < object.leftOut.size() && object.leftOut[static_cast<size_t>(i)];
}

// The identifiers of the arcs (a line) or faces (a surface) that the object's REPRESPA links list.
std::vector<std::string> TopologyParts(const AeObjectRecord& object) {
  const bool line = ObjetKind(object) == "LIN";
  std::vector<std::string> parts;
  for (int f = 0; f < object.entry.count; ++f)
    parts.push_back(AeJoin({line ? "Arc" : "Face", AeNumber(object.entry.list[f])}));
  return parts;
}

// One section of an object's own geometry.
struct OwnSection {
  int32_t type = 0;
  std::vector<FedPoint> points;
  bool zeroLength = false;  // no two of its points differ: it bounds nothing
};

int ReadOwnSections(FedRecord& record, int kind, std::vector<OwnSection>& sections) {
  int32_t count = 0;
  if (AeFieldInt(record, kind, kFedFieldSectionCount, count) != 0) return AeFail(467);
  int64_t p = 0;  // sums the point counts as written, which may be anything
  for (int i = 1; i <= count; ++i) {
    int32_t type = 0, pointCount = 0;
    if (AeSectionInt(record, kind, i, 2, type) != 0 ||
        AeSectionInt(record, kind, i, 1, pointCount) != 0)
      return AeFail(470);
    // The point count is taken from the section's header as written: one past the record's
    // points could otherwise ask for any amount of memory before the reader refuses it.
    if (pointCount < 0 || p + pointCount > static_cast<int64_t>(record.points.size()))
      return AeFail(471);
    OwnSection& section = sections.emplace_back();
    section.type = type;
    section.points.resize(static_cast<size_t>(pointCount));
    if (pointCount > 0 &&
        FedGetPoints(record, kind, static_cast<int>(p) + 1, pointCount, section.points.data()) != 0)
      return AeFail(471);
    section.zeroLength =
        std::all_of(section.points.begin(), section.points.end(),
                    [&](const FedPoint& q) { return GeomSameXY(q, section.points[0]); });
    p += pointCount;
  }
  return 0;
}

// " (IDU <value>)" when the record gives a value of the IDU attribute, else empty.
std::string IduText(const FedRecord& record, const AeObjectRecord& object) {
  for (const FedRepr& repr : record.reprs)
    for (const ParEquivCoAttr& attr : object.equiv->attrs)
      if (attr.attrName == "IDU_id" && attr.dataName == repr.label)
        return " (IDU <" + repr.text + ">)";
  return std::string();
}

// The side of its face for every section of a surface: +1 left, -1 right. The rings the
// sections make are judged by the ring rule: the face lies inside a ring that containment makes
// an outer ring and outside a hole, whichever way it runs; a ring that turns against what it is
// (the ring of the leftmost point says how an outer ring turns) is told. A ring without area is
// left out with a notice, an object left without any refused.
int SurfaceSides(FedRecord& record, int kind, AeObjectRecord& object,
                 const std::vector<OwnSection>& sections, std::vector<int32_t>& sides) {
  const int count = static_cast<int>(sections.size());
  const int outer = GeomOuterSection(record, kind);
  if (outer < 1) return -1;
  std::vector<int32_t> signs(static_cast<size_t>(count) + 1, 0);
  std::vector<int32_t> rings(static_cast<size_t>(count) + 1, 0);
  if (GeomOrientSections(record, kind, 1, 1, count, signs, rings) < 0) return -1;
  // Ring numbers in order of first section, with their points and first section.
  std::map<int32_t, std::size_t> index;
  std::vector<std::vector<FedPoint>> points;
  std::vector<int> firstSection;
  for (int i = 1; i <= count; ++i) {
    const OwnSection& section = sections[static_cast<size_t>(i - 1)];
    if (section.type == kSectionLink) continue;
    auto [at, fresh] = index.try_emplace(rings[static_cast<size_t>(i)], points.size());
    if (fresh) {
      points.emplace_back();
      firstSection.push_back(i);
    }
    // A ring whose every arc was left out is kept here, empty, to be refused.
    if (LeftOut(object, i)) continue;
    auto& ring = points[at->second];
    ring.insert(ring.end(), section.points.begin(), section.points.end());
  }
  std::vector<RingInfo> info;
  RingCheck(points, info);
  const std::string idu = IduText(record, object);
  bool anyArea = false;
  for (const RingInfo& ring : info) anyArea = anyArea || !RingDegenerate(ring.fault);
  if (!anyArea)
    return AeFail(770, {object.id, idu,
                        RingFaultText(info.empty() ? RingFault::kTooFewPoints : info[0].fault)});
  const std::size_t reference = index.at(rings[static_cast<size_t>(outer)]);
  const bool referenceTurn = info[reference].area > 0;
  std::string fault;
  for (std::size_t r = 0; r < info.size(); ++r) {
    const RingInfo& ring = info[r];
    const std::string arc = ArcId(object, count, firstSection[r]);
    if (RingDegenerate(ring.fault)) {
      AeLogError(773, {object.id, idu, RingFaultText(ring.fault), arc});
      continue;
    }
    if (ring.fault != RingFault::kNone && fault.empty()) fault = RingFaultText(ring.fault);
    // A FED ring says it is a hole only by turning against the outer ring, and a hole may turn
    // either way: what is told is a ring so turned that the geometry makes an outer ring.
    const bool outerRing = ring.fault != RingFault::kCrossesOther && ring.depth % 2 == 0;
    if (outerRing && (ring.area > 0) != referenceTurn) AeLogError(774, {object.id, idu, arc});
  }
  if (!fault.empty()) AeLogError(772, {object.id, idu, fault});
  for (int i = 1; i <= count; ++i) {
    if (sections[static_cast<size_t>(i - 1)].type == kSectionLink) continue;
    const RingInfo& ring = info[index.at(rings[static_cast<size_t>(i)])];
    if (RingDegenerate(ring.fault)) {
      object.leftOut[static_cast<size_t>(i)] = true;
      continue;
    }
    const bool outerRing = ring.fault == RingFault::kCrossesOther ? (ring.area > 0) == referenceTurn
                                                                  : ring.depth % 2 == 0;
    sides[static_cast<size_t>(i)] = (ring.area > 0) == outerRing ? 1 : -1;
  }
  return 0;
}

// "%f" in the C form, whatever the process locale.
std::string FixedText(double value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return error == std::errc{} ? std::string(text, end) : std::string();
}

}  // namespace

int AeDrawingObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal) {
  AeObjectRecord object;
  const int start = StartObject(record, kind, "EDS", "EDL", object);
  if (start <= 0) return start;
  if (AeIdTableSetCode(object.number.c_str(), object.compo->code.c_str(), &object.entry) != 0)
    return AeScratchFailed() ? -1 : AeFail(457, {object.id});
  if (object.entry.subset != 0) {
    if (object.entry.subset < 1 || object.entry.subset > NbSeTopo())
      return AeFail(462, {object.id});
    object.subset = AeTopSubset(object.entry.subset);
    if (object.subset == nullptr) return AeFail(461, {object.id});
    if (ObjetKind(object) != "LIN" && ObjetKind(object) != "ARE") return AeFail(464);
    const bool line = ObjetKind(object) == "LIN";
    for (int f = 0; f < object.entry.count; ++f) {
      const int32_t part = object.entry.list[f];
      if (!AeTopWritten(object.entry.subset, line, part))
        return AeFail(356, {object.id, AeJoin({line ? "Arc" : "Face", AeNumber(part)})});
    }
    // The universe face is all that no other face covers: no surface of an object.
    if (!line && std::find(object.entry.list, object.entry.list + object.entry.count, 0) !=
                     object.entry.list + object.entry.count) {
      AeLogError(778, {object.id, IduText(record, object)});
      return AeFail(458, {object.id});
    }
    // Faces are judged as their file ends; what they break is told here, where the IDU is known.
    AeTopRings rings;
    if (!line && AeTopRingFault(object.entry.subset, record.number, rings)) {
      const std::string idu = IduText(record, object);
      if (!rings.hasArea) {
        AeLogError(770, {object.id, idu, RingFaultText(rings.fault)});
        return AeFail(458, {object.id});
      }
      for (const AeTopLeftOut& out : rings.leftOut)
        if (out.arc == 0)
          AeLogError(779, {object.id, idu, AeJoin({"Face", AeNumber(out.face)}),
                           RingFaultText(out.fault)});
        else
          AeLogError(
              773, {object.id, idu, RingFaultText(out.fault), AeJoin({"Arc", AeNumber(out.arc)})});
      if (rings.fault != RingFault::kNone)
        AeLogError(772, {object.id, idu, RingFaultText(rings.fault)});
      for (const AeTopSide& side : rings.sides)
        AeLogError(side.hole != 0 ? 777 : 776,
                   {object.id, idu, AeJoin({"Arc", AeNumber(side.arc)})});
    }
  } else {
    object.subset = spatial;
    if (AeObjectGeometry(record, kind, object) != 0) return AeFail(458, {object.id});
  }
  if (AeObjectFeature(record, kind, object, qal) != 0) return AeFail(459, {object.id});
  if (AeObjectComposition(record, kind, object) != 0) return AeFail(460, {object.id});
  if (AeIdTableMarkDone(object.number.c_str()) != 0)
    return AeScratchFailed() ? -1 : AeFail(463, {object.id});
  return 0;
}

int AeSymbolObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal) {
  AeObjectRecord object;
  const int start = StartObject(record, kind, "SYM", "SYM", object);
  if (start <= 0) return start;
  object.subset = spatial;
  if (AeSymbolNode(record, kind, object) != 0) return AeFail(458, {object.id});
  if (AeObjectFeature(record, kind, object, qal) != 0) return AeFail(459, {object.id});
  if (AeSymbolComposition(object) != 0) return AeFail(460, {object.id});
  if (AeIdTableAddDone(object.number.c_str(), object.compo->code.c_str()) != 0)
    return AeScratchFailed() ? -1 : AeFail(457, {object.id});
  return 0;
}

int AeNonGraphicObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal) {
  AeObjectRecord object;
  const int start = StartObject(record, kind, "ENL", "ENL", object);
  if (start <= 0) return start;
  object.subset = spatial;
  if (AeNonGraphicNode(object) != 0) return AeFail(458, {object.id});
  if (AeObjectFeature(record, kind, object, qal) != 0 || AeNonGraphicComposition(object) != 0)
    return AeFail(459, {object.id});
  if (AeIdTableAddDone(object.number.c_str(), object.compo->code.c_str()) != 0)
    return AeScratchFailed() ? -1 : AeFail(457, {object.id});
  return 0;
}

int AeSymbolNode(FedRecord& record, int kind, const AeObjectRecord& object) {
  if (ObjetKind(object) != "PCT") return AeFail(464);
  int32_t x = 0, y = 0, z = 0;
  if (AeFieldInt(record, kind, kFedFieldX, x) != 0) return AeFail(486);
  if (AeFieldInt(record, kind, kFedFieldY, y) != 0) return AeFail(487);
  if (kind == kFedSymbol3D && AeFieldInt(record, kind, kFedFieldZ, z) != 0) return AeFail(900);
  return WriteObjectNode(object, AeScaledPoint(x, y, z));
}

int AeSymbolComposition(const AeObjectRecord& object) {
  if (ObjetKind(object) != "PCT") return AeFail(464);
  return WritePointComposition(object);
}

int AeNonGraphicNode(const AeObjectRecord& object) {
  if (ObjetKind(object) == "CPX") return 0;
  if (ObjetKind(object) != "PCT") return AeFail(464);
  // The parameter file's own coordinates, which are not FED units.
  const ParGeneral& general = ParTheModel().general;
  const EdiPoint point{static_cast<double>(general.cMin[0]), static_cast<double>(general.cMin[1]),
                       0.0};
  return WriteObjectNode(object, point);
}

int AeNonGraphicComposition(const AeObjectRecord& object) {
  if (ObjetKind(object) == "CPX") return 0;
  if (ObjetKind(object) != "PCT") return AeFail(464);
  return WritePointComposition(object);
}

namespace {

// A part of an object refused (a value or label, the orientation, the dates): told and counted,
// the object kept without it; true instead when a write failed, which is the one message and
// stops the run.
bool PartRefused(int number, const std::string& id) {
  if (AeWriteFailed()) return true;
  AeLogError(number, {id});
  AeLogError(1000);
  AePassedOver();
  return false;
}

}  // namespace

int AeObjectFeature(FedRecord& record, int kind, const AeObjectRecord& object, EdiQalSubset* qal) {
  AeElement feature;
  if (!EdiCreateElement(object.id.c_str(), EdiElementFEA, feature.get())) return AeFail(492);
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, object.objet->name.c_str(),
                           feature.get()))
    return AeFail(493);
  int32_t reprCount = 0;
  if (AeFieldInt(record, kind, kFedFieldReprCount, reprCount) != 0) return AeFail(494);
  std::vector<AeTextLabelEntry> labels;
  const std::vector<AeReprUse> uses =
      AeReprUses(record, *object.equiv, object.compo->code, SesArgs().fedBase + ".ASC");
  for (int i = 1; i <= reprCount; ++i) {
    // Other producers may count a text otherwise: a length that differs is told, not refused.
    const std::size_t at = static_cast<std::size_t>(i - 1);
    if (at < record.reprs.size() &&
        record.reprs[at].nbc != static_cast<int32_t>(record.reprs[at].text.size())) {
      const FedRepr& repr = record.reprs[at];
      AeLogError(
          725, {SesArgs().fedBase + ".ASC", std::to_string(record.line), object.number, repr.label,
                repr.text, std::to_string(repr.text.size()), std::to_string(repr.nbc)});
    }
    const AeReprUse use = at < uses.size() ? uses[at] : AeReprUse::kTranslate;
    if (use != AeReprUse::kTranslate && use != AeReprUse::kPlacement) continue;
    if ((use == AeReprUse::kTranslate &&
         AeGraphicValue(record, kind, i, *object.equiv, feature.get()) != 0) ||
        AeTextLabel(record, kind, i, object.compo->kind, *object.equiv, labels, feature.get()) !=
            0) {
      if (PartRefused(662, object.id)) return -1;
    }
  }
  const std::string& orientation = ParTheModel().general.oriSymb;
  if (!orientation.empty() && !ParIsAbsent(orientation) &&
      AeFindEquivData(orientation, *object.equiv) == nullptr &&
      ParBsearchName(orientation, object.objet->attributes) != nullptr &&
      AeSymbolOrientation(record, kind, object, feature.get()) != 0) {
    if (PartRefused(663, object.id)) return -1;
  }
  if (AeUpdateQuality(record, kind, object, feature.get(), qal) != 0) {
    if (PartRefused(664, object.id)) return -1;
  }
  if (!EdiAssignElementToVec(feature.get(), object.subset)) return AeFail(617);
  ++object.compo->mark;
  ++object.objet->mark;
  for (const AeTextLabelEntry& label : labels)
    if (AeTextObject(label, object.number, *object.equiv, object.subset) != 0)
      return AeFail(618, {label.attribute});
  return 0;
}

int AeSymbolOrientation(FedRecord& record, int kind, const AeObjectRecord& object,
                        EdiElement* feature) {
  if (object.compo->kind != "SYM") return 0;
  const std::string& attribute = ParTheModel().general.oriSymb;
  std::string text;
  if (FedGetField(record, kind, kFedFieldOrientation, text) != 0) return AeFail(604, {attribute});
  int32_t tenths = 0;
  if (AeParseInt(text, tenths) != 0) return AeFail(609, {attribute});
  const std::string value = FixedText(tenths / 10.0);
  if (AeAddAttributeValue('R', value.c_str(), attribute.c_str(), feature) != 0)
    return AeFail(601, {attribute});
  return 0;
}

int AeUpdateQuality(FedRecord& record, int kind, const AeObjectRecord& object, EdiElement* feature,
                    EdiQalSubset* qal) {
  const std::string id = AeJoin({"Actualite", object.id});
  AeRecord<EdiQup, EdiFreeQup> qup;
  if (!EdiCreateQup(id.c_str(), qup.get())) return AeFail(610);
  std::string created, modified;
  if (FedGetField(record, kind, kFedFieldCreationDate, created) != 0) return AeFail(611);
  if (FedGetField(record, kind, kFedFieldModificationDate, modified) != 0) return AeFail(612);
  if (!EdiSetQupValues(created.c_str(), 1, 2, modified.c_str(), -1.0, "", qup.get()))
    return AeFail(727, {SesArgs().fedBase + ".ASC", std::to_string(record.line), object.number,
                        created, modified});
  if (!EdiAddQupMcdRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, object.objet->name.c_str(), qup.get()))
    return AeFail(614);
  if (!EdiAssignQupToQal(qup.get(), qal)) return AeFail(615);
  if (!EdiAddElementQualityRef(AeLot(), kAeQalSubsetId, EdiBlockQUP, id.c_str(), feature))
    return AeFail(616);
  return 0;
}

int AeObjectComposition(FedRecord& record, int kind, const AeObjectRecord& object) {
  const std::string& objetKind = ObjetKind(object);
  if (objetKind != "LIN" && objetKind != "ARE") return AeFail(464);
  const bool line = objetKind == "LIN";
  const std::string id = AeJoin({line ? "Compo_IDR" : "Compo_IDB", object.id});
  const std::string scd = Construction(object);
  const char* subset = object.subset->head.id;
  AeElement link;
  if (!EdiCreateElement(id.c_str(), EdiElementLNK, link.get())) return AeFail(478);
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockREL, scd.c_str(), link.get()))
    return AeFail(479);
  if (!EdiAddElementComponent(AeLot(), subset, EdiBlockFEA, object.id.c_str(), '?', link.get()))
    return AeFail(480);
  if (object.entry.subset >= 1 && object.entry.subset <= NbSeTopo()) {
    // The arcs or faces of the object's REPRESPA links, all written in its topology subset.
    for (const std::string& part : TopologyParts(object)) {
      if (!EdiAddElementComponent(AeLot(), subset, line ? EdiBlockPAR : EdiBlockPFE, part.c_str(),
                                  line ? 'P' : '?', link.get()))
        return AeFail(480);
    }
  } else if (line) {
    int32_t count = 0;
    if (AeFieldInt(record, kind, kFedFieldSectionCount, count) != 0) return AeFail(467);
    for (int i = 1; i <= count; ++i) {
      int32_t type = 0;
      if (AeSectionInt(record, kind, i, 2, type) != 0) return AeFail(470);
      if (type == kSectionLink || LeftOut(object, i)) continue;
      const std::string arc = ArcId(object, count, i);
      if (!EdiAddElementComponent(AeLot(), subset, EdiBlockPAR, arc.c_str(), 'P', link.get()))
        return AeFail(480);
    }
  } else {
    const std::string face = AeJoin({"Face", object.number});
    if (!EdiAddElementComponent(AeLot(), subset, EdiBlockPFE, face.c_str(), '?', link.get()))
      return AeFail(480);
  }
  if (!EdiAssignElementToVec(link.get(), object.subset)) return AeFail(481);
  return 0;
}

int AeObjectGeometry(FedRecord& record, int kind, AeObjectRecord& object) {
  const std::string& objetKind = ObjetKind(object);
  if (objetKind != "LIN" && objetKind != "ARE") return AeFail(464);
  std::vector<OwnSection> sections;
  if (ReadOwnSections(record, kind, sections) != 0) return -1;
  const int count = static_cast<int>(sections.size());

  // Everything is checked before the first element is written: an object that cannot be
  // written whole is not written at all.
  object.leftOut.assign(static_cast<size_t>(count) + 1, false);
  int arcs = 0;
  for (int i = 1; i <= count; ++i) {
    const OwnSection& section = sections[static_cast<size_t>(i - 1)];
    if (section.type == kSectionLink) continue;
    if (section.zeroLength) {
      AeLogError(354, {object.id, ArcId(object, count, i)});
      object.leftOut[static_cast<size_t>(i)] = true;
    } else {
      ++arcs;
    }
  }
  if (arcs == 0) return AeFail(355, {object.id});
  std::vector<int32_t> sides(static_cast<size_t>(count) + 1, 0);
  if (objetKind == "ARE" && SurfaceSides(record, kind, object, sections, sides) != 0) return -1;

  for (int i = 1; i <= count; ++i) {
    const OwnSection& section = sections[static_cast<size_t>(i - 1)];
    if (section.type == kSectionLink || LeftOut(object, i)) continue;
    const std::string id = ArcId(object, count, i);
    AeElement arc;
    if (!EdiCreateElement(id.c_str(), EdiElementPAR, arc.get())) return AeFail(468);
    if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveArc, arc.get()))
      return AeFail(469);
    for (const FedPoint& point : section.points) {
      const EdiPoint scaled = AeScaledPoint(point.x, point.y, point.z);
      if (!AeAddPoint(scaled, arc.get())) return AeFail(472);
    }
    if (!EdiAssignElementToVec(arc.get(), object.subset)) return AeFail(473);
  }
  if (objetKind == "LIN") return 0;

  const std::string face = AeJoin({"Face", object.number});
  {
    AeElement element;
    if (!EdiCreateElement(face.c_str(), EdiElementPFE, element.get())) return AeFail(474);
    if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveFace, element.get()))
      return AeFail(475);
    if (!EdiAssignElementToVec(element.get(), object.subset)) return AeFail(476);
  }
  const char* subset = object.subset->head.id;
  for (int i = 1; i <= count; ++i) {
    if (sections[static_cast<size_t>(i - 1)].type == kSectionLink || LeftOut(object, i)) continue;
    const bool left = sides[static_cast<size_t>(i)] == 1;
    const std::string scd = AeJoin({"ID_S_RCO", left ? "FAC_GCHE" : "FAC_DRTE"});
    const std::string arc = ArcId(object, count, i);
    const std::string id = AeJoin({left ? "Compo_LPO" : "Compo_RPO", arc, face});
    AeElement link;
    if (!EdiCreateElement(id.c_str(), EdiElementLNK, link.get())) return AeFail(478);
    if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockREL, scd.c_str(), link.get()))
      return AeFail(479);
    if (!EdiAddElementComponent(AeLot(), subset, EdiBlockPAR, arc.c_str(), '?', link.get()) ||
        !EdiAddElementComponent(AeLot(), subset, EdiBlockPFE, face.c_str(), '?', link.get()))
      return AeFail(480);
    if (!EdiAssignElementToVec(link.get(), object.subset)) return AeFail(481);
  }
  return 0;
}
