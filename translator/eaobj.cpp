// Geographic objects of the output stage: each object's primitives read back from the
// temporary files, then written as line, symbol, surface or non-graphic records by its
// component's kind and the EQUIV_CO item's kind. Every record of an object is made and checked
// against what FED can carry before the first is numbered or written, so that an object that
// cannot be written is left out whole: no record of it, no number that a relation could name.
#include <algorithm>
#include <deque>
#include <iterator>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "objbase/db.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/eaattr.h"
#include "translator/eareader.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawork.h"
#include "translator/earing.h"
#include "translator/eawrite.h"
#include "translator/geomface.h"

namespace {

constexpr int kRing = 510;
constexpr int kConnector = 500;
// An object that cannot be written was reported and is left out; the stage goes on.
constexpr int kLeftOut = 1;
constexpr int kNotInLot = 2;  // an arc named by a link but defined by no block of the lot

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

// The arcs of the faces read last, by arc object, as read from their block (no face names):
// adjacent faces share their sides, so most arcs are asked for twice, and the second time is
// most often within a few rows of faces. At most kRecentArcs are kept, the oldest dropped.
constexpr std::size_t kRecentArcs = 4096;

class RecentArcs {
 public:
  const GeomArc* Find(int arc) const {
    auto found = arcs_.find(arc);
    return found == arcs_.end() ? nullptr : &found->second;
  }
  void Keep(int arc, const GeomArc& read) {
    if (!arcs_.try_emplace(arc, read).second) return;
    order_.push_back(arc);
    if (order_.size() > kRecentArcs) {
      arcs_.erase(order_.front());
      order_.pop_front();
    }
  }
  void Clear() {
    arcs_ = {};
    order_ = {};
  }

