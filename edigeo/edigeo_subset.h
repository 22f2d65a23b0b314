// The georeferencing (GEO) subset of a lot: its one GEO descriptor (coordinate reference,
// dimension, altitude system, units), built in memory and written to "<lot><subset>.GEO" when
// the subset is inserted into the lot. Every call returns 1, or 0 after an "XXX_EDI" report;
// a refusal changes nothing.
#pragma once

#include "edigeo/edirecord.h"

struct EdiLot;

// Every value starts unset: 0 for numbers, empty codes, absent units.
struct EdiGeoDescriptor {
  char* id;
  int referenceType;   // 1 CAR, 2 GEO, 3 MAP
  char crsCode[14];    // at most 13 characters
  int dimension;       // 2 or 3
  int altitudeUse;     // 1 an altitude system is used, 2 none
  int altimetricType;  // 1 or 2
  char altimetricCode[14];
  EdiText planimetricUnit;
  EdiText altimetricUnit;
};

struct EdiGeoSubset {
  EdiSubsetHead head;
  EdiGeoDescriptor descriptor;
  int hasDescriptor;
};

int EdiCreateGeoSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGeoSubset* subset);
int EdiCreateGeoDescriptor(const char* id, EdiGeoDescriptor* descriptor);
int EdiSetGeoReferenceType(int referenceType, int dimension, int altitudeUse,
                           EdiGeoDescriptor* descriptor);
int EdiSetGeoCrsCode(const char* code, const char* unit, int unitCharset,
                     EdiGeoDescriptor* descriptor);
int EdiSetGeoAltimetricCode(int altimetricType, const char* code, const char* unit, int unitCharset,
                            EdiGeoDescriptor* descriptor);
// Hands the descriptor over: the caller's record is left unconstructed.
int EdiAssignGeoDescriptorToGeo(EdiGeoDescriptor* descriptor, EdiGeoSubset* subset);
// Writes the GEO file and hands the subset over to the lot.
int EdiInsertGeoSubset(EdiGeoSubset* subset, EdiLot* lot);

void EdiFreeGeoDescriptor(EdiGeoDescriptor* descriptor);
void EdiFreeGeoSubset(EdiGeoSubset* subset);
