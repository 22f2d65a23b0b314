// The vector (VEC) subset record as a lot holds it. The lot lists the name and identifier of
// each one in the THF file; nothing here writes a file.
#pragma once

#include <cstdint>

#include "edigeo/edirecord.h"

struct EdiVecSubset {
  EdiSubsetHead head;
  int dimension;  // 2 or 3
  unsigned long parCount, pnoCount, pfeCount, feaCount, lnkCount;  // blocks written
  uint16_t xyDecimals;
  uint16_t zDecimals;
};

// Frees what the subset owns (its identifier).
void EdiFreeVecSubset(EdiVecSubset* subset);
