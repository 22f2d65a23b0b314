// The reading order of the FED files and the handlers of the topology records. The face lists of
// REPRESPA links outlive their record: the identifier table points into them until the run ends.
// Every reference is resolved before it is written: the links of a topology file wait for its
// end, when its nodes, arcs and faces are all known, and a face is written only when its arcs
// close; relations wait for the object file, and name only objects it holds.
#include "translator/aeread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"
#include "translator/aeelement.h"
#include "translator/aefeature.h"
#include "translator/aeid.h"
#include "translator/aerelation.h"
#include "translator/geom.h"

namespace {

// An arc of the open topology file: its ends and up to three of its distinct points, enough to
// tell whether a face of such arcs has three.
struct TopArc {
  FedPoint start, end;
  std::vector<FedPoint> distinct;
};

// A link of the open topology file, written once the file is read whole.
struct TopLink {
  int kind = 0;
  int32_t arc = 0;
  int32_t target = 0;
  int32_t line = 0;
};

// What the open topology file declared.
struct TopFile {
  std::unordered_map<int32_t, TopArc> arcs;  // arcs written
  std::unordered_set<int32_t> zeroArcs;      // zero-length arcs, left out with a notice
  std::unordered_set<int32_t> nodes;
  std::map<int32_t, int32_t> faces;  // face number and its line, in number order
  std::vector<TopLink> links;
};

struct ReadState {
  std::deque<std::vector<int32_t>> faceLists;     // one per REPRESPA link read in this run
  std::set<std::pair<int, std::string>> written;  // (topology set, node, arc or face id)
  std::string file;                               // the FED file being read
  TopFile top;
  std::unordered_set<int32_t> objects;  // keys of the object records of the .ASC file
  // The object of every REPRESPA link, where the link stands, in the order read.
  std::vector<std::pair<int32_t, std::pair<std::string, int32_t>>> represented;
};
ReadState state;

constexpr int kIdTableSize = 32000;

const char* kPrimitiveNode = "ID_S_PRI_NOD";
const char* kPrimitiveArc = "ID_S_PRI_ARC";
const char* kPrimitiveFace = "ID_S_PRI_FAC";

int NbSeTopo() { return ParTheModel().general.nbSeTopo; }

std::string TopFileName(int i) { return SesArgs().fedBase + std::to_string(i) + ".TOP"; }

// Logs a failed record: its code and a separator to the error log, its code, "AE" 800 and a
// separator to the result log. The record is counted as passed over and named by its line; an
// object record also by its FED key.
void RecordFailed(int code, const FedRecord& record, const std::string& key = {}) {
  if (AeWriteFailed()) return;  // the run stops: the write failure is the one message
  AeLogError(code);
  const std::string line = std::to_string(record.line);
  if (!key.empty())
    AeLogError(741, {state.file, line, key});
  else
    AeLogError(729, {state.file, line});
  AeLogResult(code);
  AeLogResult(800);
  AeLogError(1000);
  AeLogResult(1000);
  AePassedOver();
}

std::string RecordKey(FedRecord& record, int kind) {
  std::string key;
  return FedGetField(record, kind, kFedFieldNumber, key) == 0 ? key : "?";
}

void Written(int topo, const std::string& id) { state.written.emplace(topo, id); }

// Reports a record the reader could not read ("AE" 350), a line of no record (716), or an
// input cut before FIN (351), or empty (740).
void ReportUnread(int status) {
  const FedReadError& error = FedLastError();
  if (status == kFedUnfinished && error.line == 0)
    AeLogError(740, {state.file});
  else if (status == kFedUnfinished)
    AeLogError(351, {state.file, std::to_string(error.line)});
  else if (status == kFedStrayLine)
    AeLogError(716, {state.file, std::to_string(error.line), error.reason, error.text});
  else
    AeLogError(350, {state.file, std::to_string(error.line), error.reason});
  AePassedOver();
}

// Opens a FED file; what precedes its first record is read at once and may be unreadable too.
// A file that does not open is named with the system's reason.
int OpenFed(const std::string& name) {
  state.file = name;
  const int status = FedOpenInput(name.c_str());
  if (status < 0) AeLogError(353, {name, std::strerror(errno)});
  if (status >= 0 && FedInputHadByteOrderMark()) AeLogError(717, {name});
  if (status > 0) ReportUnread(kFedBadRecord);
  return status < 0 ? -1 : 0;
}

std::string LineOf(const FedRecord& record) { return std::to_string(record.line); }

// A key met a second time in one file: the later record is reported and passed over.
void Duplicate(const FedRecord& record, const std::string& id) {
  AeLogError(719, {state.file, LineOf(record), id});
  AePassedOver();
}

// A face element "Face" and number text, written into topology subset topo.
int WriteFace(const std::string& number, int topo) {
  const std::string id = AeJoin({"Face", number});
  AeElement face;
  if (!EdiCreateElement(id.c_str(), EdiElementPFE, face.get())) return AeFail(402, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveFace, face.get()))
    return AeFail(403, {id});
  if (!EdiAssignElementToVec(face.get(), AeTopSubset(topo))) return AeFail(404, {id});
  Written(topo, id);
  return 0;
}

