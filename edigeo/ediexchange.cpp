// Exchange, lots and the THF file. The exchange exists while the builder's FEIV header is
// registered; closing releases the header whatever happens, so that a failed close never
// leaves a half-ended exchange behind.
#include "edigeo/ediexchange.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edigeo/edicheck.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"
#include "edigeo/feiv.h"
#include "edigeo/pile.h"

namespace {

struct ExchangeState {
  EdiClock clock = nullptr;
};
ExchangeState state;

constexpr const char* HeaderName = "XXX_EDI";

void EndExchange() {
  FeivDeleteHeader(EdiHeaderRank());
  EdiSetHeaderRank(0);
}

// AUT, ADR and TRL: message numbers in check order, from `first`.
int SetGtsText(const char* text, int charset, EdiText EdiExchange::*member, int first,
               EdiExchange* exchange) {
  if (!EdiHasExchange()) return EdiFail(first);
  if (exchange->id == nullptr) return EdiFail(first + 1);
  EdiText& value = exchange->*member;
  if (value.text != nullptr) return EdiFail(first + 2);
  if (!EdiCharsetIsValid(charset)) return EdiFail(first + 3);
  value.text = EdiCopyText(text);
  value.charset = charset;
  return 1;
}

// The date of the close, year in full: 8 digits.
std::string CloseDate() {
  std::time_t now = state.clock != nullptr ? state.clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return date;
}

int WriteGts(const EdiExchange* exchange, int charset) {
  const EdiText version{const_cast<char*>("1.0"), EdiCharsetIrv};
  const EdiText info{exchange->info, EdiCharsetIrv};
  const std::string date = CloseDate();
  const auto lots = static_cast<uint32_t>(exchange->lots.count);
  auto report = [&](int n) { return n == 17 ? EdiFail(n, exchange->id) : EdiFail(n); };
  return EdiWriteBlock(
      exchange->thf, EdiBlockGTS, exchange->id, {16, 17, 32, 33}, report, [&](MtflBlock* b) {
        return (EdiAddFieldT("AUT", &exchange->author, charset, b) || EdiFail(18)) &&
               (EdiAddFieldT("ADR", &exchange->recipient, charset, b) || EdiFail(19)) &&
               (EdiAddFieldN("LOC", lots, b) || EdiFail(20)) &&
               (EdiAddEmptyField("VOC", 'N', b) || EdiFail(21)) &&
               (EdiAddFieldN("SEC", 7, b) || EdiFail(24)) &&
               (EdiAddEmptyField("RDI", 'T', b) || EdiFail(25)) &&
               (EdiAddFieldT("VER", &version, charset, b) || EdiFail(26)) &&
               (EdiAddFieldD("VDA", "19920801", b) || EdiFail(27)) &&
               (EdiAddFieldT("TRL", &exchange->transmission, charset, b) || EdiFail(28)) &&
               (EdiAddFieldN("EDN", 1, b) || EdiFail(29)) &&
               (EdiAddFieldD("TDA", date.c_str(), b) || EdiFail(30)) &&
               (EdiAddFieldT("INF", &info, charset, b) || EdiFail(31));
      });
}

int AddVecFields(EdiLot& lot, unsigned long rank, MtflBlock* b) {
  auto count = static_cast<uint32_t>(lot.vec.count);
  if (!EdiAddFieldN("GDC", count, b)) return EdiFail(49, rank);
  for (uint32_t i = 1; i <= count; ++i) {
    EdiVecSubset subset{};
    PileGet(&lot.vec, i, &subset);
    if (!EdiAddFieldA("GDN", subset.head.name, b)) return EdiFail(50, rank);
    if (!EdiAddFieldA("GDI", subset.head.id, b)) return EdiFail(51, rank);
  }
  return 1;
}

// A lot without QAL subset has an empty QAN field and no QAI field.
int AddQalFields(const EdiLot& lot, unsigned long rank, MtflBlock* b) {
  if (!lot.hasQal) return EdiAddEmptyField("QAN", 'A', b) || EdiFail(43, rank);
  return (EdiAddFieldA("QAN", lot.qal.head.name, b) || EdiFail(43, rank)) &&
         (EdiAddFieldA("QAI", lot.qal.head.id, b) || EdiFail(44, rank));
}

int WriteGtl(MtflHandle thf, EdiLot& lot, unsigned long rank) {
  auto report = [&](int n) { return n == 36 ? EdiFail(n, lot.id, rank) : EdiFail(n, rank); };
  return EdiWriteBlock(thf, EdiBlockGTL, lot.id, {35, 36, 52, 53}, report, [&](MtflBlock* b) {
    return (EdiAddFieldA("LON", lot.name, b) || EdiFail(37, rank)) &&
           (EdiAddEmptyField("INF", 'T', b) || EdiFail(38, rank)) &&
           (EdiAddFieldA("GNN", lot.gen.head.name, b) || EdiFail(39, rank)) &&
           (EdiAddFieldA("GNI", lot.gen.head.id, b) || EdiFail(40, rank)) &&
           (EdiAddFieldA("GON", lot.geo.head.name, b) || EdiFail(41, rank)) &&
           (EdiAddFieldA("GOI", lot.geo.head.id, b) || EdiFail(42, rank)) &&
           AddQalFields(lot, rank, b) &&
           (EdiAddFieldA("DIN", lot.dic.head.name, b) || EdiFail(45, rank)) &&
           (EdiAddFieldA("DII", lot.dic.head.id, b) || EdiFail(46, rank)) &&
           (EdiAddFieldA("SCN", lot.scd.head.name, b) || EdiFail(47, rank)) &&
           (EdiAddFieldA("SCI", lot.scd.head.id, b) || EdiFail(48, rank)) &&
           AddVecFields(lot, rank, b);
  });
}

// Steps 2 to 6 of the close; `opened` tells whether the THF file is still open.
int WriteThf(EdiExchange* exchange, bool* opened) {
  if (exchange->id == nullptr) return EdiFail(9);
  if (exchange->author.text == nullptr) return EdiFail(10);
  if (exchange->recipient.text == nullptr) return EdiFail(11);
  if (exchange->transmission.text == nullptr) return EdiFail(12);
  if (exchange->lots.count == 0) return EdiFail(13);
  if (!MtflOpen(exchange->thf, MtflModeWrite)) return EdiFail(14);
  *opened = true;
  int charset = 0;
  if (!MtflCharset(exchange->thf, &charset) || charset == 0) return EdiFail(15);
  if (!WriteGts(exchange, charset)) return 0;
  for (uint32_t rank = 1; rank <= static_cast<uint32_t>(exchange->lots.count); ++rank) {
    EdiLot lot{};
    PileGet(&exchange->lots, rank, &lot);
    if (!WriteGtl(exchange->thf, lot, rank)) return 0;
  }
  *opened = false;
  if (!MtflClose(exchange->thf)) return EdiFail(54);
  return 1;
}

}  // namespace

