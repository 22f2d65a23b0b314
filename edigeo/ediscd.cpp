// SCD subset: creation and insertion, which opens the metafile and closes it again.
#include "edigeo/ediscd.h"

#include <string>

#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisubset.h"

int EdiCreateScdSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiScdSubset* subset) {
  const char* n = EdiShow(name);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(754);
    case EdiSubsetBadName: return EdiFail(755, n);
    case EdiSubsetBadId: return EdiFail(756, n, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(757, n);
    default: return EdiFail(758, n, EdiShow(lotName));
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "SCD", charset, false, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(759, n, file.c_str());
    default: return EdiFail(760, n, file.c_str());
  }
  *subset = EdiScdSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  return 1;
}

int EdiInsertScdSubset(EdiScdSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(761);
  if (lot->id == nullptr) return EdiFail(762);
  if (lot->hasScd) return EdiFail(763);
  if (subset->head.id == nullptr) return EdiFail(764);
  int charset = 0;
  switch (EdiOpenSubsetFile(&subset->head.metafile, &charset)) {
    case EdiFileDone: break;
    case EdiFileOpen: return EdiFail(765);
    default: return EdiFail(766);
  }
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(840);
    default: return EdiFail(841);
  }
  lot->scd = *subset;
  lot->hasScd = 1;
  *subset = EdiScdSubset{};
  return 1;
}

void EdiFreeScdSubset(EdiScdSubset* subset) {
  EdiFree(subset->head.id);
  *subset = EdiScdSubset{};
}
