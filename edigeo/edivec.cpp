// VEC subset: its metafile is open from creation to insertion and every element is written as
// one block when assigned. An element whose block could not be written keeps what it owns, so
// that the caller may release it or stop.
#include "edigeo/edivec.h"

#include <new>
#include <string>

#include "edigeo/edicheck.h"
#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/ediref.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"

namespace {

// Block types 24 to 28 in element type order.
constexpr int FirstElementBlock = EdiBlockPAR;

unsigned long* Counter(EdiVecSubset* subset, int type) {
  unsigned long* counters[] = {&subset->parCount, &subset->pnoCount, &subset->pfeCount,
                               &subset->feaCount, &subset->lnkCount};
  return counters[type - 1];
}

int AddPoint(const char* code, const EdiVecSubset& s, const EdiPoint& point, MtflBlock* b) {
  return EdiAddFieldC(code, &point, s.dimension, static_cast<int16_t>(s.xyDecimals),
                      static_cast<int16_t>(s.zDecimals), b);
}

int AddEmpty(std::initializer_list<std::pair<const char*, int>> fields, MtflBlock* b) {
  for (const auto& [code, message] : fields)
    if (!EdiAddEmptyField(code, 'C', b)) return EdiFail(message);
  return 1;
}

int AddGeometry(const EdiVecSubset& s, EdiElement* e, MtflBlock* b) {
  switch (e->type) {
    case EdiElementPAR: {
      auto count = static_cast<uint32_t>(e->points.count);
      if (!AddEmpty({{"CM1", 1091}, {"CM2", 1092}}, b)) return 0;
      if (!EdiAddFieldN("TYP", 1, b)) return EdiFail(1093);
      if (!EdiAddFieldN("PTC", count, b)) return EdiFail(1094);
      for (uint32_t rank = 1; rank <= count; ++rank) {
        EdiPoint point{};
        PileGet(&e->points, rank, &point);
        if (!AddPoint("COR", s, point, b)) return EdiFail(1096, static_cast<unsigned long>(rank));
      }
      return 1;
    }
    case EdiElementPNO: {
      EdiPoint point{};
      PileGet(&e->points, 1, &point);
      if (!EdiAddFieldN("TYP", static_cast<uint32_t>(e->nodeType), b)) return EdiFail(1097);
      return AddPoint("COR", s, point, b) || EdiFail(1099);
    }
    case EdiElementPFE: return AddEmpty({{"CM1", 1100}, {"CM2", 1101}}, b);
    case EdiElementFEA: return AddEmpty({{"CM1", 1102}, {"CM2", 1103}, {"REF", 1104}}, b);
    default: {
      auto count = static_cast<uint32_t>(e->components.count);
      if (!EdiAddFieldN("FTC", count, b)) return EdiFail(1105);
      for (uint32_t rank = 1; rank <= count; ++rank) {
        EdiComponent component{};
        PileGet(&e->components, rank, &component);
        const char sense[] = {component.sense, '\0'};
        const auto r = static_cast<unsigned long>(rank);
        if (!EdiAddFieldP("FTP", &component.reference, b)) return EdiFail(1107, r);
        if (component.sense != '?' && !EdiAddFieldA("SNS", sense, b)) return EdiFail(1108, r);
      }
      return 1;
    }
  }
}

int AddValue(const EdiAttributeValue& v, int charset, MtflBlock* b) {
  switch (v.format) {
    case 'A': return EdiAddFieldA("ATV", v.text, b);
    case 'D': return EdiAddFieldD("ATV", v.text, b);
    case 'E':
      return EdiAddFieldE("ATV", v.real, static_cast<int16_t>(v.decimals),
                          static_cast<int16_t>(v.exponentDigits), b);
    case 'I': return EdiAddFieldI("ATV", v.integer, b);
    case 'N': return EdiAddFieldN("ATV", v.natural, b);
    case 'P': return EdiAddFieldP("ATV", &v.reference, b);
    case 'R': return EdiAddFieldR("ATV", v.real, static_cast<int16_t>(v.decimals), b);
    default: {
      const EdiText text{v.text, v.charset};
      return EdiAddFieldT("ATV", &text, charset, b);
    }
  }
}

int AddAttributes(EdiElement* e, int charset, MtflBlock* b) {
  auto count = static_cast<uint32_t>(e->attributes.count);
  if (!EdiAddFieldN("ATC", count, b)) return EdiFail(1109);
  for (uint32_t rank = 1; rank <= count; ++rank) {
    EdiAttributeValue value{};
    PileGet(&e->attributes, rank, &value);
    const auto r = static_cast<unsigned long>(rank);
    if (!EdiAddFieldP("ATP", &value.att, b)) return EdiFail(1111, r);
    if (!AddValue(value, charset, b)) return EdiFail(1112, value.format, r);
  }
  return 1;
}

int AddQualities(EdiElement* e, MtflBlock* b) {
  return (EdiAddFieldN("QAC", static_cast<uint32_t>(e->qualities.count), b) || EdiFail(1113)) &&
         EdiAddReferenceFields("QAP", &e->qualities, b,
                               [](unsigned long rank) { return EdiFail(1115, rank); });
}

}  // namespace

