// The vector (VEC) subsets of a lot and their elements: arcs (PAR), nodes (PNO), faces (PFE),
// objects (FEA) and links (LNK). A subset's metafile "<lot><subset>.VEC" is opened at
// creation; each element becomes one block when assigned and is released at once, so that one
// element record serves for the next element. Every call returns 1, or 0 after an "XXX_EDI"
// report; a refusal changes nothing.
#pragma once

#include <cstdint>

#include "edigeo/edirecord.h"
#include "edigeo/pile.h"

struct EdiLot;

struct EdiVecSubset {
  EdiSubsetHead head;
  int dimension;                                                   // 2 or 3
  unsigned long parCount, pnoCount, pfeCount, feaCount, lnkCount;  // blocks written
  uint16_t xyDecimals;  // digits after the decimal point of every coordinate
  uint16_t zDecimals;
};

enum EdiElementType : int {
  EdiElementPAR = 1,
  EdiElementPNO,
  EdiElementPFE,
  EdiElementFEA,
  EdiElementLNK,
};

// One related element of a link and its composition sense: 'M', 'P', or '?' for none.
struct EdiComponent {
  EdiReference reference;
  char sense;
};

// One attribute value, tied to its ATT descriptor. Only the member of its format is used.
struct EdiAttributeValue {
  EdiReference att;         // block type always ATT
  char format;              // A D E I N P R T
  uint16_t decimals;        // E: mantissa decimals; R: decimals
  uint16_t exponentDigits;  // E only
  char* text;               // A, D, T
  double real;              // E, R
  int32_t integer;          // I
  uint32_t natural;         // N
  EdiReference reference;   // P
  int charset;              // T: 1 to 12
};

struct EdiElement {
  int type;  // EdiElementType
  char* id;
  EdiReference scd;  // its SCD descriptor
  int hasScd;
  int nodeType;     // PNO: 1 or 2, 0 while unset
  Pile points;      // EdiPoint (PAR, PNO)
  Pile components;  // EdiComponent (LNK)
  Pile attributes;  // EdiAttributeValue
  Pile qualities;   // EdiReference
};

int EdiCreateVecSubset(const char* name, const char* id, const char* lotName, int charset,
                       int dimension, uint16_t xyDecimals, uint16_t zDecimals,
                       EdiVecSubset* subset);

int EdiCreateElement(const char* id, int type, EdiElement* element);
// The SCD descriptor's block type must fit the element: OBJ for a FEA, ASS or REL for a LNK,
// PGE for the others.
int EdiSetElementScdRef(const char* lot, const char* subset, int type, const char* block,
                        EdiElement* element);
int EdiSetElementNodeType(int nodeType, EdiElement* element);
int EdiAddElementPoint(const EdiPoint* point, EdiElement* element);
int EdiAddElementComponent(const char* lot, const char* subset, int type, const char* block,
                           char sense, EdiElement* element);

// Attribute values: the ATT descriptor's lot, subset and block identifiers, then the value.
int EdiAddElementAttributeA(const char* lot, const char* subset, const char* att, const char* text,
                            EdiElement* element);
int EdiAddElementAttributeD(const char* lot, const char* subset, const char* att, const char* date,
                            EdiElement* element);
int EdiAddElementAttributeE(const char* lot, const char* subset, const char* att, double value,
                            uint16_t decimals, uint16_t exponentDigits, EdiElement* element);
int EdiAddElementAttributeI(const char* lot, const char* subset, const char* att, int32_t value,
                            EdiElement* element);
int EdiAddElementAttributeN(const char* lot, const char* subset, const char* att, uint32_t value,
                            EdiElement* element);
int EdiAddElementAttributeP(const char* lot, const char* subset, const char* att,
                            const char* refLot, const char* refSubset, int refType,
                            const char* refBlock, EdiElement* element);
int EdiAddElementAttributeR(const char* lot, const char* subset, const char* att, double value,
                            uint16_t decimals, EdiElement* element);
int EdiAddElementAttributeT(const char* lot, const char* subset, const char* att, const char* text,
                            int charset, EdiElement* element);

int EdiAddElementQualityRef(const char* lot, const char* subset, int type, const char* block,
                            EdiElement* element);

// Writes the element's block and releases what the record owns.
int EdiAssignElementToVec(EdiElement* element, EdiVecSubset* subset);

// Closes the VEC file and appends the subset to the lot; a subset without element is refused.
int EdiInsertVecSubset(EdiVecSubset* subset, EdiLot* lot);
// The same for a caller that lists a subset whatever it holds: one without element is written
// as a metafile without blocks.
int EdiInsertVecSubsetEvenEmpty(EdiVecSubset* subset, EdiLot* lot);

void EdiFreeElement(EdiElement* element);
// Also closes and destroys the metafile of a subset that was never inserted.
void EdiFreeVecSubset(EdiVecSubset* subset);
