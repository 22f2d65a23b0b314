// Geographic objects of the output stage: each object's primitives read back from the
// temporary metafiles, then written as line, symbol, surface or non-graphic records by its
// component's kind and the EQUIV_CO item's kind.
#include <algorithm>
#include <span>
#include <vector>

#include "objbase/db.h"
#include "session/fedwrite.h"
#include "session/ses.h"
#include "translator/eaattr.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawrite.h"
#include "translator/geomface.h"

namespace {

constexpr int kRing = 510;
constexpr int kConnector = 500;
constexpr int kMaxRelated = 2000;
// Results of a writer that give up the object only.
constexpr int kTooManySections = -356;
constexpr int kTooManyPoints = -357;

int Report(int code, std::vector<SesText> texts) {
  SesReportError(code, texts);
  return kSesReported;
}

std::string NoText(int object) { return "No " + std::to_string(object); }

bool Name(int object, std::string& name) {
  char buffer[81] = {};
  if (DbGetName(object, buffer) != 0) {
    SesReportError(-807, {NoText(object)});
    return false;
  }
  name = buffer;
  return true;
}

// What one object brings to its records.
struct Collected {
  std::vector<GeomArc> arcs;
  std::vector<GeomFace> faces;
  std::vector<FedPoint> nodes;
  int nodeDimension = 2;
  int primitives = 0;
};

struct Object {
  int id = 0;
  std::string name;
  ParEquivCo* item = nullptr;
  Collected geometry;
  bool is3D = false;
};

// Reads the arc of a ".PAR" reference. Failures are reported with the given codes.
int ReadArc(const std::string& reference, GeomArc& arc, bool surface) {
  std::string file;
  MtflHandle metafile = 0;
  if (EaTempFile(reference, file, metafile) != 0) return Report(-500, {file});
  MtflBlock block{};
  int read = EaTempReadBlock(metafile, "PAR", EaKeyField(reference, 4), &block);
  if (read == kSesReported) return read;
  if (read != 0)
    return surface ? Report(-501, {file}) : Report(-505, {file, reference, "PAR"});
  int collected = EaBlockArc(&block, reference, arc);
  if (MtflBlockDestroy(&block) != 1)
    return surface ? Report(-506, {file}) : Report(-503, {file, reference, "PAR"});
  // A face's arc that cannot be collected is reported with its object, by the caller.
  if (collected != 0) return surface ? -1 : Report(-501, {});
  return 0;
}

int ReadNode(const std::string& reference, Collected& out) {
  std::string file;
  MtflHandle metafile = 0;
  if (EaTempFile(reference, file, metafile) != 0) return Report(-500, {file});
  MtflBlock block{};
  int read = EaTempReadBlock(metafile, "PNO", EaKeyField(reference, 4), &block);
  if (read == kSesReported) return read;
  if (read != 0) return Report(-505, {file});
  FedPoint node;
  int collected = EaBlockNode(&block, reference, kEaSymbolNode, node, out.nodeDimension);
  if (MtflBlockDestroy(&block) != 1) return Report(-503, {file});
  if (collected != 0) return Report(-501, {file});
  out.nodes.push_back(node);
  return 0;
}

// A face and its arcs: those related by kind 1 take its name on the left, kind 2 on the right.
int ReadFace(int face, const std::string& faceName, const std::string& objectName,
             const std::string& component, Collected& out) {
  std::vector<int> related(kMaxRelated), kinds(kMaxRelated);
  int count = 0;
  if (DbRelatedList(face, 1, kMaxRelated, &count, related.data(), kinds.data()) != 0)
    return Report(-804, {faceName});
  GeomFace collected{faceName, {}};
  for (int i = 0; i < count; ++i) {
    if (kinds[i] != EaLinkRightFace && kinds[i] != EaLinkLeftFace) continue;
    std::string arcName;
    if (!Name(related[i], arcName)) return kSesReported;
    GeomArc arc;
    int result = ReadArc(arcName, arc, true);
    if (result == -1) return Report(-340, {objectName, component});
    if (result != 0) return result;
    (kinds[i] == EaLinkRightFace ? arc.leftFace : arc.rightFace) = faceName;
    collected.arcs.push_back(std::move(arc));
  }
  out.faces.push_back(std::move(collected));
  return 0;
}

int Collect(Object& object, const std::string& kind) {
  for (int index = 1;; ++index) {
    int linkKind = 0, related = 0, i = index;
    if (DbNthRelated(object.id, &i, &linkKind, &related) != 0)
      return Report(-804, {object.name});
    if (related == 0) return 0;
    if (linkKind != EaLinkPrimitive && linkKind != EaLinkArcForward &&
        linkKind != EaLinkArcBackward)
      continue;
    std::string reference;
    if (!Name(related, reference)) return kSesReported;
    ++object.geometry.primitives;
    int result = 0;
    if (kind == "EDL") {
      GeomArc arc;
      result = ReadArc(reference, arc, false);
      arc.reverse = linkKind == EaLinkArcForward ? 0 : -1;
      if (result == 0) object.geometry.arcs.push_back(std::move(arc));
    } else if (kind == "SYM") {
      result = ReadNode(reference, object.geometry);
    } else if (kind == "EDS") {
      result = ReadFace(related, reference, object.name, object.item->compo->code,
                        object.geometry);
    }
    if (result != 0) return result;
  }
}

// Sections of the record being built. Every failure is reported; -356 and -357 come back as
// such, any other as -9999.
struct Sections {
  const std::string& number;
  bool is3D;

