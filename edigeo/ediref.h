// References to blocks as the SCD, QAL and VEC builders take them: four parts checked in one
// fixed order, copied into an EdiReference the record owns, and lists of such references.
// The checks report nothing; the adding routine reports through the caller's message numbers.
// Internal to the builder's modules.
#pragma once

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

// The part of a reference that a check refused, in check order.
enum EdiReferencePart : int {
  EdiReferenceGood = 0,
  EdiReferenceLot,
  EdiReferenceSubset,
  EdiReferenceType,  // outside 1 to 29, or not the type the caller needs
  EdiReferenceBlock,
};

EdiReferencePart EdiCheckReference(const char* lot, const char* subset, int type,
                                   const char* block);

// Reports message `first` + part - 1 for a refused part, with the refused identifier for the
// lot, subset and block parts. Returns 0.
int EdiFailReference(int first, EdiReferencePart part, const char* lot, const char* subset,
                     const char* block);

EdiReference EdiCopyReference(const char* lot, const char* subset, int type, const char* block);

// The add-a-reference family: messages `first` (no exchange), `first` + 1 (record not
// constructed), `first` + 2 to + 5 (the four parts), `first` + 6 (the list refused the entry).
int EdiAddReference(int first, bool constructed, const char* lot, const char* subset, int type,
                    const char* block, Pile* list);

// Frees every reference of a list of EdiReference and empties it.
void EdiClearReferences(Pile* list);

// Adds one P field per reference of the list; `report` gets the rank of a refused one.
template <typename Report>
int EdiAddReferenceFields(const char* code, Pile* list, MtflBlock* block, Report report) {
  for (uint32_t rank = 1; rank <= static_cast<uint32_t>(list->count); ++rank) {
    EdiReference reference{};
    PileGet(list, rank, &reference);
    if (!EdiAddFieldP(code, &reference, block)) return report(static_cast<unsigned long>(rank));
  }
  return 1;
}