// What tells the four topological links apart.
struct LinkKind {
  int recordKind;
  const char* record;    // the FED record's name
  const char* kind;      // the link's kind word, the second part of its identifier
  const char* relation;  // the SCD relation, joined to "ID_S_RCO"
  const char* target;    // "Noeud" or "Face"
  int targetType;        // PNO or PFE
  int arcMessage;        // field 20 unreadable
  int targetMessage;     // field 21 unreadable
};

constexpr LinkKind kLinkKinds[] = {
    {kFedNoeudIni, "NOEUDINI", "IND", "NOD_INI", "Noeud", EdiBlockPNO, 423, 425},
    {kFedNoeudFin, "NOEUDFIN", "FND", "NOD_FIN", "Noeud", EdiBlockPNO, 433, 435},
    {kFedFacGauch, "FACGAUCH", "LPO", "FAC_GCHE", "Face", EdiBlockPFE, 438, 440},
    {kFedFacDroit, "FACDROIT", "RPO", "FAC_DRTE", "Face", EdiBlockPFE, 443, 445},
};

const LinkKind& KindOf(int recordKind) {
  for (const LinkKind& link : kLinkKinds)
    if (link.recordKind == recordKind) return link;
  return kLinkKinds[0];
}

// Keeps a link from arc a (field 20) to node or face b (field 21) for the end of the file.
int KeepLink(FedRecord& record, int kind) {
  const LinkKind& link = KindOf(kind);
  TopLink kept;
  kept.kind = kind;
  kept.line = record.line;
  if (AeFieldInt(record, kind, kFedFieldFirst, kept.arc) != 0) return AeFail(link.arcMessage);
  if (AeFieldInt(record, kind, kFedFieldSecond, kept.target) != 0)
    return AeFail(link.targetMessage, {AeJoin({"Arc", AeNumber(kept.arc)})});
  state.top.links.push_back(kept);
  return 0;
}

// The link element, both its ends known to be written in topology subset topo.
int WriteLink(const TopLink& kept, int topo) {
  const LinkKind& link = KindOf(kept.kind);
  const std::string arc = AeJoin({"Arc", AeNumber(kept.arc)});
  const std::string target = AeJoin({link.target, AeNumber(kept.target)});
  const std::string id = AeJoin({std::string("Compo_") + link.kind, arc, target});
  const std::string scd = AeJoin({"ID_S_RCO", link.relation});
  EdiVecSubset* subset = AeTopSubset(topo);
  AeElement element;
  if (!EdiCreateElement(id.c_str(), EdiElementLNK, element.get())) return AeFail(428, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockREL, scd.c_str(), element.get()))
    return AeFail(430, {id});
  if (!EdiAddElementComponent(AeLot(), subset->head.id, EdiBlockPAR, arc.c_str(), '?',
                              element.get()))
    return AeFail(431, {arc, id});
  if (!EdiAddElementComponent(AeLot(), subset->head.id, link.targetType, target.c_str(), '?',
                              element.get()))
    return AeFail(431, {target, id});
  if (!EdiAssignElementToVec(element.get(), subset)) return AeFail(432, {id});
  return 0;
}