 private:
  std::unordered_map<int, GeomArc> arcs_;
  std::deque<int> order_;
};

struct {
  RecentArcs recentArcs;
} g;

// The reason first, then the object: nothing of it is written and the stage goes on.
int LeaveOut(const Object& o, int code, const std::vector<std::string>& texts) {
  std::vector<SesText> reason(texts.begin(), texts.end());
  SesReportError(code, reason);
  SesReportError(-340, {o.name, o.item->compo->code});
  ++EaTheState().omittedObjects;
  return kLeftOut;
}

// Reads the arc of a ".PAR" reference: 0; kLeftOut when its points cannot be read or scaled
// (the caller leaves the object out); -9999 after a report.
int ReadArc(const std::string& reference, GeomArc& arc, bool surface) {
  std::string file;
  EaTempHandle temp = 0;
  if (EaTempFile(reference, file, temp) != 0) return EaReportOpenFailure(file);
  const int read = EaTempFindArc(temp, reference, arc);
  if (read == 1) return kNotInLot;
  if (read == 2) return kLeftOut;
  if (read != 0)
    return surface ? EaReportReadFailure(file) : Report(-505, {file, reference, "PAR"});
  return 0;
}

int ReadNode(const std::string& reference, Collected& out) {
  std::string file;
  EaTempHandle temp = 0;
  if (EaTempFile(reference, file, temp) != 0) return EaReportOpenFailure(file);
  FedPoint node;
  const int read = EaTempReadNode(temp, reference, kEaSymbolNode, node, out.nodeDimension);
  if (read == kSesReported) return read;
  if (read == 2) return kLeftOut;
  if (read != 0) return Report(-505, {file});
  out.nodes.push_back(node);
  return 0;
}

// The names of the faces that an arc bounds: an "RPO" link's on its right, an "LPO" link's on
// its left. Every face is named, not only the one being read, so that an arc between two faces
// of one object is known to lie inside it.
int ArcFaces(int arc, GeomArc& out, std::unordered_map<int, std::string>& names) {
  std::vector<int> related, kinds;
  std::string arcName = out.name;
  if (EaAllRelations(arc, related, kinds) != 0) return Report(-804, {arcName});
  for (std::size_t i = 0; i < related.size(); ++i) {
    if (kinds[i] != EaLinkRightFace && kinds[i] != EaLinkLeftFace) continue;
    auto [at, fresh] = names.try_emplace(related[i]);
    if (fresh && !Name(related[i], at->second)) return kSesReported;
    std::string& side = kinds[i] == EaLinkRightFace ? out.rightFace : out.leftFace;
    if (side.empty()) side = at->second;
  }
  return 0;
}

// A face and all its arcs.
int ReadFace(int face, const std::string& faceName, Collected& out,
             std::unordered_map<int, std::string>& names, std::string& dangling) {
  std::vector<int> related, kinds;
  if (EaAllRelations(face, related, kinds) != 0) return Report(-804, {faceName});
  GeomFace collected{faceName, {}};
  for (std::size_t i = 0; i < related.size(); ++i) {
    if (kinds[i] != EaLinkRightFace && kinds[i] != EaLinkLeftFace) continue;
    GeomArc arc;
    if (const GeomArc* kept = g.recentArcs.Find(related[i])) {
      arc = *kept;
    } else {
      std::string arcName;
      if (!Name(related[i], arcName)) return kSesReported;
      if (int result = ReadArc(arcName, arc, true); result != 0) {
        // An arc named by a link and never defined: no ring can be made without it.
        if (result == kNotInLot) dangling = arcName, result = kLeftOut;
        return result;
      }
      g.recentArcs.Keep(related[i], arc);
    }
    if (int result = ArcFaces(related[i], arc, names); result != 0) return result;
    collected.arcs.push_back(std::move(arc));
  }
  out.faces.push_back(std::move(collected));
  return 0;
}

// 0, kLeftOut when some coordinates cannot be read or scaled (reported), or -9999.
int Collect(Object& object, const std::string& kind) {
  std::unordered_map<int, std::string> faceNames;
  std::vector<int> related, kinds;
  if (EaAllRelations(object.id, related, kinds) != 0) return Report(-804, {object.name});
  for (std::size_t i = 0; i < related.size(); ++i) {
    const int linkKind = kinds[i];
    if (linkKind != EaLinkPrimitive && linkKind != EaLinkArcForward &&
        linkKind != EaLinkArcBackward)
      continue;
    std::string reference;
    if (!Name(related[i], reference)) return kSesReported;
    if (reference.starts_with(kEaTmpPrefix))
      return LeaveOut(object, -374, {object.name, reference.substr(kEaTmpPrefix.size())});
    ++object.geometry.primitives;
    int result = 0;
    std::string dangling;
    if (kind == "EDL") {
      GeomArc arc;
      result = ReadArc(reference, arc, false);
      if (result == kNotInLot) dangling = reference, result = kLeftOut;
      arc.reverse = linkKind == EaLinkArcForward ? 0 : -1;
      if (result == 0) object.geometry.arcs.push_back(std::move(arc));
    } else if (kind == "SYM") {
      result = ReadNode(reference, object.geometry);
    } else if (kind == "EDS") {
      result = ReadFace(related[i], reference, object.geometry, faceNames, dangling);
    }
    if (result == kLeftOut && !dangling.empty())
      return LeaveOut(object, -374, {object.name, dangling});
    if (result == kLeftOut) return LeaveOut(object, -364, {object.name});
    if (result != 0) return result;
  }
  return 0;
}

struct Section {
  int type;
  std::vector<FedPoint> points;
};

// One record of an object, made whole before the object is given any number.
struct Planned {
  std::string key;
  std::vector<Section> sections;
  FedPoint reference{};
  int node = -1;  // symbols: the node's index
};

FedPoint ItemPoint(const GeomRingItem& item) { return {item.x, item.y, item.z}; }

Section ArcSection(const GeomArc& arc) {
  Section s{kRing, {arc.start}};
  s.points.insert(s.points.end(), arc.points.begin(), arc.points.end());
  s.points.push_back(arc.end);
  return s;
}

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

Section RingSection(const std::vector<GeomRingItem>& items, std::pair<int, int> r) {
  Section s{kRing, {}};
  for (int i = r.first; i <= r.second; ++i) s.points.push_back(ItemPoint(items[i]));
  return s;
}

Section Connector(const FedPoint& from, const FedPoint& to) { return {kConnector, {from, to}}; }

// Rings one after another, each joined to the next by a connector.
std::vector<Section> ChainedRings(const std::vector<GeomRingItem>& items, int count) {
  auto rings = RingBounds(items, count);
  std::vector<Section> out;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (r > 0)
      out.push_back(
          Connector(ItemPoint(items[rings[r - 1].second]), ItemPoint(items[rings[r].first])));
    out.push_back(RingSection(items, rings[r]));
  }
  return out;
}

