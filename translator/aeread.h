// FED reading stage of the FED to EDIGeO direction. AeReadFed (declared with the other stages in
// translator/aestate.h) reads the topology files "%s%d.TOP", then the ".ASC" and ".RLT" files of
// the FED base, and hands each record to its handler, which writes VEC elements into their subset
// at once. Handlers return 0 or -1 after logging their own "AE" message; a failed record is
// reported and skipped, only failures of the files themselves stop the stage. The object records
// are translated by translator/aefeature.h, the relations by translator/aerelation.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"
#include "translator/aestate.h"
#include "translator/aetopring.h"
#include "translator/ring.h"

// Open and close the i-th topology file (1 to NB_SE_TOPO) through the FED reader: 0 or -1.
int AeOpenTopFile(int i);
int AeCloseTopFile(int i);

// Topology handlers; topo is the index of the file and of the subset that receives the element.
// Nodes and arcs are written as read (a zero-length arc is left out with a notice); faces and
// the four links are kept until the file is read whole, then written once every node, arc and
// face they name is known and a face's arcs close; a face link gives the side of its arc that
// the geometry of the face's rings gives (translator/aetopring.h). A number met twice is
// reported and the later record passed over.
int AeUniverseFace(int topo);
int AeTopNode(FedRecord& record, int kind, int topo);
int AeTopArc(FedRecord& record, int kind, int topo);
int AeTopFace(FedRecord& record, int kind, int topo);
int AeStartNodeLink(FedRecord& record, int kind, int topo);
int AeEndNodeLink(FedRecord& record, int kind, int topo);
int AeLeftFaceLink(FedRecord& record, int kind, int topo);
int AeRightFaceLink(FedRecord& record, int kind, int topo);
// True when arc (else face) `number` was written into topology subset topo during this run.
bool AeTopWritten(int topo, bool arc, int32_t number);
// What the ring rule finds in the faces a topology file gives an object: the first fault of its
// rings and whether any has an area, every arc whose declared side the geometry contradicts with
// what the geometry makes its ring, and the faces and rings without area left out of it. The
// exchange's face links already follow the geometry.
struct AeTopRings {
  bool hasArea = true;
  RingFault fault = RingFault::kNone;
  std::vector<AeTopSide> sides;
  std::vector<AeTopLeftOut> leftOut;
};
// True, with what was found, when the faces topology file topo gives object `object` break the
// ring rule, declare a side the geometry contradicts or hold rings without area. What is found
// is then the caller's to tell; the .ASC file's end tells what no record asked for.
bool AeTopRingFault(int topo, int32_t object, AeTopRings& found);
// Enters the object of a REPRESPA link and its faces into the identifier table with subset topo.
int AeTopRepresentation(FedRecord& record, int kind, int topo);