// A link naming nothing, or a second link of its kind for its arc, is reported and passed over;
// the links of an arc left out for its zero length go with it. The face links kept are added to
// faceArcs.
std::vector<TopLink> ResolveLinks(std::map<int32_t, std::vector<int32_t>>& faceArcs) {
  TopFile& top = state.top;
  std::vector<TopLink> kept;
  std::set<std::pair<int, int32_t>> seen;
  for (const TopLink& link : top.links) {
    const LinkKind& kind = KindOf(link.kind);
    const std::string arc = AeJoin({"Arc", AeNumber(link.arc)});
    const std::string line = std::to_string(link.line);
    if (top.zeroArcs.count(link.arc) != 0) continue;
    if (!seen.emplace(link.kind, link.arc).second) {
      AeLogError(721, {state.file, line, kind.record, arc});
      AePassedOver();
      continue;
    }
    const bool face = kind.targetType == EdiBlockPFE;
    const bool targetKnown = face ? link.target == 0 || top.faces.count(link.target) != 0
                                  : top.nodes.count(link.target) != 0;
    if (top.arcs.count(link.arc) == 0 || !targetKnown) {
      const std::string missing =
          top.arcs.count(link.arc) == 0 ? arc : AeJoin({kind.target, AeNumber(link.target)});
      AeLogError(720, {state.file, line, kind.record, missing});
      AePassedOver();
      continue;
    }
    kept.push_back(link);
    if (face && link.target != 0) faceArcs[link.target].push_back(link.arc);
  }
  return kept;
}

// A face bounds something only when it has three distinct points and its arcs close; an arc
// with the face on both sides bounds nothing of it.
int FaceDefect(const std::vector<int32_t>& arcs) {
  std::unordered_map<int32_t, int> sides;
  for (int32_t arc : arcs) ++sides[arc];
  std::vector<GeomArc> ring;
  std::set<std::pair<int32_t, int32_t>> points;
  for (const auto& [number, count] : sides) {
    if (count > 1) continue;
    const TopArc& arc = state.top.arcs.at(number);
    for (const FedPoint& p : arc.distinct) points.emplace(p.x, p.y);
    GeomArc& g = ring.emplace_back();
    g.name = AeNumber(number);
    g.start = arc.start;
    g.end = arc.end;
  }
  if (points.size() < 3) return 723;
  std::vector<GeomRingItem> items;
  int open = 0;
  GeomChainArcs(ring, items, &open);
  return open > 0 ? 722 : 0;
}

// The end of a topology file: its faces and links, each written once what it names is known.
int FinishTopFile(int topo) {
  std::map<int32_t, std::vector<int32_t>> faceArcs;
  const std::vector<TopLink> links = ResolveLinks(faceArcs);
  std::set<int32_t> refused;
  for (const auto& [face, line] : state.top.faces) {
    const auto found = faceArcs.find(face);
    const int defect = FaceDefect(found == faceArcs.end() ? std::vector<int32_t>{} : found->second);
    if (defect != 0) {
      AeLogError(defect, {state.file, AeJoin({"Face", AeNumber(face)})});
      AePassedOver();
      refused.insert(face);
      continue;
    }
    if (WriteFace(AeNumber(face), topo) != 0) return -1;
  }
  for (const TopLink& link : links) {
    if (KindOf(link.kind).targetType == EdiBlockPFE && refused.count(link.target) != 0) continue;
    if (WriteLink(link, topo) != 0) return -1;
  }
  return 0;
}

