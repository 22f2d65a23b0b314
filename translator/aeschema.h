// Data schema, nomenclature and quality descriptors of the FED to EDIGeO direction, built from
// the EDIGEO section of the parameter model, with the fixed parts every exchange holds: the three
// topological primitives with their six relations and, when objects are labelled, the text class
// Z_1_2_2. Every step returns 0 or -1 after logging its "AE" messages; the identifiers made here
// are those the VEC elements refer to. Nothing here reads a FED file.
#pragma once

#include <string_view>

#include "edigeo/edigeo.h"
#include "session/session.h"

int AeBuildSchema(EdiDicSubset* dic, EdiScdSubset* scd, EdiQalSubset* qal);

int AeBuildObjects(EdiDicSubset* dic, EdiScdSubset* scd);
int AeBuildTextClass(EdiDicSubset* dic, EdiScdSubset* scd);
int AeBuildAttributes(EdiDicSubset* dic, EdiScdSubset* scd);
int AeBuildSemanticRelations(EdiDicSubset* dic, EdiScdSubset* scd);
int AeBuildTopologySchema(EdiScdSubset* scd);
int AeBuildConstructionRelations(EdiScdSubset* scd);
int AeBuildQualities(EdiQalSubset* qal);

// Word-to-number mappings of the model's kind words; 0 for an unknown word.
int AeRelationKindNumber(std::string_view word);  // "ICO" 1 .. "BET" 9
int AePrimitiveNature(std::string_view word);     // "NOD" 1, "ARC" 2, "FAC" 3
int AeObjectKindNumber(std::string_view word);    // "CPX" 1, "PCT" 2, "LIN" 3, "ARE" 4

// The first EQUIV_CO item whose EDIGeO object is the one named; null when none.
ParEquivCo* AeFindEquivCoByObject(std::string_view objectName);
