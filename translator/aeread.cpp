// The reading order of the FED files and the handlers of the topology records. The face lists of
// REPRESPA links outlive their record: the identifier table points into them until the run ends.
// Every reference is resolved before it is written: the links of a topology file wait for its
// end, when its nodes, arcs and faces are all known, and a face is written only when its arcs
// close; face links wait for the judgement of the objects' rings; relations wait for the object
// file, and name only objects it holds. What these checks remember is numbers and fixed records
// (translator/aespill.h): a topology file of any size is checked in bounded memory, its links and
// arc ends sorted on scratch files past a bound.
#include "translator/aeread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"
#include "translator/aeelement.h"
#include "translator/aefeature.h"
#include "translator/aeid.h"
#include "translator/aemodel.h"
#include "translator/aerelation.h"
#include "translator/aespill.h"
#include "translator/aetopring.h"
#include "translator/ring.h"

namespace {

// A link of the open topology file, written once the file is read whole.
struct TopLink {
  int32_t kind = 0;
  int32_t arc = 0;
  int32_t target = 0;
  int32_t line = 0;
};

// A node of the open topology file where it was declared.
struct NodeAt {
  int32_t node = 0;
  AeXY at;
};
// A link to a node, with the point of its arc that the node must be.
struct NodeEnd {
  int32_t node = 0;
  int32_t line = 0;
  int32_t arc = 0;
  AeXY end;
};

// An arc that a face link names, with the face.
struct FaceArc {
  int32_t face = 0;
  int32_t arc = 0;
  int32_t side = 0;  // +1 the face on its left, -1 on its right
};
// An end of an arc that bounds a face.
struct FaceEnd {
  int32_t face = 0;
  AeXY at;
};
// A face with arcs, and whether they hold three distinct points.
struct FaceSpread {
  int32_t face = 0;
  int32_t enough = 0;
};

// A face of an object's REPRESPA link, numbered in the order read, with the link's line.
struct ObjectFace {
  int32_t object = 0;
  uint32_t order = 0;
  int32_t face = 0;
  int32_t line = 0;
};

// What the open topology file declared, in memory up to a bound and past it on scratch files.
struct TopFile {
  AeSpool<AeArcShape> arcs;  // arcs written, in the order read
  AeSpool<AeXY> points;      // the points of those arcs, one after the other
  AeKeySet zeroArcs;         // zero-length arcs, left out with a notice
  AeKeySet nodes;
  AeSpool<NodeAt> nodeAt;  // the same nodes with their points
  AeKeySet faces;
  AeSpool<int32_t> faceOrder;  // the same faces, in the order read
  AeSpool<TopLink> links;
  // The faces of the REPRESPA links, given to the objects' entries once the file is read: an
  // object's list grown link by link would be copied whole at each of its links.
  AeSpool<ObjectFace> objectFaces;
  uint32_t objectFacesRead = 0;
};

// A REPRESPA link: its object, and where the link stands.
struct Represented {
  int32_t key = 0;
  int32_t topo = 0;
  int32_t line = 0;
};

struct ReadState {
  // Arcs and faces written, keyed by TopoKey: what the objects of the .ASC file may name.
  AeKeySet writtenArcs, writtenFaces;
  std::string file;  // the FED file being read
  std::unique_ptr<TopFile> top;
  AeKeySet objects;                  // keys of the object records of the .ASC file
  AeSpool<Represented> represented;  // in the order read
  // Per topology file, what the ring rule found of its objects' faces.
  std::vector<std::unique_ptr<AeTopJudgement>> judgements;
  AeKeySet toldSides;  // TopoKey of the objects whose records asked for what was found
};
ReadState state;

// A number of topology file topo as one key.
uint64_t TopoKey(int topo, int32_t n) {
  return uint64_t{static_cast<uint32_t>(topo)} << 32 | static_cast<uint32_t>(n);
}

uint64_t NumberKey(int32_t n) { return static_cast<uint32_t>(n); }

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
  // The run stops: the write or scratch failure is the one message.
  if (AeWriteFailed() || AeScratchFailed()) return;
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

// Reports a record the reader could not read ("AE" 350), a line of no record (716), lines
// after FIN (759), or an input cut before FIN (351), or empty (740).
void ReportUnread(int status) {
  const FedReadError& error = FedLastError();
  if (status == kFedUnfinished && error.line == 0)
    AeLogError(740, {state.file});
  else if (status == kFedUnfinished)
    AeLogError(351, {state.file, std::to_string(error.line)});
  else if (status == kFedStrayLine)
    AeLogError(716, {state.file, std::to_string(error.line), error.reason, error.text});
  else if (status == kFedAfterFin) {
    int fin = 0;
    const int count = FedLinesAfterFin(&fin);
    AeLogError(
        759, {state.file, std::to_string(error.line), std::to_string(count), std::to_string(fin)});
  } else
    AeLogError(350, {state.file, std::to_string(error.line), error.reason});
  AePassedOver();
}

// Opens a FED file; what precedes its first record is read at once and may be unreadable too.
// A file that does not open is named with the system's reason.
int OpenFed(const std::string& name) {
  state.file = name;
  const int status = FedOpenInput(name.c_str());
  if (status < 0) AeLogError(353, {name, SesSystemReason(errno)});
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

// A face element "Face" and its number, written into topology subset topo.
int WriteFace(int32_t number, int topo) {
  const std::string id = AeJoin({"Face", AeNumber(number)});
  AeElement face;
  if (!EdiCreateElement(id.c_str(), EdiElementPFE, face.get())) return AeFail(402, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, kPrimitiveFace, face.get()))
    return AeFail(403, {id});
  if (!EdiAssignElementToVec(face.get(), AeTopSubset(topo))) return AeFail(404, {id});
  state.writtenFaces.Insert(TopoKey(topo, number));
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

std::size_t KindIndex(int recordKind) {
  for (std::size_t i = 0; i < std::size(kLinkKinds); ++i)
    if (kLinkKinds[i].recordKind == recordKind) return i;
  return 0;
}

const LinkKind& KindOf(int recordKind) { return kLinkKinds[KindIndex(recordKind)]; }

// Keeps a link from arc a (field 20) to node or face b (field 21) for the end of the file.
int KeepLink(FedRecord& record, int kind) {
  const LinkKind& link = KindOf(kind);
  TopLink kept;
  kept.kind = kind;
  kept.line = record.line;
  if (AeFieldInt(record, kind, kFedFieldFirst, kept.arc) != 0) return AeFail(link.arcMessage);
  if (AeFieldInt(record, kind, kFedFieldSecond, kept.target) != 0)
    return AeFail(link.targetMessage, {AeJoin({"Arc", AeNumber(kept.arc)})});
  state.top->links.Add(kept);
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

// Each link of links (sorted here by arc) with the shape of the arc it names, for the links whose
// arc was written.
template <typename Link, typename Emit>
void JoinArcs(AeSpool<Link>& links, Emit emit) {
  const auto byArc = AeSorted(links, [](const Link& a, const Link& b) { return a.arc < b.arc; });
  const auto arcs = AeSorted(state.top->arcs, [](const AeArcShape& a, const AeArcShape& b) {
    return a.number < b.number;
  });
  typename AeSpool<Link>::Reader reader(*byArc);
  AeSpool<AeArcShape>::Reader shapes(*arcs);
  AeArcShape arc;
  bool more = shapes.Next(arc);
  for (Link link; reader.Next(link);) {
    while (more && arc.number < link.arc) more = shapes.Next(arc);
    if (more && arc.number == link.arc) emit(link, arc);
  }
}

// The lines of the node links whose node does not lie where its arc starts (NOEUDINI) or ends
// (NOEUDFIN), each reported: the links are joined to the arcs, then to the nodes, by number.
void NodesOffTheirArcs(AeKeySet& off) {
  TopFile& top = *state.top;
  AeSpool<NodeEnd> ends;
  {
    AeSpool<TopLink> nodeLinks;
    {
      AeSpool<TopLink>::Reader reader(top.links);
      for (TopLink link; reader.Next(link);)
        if (link.kind == kFedNoeudIni || link.kind == kFedNoeudFin) nodeLinks.Add(link);
    }
    JoinArcs(nodeLinks, [&](const TopLink& link, const AeArcShape& arc) {
      ends.Add({link.target, link.line, link.arc, link.kind == kFedNoeudIni ? arc.start : arc.end});
    });
  }
  const auto byNode = AeSorted(ends, [](const NodeEnd& a, const NodeEnd& b) {
    return a.node != b.node ? a.node < b.node : a.line < b.line;
  });
  const auto nodes =
      AeSorted(top.nodeAt, [](const NodeAt& a, const NodeAt& b) { return a.node < b.node; });
  AeSpool<NodeEnd>::Reader endReader(*byNode);
  AeSpool<NodeAt>::Reader nodeReader(*nodes);
  NodeAt node;
  bool more = nodeReader.Next(node);
  for (NodeEnd end; endReader.Next(end);) {
    while (more && node.node < end.node) more = nodeReader.Next(node);
    if (!more || node.node != end.node) continue;  // a missing node is the link check's
    if (node.at.x == end.end.x && node.at.y == end.end.y) continue;
    AeLogError(775, {state.file, std::to_string(end.line), AeJoin({"Noeud", AeNumber(end.node)}),
                     std::to_string(node.at.x) + " " + std::to_string(node.at.y),
                     AeJoin({"Arc", AeNumber(end.arc)}),
                     std::to_string(end.end.x) + " " + std::to_string(end.end.y)});
    AePassedOver();
    off.Insert(static_cast<uint32_t>(end.line));
  }
}

// A link naming nothing, or a second link of its kind for its arc, is reported and passed over;
// the links of an arc left out for its zero length go with it. The links kept go to kept, in
// the order read, and those to a face (but the universe face) also to faceArcs.
void ResolveLinks(int topo, AeSpool<TopLink>& kept, AeSpool<FaceArc>& faceArcs) {
  TopFile& top = *state.top;
  AeKeySet off;  // lines of node links already reported
  NodesOffTheirArcs(off);
  AeKeySet seen;  // the kind's index and the arc
  AeSpool<TopLink>::Reader reader(top.links);
  TopLink link;
  while (reader.Next(link)) {
    const std::size_t index = KindIndex(link.kind);
    const LinkKind& kind = kLinkKinds[index];
    if (top.zeroArcs.Contains(NumberKey(link.arc))) continue;
    if (off.Contains(static_cast<uint32_t>(link.line))) continue;
    const std::string line = std::to_string(link.line);
    if (!seen.Insert(uint64_t{index} << 32 | NumberKey(link.arc))) {
      AeLogError(721, {state.file, line, kind.record, AeJoin({"Arc", AeNumber(link.arc)})});
      AePassedOver();
      continue;
    }
    const bool face = kind.targetType == EdiBlockPFE;
    const bool arcKnown = state.writtenArcs.Contains(TopoKey(topo, link.arc));
    const bool targetKnown = face ? link.target == 0 || top.faces.Contains(NumberKey(link.target))
                                  : top.nodes.Contains(NumberKey(link.target));
    if (!arcKnown || !targetKnown) {
      const std::string missing = !arcKnown ? AeJoin({"Arc", AeNumber(link.arc)})
                                            : AeJoin({kind.target, AeNumber(link.target)});
      AeLogError(720, {state.file, line, kind.record, missing});
      AePassedOver();
      continue;
    }
    kept.Add(link);
    if (face && link.target != 0)
      faceArcs.Add({link.target, link.arc, link.kind == kFedFacGauch ? 1 : -1});
  }
}

bool SameXY(const AeXY& a, const AeXY& b) { return a.x == b.x && a.y == b.y; }

bool XYBefore(const AeXY& a, const AeXY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Each face's arcs with their shapes, by face then arc: face links joined to the arcs by number.
std::unique_ptr<AeSpool<AeFaceArcShape>> FaceShapes(AeSpool<FaceArc>& faceArcs) {
  AeSpool<AeFaceArcShape> joined;
  // Every arc a kept link names was written, so it is found.
  JoinArcs(faceArcs, [&](const FaceArc& link, const AeArcShape& arc) {
    joined.Add({link.face, link.side, arc});
  });
  return AeSorted(joined, [](const AeFaceArcShape& a, const AeFaceArcShape& b) {
    return a.face < b.face || (a.face == b.face && a.arc.number < b.arc.number);
  });
}

// Whether each face with arcs has three distinct points (spread, by face), and the faces whose
// arcs do not close (open, by face). An arc with the face on both sides bounds nothing of it.
// Arcs close into rings exactly when each of their ends is met an even number of times (a
// closed arc meets its own twice): a walk along them can then stop only where it began.
void FaceChecks(const AeSpool<AeFaceArcShape>& shapes, AeSpool<FaceSpread>& spread,
                AeSpool<int32_t>& open) {
  AeSpool<FaceEnd> ends;
  {
    AeOneSidedArcs reader(shapes);
    AeFaceArcShape at;
    bool more = reader.Next(at);
    while (more) {
      const int32_t face = at.face;
      AeXY points[3];
      int pointCount = 0;
      for (; more && at.face == face; more = reader.Next(at)) {
        const AeArcShape& arc = at.arc;
        for (int i = 0; i < arc.distinctCount && pointCount < 3; ++i)
          if (std::none_of(points, points + pointCount,
                           [&](const AeXY& p) { return SameXY(p, arc.distinct[i]); }))
            points[pointCount++] = arc.distinct[i];
        ends.Add({face, arc.start});
        ends.Add({face, arc.end});
      }
      spread.Add({face, pointCount >= 3 ? 1 : 0});
    }
  }
  const auto sorted = AeSorted(ends, [](const FaceEnd& a, const FaceEnd& b) {
    return a.face < b.face || (a.face == b.face && XYBefore(a.at, b.at));
  });
  AeSpool<FaceEnd>::Reader reader(*sorted);
  FaceEnd at;
  bool more = reader.Next(at);
  bool any = false;
  int32_t lastOpen = 0;
  while (more) {
    const FaceEnd first = at;
    int met = 0;
    while (more && at.face == first.face && SameXY(at.at, first.at)) {
      ++met;
      more = reader.Next(at);
    }
    if (met % 2 != 0 && !(any && lastOpen == first.face)) {
      open.Add(first.face);
      any = true;
      lastOpen = first.face;
    }
  }
}

// The end of a topology file: its faces and links, each written once what it names is known.
// Each object of the file's REPRESPA links gets its faces, in the order its links gave them. A
// face listed again would be a second polygon of the object over the first: it is kept once.
int GiveObjectsTheirFaces(const AeKeySet& refused, AeSpool<AeFaceObject>& faceObjects) {
  const auto byObject =
      AeSorted(state.top->objectFaces, [](const ObjectFace& a, const ObjectFace& b) {
        return a.object != b.object ? a.object < b.object : a.order < b.order;
      });
  state.top->objectFaces = {};
  AeSpool<ObjectFace>::Reader reader(*byObject);
  std::vector<int32_t> faces;
  std::unordered_set<int32_t> listed;
  ObjectFace at;
  bool more = reader.Next(at);
  while (more) {
    const int32_t object = at.object;
    faces.clear();
    listed.clear();
    for (; more && at.object == object; more = reader.Next(at)) {
      if (listed.insert(at.face).second) {
        faces.push_back(at.face);
        continue;
      }
      AeLogError(750, {state.file, std::to_string(at.line), AeNumber(object), AeNumber(at.face)});
    }
    // An object with a face refused is left out for it; its other faces are not judged.
    if (std::none_of(faces.begin(), faces.end(),
                     [&](int32_t face) { return refused.Contains(NumberKey(face)); }))
      for (const int32_t face : faces) faceObjects.Add({face, object});
    const std::string key = AeNumber(object);
    if (AeIdTableSetList(key.c_str(), static_cast<int>(faces.size()), faces.data()) != 0)
      return AeScratchFailed() ? -1 : AeFail(452, {AeJoin({"Objet", key})});
  }
  return AeScratchFailed() ? -1 : 0;
}

// The faces without area that the judgement leaves out of objects, taken out of their lists.
int LeaveOutFaces(const AeTopJudgement& judgement) {
  AeSpool<AeTopVerdict>::Reader reader(judgement.faults);
  std::vector<AeTopLeftOut> leftOut;
  std::vector<int32_t> faces, gone;
  for (AeTopVerdict at; reader.Next(at);) {
    if (at.leftOutCount == 0) continue;
    leftOut.resize(static_cast<std::size_t>(at.leftOutCount));
    if (!judgement.leftOut.ReadAt(at.firstLeftOut, leftOut.size(), leftOut.data())) return -1;
    gone.clear();
    for (const AeTopLeftOut& out : leftOut)
      if (out.arc == 0) gone.push_back(out.face);
    if (gone.empty()) continue;
    std::sort(gone.begin(), gone.end());
    const std::string key = AeNumber(at.object);
    AeIdEntry entry;
    if (AeIdTableGet(key.c_str(), &entry) != 0)
      return AeScratchFailed() ? -1 : AeFail(452, {AeJoin({"Objet", key})});
    faces.clear();
    for (int f = 0; f < entry.count; ++f)
      if (!std::binary_search(gone.begin(), gone.end(), entry.list[f]))
        faces.push_back(entry.list[f]);
    if (faces.size() == static_cast<std::size_t>(entry.count)) continue;
    if (AeIdTableSetList(key.c_str(), static_cast<int>(faces.size()), faces.data()) != 0)
      return AeScratchFailed() ? -1 : AeFail(452, {AeJoin({"Objet", key})});
  }
  return AeScratchFailed() ? -1 : 0;
}

// What the ring rule found in the faces no object holds: those faces are written, and their
// links follow the geometry as an object's do.
void TellFaceNotes(const AeTopJudgement& judgement) {
  AeSpool<AeFaceNote>::Reader reader(judgement.faceNotes);
  for (AeFaceNote note; reader.Next(note);) {
    const std::string face = AeJoin({"Face", AeNumber(note.face)});
    const std::string arc = AeJoin({"Arc", AeNumber(note.arc)});
    switch (note.kind) {
      case AeFaceNoteKind::kSide: AeLogError(note.hole != 0 ? 781 : 780, {face, arc}); break;
      case AeFaceNoteKind::kRingOut: AeLogError(782, {face, RingFaultText(note.fault), arc}); break;
      case AeFaceNoteKind::kInvalid: AeLogError(783, {face, RingFaultText(note.fault)}); break;
      case AeFaceNoteKind::kNoArea: AeLogError(784, {face, RingFaultText(note.fault)}); break;
    }
  }
}

int FinishTopFile(int topo) {
  AeSpool<TopLink> kept;
  AeSpool<FaceSpread> spread;
  AeSpool<int32_t> open;
  std::unique_ptr<AeSpool<AeFaceArcShape>> shapes;
  {
    AeSpool<FaceArc> faceArcs;
    ResolveLinks(topo, kept, faceArcs);
    state.top->links = {};
    shapes = FaceShapes(faceArcs);
    FaceChecks(*shapes, spread, open);
  }
  if (AeScratchFailed()) return -1;
  AeKeySet refused;
  AeSpool<int32_t> written;  // rising
  {
    const auto faces = AeSorted(state.top->faceOrder, std::less<int32_t>());
    AeSpool<int32_t>::Reader faceReader(*faces);
    AeSpool<FaceSpread>::Reader spreadReader(spread);
    AeSpool<int32_t>::Reader openReader(open);
    FaceSpread spreadAt;
    int32_t openAt = 0;
    bool spreadMore = spreadReader.Next(spreadAt);
    bool openMore = openReader.Next(openAt);
    int32_t face = 0;
    while (faceReader.Next(face)) {
      while (spreadMore && spreadAt.face < face) spreadMore = spreadReader.Next(spreadAt);
      while (openMore && openAt < face) openMore = openReader.Next(openAt);
      const bool enough = spreadMore && spreadAt.face == face && spreadAt.enough != 0;
      const int defect = !enough ? 723 : openMore && openAt == face ? 722 : 0;
      if (defect != 0) {
        AeLogError(defect, {state.file, AeJoin({"Face", AeNumber(face)})});
        AePassedOver();
        refused.Insert(NumberKey(face));
        continue;
      }
      if (WriteFace(face, topo) != 0) return -1;
      written.Add(face);
    }
  }
  AeSpool<AeFaceObject> faceObjects;
  if (GiveObjectsTheirFaces(refused, faceObjects) != 0) return -1;
  auto& judgement = state.judgements[static_cast<std::size_t>(topo)];
  judgement = std::make_unique<AeTopJudgement>();
  AeJudgeTopRings(state.top->points, *shapes, faceObjects, written, *judgement);
  shapes.reset();
  if (AeScratchFailed() || LeaveOutFaces(*judgement) != 0) return -1;
  TellFaceNotes(*judgement);
  judgement->faceNotes = {};
  // The links wait for the judgement: a face lies on the side of its arcs that the geometry
  // gives, and a ring left out no longer bounds its face.
  AeSpool<TopLink>::Reader reader(kept);
  for (TopLink link; reader.Next(link);) {
    if (KindOf(link.kind).targetType == EdiBlockPFE) {
      if (refused.Contains(NumberKey(link.target))) continue;
      if (judgement->anyDropped && judgement->dropped.Contains(AeFaceArcKey(link.target, link.arc)))
        continue;
      if (judgement->anySwapped && judgement->swapped.Contains(AeFaceArcKey(link.target, link.arc)))
        link.kind = link.kind == kFedFacGauch ? kFedFacDroit : kFedFacGauch;
    }
    if (WriteLink(link, topo) != 0) return -1;
  }
  judgement->swapped = {};
  judgement->dropped = {};
  return AeScratchFailed() ? -1 : 0;
}

// Reads every record of the open FED file and hands it to `handle`; records the reader reports
// as erroneous are reported and passed over. Returns -1 as soon as `handle` does (a stage
// failure), when the input cannot be read or when a file of the exchange or a scratch file could
// not be written.
template <typename Handle>
int ReadRecords(Handle handle) {
  FedRecord record;
  int kind = 0;
  for (;;) {
    const int status = FedNextRecord(&record, &kind);
    if (status == kFedEndOfInput) return 0;
    if (status == kFedReadFailed)
      return AeFail(353, {state.file, SesSystemReason(FedLastError().systemError)});
    if (status != kFedRecordRead) {
      ReportUnread(status);
      continue;
    }
    if (handle(record, kind) != 0 || AeWriteFailed() || AeScratchFailed()) return -1;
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
  if (!state.objects.Insert(NumberKey(record.number))) {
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
    if (state.objects.Contains(NumberKey(key))) continue;
    AeLogError(718, {state.file, LineOf(record), AeNumber(key)});
    AePassedOver();
    return 0;
  }
  if (record.first == record.second) {
    AeLogError(757, {state.file, LineOf(record), AeNumber(record.first)});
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
  state.top = std::make_unique<TopFile>();
  if (ReadRecords([&](FedRecord& record, int kind) { return TopRecord(record, kind, i); }) != 0 ||
      AeScratchFailed() || FinishTopFile(i) != 0) {
    FedCloseInput();
    return -1;
  }
  state.top.reset();
  if (AeCloseTopFile(i) != 0) return AeFail(327);
  return 0;
}

// The links of an object's faces follow the geometry whether or not its record is translated:
// what changed them that no record asked for (an object the lot does not hold, or one left out
// before its geometry) is told here, with the face, as the .ASC file ends: each contradicted
// side, and each ring without area taken out of its face's links.
void TellUnaskedSides() {
  std::vector<AeTopSide> sides;
  std::vector<AeTopLeftOut> leftOut;
  for (std::size_t topo = 1; topo < state.judgements.size(); ++topo) {
    const auto& judgement = state.judgements[topo];
    if (!judgement) continue;
    AeSpool<AeTopVerdict>::Reader reader(judgement->faults);
    for (AeTopVerdict at; reader.Next(at);) {
      if ((at.sideCount == 0 && at.leftOutCount == 0) ||
          state.toldSides.Contains(TopoKey(static_cast<int>(topo), at.object)))
        continue;
      sides.resize(static_cast<std::size_t>(at.sideCount));
      leftOut.resize(static_cast<std::size_t>(at.leftOutCount));
      if (!judgement->sides.ReadAt(at.firstSide, sides.size(), sides.data()) ||
          !judgement->leftOut.ReadAt(at.firstLeftOut, leftOut.size(), leftOut.data()))
        return;
      const std::string object = AeNumber(at.object);
      for (const AeTopSide& side : sides)
        AeLogError(side.hole != 0 ? 786 : 785, {AeJoin({"Face", AeNumber(side.face)}), object,
                                                AeJoin({"Arc", AeNumber(side.arc)})});
      // A whole face without area (arc 0) is only left out of the object's surface, which is
      // not written: its links stay as they are.
      for (const AeTopLeftOut& out : leftOut)
        if (out.arc != 0)
          AeLogError(787, {AeJoin({"Face", AeNumber(out.face)}), object, RingFaultText(out.fault),
                           AeJoin({"Arc", AeNumber(out.arc)})});
    }
  }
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
  AeModelReportObjects(name);
  // A REPRESPA link to an object the lot does not hold gives its faces to nothing.
  AeSpool<Represented>::Reader reader(state.represented);
  Represented link;
  while (reader.Next(link)) {
    if (state.objects.Contains(NumberKey(link.key))) continue;
    AeLogError(728, {TopFileName(link.topo), std::to_string(link.line), AeNumber(link.key)});
    AePassedOver();
  }
  TellUnaskedSides();
  return AeScratchFailed() ? -1 : 0;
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
  AeModelReportRelations(name);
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

bool AeTopWritten(int topo, bool arc, int32_t number) {
  return (arc ? state.writtenArcs : state.writtenFaces).Contains(TopoKey(topo, number));
}

int AeReadFed(EdiVecSubset* spatial, EdiQalSubset* qal) {
  state = ReadState{};
  state.judgements.resize(static_cast<std::size_t>(std::max(NbSeTopo(), 0)) + 1);
  AeModelReset();
  AeScratchReset();
  if (AeIdTableCreate(kIdTableSize) != 1) return AeFail(315);
  for (int i = 1; i <= NbSeTopo(); ++i)
    if (ReadTopFile(i) != 0) return -1;
  if (ReadAscFile(spatial, qal) != 0) return -1;
  if (ReadRltFile(spatial) != 0) return -1;
  AeIdTableDestroy();
  state = ReadState{};
  AeModelReset();
  return 0;
}

bool AeTopRingFault(int topo, int32_t object, AeTopRings& found) {
  if (topo < 0 || static_cast<std::size_t>(topo) >= state.judgements.size()) return false;
  const auto& judgement = state.judgements[static_cast<std::size_t>(topo)];
  if (!judgement) return false;
  const AeSpool<AeTopVerdict>& faults = judgement->faults;
  // The objects are in order of number: a search by halves.
  uint64_t low = 0, high = faults.size();
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    AeTopVerdict at;
    if (!faults.ReadAt(middle, 1, &at)) return false;
    if (at.object == object) {
      state.toldSides.Insert(TopoKey(topo, object));
      found = {at.hasArea != 0, at.fault, {}, {}};
      found.sides.resize(static_cast<std::size_t>(at.sideCount));
      found.leftOut.resize(static_cast<std::size_t>(at.leftOutCount));
      return judgement->sides.ReadAt(at.firstSide, found.sides.size(), found.sides.data()) &&
             judgement->leftOut.ReadAt(at.firstLeftOut, found.leftOut.size(), found.leftOut.data());
    }
    if (at.object < object)
      low = middle + 1;
    else
      high = middle;
  }
  return false;
}

int AeUniverseFace(int topo) { return WriteFace(0, topo); }

int AeTopNode(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(405);
  const std::string id = AeJoin({"Noeud", AeNumber(n)});
  if (!state.top->nodes.Insert(NumberKey(n))) {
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
  state.top->nodeAt.Add({n, {x, y}});
  const EdiPoint point = AeScaledPoint(x, y, z);
  if (!AeAddPoint(point, node.get())) return AeFail(410, {id});
  if (!EdiAssignElementToVec(node.get(), AeTopSubset(topo))) return AeFail(411, {id});
  return 0;
}

int AeTopArc(FedRecord& record, int kind, int topo) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(414);
  const std::string id = AeJoin({"Arc", AeNumber(n)});
  if (state.writtenArcs.Contains(TopoKey(topo, n)) || state.top->zeroArcs.Contains(NumberKey(n))) {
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
  AeArcShape shape;
  shape.number = n;
  for (const FedPoint& p : points) {
    const AeXY xy{p.x, p.y};
    if (shape.distinctCount < 3 &&
        std::none_of(shape.distinct, shape.distinct + shape.distinctCount,
                     [&](const AeXY& q) { return SameXY(xy, q); }))
      shape.distinct[shape.distinctCount++] = xy;
  }
  if (shape.distinctCount < 2) {
    // An arc of no length bounds nothing: left out, with the links that name it.
    AeLogError(724, {state.file, LineOf(record), id});
    state.top->zeroArcs.Insert(NumberKey(n));
    return 0;
  }
  shape.start = {points.front().x, points.front().y};
  shape.end = {points.back().x, points.back().y};
  shape.firstPoint = state.top->points.size();
  shape.pointCount = count;
  for (const FedPoint& p : points) state.top->points.Add({p.x, p.y});
  for (const FedPoint& p : points) {
    const EdiPoint point = AeScaledPoint(p.x, p.y, p.z);
    if (!AeAddPoint(point, arc.get())) return AeFail(418, {id});
  }
  if (!EdiAssignElementToVec(arc.get(), AeTopSubset(topo))) return AeFail(419, {id});
  state.writtenArcs.Insert(TopoKey(topo, n));
  state.top->arcs.Add(shape);
  return 0;
}

int AeTopFace(FedRecord& record, int kind, int) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, kFedFieldNumber, n) != 0) return AeFail(422);
  // Face 0 is the universe face, there from the start.
  if (n == 0) return 0;
  if (!state.top->faces.Insert(NumberKey(n)))
    Duplicate(record, AeJoin({"Face", AeNumber(n)}));
  else
    state.top->faceOrder.Add(n);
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
  state.represented.Add({n, topo, record.line});
  int32_t count = 0;
  if (AeFieldInt(record, kind, kFedFieldListLength, count) != 0) return AeFail(450, {object});
  std::vector<int32_t> read(count > 0 ? static_cast<size_t>(count) : 0);
  if (FedGetList(record, kind, count, read.data()) != 0) return AeFail(451, {object});
  // A further link of the same object adds its list to the earlier ones, at the file's end.
  AeIdEntry earlier;
  const bool known = AeIdTableGet(key.c_str(), &earlier) == 0;
  if (known && earlier.subset != topo) return AeFail(359, {object});
  if (!known && AeIdTableAdd(key.c_str(), topo, 0, nullptr) != 0)
    return AeScratchFailed() ? -1 : AeFail(452, {object});
  TopFile& top = *state.top;
  for (const int32_t face : read)
    top.objectFaces.Add({n, top.objectFacesRead++, face, record.line});
  return 0;
}