// Reads every record of the open FED file and hands it to `handle`; records the reader reports
// as erroneous are reported and passed over. Returns -1 as soon as `handle` does (a stage
// failure), when the input cannot be read or when a file of the exchange could not be written.
template <typename Handle>
int ReadRecords(Handle handle) {
  FedRecord record;
  int kind = 0;
  for (;;) {
    const int status = FedNextRecord(&record, &kind);
    if (status == kFedEndOfInput) return 0;
    if (status == kFedReadFailed) return AeFail(353, {state.file, FedLastError().reason});
    if (status != kFedRecordRead) {
      ReportUnread(status);
      continue;
    }
    if (handle(record, kind) != 0 || AeWriteFailed()) return -1;
  }
}

// The topology record kinds with their handler and the code a failed record is reported under.
struct TopHandler {
  int kind;
  int code;
  int (*handle)(FedRecord& record, int kind, int topo);
};

constexpr TopHandler kTopHandlers[] = {
    {kFedNode, 319, AeTopNode},           {kFedArc, 320, AeTopArc},
    {kFedFace, 321, AeTopFace},           {kFedNoeudIni, 322, AeStartNodeLink},
    {kFedNoeudFin, 323, AeEndNodeLink},   {kFedFacGauch, 324, AeLeftFaceLink},
    {kFedFacDroit, 325, AeRightFaceLink}, {kFedRepresPa, 326, AeTopRepresentation},
};

int TopRecord(FedRecord& record, int kind, int topo) {
  for (const TopHandler& handler : kTopHandlers)
    if (handler.kind == kind && handler.handle(record, kind, topo) != 0)
      RecordFailed(handler.code, record);
  return 0;
}

bool AllBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r") == std::string::npos;
}

// Only the object records of no schema are translated; a record without trailer has an empty
// schema name.
int AscRecord(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal) {
  if (kind < kFedLineObject || kind > kFedNonGraphic) return 0;
  if (!state.objects.insert(record.number).second) {
    Duplicate(record, AeJoin({"Objet", AeNumber(record.number)}));
    return 0;
  }
  std::string schema;
  const int rc = FedGetField(record, kind, kFedFieldSchema, schema);
  if (rc != 0 && rc != -2) return AeFail(330);
  if (rc == 0 && !AllBlank(schema)) return 0;
  if (kind == kFedLineObject) {
    if (AeDrawingObject(record, kind, spatial, qal) != 0)
      RecordFailed(331, record, RecordKey(record, kind));
  } else if (kind == kFedNonGraphic) {
    if (AeNonGraphicObject(record, kind, spatial, qal) != 0)
      RecordFailed(333, record, RecordKey(record, kind));
  } else if (AeSymbolObject(record, kind, spatial, qal) != 0) {
    RecordFailed(332, record, RecordKey(record, kind));
  }
  return 0;
}

int RltRecord(FedRecord& record, int kind, EdiVecSubset* spatial) {
  if (kind < kFedFilsPere || kind > kFedRelNonDef) return 0;
  // A relation to an object that the lot does not hold would vanish without a word.
  for (const int32_t key : {record.first, record.second}) {
    if (state.objects.count(key) != 0) continue;
    AeLogError(718, {state.file, LineOf(record), AeNumber(key)});
    AePassedOver();
    return 0;
  }
  if (AeRelation(record, kind, spatial) != 0)
    RecordFailed(kind == kFedFilsPere ? 337 : 338, record);
  return 0;
}

