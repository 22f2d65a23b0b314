// The data schema (SCD) subset of a lot, written to "<lot><subset>.SCD" when the subset is
// inserted. So far the subset is created and inserted without descriptors: its file then holds
// no block. Every call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing.
#pragma once

#include "edigeo/edirecord.h"

struct EdiLot;

struct EdiScdSubset {
  EdiSubsetHead head;
};

int EdiCreateScdSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiScdSubset* subset);
// Writes the SCD file and hands the subset over to the lot.
int EdiInsertScdSubset(EdiScdSubset* subset, EdiLot* lot);

void EdiFreeScdSubset(EdiScdSubset* subset);
