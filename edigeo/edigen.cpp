// GEN subset. Its coordinates take the dimension of the lot's GEO descriptor, which is why the
// GEO subset must be in the lot before the GEN subset can be written.
#include "edigeo/edigeo.h"

#include <string>

#include "edigeo/edicheck.h"
#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"
#include "edigeo/pile.h"

namespace {

int WriteDeg(MtflHandle metafile, const EdiDeg& deg, const EdiLot& lot) {
  const int dimension = lot.geo.descriptor.dimension;
  const auto xy = static_cast<int16_t>(lot.xyDecimals);
  const auto z = static_cast<int16_t>(lot.zDecimals);
  auto report = [&](int n) { return n == 219 ? EdiFail(n, deg.id) : EdiFail(n); };
  return EdiWriteBlock(
      metafile, EdiBlockDEG, deg.id, {218, 219, 222, 223}, report, [&](MtflBlock* b) {
        return (EdiAddFieldC("CM1", &deg.min, dimension, xy, z, b) || EdiFail(220)) &&
               (EdiAddFieldC("CM2", &deg.max, dimension, xy, z, b) || EdiFail(221));
      });
}

int WriteGse(MtflHandle metafile, const EdiGse& gse) {
  auto report = [&](int n) { return n == 225 ? EdiFail(n, gse.id) : EdiFail(n); };
  return EdiWriteBlock(
      metafile, EdiBlockGSE, gse.id, {224, 225, 229, 230}, report, [&](MtflBlock* b) {
        return (EdiAddEmptyField("INF", 'T', b) || EdiFail(226)) &&
               (EdiAddFieldN("STR", static_cast<uint32_t>(gse.structure), b) || EdiFail(227)) &&
               (EdiAddEmptyField("REG", 'A', b) || EdiFail(228));
      });
}

int WriteBlocks(EdiGenSubset* subset, const EdiLot& lot) {
  if (!WriteDeg(subset->head.metafile, subset->deg, lot)) return 0;
  for (uint32_t rank = 1; rank <= static_cast<uint32_t>(subset->gse.count); ++rank) {
    EdiGse gse{};
    PileGet(&subset->gse, rank, &gse);
    if (!WriteGse(subset->head.metafile, gse)) return 0;
  }
  return 1;
}

// The subset can no longer be written: its metafile goes, and the handle with it, so that the
// rank cannot name another file later.
int DropMetafile(EdiGenSubset* subset, int number) {
  if (subset->head.metafile != 0) MtflDestroy(subset->head.metafile);
  subset->head.metafile = 0;
  return EdiFail(number);
}

}  // namespace

int EdiCreateGenSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGenSubset* subset) {
  const char* n = EdiShow(name);
  const char* l = EdiShow(lotName);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(202);
    case EdiSubsetBadName: return EdiFail(203, n, l);
    case EdiSubsetBadId: return EdiFail(204, n, l, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(205, n, l);
    default: return EdiFail(206, n, l);
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "GEN", charset, false, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(207, n, l, file.c_str());
    default: return EdiFail(208, n, l, file.c_str());
  }
  *subset = EdiGenSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  PileInit(&subset->gse, sizeof(EdiGse));
  return 1;
}

int EdiCreateDeg(const char* id, EdiDeg* deg) {
  if (!EdiHasExchange()) return EdiFail(233);
  if (!EdiCheckIdentifier(id)) return EdiFail(234, EdiShow(id));
  *deg = EdiDeg{};
  deg->id = EdiCopyText(id);
  return 1;
}

int EdiSetDegMin(const EdiPoint* point, EdiDeg* deg) {
  if (!EdiHasExchange()) return EdiFail(241);
  if (deg->id == nullptr) return EdiFail(242);
  if (deg->hasMin) return EdiFail(243);
  deg->min = *point;
  deg->hasMin = 1;
  return 1;
}

int EdiSetDegMax(const EdiPoint* point, EdiDeg* deg) {
  if (!EdiHasExchange()) return EdiFail(244);
  if (deg->id == nullptr) return EdiFail(245);
  if (deg->hasMax) return EdiFail(246);
  deg->max = *point;
  deg->hasMax = 1;
  return 1;
}

int EdiAssignDegToGen(EdiDeg* deg, EdiGenSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(235);
  if (subset->head.id == nullptr) return EdiFail(236);
  if (subset->hasDeg) return EdiFail(237);
  if (deg->id == nullptr) return EdiFail(238);
  if (!deg->hasMin) return EdiFail(239);
  if (!deg->hasMax) return EdiFail(240);
  subset->deg = *deg;
  subset->hasDeg = 1;
  *deg = EdiDeg{};
  return 1;
}

int EdiCreateGse(const char* id, EdiGse* gse) {
  if (!EdiHasExchange()) return EdiFail(247);
  if (!EdiCheckIdentifier(id)) return EdiFail(248, EdiShow(id));
  *gse = EdiGse{};
  gse->id = EdiCopyText(id);
  return 1;
}

int EdiSetGseStructure(int structure, EdiGse* gse) {
  if (!EdiHasExchange()) return EdiFail(258);
  if (gse->id == nullptr) return EdiFail(259);
  if (gse->structure != 0) return EdiFail(260);
  if (!EdiCheckElementType(structure)) return EdiFail(261);
  gse->structure = structure;
  return 1;
}

int EdiAssignGseToGen(EdiGse* gse, EdiGenSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(249);
  if (subset->head.id == nullptr) return EdiFail(250);
  if (gse->id == nullptr) return EdiFail(252);
  if (gse->structure == 0) return EdiFail(253);
  if (PilePush(&subset->gse, gse) == 0) return EdiFail(251);
  *gse = EdiGse{};
  return 1;
}

int EdiInsertGenSubset(EdiGenSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(209);
  if (lot->id == nullptr) return EdiFail(210);
  if (lot->hasGen) return EdiFail(211);
  if (!lot->hasGeo) return EdiFail(212);
  if (subset->head.id == nullptr) return EdiFail(213);
  if (!subset->hasDeg) return DropMetafile(subset, 215);
  int charset = 0;
  switch (EdiOpenSubsetFile(&subset->head.metafile, &charset)) {
    case EdiFileDone: break;
    case EdiFileOpen: return DropMetafile(subset, 216);
    default: return EdiFail(217);
  }
  if (!WriteBlocks(subset, *lot)) {
    EdiAbandonSubsetFile(&subset->head.metafile);
    return 0;
  }
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(231);
    default: return EdiFail(232);
  }
  lot->gen = *subset;
  lot->hasGen = 1;
  *subset = EdiGenSubset{};
  return 1;
}

void EdiFreeDeg(EdiDeg* deg) {
  EdiFree(deg->id);
  *deg = EdiDeg{};
}

void EdiFreeGenSubset(EdiGenSubset* subset) {
  if (subset->head.id == nullptr) return;
  EdiGse gse{};
  while (PilePopFront(&subset->gse, &gse) >= 0) EdiFree(gse.id);
  if (subset->hasDeg) EdiFreeDeg(&subset->deg);
  EdiFree(subset->head.id);
  *subset = EdiGenSubset{};
}