int EdiCreateExchange(const char* name, const char* id, int charset, EdiExchange* exchange) {
  const char* shown = EdiShow(name);
  if (EdiHasExchange()) return EdiFail(1, shown);
  FeivInit();
  unsigned header = FeivCreateHeader(HeaderName);
  if (header == 0) return EdiFail(2, shown);
  FeivSetHandling(header, FeivFatal, FeivContinue, nullptr);
  FeivSetHandling(header, FeivWarning, FeivContinue, nullptr);
  EdiSetHeaderRank(header);

  const std::string file = std::string("EDIGEO") + shown + ".THF";
  MtflHandle thf = 0;
  if (!EdiCheckName(name, 2))
    EdiFail(3, shown);
  else if (!EdiCheckIdentifier(id))
    EdiFail(4, shown, EdiShow(id));
  else if (!EdiCharsetIsValid(charset))
    EdiFail(5, shown);
  else if ((thf = MtflCreate(file.c_str())) == 0)
    EdiFail(6, shown, file.c_str());
  else if (!MtflSetCharset(thf, charset))
    EdiFail(7, shown, file.c_str());
  else {
    *exchange = EdiExchange{};
    exchange->thf = thf;
    exchange->id = EdiCopyText(id);
    exchange->info = EdiCopyText("");
    PileInit(&exchange->lots, sizeof(EdiLot));
    return 1;
  }
  if (thf != 0) MtflDestroy(thf);
  EndExchange();
  return 0;
}

