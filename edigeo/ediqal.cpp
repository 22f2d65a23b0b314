// QAL subset. Its metafile stays open from creation to insertion, so a QLI or QUP is on disk as
// soon as it is assigned; a block that could not be written leaves the descriptor as it was,
// for the caller to release or try again.
#include "edigeo/edigeo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "edigeo/edicheck.h"
#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/ediref.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"

namespace {

constexpr double RateUnset = -1.0;

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// An empty text goes with charset 0, any other with a charset of its own.
bool CharsetFits(const char* text, int charset) {
  return IsEmpty(text) ? charset == 0 : EdiCharsetIsValid(charset) != 0;
}

bool IsDate(const char* date) { return IsEmpty(date) || EdiCheckD(date, std::strlen(date)); }

char* CopyDate(const char* date) { return IsEmpty(date) ? nullptr : EdiCopyText(date); }

int MetafileCharset(const EdiQalSubset* subset, int* charset) {
  return MtflCharset(subset->head.metafile, charset) && *charset != 0;
}

int WriteQli(EdiQalSubset* subset, int charset, EdiQli* qli) {
  auto report = [&](int n) { return n == 284 ? EdiFail(n, qli->id) : EdiFail(n); };
  auto count = static_cast<uint32_t>(qli->references.count);
  return EdiWriteBlock(
      subset->head.metafile, EdiBlockQLI, qli->id, {283, 284, 292, 293}, report, [&](MtflBlock* b) {
        return (EdiAddFieldT("SOU", &qli->source, charset, b) || EdiFail(285)) &&
               (EdiAddFieldT("COL", &qli->collection, charset, b) || EdiFail(286)) &&
               (EdiAddFieldT("TRA", &qli->transformation, charset, b) || EdiFail(287)) &&
               (EdiAddFieldT("HIS", &qli->history, charset, b) || EdiFail(288)) &&
               (EdiAddFieldN("COC", count, b) || EdiFail(289)) &&
               EdiAddReferenceFields("COP", &qli->references, b,
                                     [](unsigned long rank) { return EdiFail(291, rank); });
      });
}

int AddDate(const char* code, const char* date, MtflBlock* b) {
  return IsEmpty(date) ? EdiAddEmptyField(code, 'D', b) : EdiAddFieldD(code, date, b);
}

int WriteQup(EdiQalSubset* subset, EdiQup* qup) {
  auto report = [&](int n) { return n == 318 ? EdiFail(n, qup->id) : EdiFail(n); };
  auto count = static_cast<uint32_t>(qup->references.count);
  return EdiWriteBlock(
      subset->head.metafile, EdiBlockQUP, qup->id, {317, 318, 328, 329}, report, [&](MtflBlock* b) {
        return (AddDate("ODA", qup->observed, b) || EdiFail(319)) &&
               (EdiAddFieldN("UTY", static_cast<uint32_t>(qup->updateType), b) || EdiFail(320)) &&
               (EdiAddFieldN("ULO", static_cast<uint32_t>(qup->permanence), b) || EdiFail(321)) &&
               (AddDate("UDA", qup->updated, b) || EdiFail(322)) &&
               ((qup->rate == RateUnset ? EdiAddEmptyField("RAT", 'R', b)
                                        : EdiAddFieldR("RAT", qup->rate, 4, b)) ||
                EdiFail(323)) &&
               (AddDate("EDA", qup->validUntil, b) || EdiFail(324)) &&
               (EdiAddFieldN("COC", count, b) || EdiFail(325)) &&
               EdiAddReferenceFields("COP", &qup->references, b,
                                     [](unsigned long rank) { return EdiFail(327, rank); });
      });
}

}  // namespace

int EdiCreateQalSubset(const char* name, const char* id, const char* lotName, int charset,
                       uint16_t xyDecimals, uint16_t zDecimals, EdiQalSubset* subset) {
  const char* n = EdiShow(name);
  const char* l = EdiShow(lotName);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(262);
    case EdiSubsetBadName: return EdiFail(263, n, l);
    case EdiSubsetBadId: return EdiFail(264, n, l, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(265, n, l);
    default: return EdiFail(266, n, l);
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "QAL", charset, true, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(267, n, l, file.c_str());
    case EdiSubsetNoCharset: return EdiFail(268, n, l, file.c_str());
    default: return EdiFail(269, n, l, file.c_str());
  }
  *subset = EdiQalSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  subset->xyDecimals = xyDecimals;
  subset->zDecimals = zDecimals;
  return 1;
}

int EdiCreateQli(const char* id, EdiQli* qli) {
  if (!EdiHasExchange()) return EdiFail(277);
  if (!EdiCheckIdentifier(id)) return EdiFail(278, EdiShow(id));
  *qli = EdiQli{};
  qli->id = EdiCopyText(id);
  PileInit(&qli->references, sizeof(EdiReference));
  return 1;
}

