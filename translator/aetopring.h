// The ring rule for the faces a FED to EDIGeO topology file gives its objects: each object's face
// arcs are chained into rings and judged together, one object at a time (translator/ring.h).
// What it finds is kept for the object's record (faults, faces and rings without area left out)
// and for the face links still to be written (arcs whose declared sides the geometry swaps, links
// of rings left out). Nothing here logs or writes the exchange; what it keeps is scratch storage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "translator/aespill.h"
#include "translator/ring.h"

// A point of a topology file, in FED units.
struct AeXY {
  int32_t x = 0, y = 0;
};

// An arc of the open topology file as the checks of its faces need it: its number, its ends and
// up to three of its distinct points, enough to tell whether a face of such arcs has three.
struct AeArcShape {
  int32_t number = 0;
  int32_t distinctCount = 0;
  AeXY start, end;
  AeXY distinct[3];
  uint64_t firstPoint = 0;  // where its points start in the file's point sequence
  int32_t pointCount = 0;
};

// An arc that a face link names, with its shape and the side of the face.
struct AeFaceArcShape {
  int32_t face = 0;
  int32_t side = 0;  // +1 the face on its left, -1 on its right
  AeArcShape arc;
};

// A face that a REPRESPA link gives an object.
struct AeFaceObject {
  int32_t face = 0;
  int32_t object = 0;
};

// Reads face arcs sorted by face then arc, passing over an arc linked to its face on both sides:
// it bounds nothing of that face.
class AeOneSidedArcs {
 public:
  explicit AeOneSidedArcs(const AeSpool<AeFaceArcShape>& shapes);
  // The next arc bounding its face on one side; false at the end.
  bool Next(AeFaceArcShape& out);

 private:
  AeSpool<AeFaceArcShape>::Reader reader_;
  AeFaceArcShape at_;
  bool more_ = false;
};

// What the ring rule found wrong with the faces of an object, told when its record is read.
struct AeTopVerdict {
  int32_t object = 0;
  int32_t hasArea = 0;
  RingFault fault = RingFault::kNone;  // the first fault of a ring with area, or of none
  int32_t leftOutCount = 0;
  uint64_t firstLeftOut = 0;  // its entries in AeTopJudgement::leftOut
  uint64_t firstSide = 0;     // its entries in AeTopJudgement::sides
  int32_t sideCount = 0;
};

// An arc whose declared side the geometry contradicts, in the order its rings walk it, and the
// face whose link it is.
struct AeTopSide {
  int32_t arc = 0;
  int32_t hole = 0;  // 1 when the geometry makes the arc's ring a hole
  int32_t face = 0;
};

// A face of an object (arc 0), or a ring of one of its faces (its first arc), without area,
// left out of the object beside rings that have one.
struct AeTopLeftOut {
  int32_t face = 0;
  int32_t arc = 0;
  RingFault fault = RingFault::kNone;
};

// What the ring rule found in a face that no object holds, told as the topology file ends.
enum class AeFaceNoteKind : int32_t {
  kSide,     // arc's declared side contradicted; hole as in AeTopSide
  kRingOut,  // a ring of arc without area, left out of the face
  kInvalid,  // the face's rings break the rule (fault), written as they are
  kNoArea,   // no ring of the face has an area (fault)
};
struct AeFaceNote {
  int32_t face = 0;
  int32_t arc = 0;
  AeFaceNoteKind kind = AeFaceNoteKind::kSide;
  int32_t hole = 0;
  RingFault fault = RingFault::kNone;
};

struct AeTopJudgement {
  AeSpool<AeTopVerdict> faults;  // by object
  AeSpool<AeTopLeftOut> leftOut;
  AeSpool<AeTopSide> sides;
  AeSpool<AeFaceNote> faceNotes;  // by face
  // Face links, keyed by AeFaceArcKey, that the geometry swaps: the face lies on the other side of
  // the arc. Each face is judged on its own: the other face of the arc may be declared right.
  AeKeySet swapped;
  bool anySwapped = false;
  // Face links, keyed by AeFaceArcKey, of rings left out.
  AeKeySet dropped;
  bool anyDropped = false;
};

inline uint64_t AeFaceArcKey(int32_t face, int32_t arc) {
  return uint64_t{static_cast<uint32_t>(face)} << 32 | static_cast<uint32_t>(arc);
}

// Judges the faces of every object: shapes are the face arcs sorted by face then arc, points the
// arcs' points, faceObjects the faces each object holds. An object whose faces break the rule
// or declare a side the geometry contradicts gets an entry in out.faults. Each face of `written`
// (rising) that no object holds is judged alone, its findings in out.faceNotes: a reader of the
// exchange takes its sides from the links as much as an object's. Holds one object's (or face's)
// points at a time. A scratch failure stops it (AeScratchFailed).
void AeJudgeTopRings(const AeSpool<AeXY>& points, const AeSpool<AeFaceArcShape>& shapes,
                     AeSpool<AeFaceObject>& faceObjects, const AeSpool<int32_t>& written,
                     AeTopJudgement& out);