int EdiSetAuthor(const char* text, int charset, EdiExchange* exchange) {
  return SetGtsText(text, charset, &EdiExchange::author, 56, exchange);
}

int EdiSetRecipient(const char* text, int charset, EdiExchange* exchange) {
  return SetGtsText(text, charset, &EdiExchange::recipient, 60, exchange);
}

int EdiSetTransmissionName(const char* text, int charset, EdiExchange* exchange) {
  return SetGtsText(text, charset, &EdiExchange::transmission, 76, exchange);
}

int EdiAppendExchangeInfo(const char* text, int charset, EdiExchange* exchange) {
  if (!EdiHasExchange()) return EdiFail(80);
  if (exchange->id == nullptr) return EdiFail(81);
  if (charset != EdiCharsetIrv) return EdiFail(82);
  std::string joined = std::string(EdiShow(exchange->info)) + EdiShow(text);
  char* info = EdiCopyText(joined.c_str());
  EdiFree(exchange->info);
  exchange->info = info;
  return 1;
}

int EdiCloseExchange(EdiExchange* exchange) {
  if (!EdiHasExchange()) return EdiFail(8);
  bool opened = false;
  int done = WriteThf(exchange, &opened);
  if (opened) MtflClose(exchange->thf);
  if (exchange->thf != 0 && !MtflDestroy(exchange->thf) && done) done = EdiFail(55);
  EdiFreeExchange(exchange);
  EndExchange();
  return done;
}

int EdiCreateLot(const char* name, const char* id, uint16_t xyDecimals, uint16_t zDecimals,
                 EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(83);
  if (!EdiCheckName(name, 6)) return EdiFail(84, EdiShow(name));
  if (!EdiCheckIdentifier(id)) return EdiFail(85, name, EdiShow(id));
  *lot = EdiLot{};
  lot->id = EdiCopyText(id);
  std::memcpy(lot->name, name, 7);
  PileInit(&lot->vec, sizeof(EdiVecSubset));
  lot->xyDecimals = xyDecimals;
  lot->zDecimals = zDecimals;
  return 1;
}

int EdiInsertLot(EdiLot* lot, EdiExchange* exchange) {
  if (!EdiHasExchange()) return EdiFail(86);
  if (exchange->id == nullptr) return EdiFail(87);
  if (!lot->hasGen) return EdiFail(88);
  if (!lot->hasGeo) return EdiFail(89);
  if (!lot->hasDic) return EdiFail(90);
  if (!lot->hasScd) return EdiFail(91);
  if (PilePush(&exchange->lots, lot) == 0) return EdiFail(93);
  *lot = EdiLot{};
  return 1;
}

void EdiFreeLot(EdiLot* lot) {
  if (lot->id == nullptr) return;
  if (lot->hasGen) EdiFreeGenSubset(&lot->gen);
  if (lot->hasGeo) EdiFreeGeoSubset(&lot->geo);
  if (lot->hasQal) EdiFreeQalSubset(&lot->qal);
  if (lot->hasDic) EdiFreeDicSubset(&lot->dic);
  if (lot->hasScd) EdiFreeScdSubset(&lot->scd);
  EdiVecSubset vec{};
  while (PilePopFront(&lot->vec, &vec) >= 0) EdiFreeVecSubset(&vec);
  EdiFree(lot->id);
  *lot = EdiLot{};
}

void EdiFreeExchange(EdiExchange* exchange) {
  if (exchange->id == nullptr) return;
  EdiLot lot{};
  while (PilePopFront(&exchange->lots, &lot) >= 0) EdiFreeLot(&lot);
  EdiFree(exchange->id);
  EdiFreeText(&exchange->author);
  EdiFreeText(&exchange->recipient);
  EdiFreeText(&exchange->transmission);
  EdiFree(exchange->info);
  *exchange = EdiExchange{};
}

void EdiSetClock(EdiClock clock) { state.clock = clock; }
