// SCD descriptors: construction, values set once, reference lists, assignment. A descriptor
// copied into the subset takes its texts and lists along, so the caller's record is cleared.
#include "edigeo/ediscd.h"

#include <cstring>

#include "edigeo/edicheck.h"
#include "edigeo/edimsg.h"
#include "edigeo/ediref.h"

namespace {

bool IsFormat(char format) { return format != '\0' && std::strchr("ADEINPRT", format); }

// An object reference with its occurrence count (not checked): numbers as EdiAddReference.
int AddObjectRef(int first, bool constructed, const char* lot, const char* subset, int type,
                 const char* block, int32_t occurrences, Pile* list) {
  if (!EdiHasExchange()) return EdiFail(first);
  if (!constructed) return EdiFail(first + 1);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(first + 2, part, lot, subset, block);
  EdiObjectRef entry{EdiCopyReference(lot, subset, type, block), occurrences};
  if (PilePush(list, &entry) == 0) {
    EdiFreeReference(&entry.reference);
    return EdiFail(first + 6);
  }
  return 1;
}

void ClearObjectRefs(Pile* list) {
  EdiObjectRef entry{};
  while (PilePopFront(list, &entry) >= 0) EdiFreeReference(&entry.reference);
}

// Appends the descriptor to the subset's list and clears the caller's record.
template <typename T>
int Hand(T* descriptor, Pile* list, int full) {
  if (PilePush(list, descriptor) == 0) return EdiFail(full);
  *descriptor = T{};
  return 1;
}

}  // namespace

int EdiCreateObj(const char* id, EdiObj* obj) {
  if (!EdiHasExchange()) return EdiFail(842);
  if (!EdiCheckIdentifier(id)) return EdiFail(843, EdiShow(id));
  *obj = EdiObj{};
  obj->id = EdiCopyText(id);
  PileInit(&obj->attributes, sizeof(EdiReference));
  PileInit(&obj->qualities, sizeof(EdiReference));
  return 1;
}

int EdiSetObjValues(const char* lot, const char* subset, int type, const char* block, int kind,
                    EdiObj* obj) {
  if (!EdiHasExchange()) return EdiFail(850);
  if (obj->id == nullptr) return EdiFail(851);
  if (obj->hasDictionary) return EdiFail(852);
  if (obj->kind != 0) return EdiFail(853);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(854, part, lot, subset, block);
  if (!EdiCheckObjectKind(kind)) return EdiFail(858);
  obj->dictionary = EdiCopyReference(lot, subset, type, block);
  obj->hasDictionary = 1;
  obj->kind = kind;
  return 1;
}

int EdiAddObjAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiObj* obj) {
  return EdiAddReference(859, obj->id != nullptr, lot, subset, type, block, &obj->attributes);
}

int EdiAddObjQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiObj* obj) {
  return EdiAddReference(866, obj->id != nullptr, lot, subset, type, block, &obj->qualities);
}

int EdiAssignObjToScd(EdiObj* obj, EdiScdSubset* scd) {
  if (!EdiHasExchange()) return EdiFail(844);
  if (scd->head.id == nullptr) return EdiFail(845);
  if (obj->id == nullptr) return EdiFail(846);
  if (!obj->hasDictionary) return EdiFail(847);
  if (obj->kind == 0) return EdiFail(848);
  return Hand(obj, &scd->obj, 849);
}

int EdiCreatePge(const char* id, EdiPge* pge) {
  if (!EdiHasExchange()) return EdiFail(873);
  if (!EdiCheckIdentifier(id)) return EdiFail(874, EdiShow(id));
  *pge = EdiPge{};
  pge->id = EdiCopyText(id);
  return 1;
}

int EdiSetPgeNature(int nature, EdiPge* pge) {
  if (!EdiHasExchange()) return EdiFail(880);
  if (pge->id == nullptr) return EdiFail(881);
  if (pge->nature != 0) return EdiFail(882);
  if (!EdiCheckReferenceType(nature)) return EdiFail(883);
  pge->nature = nature;
  return 1;
}