  int Add(int type, std::span<const FedPoint> points) const {
    int begun = FedBeginSection(is3D ? 1 : 0, type, 0);
    if (begun == -4) {
      SesReportError(kTooManySections, {number});
      return kTooManySections;
    }
    if (begun != 0) return Report(-346, {number});
    for (const FedPoint& p : points) {
      int added = FedAddPoint(p.x, p.y, is3D ? p.z : 0);
      if (added == -2) {
        SesReportError(kTooManyPoints, {number});
        return kTooManyPoints;
      }
      if (added != 0) return Report(-347, {number});
    }
    if (FedEndSection() != 0) return Report(-348, {number});
    return 0;
  }
  int Arc(const GeomArc& arc) const {
    std::vector<FedPoint> points;
    points.push_back(arc.start);
    points.insert(points.end(), arc.points.begin(), arc.points.end());
    points.push_back(arc.end);
    return Add(kRing, points);
  }
  int Connector(const FedPoint& from, const FedPoint& to) const {
    const FedPoint points[] = {from, to};
    return Add(kConnector, points);
  }
};

FedPoint ItemPoint(const GeomRingItem& item) { return {item.x, item.y, item.z}; }

// The rings of items [0, count) as (first, last) index pairs.
std::vector<std::pair<int, int>> RingBounds(const std::vector<GeomRingItem>& items, int count) {
  std::vector<std::pair<int, int>> rings;
  for (int i = 0; i < count; ++i) {
    if (items[i].role != kGeomRingStart) continue;
    int end = i + 1;
    while (end < count && items[end].role != kGeomRingEnd) ++end;
    if (end >= count) break;
    rings.emplace_back(i, end);
    i = end;
  }
  return rings;
}

std::vector<FedPoint> RingPoints(const std::vector<GeomRingItem>& items, std::pair<int, int> r) {
  std::vector<FedPoint> points;
  for (int i = r.first; i <= r.second; ++i) points.push_back(ItemPoint(items[i]));
  return points;
}

// Rings one after another, each joined to the next by a connector.
int WriteChainedRings(const Sections& s, const std::vector<GeomRingItem>& items, int count) {
  auto rings = RingBounds(items, count);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (r > 0) {
      int joined = s.Connector(ItemPoint(items[rings[r - 1].second]),
                               ItemPoint(items[rings[r].first]));
      if (joined != 0) return joined;
    }
    if (int written = s.Add(kRing, RingPoints(items, rings[r])); written != 0) return written;
  }
  return 0;
}

// The first ring, then each later ring framed by connectors from and back to the first's end.
int WriteFramedRings(const Sections& s, const std::vector<GeomRingItem>& items, int count) {
  auto rings = RingBounds(items, count);
  if (rings.empty()) return 0;
  FedPoint anchor = ItemPoint(items[rings[0].second]);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    FedPoint start = ItemPoint(items[rings[r].first]);
    FedPoint end = ItemPoint(items[rings[r].second]);
    int result = r > 0 ? s.Connector(anchor, start) : 0;
    if (result == 0) result = s.Add(kRing, RingPoints(items, rings[r]));
    if (result == 0 && r > 0) result = s.Connector(end, anchor);
    if (result != 0) return result;
  }
  return 0;
}

