// The general (GEN) subset of a lot: its extent (one DEG descriptor) and one GSE structure
// descriptor per geographic subset, built in memory and written to "<lot><subset>.GEN" when
// the subset is inserted, with the dimension of the lot's GEO descriptor and the lot's decimal
// counts. Every call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing
// except where a call says so.
#pragma once

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

struct EdiLot;

struct EdiDeg {
  char* id;
  EdiPoint min;
  int hasMin;
  EdiPoint max;
  int hasMax;
};

struct EdiGse {
  char* id;
  int structure;  // 1 to 5, 0 while unset
};

struct EdiGenSubset {
  EdiSubsetHead head;
  Pile gse;  // EdiGse, in assignment order
  EdiDeg deg;
  int hasDeg;
};

int EdiCreateGenSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGenSubset* subset);
int EdiCreateDeg(const char* id, EdiDeg* deg);
int EdiSetDegMin(const EdiPoint* point, EdiDeg* deg);
int EdiSetDegMax(const EdiPoint* point, EdiDeg* deg);
// Hands the DEG (GSE) over: the caller's record is left unconstructed.
int EdiAssignDegToGen(EdiDeg* deg, EdiGenSubset* subset);
int EdiCreateGse(const char* id, EdiGse* gse);
int EdiSetGseStructure(int structure, EdiGse* gse);
int EdiAssignGseToGen(EdiGse* gse, EdiGenSubset* subset);
// Needs the lot's GEO subset. Without a DEG, the GEN metafile is destroyed and the subset
// cannot be inserted any more.
int EdiInsertGenSubset(EdiGenSubset* subset, EdiLot* lot);

void EdiFreeDeg(EdiDeg* deg);
void EdiFreeGenSubset(EdiGenSubset* subset);