// The first ring, then each later ring framed by connectors from and back to the first's end.
std::vector<Section> FramedRings(const std::vector<GeomRingItem>& items, int count) {
  auto rings = RingBounds(items, count);
  std::vector<Section> out;
  if (rings.empty()) return out;
  const FedPoint anchor = ItemPoint(items[rings[0].second]);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (r > 0) out.push_back(Connector(anchor, ItemPoint(items[rings[r].first])));
    out.push_back(RingSection(items, rings[r]));
    if (r > 0) out.push_back(Connector(ItemPoint(items[rings[r].second]), anchor));
  }
  return out;
}

std::string RecordKey(const Object& o, int ordinal, int records) {
  return records > 1 ? EaRecordKey(ordinal, o.name) : o.name;
}

// The rings of a set of faces, or the object left out.
int FaceRings(const Object& o, std::span<const GeomFace> faces, const std::string& key,
              std::vector<GeomRingItem>& items, int& count) {
  count = faces.empty() ? 0 : GeomFaceRings(faces, items);
  if (count == kGeomRingOpen) return LeaveOut(o, -362, {key});
  if (count <= 2) return LeaveOut(o, -343, {key});
  std::string reason;
  count = EaRingRule(o.id, key, faces, items, count, reason);
  if (count < 0) return count;
  if (count == 0) return LeaveOut(o, -450, {key, EaIduText(o.id), reason});
  return 0;
}

int PlanLines(Object& o, std::vector<Planned>& plan) {
  const std::string& kind = o.item->kind;
  auto& arcs = o.geometry.arcs;
  if (arcs.empty() && kind != "SCH") return 0;
  const FedPoint reference = arcs.empty() ? FedPoint{} : arcs.front().start;
  if (kind == "OBJ") {
    const int records = static_cast<int>(arcs.size());
    for (int i = 0; i < records; ++i) {
      const GeomArc& arc = arcs[static_cast<std::size_t>(i)];
      plan.push_back({RecordKey(o, i + 1, records), {ArcSection(arc)}, arc.start});
    }
    return 0;
  }
  Planned record{o.name, {}, reference};
  if (kind == "SCH") {
    std::vector<GeomRingItem> items;
    int count = GeomChainArcs(arcs, items);
    if (count < 2) return LeaveOut(o, -343, {o.name});
    record.sections = ChainedRings(items, count);
  } else {
    for (const GeomArc& arc : arcs) record.sections.push_back(ArcSection(arc));
  }
  plan.push_back(std::move(record));
  return 0;
}

int PlanSurfaces(Object& o, std::vector<Planned>& plan) {
  const std::string& kind = o.item->kind;
  auto& faces = o.geometry.faces;
  FedPoint reference{};
  if (!faces.empty() && !faces.front().arcs.empty()) reference = faces.front().arcs.front().start;
  std::vector<GeomRingItem> items;
  int count = 0;
  if (kind == "OBJ") {
    const int records = static_cast<int>(faces.size());
    for (int i = 0; i < records; ++i) {
      const std::string key = RecordKey(o, i + 1, records);
      std::span<const GeomFace> face(&faces[static_cast<std::size_t>(i)], 1);
      if (int r = FaceRings(o, face, key, items, count); r != 0) return r;
      plan.push_back({key, ChainedRings(items, count), reference});
    }
    return 0;
  }
  if (kind == "SCH") {
    if (int r = FaceRings(o, faces, o.name, items, count); r != 0) return r;
    plan.push_back({o.name, FramedRings(items, count), reference});
    return 0;
  }
  if (faces.empty()) return 0;
  Planned record{o.name, {}, reference};
  for (const GeomFace& face : faces)
    for (const GeomArc& arc : face.arcs) record.sections.push_back(ArcSection(arc));
  plan.push_back(std::move(record));
  return 0;
}