// Writes records 1 to n of one object, keyed by its reference when n is 1, else by "D_%d_%s";
// fill writes the attributes and geometry of record i. A non-graphic object whose key is
// numbered already is passed over.
template <typename Fill>
int WriteRecords(Object& object, const char* type, int records, const FedPoint& reference,
                 int dimension, bool nonGraphic, Fill fill) {
  ParCompo& compo = *object.item->compo;
  for (int i = 1; i <= records; ++i) {
    std::string key = records > 1 ? EaRecordKey(i, object.name) : object.name;
    std::string number;
    if (EaNumberNew(key, number) != 0) {
      if (nonGraphic && EaNumberFind(key) != nullptr) return 0;
      return Report(-337, {key});
    }
    if (FedBeginRecord(type) != 0) return Report(-344, {nonGraphic ? key : object.name});
    if (EaWriteHeader(number, compo) != 0) return kSesReported;
    std::string orientation = "0";
    int result = fill(i, number, orientation, reference, dimension);
    if (result != 0) return result;
    if (FedWriteRecord() != 0) return Report(-349, {number});
    ++compo.mark;
  }
  return 0;
}

int Attributes(Object& object, const std::string& number, const FedPoint& reference,
               int dimension, std::string& orientation) {
  if (EaWriteAttributes(object.id, *object.item, reference, dimension, orientation) != 0)
    return Report(-345, {number});
  return 0;
}

int WriteLines(Object& o) {
  const std::string& kind = o.item->kind;
  auto& arcs = o.geometry.arcs;
  if (arcs.empty() && kind != "SCH") return 0;
  int dimension = o.is3D ? 3 : 2;
  FedPoint reference = arcs.empty() ? FedPoint{} : arcs.front().start;
  if (kind == "OBJ") {
    return WriteRecords(o, "ED", static_cast<int>(arcs.size()), reference, dimension, false,
                        [&](int i, const std::string& number, std::string& orientation,
                            const FedPoint&, int dim) {
                          const GeomArc& arc = arcs[static_cast<std::size_t>(i - 1)];
                          if (Attributes(o, number, arc.start, dim, orientation) != 0)
                            return kSesReported;
                          return Sections{number, o.is3D}.Arc(arc);
                        });
  }
  std::vector<GeomRingItem> items;
  int count = 0;
  if (kind == "SCH") {
    count = GeomChainArcs(arcs, items);
    if (count < 2) return Report(-343, {o.name});
  }
  return WriteRecords(o, "ED", 1, reference, dimension, false,
                      [&](int, const std::string& number, std::string& orientation,
                          const FedPoint& ref, int dim) {
                        if (Attributes(o, number, ref, dim, orientation) != 0)
                          return kSesReported;
                        Sections s{number, o.is3D};
                        if (kind == "SCH") return WriteChainedRings(s, items, count);
                        for (const GeomArc& arc : arcs) {
                          if (int r = s.Arc(arc); r != 0) return r;
                        }
                        return 0;
                      });
}

int WriteSurfaces(Object& o) {
  const std::string& kind = o.item->kind;
  auto& faces = o.geometry.faces;
  int dimension = o.is3D ? 3 : 2;
  FedPoint reference{};
  if (!faces.empty() && !faces.front().arcs.empty()) reference = faces.front().arcs.front().start;
  if (kind == "OBJ") {
    int records = static_cast<int>(faces.size());
    return WriteRecords(o, "ED", records, reference, dimension, false,
                        [&](int i, const std::string& number, std::string& orientation,
                            const FedPoint& ref, int dim) {
                          std::vector<GeomRingItem> items;
                          const GeomFace* face = &faces[static_cast<std::size_t>(i - 1)];
                          int count = GeomFaceRings(std::span(face, 1), items);
                          if (count <= 2)
                            return Report(-343,
                                          {records > 1 ? EaRecordKey(i, o.name) : o.name});
                          if (Attributes(o, number, ref, dim, orientation) != 0)
                            return kSesReported;
                          return WriteChainedRings(Sections{number, o.is3D}, items, count);
                        });
  }
  std::vector<GeomRingItem> items;
  int count = 0;
  if (kind == "SCH") {
    if (!faces.empty()) count = GeomFaceRings(faces, items);
    if (count <= 2) return Report(-343, {o.name});
  }
  if (faces.empty()) return 0;
  return WriteRecords(o, "ED", 1, reference, dimension, false,
                      [&](int, const std::string& number, std::string& orientation,
                          const FedPoint& ref, int dim) {
                        if (Attributes(o, number, ref, dim, orientation) != 0)
                          return kSesReported;
                        Sections s{number, o.is3D};
                        if (kind == "SCH") return WriteFramedRings(s, items, count);
                        for (const GeomFace& face : faces) {
                          for (const GeomArc& arc : face.arcs) {
                            if (int r = s.Arc(arc); r != 0) return r;
                          }
                        }
                        return 0;
                      });
}

