// The quality (QAL) subset record as a lot holds it. The lot lists its name and identifier in
// the THF file; nothing here writes a file.
#pragma once

#include <cstdint>

#include "edigeo/edirecord.h"

struct EdiQalSubset {
  EdiSubsetHead head;
  unsigned long qliCount;  // QLI blocks written
  unsigned long qupCount;  // QUP blocks written
  uint16_t xyDecimals;
  uint16_t zDecimals;
};

void EdiFreeQalSubset(EdiQalSubset* subset);
