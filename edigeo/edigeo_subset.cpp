// GEO subset. Values of the descriptor are only ever added, never changed, so each setter
// refuses a value that is present already before it looks at the new one.
#include "edigeo/edigeo.h"

#include <cstring>
#include <string>

#include "edigeo/edicheck.h"
#include "edigeo/edicodes.h"
#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"

namespace {

// A listed code is at most 13 characters once its trailing blanks are dropped.
void CopyCode(const char* code, char (&out)[14]) {
  std::size_t length = std::strlen(code);
  while (length > 0 && EdiIsBlank(code[length - 1])) --length;
  if (length > sizeof out - 1) length = sizeof out - 1;
  std::memcpy(out, code, length);
  out[length] = '\0';
}

int CheckUnit(const char* unit) { return unit != nullptr && EdiCheckUnit(unit); }
int CheckCode(const char* code) { return code != nullptr && EdiCheckCrsCode(code); }

const char* ReferenceWord(int type) {
  static const char* const words[] = {"CAR", "GEO", "MAP"};
  return words[type - 1];
}

int WriteGeoBlock(MtflHandle metafile, int charset, const EdiGeoDescriptor& d) {
  const EdiText altimetricCode{const_cast<char*>(d.altimetricCode), 0};
  const bool altitude = d.altitudeUse == 1;
  auto report = [&](int n) { return n == 113 ? EdiFail(n, d.id) : EdiFail(n); };
  return EdiWriteBlock(
      metafile, EdiBlockGEO, d.id, {112, 113, 124, 125}, report, [&](MtflBlock* b) {
        return (EdiAddFieldA("RET", ReferenceWord(d.referenceType), b) || EdiFail(114)) &&
               (EdiAddEmptyField("REN", 'T', b) || EdiFail(115)) &&
               (EdiAddFieldA("REL", d.crsCode, b) || EdiFail(116)) &&
               (EdiAddFieldN("DIM", static_cast<uint32_t>(d.dimension), b) || EdiFail(117)) &&
               (EdiAddFieldN("ALS", static_cast<uint32_t>(d.altitudeUse), b) || EdiFail(118)) &&
               (!altitude || ((EdiAddFieldN("ALT", static_cast<uint32_t>(d.altimetricType), b) ||
                               EdiFail(119)) &&
                              (EdiAddFieldT("ALN", &altimetricCode, charset, b) || EdiFail(120)) &&
                              (EdiAddFieldA("ALL", d.altimetricCode, b) || EdiFail(121)))) &&
               (EdiAddFieldT("UNH", &d.planimetricUnit, charset, b) || EdiFail(122)) &&
               (d.dimension != 3 || EdiAddFieldT("UNV", &d.altimetricUnit, charset, b) ||
                EdiFail(123));
      });
}

}  // namespace

int EdiCreateGeoSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGeoSubset* subset) {
  const char* n = EdiShow(name);
  const char* l = EdiShow(lotName);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(98);
    case EdiSubsetBadName: return EdiFail(99, n, l);
    case EdiSubsetBadId: return EdiFail(100, n, l, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(101, n, l);
    default: return EdiFail(102, n, l);
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "GEO", charset, false, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(103, n, l, file.c_str());
    default: return EdiFail(104, n, l, file.c_str());
  }
  *subset = EdiGeoSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  return 1;
}

int EdiCreateGeoDescriptor(const char* id, EdiGeoDescriptor* descriptor) {
  if (!EdiHasExchange()) return EdiFail(142);
  if (!EdiCheckIdentifier(id)) return EdiFail(143, EdiShow(id));
  *descriptor = EdiGeoDescriptor{};
  descriptor->id = EdiCopyText(id);
  return 1;
}

int EdiSetGeoReferenceType(int referenceType, int dimension, int altitudeUse, EdiGeoDescriptor* d) {
  if (!EdiHasExchange()) return EdiFail(156);
  if (d->id == nullptr) return EdiFail(157);
  if (d->referenceType != 0) return EdiFail(158);
  if (d->dimension != 0) return EdiFail(159);
  if (d->altitudeUse != 0) return EdiFail(160);
  if (!EdiCheckReferenceType(referenceType)) return EdiFail(161);
  if (!EdiCheckDimension(dimension)) return EdiFail(162);
  if (!EdiCheckOneOrTwo(altitudeUse)) return EdiFail(163);
  d->referenceType = referenceType;
  d->dimension = dimension;
  d->altitudeUse = altitudeUse;
  return 1;
}

