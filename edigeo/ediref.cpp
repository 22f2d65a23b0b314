// Reference parts share the identifier check of every other identifier of the exchange.
#include "edigeo/ediref.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "edigeo/edimsg.h"

EdiReferencePart EdiCheckReference(const char* lot, const char* subset, int type,
                                   const char* block) {
  if (!EdiCheckIdentifier(lot)) return EdiReferenceLot;
  if (!EdiCheckIdentifier(subset)) return EdiReferenceSubset;
  if (type < 1 || type > 29) return EdiReferenceType;
  if (!EdiCheckIdentifier(block)) return EdiReferenceBlock;
  return EdiReferenceGood;
}

int EdiFailReference(int first, EdiReferencePart part, const char* lot, const char* subset,
                     const char* block) {
  const int number = first + part - 1;
  switch (part) {
    case EdiReferenceLot: return EdiFail(number, EdiShow(lot));
    case EdiReferenceSubset: return EdiFail(number, EdiShow(subset));
    case EdiReferenceBlock: return EdiFail(number, EdiShow(block));
    default: return EdiFail(number);
  }
}

EdiReference EdiCopyReference(const char* lot, const char* subset, int type, const char* block) {
  // The three texts share one allocation, which the first text present starts: an element
  // holds a reference per attribute value and link, made and freed by the million.
  const char* texts[] = {lot, subset, block};
  std::size_t sizes[3] = {};
  std::size_t total = 0;
  for (int i = 0; i < 3; ++i)
    if (texts[i] != nullptr) total += sizes[i] = std::strlen(texts[i]) + 1;
  EdiReference reference{nullptr, nullptr, type, nullptr};
  if (total == 0) return reference;
  auto* storage = static_cast<char*>(std::malloc(total));
  if (storage == nullptr) throw std::bad_alloc();
  char** copies[] = {&reference.lot, &reference.subset, &reference.block};
  for (int i = 0; i < 3; ++i) {
    if (texts[i] == nullptr) continue;
    std::memcpy(storage, texts[i], sizes[i]);
    *copies[i] = storage;
    storage += sizes[i];
  }
  return reference;
}

int EdiAddReference(int first, bool constructed, const char* lot, const char* subset, int type,
                    const char* block, Pile* list) {
  if (!EdiHasExchange()) return EdiFail(first);
  if (!constructed) return EdiFail(first + 1);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(first + 2, part, lot, subset, block);
  EdiReference reference = EdiCopyReference(lot, subset, type, block);
  if (PilePush(list, &reference) == 0) {
    EdiFreeReference(&reference);
    return EdiFail(first + 6);
  }
  return 1;
}

void EdiClearReferences(Pile* list) {
  EdiReference reference{};
  while (PilePopFront(list, &reference) >= 0) EdiFreeReference(&reference);
}