int EdiCreateVecSubset(const char* name, const char* id, const char* lotName, int charset,
                       int dimension, uint16_t xyDecimals, uint16_t zDecimals,
                       EdiVecSubset* subset) {
  const char* n = EdiShow(name);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(1060);
    case EdiSubsetBadName: return EdiFail(1061, n);
    case EdiSubsetBadId: return EdiFail(1062, n, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(1063, n);
    default: return EdiFail(1064, n, EdiShow(lotName));
  }
  if (!EdiCheckDimension(dimension)) return EdiFail(1065, n);
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "VEC", charset, true, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(1066, n, file.c_str());
    case EdiSubsetNoCharset: return EdiFail(1067, n, file.c_str());
    default: return EdiFail(1068, n, file.c_str());
  }
  *subset = EdiVecSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  subset->dimension = dimension;
  subset->xyDecimals = xyDecimals;
  subset->zDecimals = zDecimals;
  return 1;
}

int EdiAssignElementToVec(EdiElement* element, EdiVecSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(1079);
  if (subset->head.id == nullptr) return EdiFail(1080);
  if (element->id == nullptr) return EdiFail(1081);
  if (!element->hasScd) return EdiFail(1082);
  if (element->type == EdiElementPNO) {
    if (element->nodeType == 0) return EdiFail(1083);
    if (element->points.count != 1) return EdiFail(1084);
  }
  if (element->type == EdiElementPAR && element->points.count < 2) return EdiFail(1085);
  if (element->type == EdiElementLNK && element->components.count < 2) return EdiFail(1086);
  int charset = 0;
  if (!MtflCharset(subset->head.metafile, &charset) || charset == 0) return EdiFail(1087);
  auto report = [&](int n) { return n == 1089 ? EdiFail(n, element->id) : EdiFail(n); };
  const int type = FirstElementBlock + element->type - 1;
  if (!EdiWriteBlock(subset->head.metafile, type, element->id, {1088, 1089, 1116, 1117}, report,
                     [&](MtflBlock* b) {
                       return (EdiAddFieldP("SCP", &element->scd, b) || EdiFail(1090)) &&
                              AddGeometry(*subset, element, b) &&
                              AddAttributes(element, charset, b) && AddQualities(element, b);
                     }))
    return 0;
  ++*Counter(subset, element->type);
  EdiFreeElement(element);
  return 1;
}

namespace {

int InsertVecSubset(EdiVecSubset* subset, EdiLot* lot, bool emptyAllowed) {
  if (!EdiHasExchange()) return EdiFail(1069);
  if (lot->id == nullptr) return EdiFail(1070);
  if (subset->head.id == nullptr) return EdiFail(1072);
  if (!emptyAllowed && subset->parCount + subset->pnoCount + subset->pfeCount + subset->feaCount +
                               subset->lnkCount ==
                           0)
    return EdiFail(1073);
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(1074);
    default: return EdiFail(1075);
  }
  // Only exhausted memory refuses the entry; like a text that cannot be copied, it has no
  // message of its own.
  if (PilePush(&lot->vec, subset) == 0) throw std::bad_alloc();
  *subset = EdiVecSubset{};
  return 1;
}

}  // namespace

int EdiInsertVecSubset(EdiVecSubset* subset, EdiLot* lot) {
  return InsertVecSubset(subset, lot, false);
}

int EdiInsertVecSubsetEvenEmpty(EdiVecSubset* subset, EdiLot* lot) {
  return InsertVecSubset(subset, lot, true);
}

void EdiFreeVecSubset(EdiVecSubset* subset) {
  if (subset->head.metafile != 0) EdiAbandonSubsetFile(&subset->head.metafile);
  EdiFree(subset->head.id);
  *subset = EdiVecSubset{};
}