int EdiAssignPgeToScd(EdiPge* pge, EdiScdSubset* scd) {
  if (!EdiHasExchange()) return EdiFail(875);
  if (scd->head.id == nullptr) return EdiFail(876);
  if (pge->id == nullptr) return EdiFail(877);
  if (pge->nature == 0) return EdiFail(878);
  return Hand(pge, &scd->pge, 879);
}

int EdiCreateAtt(const char* id, char format, EdiAtt* att) {
  if (!EdiHasExchange()) return EdiFail(898);
  if (!EdiCheckIdentifier(id)) return EdiFail(899, EdiShow(id));
  if (!IsFormat(format)) return EdiFail(900, format);
  *att = EdiAtt{};
  att->id = EdiCopyText(id);
  att->format = format;
  return 1;
}

int EdiSetAttValues(const char* lot, const char* subset, int type, const char* block,
                    uint32_t maxDigits, uint32_t decimals, uint32_t exponentDigits, EdiAtt* att) {
  using Count = unsigned long;
  if (!EdiHasExchange()) return EdiFail(910);
  if (att->id == nullptr) return EdiFail(911);
  if (att->hasDictionary) return EdiFail(912);
  if (att->hasMaxDigits) return EdiFail(913);
  if (att->hasDecimals) return EdiFail(914);
  if (att->hasExponentDigits) return EdiFail(915);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(916, part, lot, subset, block);
  if (maxDigits == 0) return EdiFail(920, Count{maxDigits});
  const bool real = att->format == 'R' || att->format == 'E';
  if (real && decimals >= maxDigits) return EdiFail(921, Count{maxDigits}, Count{decimals});
  if (att->format == 'E') {
    if (exponentDigits == 0) return EdiFail(922, Count{exponentDigits});
    if (exponentDigits >= maxDigits) return EdiFail(923, Count{maxDigits}, Count{exponentDigits});
  }
  att->dictionary = EdiCopyReference(lot, subset, type, block);
  att->hasDictionary = 1;
  att->maxDigits = maxDigits;
  att->decimals = decimals;
  att->exponentDigits = exponentDigits;
  att->hasMaxDigits = att->hasDecimals = att->hasExponentDigits = 1;
  return 1;
}

int EdiAssignAttToScd(EdiAtt* att, EdiScdSubset* scd) {
  if (!EdiHasExchange()) return EdiFail(901);
  if (scd->head.id == nullptr) return EdiFail(902);
  if (att->id == nullptr) return EdiFail(903);
  if (!IsFormat(att->format)) return EdiFail(904);
  if (!att->hasDictionary) return EdiFail(905);
  if (!att->hasMaxDigits) return EdiFail(906);
  const bool real = att->format == 'R' || att->format == 'E';
  if (real && !att->hasDecimals) return EdiFail(907);
  if (att->format == 'E' && !att->hasExponentDigits) return EdiFail(908);
  return Hand(att, &scd->att, 909);
}

int EdiCreateAss(const char* id, EdiAss* ass) {
  if (!EdiHasExchange()) return EdiFail(985);
  if (!EdiCheckIdentifier(id)) return EdiFail(986, EdiShow(id));
  *ass = EdiAss{};
  ass->id = EdiCopyText(id);
  PileInit(&ass->objects, sizeof(EdiObjectRef));
  PileInit(&ass->attributes, sizeof(EdiReference));
  PileInit(&ass->qualities, sizeof(EdiReference));
  return 1;
}

int EdiSetAssValues(const char* lot, const char* subset, int type, const char* block,
                    int32_t minimum, int32_t maximum, EdiAss* ass) {
  if (!EdiHasExchange()) return EdiFail(994);
  if (ass->id == nullptr) return EdiFail(995);
  if (ass->hasDictionary) return EdiFail(996);
  if (ass->hasMinimum) return EdiFail(997);
  if (ass->hasMaximum) return EdiFail(998);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(999, part, lot, subset, block);
  ass->dictionary = EdiCopyReference(lot, subset, type, block);
  ass->hasDictionary = 1;
  ass->minimum = minimum;
  ass->maximum = maximum;
  ass->hasMinimum = ass->hasMaximum = 1;
  return 1;
}

int EdiAddAssObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiAss* ass) {
  return AddObjectRef(1003, ass->id != nullptr, lot, subset, type, block, occurrences,
                      &ass->objects);
}

int EdiAddAssAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiAss* ass) {
  return EdiAddReference(1010, ass->id != nullptr, lot, subset, type, block, &ass->attributes);
}

int EdiAddAssQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiAss* ass) {
  return EdiAddReference(1017, ass->id != nullptr, lot, subset, type, block, &ass->qualities);
}

int EdiAssignAssToScd(EdiAss* ass, EdiScdSubset* scd) {
  if (!EdiHasExchange()) return EdiFail(987);
  if (scd->head.id == nullptr) return EdiFail(988);
  if (ass->id == nullptr) return EdiFail(989);
  if (!ass->hasDictionary) return EdiFail(990);
  if (!ass->hasMinimum) return EdiFail(991);
  if (!ass->hasMaximum) return EdiFail(992);
  return Hand(ass, &scd->ass, 993);
}

int EdiCreateRel(const char* id, EdiRel* rel) {
  if (!EdiHasExchange()) return EdiFail(1024);
  if (!EdiCheckIdentifier(id)) return EdiFail(1025, EdiShow(id));
  *rel = EdiRel{};
  rel->id = EdiCopyText(id);
  PileInit(&rel->objects, sizeof(EdiObjectRef));
  PileInit(&rel->attributes, sizeof(EdiReference));
  PileInit(&rel->qualities, sizeof(EdiReference));
  return 1;
}

int EdiSetRelValues(int kind, int32_t minimum, int32_t maximum, EdiRel* rel) {
  if (!EdiHasExchange()) return EdiFail(1033);
  if (rel->id == nullptr) return EdiFail(1034);
  if (rel->kind != 0) return EdiFail(1035);
  if (rel->hasMinimum) return EdiFail(1036);
  if (rel->hasMaximum) return EdiFail(1037);
  if (!EdiCheckRelationKind(kind)) return EdiFail(1038);
  rel->kind = kind;
  rel->minimum = minimum;
  rel->maximum = maximum;
  rel->hasMinimum = rel->hasMaximum = 1;
  return 1;
}

int EdiAddRelObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiRel* rel) {
  return AddObjectRef(1039, rel->id != nullptr, lot, subset, type, block, occurrences,
                      &rel->objects);
}

int EdiAddRelAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiRel* rel) {
  return EdiAddReference(1046, rel->id != nullptr, lot, subset, type, block, &rel->attributes);
}

int EdiAddRelQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiRel* rel) {
  return EdiAddReference(1053, rel->id != nullptr, lot, subset, type, block, &rel->qualities);
}

int EdiAssignRelToScd(EdiRel* rel, EdiScdSubset* scd) {
  if (!EdiHasExchange()) return EdiFail(1026);
  if (scd->head.id == nullptr) return EdiFail(1027);
  if (rel->id == nullptr) return EdiFail(1028);
  if (rel->kind == 0) return EdiFail(1029);
  if (!rel->hasMinimum) return EdiFail(1030);
  if (!rel->hasMaximum) return EdiFail(1031);
  return Hand(rel, &scd->rel, 1032);
}

void EdiFreeObj(EdiObj* obj) {
  EdiFree(obj->id);
  EdiFreeReference(&obj->dictionary);
  EdiClearReferences(&obj->attributes);
  EdiClearReferences(&obj->qualities);
  *obj = EdiObj{};
}

void EdiFreePge(EdiPge* pge) {
  EdiFree(pge->id);
  *pge = EdiPge{};
}

void EdiFreeAtt(EdiAtt* att) {
  EdiFree(att->id);
  EdiFreeReference(&att->dictionary);
  *att = EdiAtt{};
}

void EdiFreeAss(EdiAss* ass) {
  EdiFree(ass->id);
  EdiFreeReference(&ass->dictionary);
  ClearObjectRefs(&ass->objects);
  EdiClearReferences(&ass->attributes);
  EdiClearReferences(&ass->qualities);
  *ass = EdiAss{};
}

void EdiFreeRel(EdiRel* rel) {
  EdiFree(rel->id);
  ClearObjectRefs(&rel->objects);
  EdiClearReferences(&rel->attributes);
  EdiClearReferences(&rel->qualities);
  *rel = EdiRel{};
}
