// The data schema (SCD) subset of a lot: object types (OBJ), primitive types (PGE), attribute
// types (ATT), association types (ASS) and relation types (REL), each built, filled once and
// assigned, kept in memory and written to "<lot><subset>.SCD" when the subset is inserted.
// Every call returns 1, or 0 after an "XXX_EDI" report; a refusal changes nothing. The builder
// compares no identifiers here: two descriptors of one identifier give two blocks.
#pragma once

#include <cstdint>

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

struct EdiLot;

struct EdiObj {
  char* id;
  EdiReference dictionary;  // DIC descriptor
  int hasDictionary;
  int kind;         // 1 CPX, 2 PCT, 3 LIN, 4 ARE; 0 while unset
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

// A primitive type carries no attribute or quality reference: its block lists none.
struct EdiPge {
  char* id;
  int nature;  // 1 NOD, 2 ARC, 3 FAC; 0 while unset
};

struct EdiAtt {
  char* id;
  char format;  // one of A D E I N P R T
  EdiReference dictionary;
  int hasDictionary;
  uint32_t maxDigits;  // characters or digits
  int hasMaxDigits;
  uint32_t decimals;  // digits after the decimal sign (R and E)
  int hasDecimals;
  uint32_t exponentDigits;  // E only
  int hasExponentDigits;
};

// An object reference of an association or relation, with its occurrence count.
struct EdiObjectRef {
  EdiReference reference;
  int32_t occurrences;
};

struct EdiAss {
  char* id;
  EdiReference dictionary;
  int hasDictionary;
  int32_t minimum;
  int hasMinimum;
  int32_t maximum;
  int hasMaximum;
  Pile objects;     // EdiObjectRef
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

struct EdiRel {
  char* id;
  int kind;  // 1 ICO .. 9 BET; 0 while unset
  int32_t minimum;
  int hasMinimum;
  int32_t maximum;
  int hasMaximum;
  Pile objects;     // EdiObjectRef
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

struct EdiScdSubset {
  EdiSubsetHead head;
  Pile obj;  // EdiObj, in assignment order, as the four lists below
  Pile pge;  // EdiPge
  Pile att;  // EdiAtt
  Pile ass;  // EdiAss
  Pile rel;  // EdiRel
};

int EdiCreateScdSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiScdSubset* subset);

// The four reference parts of every call are lot identifier, subset identifier, block type
// and block identifier. An assign call hands the descriptor over to the subset: the caller's
// record is left unconstructed.
int EdiCreateObj(const char* id, EdiObj* obj);
int EdiSetObjValues(const char* lot, const char* subset, int type, const char* block, int kind,
                    EdiObj* obj);
int EdiAddObjAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiObj* obj);
int EdiAddObjQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiObj* obj);
int EdiAssignObjToScd(EdiObj* obj, EdiScdSubset* scd);

int EdiCreatePge(const char* id, EdiPge* pge);
int EdiSetPgeNature(int nature, EdiPge* pge);
int EdiAssignPgeToScd(EdiPge* pge, EdiScdSubset* scd);

int EdiCreateAtt(const char* id, char format, EdiAtt* att);
int EdiSetAttValues(const char* lot, const char* subset, int type, const char* block,
                    uint32_t maxDigits, uint32_t decimals, uint32_t exponentDigits, EdiAtt* att);
int EdiAssignAttToScd(EdiAtt* att, EdiScdSubset* scd);

int EdiCreateAss(const char* id, EdiAss* ass);
int EdiSetAssValues(const char* lot, const char* subset, int type, const char* block,
                    int32_t minimum, int32_t maximum, EdiAss* ass);
int EdiAddAssObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiAss* ass);
int EdiAddAssAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiAss* ass);
int EdiAddAssQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiAss* ass);
int EdiAssignAssToScd(EdiAss* ass, EdiScdSubset* scd);

int EdiCreateRel(const char* id, EdiRel* rel);
int EdiSetRelValues(int kind, int32_t minimum, int32_t maximum, EdiRel* rel);
int EdiAddRelObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiRel* rel);
int EdiAddRelAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiRel* rel);
int EdiAddRelQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiRel* rel);
int EdiAssignRelToScd(EdiRel* rel, EdiScdSubset* scd);

// Writes the SCD file and hands the subset over to the lot.
int EdiInsertScdSubset(EdiScdSubset* subset, EdiLot* lot);

void EdiFreeObj(EdiObj* obj);
void EdiFreePge(EdiPge* pge);
void EdiFreeAtt(EdiAtt* att);
void EdiFreeAss(EdiAss* ass);
void EdiFreeRel(EdiRel* rel);
void EdiFreeScdSubset(EdiScdSubset* subset);