int EdiSetQliValues(const char* source, int sourceCharset, const char* collection,
                    int collectionCharset, const char* transformation, int transformationCharset,
                    const char* history, int historyCharset, EdiQli* qli) {
  if (!EdiHasExchange()) return EdiFail(294);
  if (qli->id == nullptr) return EdiFail(295);
  if (qli->source.text != nullptr) return EdiFail(296);
  if (qli->collection.text != nullptr) return EdiFail(297);
  if (qli->transformation.text != nullptr) return EdiFail(298);
  if (qli->history.text != nullptr) return EdiFail(299);
  if (!CharsetFits(source, sourceCharset)) return EdiFail(300);
  if (!CharsetFits(collection, collectionCharset)) return EdiFail(301);
  if (!CharsetFits(transformation, transformationCharset)) return EdiFail(302);
  if (!CharsetFits(history, historyCharset)) return EdiFail(303);
  // Empty texts are kept as empty copies: they count as set.
  qli->source = {EdiCopyText(EdiShow(source)), sourceCharset};
  qli->collection = {EdiCopyText(EdiShow(collection)), collectionCharset};
  qli->transformation = {EdiCopyText(EdiShow(transformation)), transformationCharset};
  qli->history = {EdiCopyText(EdiShow(history)), historyCharset};
  return 1;
}

int EdiAddQliMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQli* qli) {
  return EdiAddReference(304, qli->id != nullptr, lot, subset, type, block, &qli->references);
}

int EdiAssignQliToQal(EdiQli* qli, EdiQalSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(279);
  if (subset->head.id == nullptr) return EdiFail(280);
  if (qli->id == nullptr) return EdiFail(281);
  int charset = 0;
  if (!MetafileCharset(subset, &charset)) return EdiFail(282);
  if (!WriteQli(subset, charset, qli)) return 0;
  EdiFreeQli(qli);
  ++subset->qliCount;
  return 1;
}

int EdiCreateQup(const char* id, EdiQup* qup) {
  if (!EdiHasExchange()) return EdiFail(311);
  if (!EdiCheckIdentifier(id)) return EdiFail(312, EdiShow(id));
  *qup = EdiQup{};
  qup->id = EdiCopyText(id);
  qup->rate = RateUnset;
  PileInit(&qup->references, sizeof(EdiReference));
  return 1;
}

int EdiSetQupValues(const char* observed, int updateType, int permanence, const char* updated,
                    double rate, const char* validUntil, EdiQup* qup) {
  if (!EdiHasExchange()) return EdiFail(330);
  if (qup->id == nullptr) return EdiFail(331);
  if (qup->observed != nullptr) return EdiFail(332);
  if (qup->permanence != 0) return EdiFail(333);
  if (qup->updated != nullptr) return EdiFail(334);
  if (qup->rate != RateUnset) return EdiFail(335);
  if (qup->validUntil != nullptr) return EdiFail(336);
  if (!IsDate(observed)) return EdiFail(337, observed);
  if (!EdiCheckUpdateType(updateType)) return EdiFail(338);
  if (!EdiCheckOneOrTwo(permanence)) return EdiFail(339);
  if (!IsDate(updated)) return EdiFail(340, updated);
  if (!(rate == RateUnset || rate >= 0.0)) return EdiFail(341, rate);
  if (!IsDate(validUntil)) return EdiFail(342, validUntil);
  qup->observed = CopyDate(observed);
  qup->updateType = updateType;
  qup->permanence = permanence;
  qup->updated = CopyDate(updated);
  qup->rate = rate;
  qup->validUntil = CopyDate(validUntil);
  return 1;
}

int EdiAddQupMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQup* qup) {
  return EdiAddReference(343, qup->id != nullptr, lot, subset, type, block, &qup->references);
}

int EdiAssignQupToQal(EdiQup* qup, EdiQalSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(313);
  if (subset->head.id == nullptr) return EdiFail(314);
  if (qup->id == nullptr) return EdiFail(315);
  if (qup->permanence == 0) return EdiFail(316);
  if (!WriteQup(subset, qup)) return 0;
  EdiFreeQup(qup);
  ++subset->qupCount;
  return 1;
}

int EdiInsertQalSubset(EdiQalSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(270);
  if (lot->id == nullptr) return EdiFail(271);
  if (lot->hasQal) return EdiFail(272);
  if (subset->head.id == nullptr) return EdiFail(273);
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(274);
    default: return EdiFail(275);
  }
  if (subset->qliCount == 0 && subset->qupCount == 0) {
    const std::string file = std::string(lot->name) + subset->head.name + ".QAL";
    if (std::remove(file.c_str()) != 0) return EdiFail(276);
    EdiFreeQalSubset(subset);
    return 1;
  }
  lot->qal = *subset;
  lot->hasQal = 1;
  *subset = EdiQalSubset{};
  return 1;
}

void EdiFreeQli(EdiQli* qli) {
  EdiFree(qli->id);
  EdiFreeText(&qli->source);
  EdiFreeText(&qli->collection);
  EdiFreeText(&qli->transformation);
  EdiFreeText(&qli->history);
  EdiClearReferences(&qli->references);
  *qli = EdiQli{};
}

void EdiFreeQup(EdiQup* qup) {
  EdiFree(qup->id);
  EdiFree(qup->observed);
  EdiFree(qup->updated);
  EdiFree(qup->validUntil);
  EdiClearReferences(&qup->references);
  *qup = EdiQup{};
}

void EdiFreeQalSubset(EdiQalSubset* subset) {
  if (subset->head.metafile != 0) EdiAbandonSubsetFile(&subset->head.metafile);
  EdiFree(subset->head.id);
  *subset = EdiQalSubset{};
}