// The records of one topology file, its universe face first.
int ReadTopFile(int i) {
  if (AeOpenTopFile(i) != 0) return AeFail(316);
  if (AeTopSubset(i) == nullptr) {
    FedCloseInput();
    return AeFail(317);
  }
  if (AeUniverseFace(i) != 0) {
    FedCloseInput();
    return AeFail(318);
  }
  state.top = TopFile{};
  if (ReadRecords([&](FedRecord& record, int kind) { return TopRecord(record, kind, i); }) != 0 ||
      FinishTopFile(i) != 0) {
    FedCloseInput();
    return -1;
  }
  state.top = TopFile{};
  if (AeCloseTopFile(i) != 0) return AeFail(327);
  return 0;
}

int ReadAscFile(EdiVecSubset* spatial, EdiQalSubset* qal) {
  const std::string name = SesArgs().fedBase + ".ASC";
  if (OpenFed(name) != 0) return AeFail(329);
  if (ReadRecords([&](FedRecord& record, int kind) {
        return AscRecord(record, kind, spatial, qal);
      }) != 0) {
    FedCloseInput();
    return -1;
  }
  if (FedCloseInput() != 0) return AeFail(334);
  // A REPRESPA link to an object the lot does not hold gives its faces to nothing.
  for (const auto& [key, where] : state.represented) {
    if (state.objects.count(key) != 0) continue;
    AeLogError(728, {where.first, std::to_string(where.second), AeNumber(key)});
    AePassedOver();
  }
  return 0;
}

int ReadRltFile(EdiVecSubset* spatial) {
  const std::string name = SesArgs().fedBase + ".RLT";
  if (OpenFed(name) != 0) return AeFail(336);
  if (ReadRecords([&](FedRecord& record, int kind) { return RltRecord(record, kind, spatial); }) !=
      0) {
    FedCloseInput();
    return -1;
  }
  if (FedCloseInput() != 0) return AeFail(339);
  return 0;
}

}  // namespace

int AeOpenTopFile(int i) {
  if (i < 1 || i > NbSeTopo()) return AeFail(348);
  return OpenFed(TopFileName(i));
}

int AeCloseTopFile(int i) {
  if (i < 1 || i > NbSeTopo()) return AeFail(348);
  return FedCloseInput() == 0 ? 0 : -1;
}

bool AeTopWritten(int topo, const std::string& id) { return state.written.count({topo, id}) != 0; }

int AeReadFed(EdiVecSubset* spatial, EdiQalSubset* qal) {
  state.faceLists.clear();
  state.written.clear();
  state.objects.clear();
  state.represented.clear();
  if (AeIdTableCreate(kIdTableSize) != 1) return AeFail(315);
  for (int i = 1; i <= NbSeTopo(); ++i)
    if (ReadTopFile(i) != 0) return -1;
  if (ReadAscFile(spatial, qal) != 0) return -1;
  if (ReadRltFile(spatial) != 0) return -1;
  AeIdTableDestroy();
  return 0;
}

int AeUniverseFace(int topo) { return WriteFace("0", topo); }

int AeTopNode(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(405);
  const std::string id = AeJoin({"Noeud", AeNumber(n)});
  if (!state.top.nodes.insert(n).second) {
    Duplicate(record, id);
    return 0;
  }
  AeElement node;
  if (!EdiCreateElement(id.c_str(), EdiElementPNO, node.get())) return AeFail(407, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveNode, node.get()))
    return AeFail(408, {id});
  if (!EdiSetElementNodeType(1, node.get())) return AeFail(409, {id});
  int32_t x = 0, y = 0, z = 0;
  if (AeFieldInt(record, kind, kFedFieldX, x) != 0) return AeFail(412, {id});
  if (AeFieldInt(record, kind, kFedFieldY, y) != 0 || AeFieldInt(record, kind, kFedFieldZ, z) != 0)
    return AeFail(413, {id});
  const EdiPoint point = AeScaledPoint(x, y, z);
  if (!EdiAddElementPoint(&point, node.get())) return AeFail(410, {id});
  if (!EdiAssignElementToVec(node.get(), AeTopSubset(topo))) return AeFail(411, {id});
  Written(topo, id);
  return 0;
}