int WriteSymbols(Object& o) {
  auto& nodes = o.geometry.nodes;
  bool is3D = o.geometry.nodeDimension == 3;
  return WriteRecords(
      o, is3D ? "SYMB3D" : "SYMB", static_cast<int>(nodes.size()), FedPoint{}, 2, false,
      [&](int i, const std::string& number, std::string& orientation, const FedPoint&, int) {
        const FedPoint& node = nodes[static_cast<std::size_t>(i - 1)];
        if (FedSetField("CO_IP_X", std::to_string(node.x)) != 0 ||
            FedSetField("CO_IP_Y", std::to_string(node.y)) != 0 ||
            (is3D && FedSetField("CO_IP_Z", std::to_string(node.z)) != 0))
          return Report(-350, {number});
        if (Attributes(o, number, node, is3D ? 3 : 2, orientation) != 0) return kSesReported;
        if (FedSetField("ORIENTATION", orientation) != 0) return Report(-351, {number});
        return 0;
      });
}

int WriteNonGraphic(Object& o) {
  return WriteRecords(o, "NL", o.geometry.primitives, FedPoint{}, 2, true,
                      [&](int, const std::string& number, std::string& orientation,
                          const FedPoint& ref, int dim) {
                        return Attributes(o, number, ref, dim, orientation);
                      });
}

// The object's first arc tells whether its coordinates have z.
bool Has3D(const Object& o) {
  const GeomArc* first = o.geometry.arcs.empty() ? nullptr : &o.geometry.arcs.front();
  for (const GeomFace& face : o.geometry.faces) {
    if (first == nullptr && !face.arcs.empty()) first = &face.arcs.front();
  }
  return first != nullptr && first->start.z != kEaNoZ;
}

}  // namespace

int EaFindEquivCo(int object, const std::string& name, ParEquivCo*& item) {
  int index = 1, kind = EaLinkSchema, definition = 0;
  if (DbNthRelated(object, &index, &kind, &definition) != 0 || definition == 0)
    return Report(-804, {name});
  std::string key;
  if (!Name(definition, key)) return kSesReported;
  if (EaScdFind(key) == nullptr) return Report(-997, {key});
  std::string_view objet = EaKeyField(key, 4);
  auto& list = ParTheModel().equivCos;
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const ParEquivCo& e) { return e.objetName == objet; });
  if (found == list.end() || found->compo == nullptr) return Report(-331, {name});
  item = &*found;
  return 0;
}

int EaWriteObjects() {
  int written = 0;
  for (int index = 1;; ++index) {
    Object o;
    if (DbClassNthObject(EaClassObject, index, &o.id) != 0) return Report(-815, {});
    if (o.id == 0) break;
    if (!Name(o.id, o.name)) return kSesReported;
    if (EaFindEquivCo(o.id, o.name, o.item) != 0) return kSesReported;
    const std::string& kind = o.item->compo->kind;
    if (Collect(o, kind) != 0) return kSesReported;
    o.is3D = Has3D(o);
    int result = kind == "EDL"   ? WriteLines(o)
                 : kind == "SYM" ? WriteSymbols(o)
                 : kind == "EDS" ? WriteSurfaces(o)
                                 : WriteNonGraphic(o);
    if (result != 0) {
      SesReportError(-340, {o.name, o.item->compo->code});
      if (result != kTooManySections && result != kTooManyPoints) return kSesReported;
      FedResetRecord();
      continue;
    }
    if (o.item->objet != nullptr) ++o.item->objet->mark;
    ++written;
  }
  SesLogResult("TX", 16, {std::to_string(written)});
  return 0;
}
