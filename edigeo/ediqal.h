// The quality (QAL) subset of a lot, written as it is built: its metafile "<lot><subset>.QAL"
// is opened at creation, each lineage (QLI) or up-to-dateness (QUP) descriptor becomes one
// block when assigned and is released at once, and a subset that received no block is deleted
// when inserted, leaving the lot without quality subset. Every call returns 1, or 0 after an
// "XXX_EDI" report; a refusal changes nothing.
#pragma once

#include <cstdint>

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

struct EdiLot;

struct EdiQalSubset {
  EdiSubsetHead head;
  unsigned long qliCount;  // QLI blocks written
  unsigned long qupCount;  // QUP blocks written
  uint16_t xyDecimals;
  uint16_t zDecimals;
};

struct EdiQli {
  char* id;
  EdiText source;          // SOU: producer and source
  EdiText collection;      // COL
  EdiText transformation;  // TRA
  EdiText history;         // HIS
  Pile references;         // EdiReference to elements of the data model
};

struct EdiQup {
  char* id;
  char* observed;    // ODA, absent when empty
  int updateType;    // UTY 0 to 3
  int permanence;    // ULO 1 or 2, 0 while unset
  char* updated;     // UDA
  double rate;       // RAT, -1.0 while unset
  char* validUntil;  // EDA
  Pile references;   // EdiReference
};

int EdiCreateQalSubset(const char* name, const char* id, const char* lotName, int charset,
                       uint16_t xyDecimals, uint16_t zDecimals, EdiQalSubset* subset);

int EdiCreateQli(const char* id, EdiQli* qli);
// The four texts with their charsets: an empty text takes charset 0, any other 1 to 12.
int EdiSetQliValues(const char* source, int sourceCharset, const char* collection,
                    int collectionCharset, const char* transformation, int transformationCharset,
                    const char* history, int historyCharset, EdiQli* qli);
int EdiAddQliMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQli* qli);
// Writes the QLI block and releases what the record owns; the record may be created anew.
int EdiAssignQliToQal(EdiQli* qli, EdiQalSubset* subset);

int EdiCreateQup(const char* id, EdiQup* qup);
// Dates are empty or 8 digits; a rate of -1.0 leaves the rate unset.
int EdiSetQupValues(const char* observed, int updateType, int permanence, const char* updated,
                    double rate, const char* validUntil, EdiQup* qup);
int EdiAddQupMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQup* qup);
int EdiAssignQupToQal(EdiQup* qup, EdiQalSubset* subset);

// Closes the QAL file; an empty one is deleted and the lot gets no quality subset.
int EdiInsertQalSubset(EdiQalSubset* subset, EdiLot* lot);

void EdiFreeQli(EdiQli* qli);
void EdiFreeQup(EdiQup* qup);
// Also closes and destroys the metafile of a subset that was never inserted.
void EdiFreeQalSubset(EdiQalSubset* subset);
