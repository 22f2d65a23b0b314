// The exchange and its lots: the one exchange of the run (its FEIV header "XXX_EDI", its GTS
// values, its lots) and the THF file, its table of contents, written when the exchange is
// closed. Every call returns 1, or 0 after an "XXX_EDI" report (FATAL, handling continue);
// nothing here ends the process. The caller provides every record's storage.
#pragma once

#include <cstdint>
#include <ctime>

#include "edigeo/edidic.h"
#include "edigeo/edigen.h"
#include "edigeo/edigeo_subset.h"
#include "edigeo/ediqal.h"
#include "edigeo/ediscd.h"
#include "edigeo/edivec.h"
#include "edigeo/pile.h"

struct EdiExchange {
  MtflHandle thf;        // "EDIGEO<name>.THF", opened only at close
  char* id;              // GTS identifier
  EdiText author;        // AUT
  EdiText recipient;     // ADR
  EdiText transmission;  // TRL
  char* info;            // INF, always in charset 2
  Pile lots;             // EdiLot, in insertion order
};

struct EdiLot {
  char* id;  // GTL identifier
  char name[7];
  EdiGenSubset gen;
  int hasGen;
  EdiGeoSubset geo;
  int hasGeo;
  EdiQalSubset qal;
  int hasQal;
  EdiDicSubset dic;
  int hasDic;
  EdiScdSubset scd;
  int hasScd;
  Pile vec;             // EdiVecSubset, in insertion order
  uint16_t xyDecimals;  // digits after the decimal point in the DEG coordinates
  uint16_t zDecimals;
};

int EdiCreateExchange(const char* name, const char* id, int charset, EdiExchange* exchange);
int EdiSetAuthor(const char* text, int charset, EdiExchange* exchange);
int EdiSetRecipient(const char* text, int charset, EdiExchange* exchange);
int EdiSetTransmissionName(const char* text, int charset, EdiExchange* exchange);
int EdiAppendExchangeInfo(const char* text, int charset, EdiExchange* exchange);
// Writes the THF file and ends the exchange, also when it fails; the exchange's records are
// released in both cases.
int EdiCloseExchange(EdiExchange* exchange);

int EdiCreateLot(const char* name, const char* id, uint16_t xyDecimals, uint16_t zDecimals,
                 EdiLot* lot);
// Hands the complete lot over to the exchange: the caller's record is left unconstructed.
int EdiInsertLot(EdiLot* lot, EdiExchange* exchange);

void EdiFreeExchange(EdiExchange* exchange);
void EdiFreeLot(EdiLot* lot);

// The clock that dates the THF file (TDA, in local time); none restores the system clock.
using EdiClock = std::time_t (*)();
void EdiSetClock(EdiClock clock);