// What a FED record cannot carry, found before anything of the object is written.
int Check(const Object& o, const std::vector<Planned>& plan) {
  for (const Planned& record : plan) {
    if (record.node >= 0) {
      const FedPoint& p = o.geometry.nodes[static_cast<std::size_t>(record.node)];
      if (p.x < 0 || p.y < 0)
        return LeaveOut(o, -361, {o.name, std::to_string(p.x), std::to_string(p.y)});
    }
    std::size_t points = 0;
    for (const Section& s : record.sections) {
      points += s.points.size();
      for (const FedPoint& p : s.points)
        if (p.x < 0 || p.y < 0)
          return LeaveOut(o, -361, {o.name, std::to_string(p.x), std::to_string(p.y)});
    }
    if (record.sections.size() > static_cast<std::size_t>(kFedMaxSections) ||
        points > static_cast<std::size_t>(kFedMaxPoints))
      return LeaveOut(o, -363,
                      {o.name, std::to_string(record.sections.size()), std::to_string(points)});
  }
  return 0;
}

int WriteSections(const std::string& number, bool is3D, const std::vector<Section>& sections) {
  for (const Section& s : sections) {
    if (FedBeginSection(is3D ? 1 : 0, s.type, 0) != 0) return Report(-346, {number});
    for (const FedPoint& p : s.points)
      if (FedAddPoint(p.x, p.y, is3D ? p.z : 0) != 0) return Report(-347, {number});
    if (FedEndSection() != 0) return Report(-348, {number});
  }
  return 0;
}

bool SetSymbolPoint(const FedPoint& node, bool is3D) {
  return FedSetField("CO_IP_X", std::to_string(node.x)) == 0 &&
         FedSetField("CO_IP_Y", std::to_string(node.y)) == 0 &&
         (!is3D || FedSetField("CO_IP_Z", std::to_string(node.z)) == 0);
}

// Every record's values are worked out once, and its symbol point, values and orientation set
// into a record that is then discarded, before any is numbered: what FED refuses in any record,
// not only the first, leaves the object out whole. The number reported is the one the record
// would have had.
int TryRecords(Object& o, const char* type, const std::vector<Planned>& plan, int dimension,
               std::vector<EaValues>& values, std::vector<std::string>& orientations) {
  const bool symbol = o.item->compo->kind == "SYM";
  const bool symbol3D = o.geometry.nodeDimension == 3;
  const long next = std::stol(EaNumberNext());
  values.assign(plan.size(), EaValues{});
  orientations.assign(plan.size(), "0");
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const Planned& record = plan[i];
    const std::string number = std::to_string(next + static_cast<long>(i));
    std::string& orientation = orientations[i];
    // A failure there was reported where it was understood: no second message about the header.
    if (EaComputeAttributes(o.id, *o.item, record.reference, dimension, orientation, values[i],
                            i == 0) != 0)
      return kSesReported;
    if (FedBeginRecord(type) != 0) return Report(-344, {o.name});
    int refused = 0;
    if (symbol &&
        !SetSymbolPoint(o.geometry.nodes[static_cast<std::size_t>(record.node)], symbol3D)) {
      refused = Report(-350, {number});
    } else if (int set = EaSetValues(values[i]); set != 0) {
      refused = set;
    } else if (symbol && FedSetField("ORIENTATION", orientation) != 0) {
      refused = Report(-351, {number});
    }
    FedResetRecord();
    if (refused != 0) {
      SesReportError(-340, {o.name, o.item->compo->code});
      ++EaTheState().omittedObjects;
      return kLeftOut;
    }
  }
  return 0;
}

