// The nomenclature (DIC) subset of a lot: object (DID), attribute (DIA) and relation (DIR)
// definitions by code, built in memory and written to "<lot><subset>.DIC" when the subset is
// inserted. A descriptor whose code is already listed is dropped without a message; the codes are
// indexed, so that building a dictionary of n descriptors takes time in proportion to n. Every
// call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing.
#pragma once

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

struct EdiLot;

struct EdiDid {
  char* id;
  char* code;  // absent until set
  EdiText definition;
  EdiText source;
};

struct EdiPrecodedValue {
  char* code;
  char* description;
  int charset;
};

struct EdiDia {
  char* id;
  char* code;
  EdiText definition;
  EdiText source;
  char category;  // 'G' or 'P', '?' while unset
  char format;    // one of A D E I N P R T, '?' while unset
  EdiText unit;   // absent until set
  Pile values;    // EdiPrecodedValue, in the order added
};

struct EdiDir {
  char* id;
  char* code;
  EdiText definition;
  EdiText source;
  char category;
};

struct EdiDicCodes;  // the codes listed in each pile, owned by the subset

struct EdiDicSubset {
  EdiSubsetHead head;
  Pile did;  // EdiDid
  Pile dia;  // EdiDia
  Pile dir;  // EdiDir
  EdiDicCodes* codes;
};

int EdiCreateDicSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiDicSubset* subset);

int EdiCreateDid(const char* id, EdiDid* did);
int EdiSetDidValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, EdiDid* did);
// Hands the descriptor over (or releases it when its code is listed already): the caller's
// record is left unconstructed.
int EdiAssignDidToDic(EdiDid* did, EdiDicSubset* subset);

int EdiCreateDia(const char* id, EdiDia* dia);
int EdiSetDiaValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, char format, EdiDia* dia);
int EdiSetDiaUnit(const char* unit, int charset, EdiDia* dia);
int EdiAddDiaPrecodedValue(const char* code, const char* description, int charset, EdiDia* dia);
int EdiAssignDiaToDic(EdiDia* dia, EdiDicSubset* subset);

int EdiCreateDir(const char* id, EdiDir* dir);
int EdiSetDirValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, EdiDir* dir);
int EdiAssignDirToDic(EdiDir* dir, EdiDicSubset* subset);

int EdiInsertDicSubset(EdiDicSubset* subset, EdiLot* lot);

void EdiFreeDid(EdiDid* did);
void EdiFreeDia(EdiDia* dia);
void EdiFreeDir(EdiDir* dir);
void EdiFreeDicSubset(EdiDicSubset* subset);
