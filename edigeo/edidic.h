// The nomenclature (DIC) subset of a lot: object (DID), attribute (DIA) and relation (DIR)
// definitions by code, built in memory and written to "<lot><subset>.DIC" when the subset is
// inserted. A descriptor whose code is already listed is dropped without a message; the codes are
// indexed, so that building a dictionary of n descriptors takes time in proportion to n. Every
// call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing.
// Its records and calls are in edigeo/edigeo.h; the pre-coded value, which only the library
// reads, is here.
#pragma once

#include "edigeo/edigeo.h"

// One pre-coded value of an attribute definition (EdiDia::values).
struct EdiPrecodedValue {
  char* code;
  char* description;
  int charset;
};