int AeTopArc(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(414);
  const std::string id = AeJoin({"Arc", AeNumber(n)});
  if (state.top.arcs.count(n) != 0 || state.top.zeroArcs.count(n) != 0) {
    Duplicate(record, id);
    return 0;
  }
  AeElement arc;
  if (!EdiCreateElement(id.c_str(), EdiElementPAR, arc.get())) return AeFail(416, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveArc, arc.get()))
    return AeFail(417, {id});
  int32_t count = 0;
  if (AeFieldInt(record, kind, kFedFieldPointCount, count) != 0) return AeFail(420, {id});
  std::vector<FedPoint> points;
  try {
    points.resize(count > 0 ? static_cast<size_t>(count) : 0);
  } catch (const std::bad_alloc&) {
    return AeFail(500);
  }
  if (FedGetPoints(record, kind, 1, count, points.data()) != 0) return AeFail(421, {id});
  TopArc shape;
  for (const FedPoint& p : points) {
    if (shape.distinct.size() < 3 &&
        std::none_of(shape.distinct.begin(), shape.distinct.end(),
                     [&](const FedPoint& q) { return GeomSameXY(p, q) != 0; }))
      shape.distinct.push_back(p);
  }
  if (shape.distinct.size() < 2) {
    // An arc of no length bounds nothing: left out, with the links that name it.
    AeLogError(724, {state.file, LineOf(record), id});
    state.top.zeroArcs.insert(n);
    return 0;
  }
  shape.start = points.front();
  shape.end = points.back();
  for (const FedPoint& p : points) {
    const EdiPoint point = AeScaledPoint(p.x, p.y, p.z);
    if (!EdiAddElementPoint(&point, arc.get())) return AeFail(418, {id});
  }
  if (!EdiAssignElementToVec(arc.get(), AeTopSubset(topo))) return AeFail(419, {id});
  Written(topo, id);
  state.top.arcs.emplace(n, std::move(shape));
  return 0;
}

int AeTopFace(FedRecord& record, int kind, int) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(422);
  // Face 0 is the universe face, there from the start.
  if (n == 0) return 0;
  if (!state.top.faces.emplace(n, record.line).second)
    Duplicate(record, AeJoin({"Face", AeNumber(n)}));
  return 0;
}

int AeStartNodeLink(FedRecord& record, int kind, int) { return KeepLink(record, kind); }

int AeEndNodeLink(FedRecord& record, int kind, int) { return KeepLink(record, kind); }

int AeLeftFaceLink(FedRecord& record, int kind, int) { return KeepLink(record, kind); }

int AeRightFaceLink(FedRecord& record, int kind, int) { return KeepLink(record, kind); }

int AeTopRepresentation(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldFirst, n) != 0) return AeFail(448);
  const std::string key = AeNumber(n);
  const std::string object = AeJoin({"Objet", key});
  state.represented.push_back({n, {state.file, record.line}});
  int32_t count = 0;
  if (AeFieldInt(record, kind, kFedFieldListLength, count) != 0) return AeFail(450, {object});
  std::vector<int32_t> read(count > 0 ? static_cast<size_t>(count) : 0);
  if (FedGetList(record, kind, count, read.data()) != 0) return AeFail(451, {object});
  // A further link of the same object adds its list to the earlier ones.
  AeIdEntry earlier;
  const bool known = AeIdTableGet(key.c_str(), &earlier) == 0;
  if (known && earlier.subset != topo) return AeFail(359, {object});
  std::vector<int32_t>& faces = state.faceLists.emplace_back();
  if (known) faces.assign(earlier.list, earlier.list + earlier.count);
  faces.insert(faces.end(), read.begin(), read.end());
  const int total = static_cast<int>(faces.size());
  const int added = known ? AeIdTableSetList(key.c_str(), total, faces.data())
                          : AeIdTableAdd(key.c_str(), topo, total, faces.data());
  if (added != 0) return AeFail(452, {object});
  return 0;
}
