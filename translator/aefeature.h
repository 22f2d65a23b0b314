// FED object records (".ASC" file: ED lines and surfaces, SYMB and SYMB3D symbols, NL objects) as
// EDIGeO features: one FEA per object with its attribute values, up-to-dateness quality and text
// labels, and the composition link to its node, arcs or faces. A line or surface object that no
// topology file represents brings its own arcs, face and face-side links. Results are 0 (also
// for a record passed over) or -1 after logging an "AE" message; what was written stays written.
#pragma once

#include <string>
#include <vector>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/aeid.h"

// The record handlers of the reading stage.
int AeDrawingObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal);
int AeSymbolObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal);
int AeNonGraphicObject(FedRecord& record, int kind, EdiVecSubset* spatial, EdiQalSubset* qal);

// What one object record is translated with.
struct AeObjectRecord {
  std::string number;              // the record's number (field 2) as text
  std::string id;                  // "Objet" and the number
  ParCompo* compo = nullptr;       // product component (field 5)
  ParEquivCo* equiv = nullptr;     // its EQUIV_CO item
  ParObjet* objet = nullptr;       // the EDIGeO object type it names
  AeIdEntry entry;                 // identifier entry of an ED object
  EdiVecSubset* subset = nullptr;  // the subset that receives the object's elements
  std::vector<bool> leftOut;       // sections (from 1) whose zero-length arc was left out
};

// The parts of the work, each 0 or -1 after its own message.
int AeObjectFeature(FedRecord& record, int kind, const AeObjectRecord& object, EdiQalSubset* qal);
int AeObjectComposition(FedRecord& record, int kind, const AeObjectRecord& object);
// Checks the object's own sections first (a zero-length arc is left out with a notice, a ring of
// fewer than three distinct points refuses the object), then writes its arcs, face and links.
int AeObjectGeometry(FedRecord& record, int kind, AeObjectRecord& object);
int AeSymbolNode(FedRecord& record, int kind, const AeObjectRecord& object);
int AeSymbolComposition(const AeObjectRecord& object);
int AeNonGraphicNode(const AeObjectRecord& object);
int AeNonGraphicComposition(const AeObjectRecord& object);
int AeSymbolOrientation(FedRecord& record, int kind, const AeObjectRecord& object,
                        EdiElement* feature);
int AeUpdateQuality(FedRecord& record, int kind, const AeObjectRecord& object, EdiElement* feature,
                    EdiQalSubset* qal);