int EdiSetGeoCrsCode(const char* code, const char* unit, int unitCharset, EdiGeoDescriptor* d) {
  if (!EdiHasExchange()) return EdiFail(164);
  if (d->id == nullptr) return EdiFail(165);
  if (d->referenceType == 0) return EdiFail(166);
  if (d->dimension == 0) return EdiFail(167);
  if (d->altitudeUse == 0) return EdiFail(168);
  if (d->crsCode[0] != '\0') return EdiFail(169);
  if (d->planimetricUnit.text != nullptr) return EdiFail(170);
  if (!CheckCode(code)) return EdiFail(171);
  if (!CheckUnit(unit)) return EdiFail(172);
  if (!EdiCharsetIsValid(unitCharset)) return EdiFail(173);
  CopyCode(code, d->crsCode);
  d->planimetricUnit = EdiText{EdiCopyText(unit), unitCharset};
  return 1;
}

int EdiSetGeoAltimetricCode(int altimetricType, const char* code, const char* unit, int unitCharset,
                            EdiGeoDescriptor* d) {
  if (!EdiHasExchange()) return EdiFail(174);
  if (d->id == nullptr) return EdiFail(175);
  if (d->referenceType == 0) return EdiFail(176);
  if (d->dimension == 0) return EdiFail(177);
  if (d->altitudeUse == 0) return EdiFail(178);
  if (d->altitudeUse == 2) return EdiFail(179);
  if (d->altimetricType != 0) return EdiFail(180);
  if (d->altimetricCode[0] != '\0') return EdiFail(181);
  if (d->altimetricUnit.text != nullptr) return EdiFail(182);
  if (!EdiCheckOneOrTwo(altimetricType)) return EdiFail(183);
  if (!CheckCode(code)) return EdiFail(184);
  if (!CheckUnit(unit)) return EdiFail(185);
  if (!EdiCharsetIsValid(unitCharset)) return EdiFail(186);
  d->altimetricType = altimetricType;
  CopyCode(code, d->altimetricCode);
  d->altimetricUnit = EdiText{EdiCopyText(unit), unitCharset};
  return 1;
}

int EdiAssignGeoDescriptorToGeo(EdiGeoDescriptor* d, EdiGeoSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(144);
  if (subset->head.id == nullptr) return EdiFail(145);
  if (subset->hasDescriptor) return EdiFail(146);
  if (d->id == nullptr) return EdiFail(147);
  if (d->referenceType == 0) return EdiFail(148);
  if (d->crsCode[0] == '\0') return EdiFail(149);
  if (d->dimension == 0) return EdiFail(150);
  if (d->altitudeUse == 0) return EdiFail(151);
  if (d->altitudeUse == 1 && d->altimetricType == 0) return EdiFail(152);
  if (d->altitudeUse == 1 && d->altimetricCode[0] == '\0') return EdiFail(153);
  if (d->planimetricUnit.text == nullptr) return EdiFail(154);
  if (d->dimension == 3 && d->altimetricUnit.text == nullptr) return EdiFail(155);
  subset->descriptor = *d;
  subset->hasDescriptor = 1;
  *d = EdiGeoDescriptor{};
  return 1;
}

int EdiInsertGeoSubset(EdiGeoSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(105);
  if (lot->id == nullptr) return EdiFail(106);
  if (lot->hasGeo) return EdiFail(107);
  if (subset->head.id == nullptr) return EdiFail(108);
  if (!subset->hasDescriptor) return EdiFail(109);
  int charset = 0;
  switch (EdiOpenSubsetFile(&subset->head.metafile, &charset)) {
    case EdiFileDone: break;
    case EdiFileOpen: return EdiFail(110);
    default: return EdiFail(111);
  }
  if (!WriteGeoBlock(subset->head.metafile, charset, subset->descriptor)) {
    EdiAbandonSubsetFile(&subset->head.metafile);
    return 0;
  }
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(140);
    default: return EdiFail(141);
  }
  lot->geo = *subset;
  lot->hasGeo = 1;
  *subset = EdiGeoSubset{};
  return 1;
}

void EdiFreeGeoDescriptor(EdiGeoDescriptor* descriptor) {
  EdiFree(descriptor->id);
  EdiFreeText(&descriptor->planimetricUnit);
  EdiFreeText(&descriptor->altimetricUnit);
  *descriptor = EdiGeoDescriptor{};
}

void EdiFreeGeoSubset(EdiGeoSubset* subset) {
  if (subset->hasDescriptor) EdiFreeGeoDescriptor(&subset->descriptor);
  EdiFree(subset->head.id);
  *subset = EdiGeoSubset{};
}
