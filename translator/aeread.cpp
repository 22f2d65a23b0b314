// The reading order of the FED files and the handlers of the topology records. The face lists of
// REPRESPA links outlive their record: the identifier table points into them until the run ends.
#include "translator/aeread.h"

#include <deque>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/session.h"
#include "translator/aeelement.h"
#include "translator/aefeature.h"
#include "translator/aeid.h"
#include "translator/aerelation.h"

namespace {

struct ReadState {
  std::deque<std::vector<int32_t>> faceLists;     // one per REPRESPA link read in this run
  std::set<std::pair<int, std::string>> written;  // (topology set, node, arc or face id)
  std::string file;                               // the FED file being read
};
ReadState state;

constexpr int kIdTableSize = 32000;

const char* kPrimitiveNode = "ID_S_PRI_NOD";
const char* kPrimitiveArc = "ID_S_PRI_ARC";
const char* kPrimitiveFace = "ID_S_PRI_FAC";

int NbSeTopo() { return ParTheModel().general.nbSeTopo; }

std::string TopFileName(int i) { return SesArgs().fedBase + std::to_string(i) + ".TOP"; }

// Logs a failed record: its code and a separator to the error log, its code, "AE" 800 and a
// separator to the result log. The record is counted as passed over; an object record is named
// by its FED key.
void RecordFailed(int code, const std::string& key = {}) {
  if (AeWriteFailed()) return;  // the run stops: the write failure is the one message
  AeLogError(code);
  if (!key.empty()) AeLogError(352, {key});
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

// Reports a record the reader could not read ("AE" 350), or an input cut before FIN (351).
void ReportUnread(int status) {
  const FedReadError& error = FedLastError();
  if (status == kFedUnfinished)
    AeLogError(351, {state.file, std::to_string(error.line)});
  else
    AeLogError(350, {state.file, std::to_string(error.line), error.reason});
  AePassedOver();
}

// Opens a FED file; what precedes its first record is read at once and may be unreadable too.
int OpenFed(const std::string& name) {
  state.file = name;
  const int status = FedOpenInput(name.c_str());
  if (status > 0) ReportUnread(kFedBadRecord);
  return status < 0 ? -1 : 0;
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
  const char* kind;      // the link's kind word, the second part of its identifier
  const char* relation;  // the SCD relation, joined to "ID_S_RCO"
  const char* target;    // "Noeud" or "Face"
  int targetType;        // PNO or PFE
  int arcMessage;        // field 20 unreadable
  int targetMessage;     // field 21 unreadable
};

constexpr LinkKind kStartNode{"IND", "NOD_INI", "Noeud", EdiBlockPNO, 423, 425};
constexpr LinkKind kEndNode{"FND", "NOD_FIN", "Noeud", EdiBlockPNO, 433, 435};
constexpr LinkKind kLeftFace{"LPO", "FAC_GCHE", "Face", EdiBlockPFE, 438, 440};
constexpr LinkKind kRightFace{"RPO", "FAC_DRTE", "Face", EdiBlockPFE, 443, 445};

// A link from arc a (field 20) to node or face b (field 21), both in topology subset topo.
int WriteLink(FedRecord& record, int kind, int topo, const LinkKind& link) {
  int32_t a = 0;
  if (AeFieldInt(record, kind, kFedFieldFirst, a) != 0) return AeFail(link.arcMessage);
  const std::string arc = AeJoin({"Arc", AeNumber(a)});
  int32_t b = 0;
  if (AeFieldInt(record, kind, kFedFieldSecond, b) != 0) return AeFail(link.targetMessage, {arc});
  const std::string target = AeJoin({link.target, AeNumber(b)});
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
    if (handler.kind == kind && handler.handle(record, kind, topo) != 0) RecordFailed(handler.code);
  return 0;
}

bool AllBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r") == std::string::npos;
}

// Only the object records of no schema are translated; a record without trailer has an empty
// schema name.
int AscRecord(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal) {
  if (kind < kFedLineObject || kind > kFedNonGraphic) return 0;
  std::string schema;
  const int rc = FedGetField(record, kind, kFedFieldSchema, schema);
  if (rc != 0 && rc != -2) return AeFail(330);
  if (rc == 0 && !AllBlank(schema)) return 0;
  if (kind == kFedLineObject) {
    if (AeDrawingObject(record, kind, spatial, qal) != 0)
      RecordFailed(331, RecordKey(record, kind));
  } else if (kind == kFedNonGraphic) {
    if (AeNonGraphicObject(record, kind, spatial, qal) != 0)
      RecordFailed(333, RecordKey(record, kind));
  } else if (AeSymbolObject(record, kind, spatial, qal) != 0) {
    RecordFailed(332, RecordKey(record, kind));
  }
  return 0;
}

int RltRecord(FedRecord& record, int kind, EdiVecSubset* spatial) {
  if (kind < kFedFilsPere || kind > kFedRelNonDef) return 0;
  if (AeRelation(record, kind, spatial) != 0) RecordFailed(kind == kFedFilsPere ? 337 : 338);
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
  if (ReadRecords([&](FedRecord& record, int kind) { return TopRecord(record, kind, i); }) != 0) {
    FedCloseInput();
    return -1;
  }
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
  for (const FedPoint& p : points) {
    const EdiPoint point = AeScaledPoint(p.x, p.y, p.z);
    if (!EdiAddElementPoint(&point, arc.get())) return AeFail(418, {id});
  }
  if (!EdiAssignElementToVec(arc.get(), AeTopSubset(topo))) return AeFail(419, {id});
  Written(topo, id);
  return 0;
}

int AeTopFace(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(422);
  return WriteFace(AeNumber(n), topo);
}

int AeStartNodeLink(FedRecord& record, int kind, int topo) {
  return WriteLink(record, kind, topo, kStartNode);
}

int AeEndNodeLink(FedRecord& record, int kind, int topo) {
  return WriteLink(record, kind, topo, kEndNode);
}

int AeLeftFaceLink(FedRecord& record, int kind, int topo) {
  return WriteLink(record, kind, topo, kLeftFace);
}

int AeRightFaceLink(FedRecord& record, int kind, int topo) {
  return WriteLink(record, kind, topo, kRightFace);
}

int AeTopRepresentation(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldFirst, n) != 0) return AeFail(448);
  const std::string key = AeNumber(n);
  const std::string object = AeJoin({"Objet", key});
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
