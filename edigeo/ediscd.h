// The data schema (SCD) subset of a lot: object types (OBJ), primitive types (PGE), attribute
// types (ATT), association types (ASS) and relation types (REL), each built, filled once and
// assigned, kept in memory and written to "<lot><subset>.SCD" when the subset is inserted.
// Every call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing. The builder
// compares no identifiers here: two descriptors of one identifier give two blocks.
// Its records and calls are in edigeo/edigeo.h; the object reference that the library keeps in
// them is here.
#pragma once

#include <cstdint>

#include "edigeo/edigeo.h"

// An object reference of an association or relation, with its occurrence count.
struct EdiObjectRef {
  EdiReference reference;
  int32_t occurrences;
};