// Writes the planned records, each numbered only once it is written. A non-graphic object
// whose key is numbered already is passed over.
int WriteRecords(Object& o, const char* type, const std::vector<Planned>& plan, bool nonGraphic) {
  ParCompo& compo = *o.item->compo;
  for (const Planned& record : plan) {
    if (EaNumberFind(record.key) == 0) continue;
    if (nonGraphic) return 0;
    return Report(-337, {record.key});
  }
  const bool symbol = o.item->compo->kind == "SYM";
  const bool symbol3D = o.geometry.nodeDimension == 3;
  const int dimension = symbol ? (symbol3D ? 3 : 2) : (o.is3D ? 3 : 2);
  std::vector<EaValues> values;
  std::vector<std::string> orientations;
  if (int tried = TryRecords(o, type, plan, dimension, values, orientations); tried != 0)
    return tried;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const Planned& record = plan[i];
    const std::string number = EaNumberNext();
    if (FedBeginRecord(type) != 0) return Report(-344, {nonGraphic ? record.key : o.name});
    if (EaWriteHeader(number, compo) != 0) return kSesReported;
    if (symbol &&
        !SetSymbolPoint(o.geometry.nodes[static_cast<std::size_t>(record.node)], symbol3D))
      return Report(-350, {number});
    if (EaSetValues(values[i]) != 0) return kSesReported;
    if (symbol && FedSetField("ORIENTATION", orientations[i]) != 0) return Report(-351, {number});
    if (WriteSections(number, o.is3D, record.sections) != 0) return kSesReported;
    if (FedWriteRecord() != 0) return Report(-349, {number});
    EaCountValues(values[i]);
    std::string given;
    if (EaNumberNew(record.key, given) != 0 || given != number) return Report(-337, {record.key});
    ++compo.mark;
  }
  return 0;
}

int WriteObject(Object& o) {
  const std::string& kind = o.item->compo->kind;
  std::vector<Planned> plan;
  int planned = 0;
  if (kind == "EDL") {
    planned = PlanLines(o, plan);
  } else if (kind == "EDS") {
    planned = PlanSurfaces(o, plan);
  } else if (kind == "SYM") {
    const auto& nodes = o.geometry.nodes;
    const int records = static_cast<int>(nodes.size());
    for (int i = 0; i < records; ++i)
      plan.push_back({RecordKey(o, i + 1, records), {}, nodes[static_cast<std::size_t>(i)], i});
  } else {
    for (int i = 0; i < o.geometry.primitives; ++i)
      plan.push_back({RecordKey(o, i + 1, o.geometry.primitives), {}, FedPoint{}});
  }
  if (planned != 0) return planned;
  if (int r = Check(o, plan); r != 0) return r;
  const char* symbolType = o.geometry.nodeDimension == 3 ? "SYMB3D" : "SYMB";
  const char* type = kind == "EDL" || kind == "EDS" ? "ED" : kind == "SYM" ? symbolType : "NL";
  return WriteRecords(o, type, plan, kind != "EDL" && kind != "EDS" && kind != "SYM");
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
  int definition = 0;
  if (EaSchemaOf(object, &definition) != 0) return Report(-823, {name});
  if (definition == 0) return kEaUndefined;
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

namespace {

// EaWriteObjects with the recent arcs in hand.
int EaWriteEachObject() {
  int written = 0;
  for (int index = 1;; ++index) {
    Object o;
    if (DbClassNthObject(EaClassObject, index, &o.id) != 0) return Report(-815, {});
    if (o.id == 0) break;
    if (!Name(o.id, o.name)) return kSesReported;
    if (int found = EaFindEquivCo(o.id, o.name, o.item); found != 0) {
      if (found != kEaUndefined) return kSesReported;
      if (EaTheState().objectsOfNoType.contains(o.name)) continue;  // told by the split
      // Built by a link of this lot, described by no feature of it: left out, not fatal.
      SesReportError(-817, {o.name, NoText(o.id)});
      ++EaTheState().omittedObjects;
      continue;
    }
    int result = Collect(o, o.item->compo->kind);
    if (result == 0) {
      o.is3D = Has3D(o);
      result = WriteObject(o);
    }
    if (result == kLeftOut) continue;
    if (result != 0) {
      SesReportError(-340, {o.name, o.item->compo->code});
      return kSesReported;
    }
    if (o.item->objet != nullptr) ++o.item->objet->mark;
    ++written;
  }
  for (const auto& [typeAndAttribute, count] : EaTheState().unmappedValues)
    SesLogError("NT", 8, {std::to_string(count), typeAndAttribute.second, typeAndAttribute.first});
  SesLogResult("TX", 16, {std::to_string(written)});
  return 0;
}

}  // namespace

int EaWriteObjects() {
  g.recentArcs.Clear();
  const int result = EaWriteEachObject();
  g.recentArcs.Clear();
  return result;
}
