// Building one VEC element: its SCD reference, node type, points, link components, attribute
// values and quality references. Each attribute call checks the three identifiers of its ATT
// reference first, in the same order, so the eight calls share one check.
#include <cstring>

#include "edigeo/edicheck.h"
#include "edigeo/edimsg.h"
#include "edigeo/ediref.h"
#include "edigeo/edisyntax.h"
#include "edigeo/edivec.h"

namespace {

// The block type of the SCD descriptor that an element of `type` names.
bool FitsElement(int element, int block) {
  switch (element) {
    case EdiElementFEA: return block == EdiBlockOBJ;
    case EdiElementLNK: return block == EdiBlockASS || block == EdiBlockREL;
    default: return block == EdiBlockPGE;
  }
}

// The common head of the attribute calls: messages `first` (no exchange), + 1 (element not
// constructed), + 2 to + 4 (lot, subset and ATT identifiers). Returns 1 when all pass.
int CheckAttributeHead(int first, const char* lot, const char* subset, const char* att,
                       const EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(first);
  if (element->id == nullptr) return EdiFail(first + 1);
  if (!EdiCheckIdentifier(lot)) return EdiFail(first + 2, EdiShow(lot));
  if (!EdiCheckIdentifier(subset)) return EdiFail(first + 3, EdiShow(subset));
  if (!EdiCheckIdentifier(att)) return EdiFail(first + 4, EdiShow(att));
  return 1;
}

// Appends the value with its ATT reference; `full` is reported when the list refuses it.
int PushAttribute(const char* lot, const char* subset, const char* att, EdiAttributeValue value,
                  int full, EdiElement* element) {
  value.att = EdiCopyReference(lot, subset, EdiBlockATT, att);
  if (PilePush(&element->attributes, &value) == 0) {
    EdiFreeReference(&value.att);
    EdiFree(value.text);
    EdiFreeReference(&value.reference);
    return EdiFail(full);
  }
  return 1;
}

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

int EdiCreateElement(const char* id, int type, EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(1076);
  if (!EdiCheckIdentifier(id)) return EdiFail(1077, EdiShow(id));
  if (!EdiCheckElementType(type)) return EdiFail(1078);
  *element = EdiElement{};
  element->type = type;
  element->id = EdiCopyText(id);
  PileInit(&element->points, sizeof(EdiPoint));
  PileInit(&element->components, sizeof(EdiComponent));
  PileInit(&element->attributes, sizeof(EdiAttributeValue));
  PileInit(&element->qualities, sizeof(EdiReference));
  return 1;
}

int EdiSetElementScdRef(const char* lot, const char* subset, int type, const char* block,
                        EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(1118);
  if (element->id == nullptr) return EdiFail(1119);
  if (element->hasScd) return EdiFail(1120);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  // The block type is checked before the block identifier.
  if ((part == EdiReferenceGood || part == EdiReferenceBlock) && !FitsElement(element->type, type))
    part = EdiReferenceType;
  if (part != EdiReferenceGood) return EdiFailReference(1121, part, lot, subset, block);
  element->scd = EdiCopyReference(lot, subset, type, block);
  element->hasScd = 1;
  return 1;
}

int EdiSetElementNodeType(int nodeType, EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(1125);
  if (element->id == nullptr) return EdiFail(1126);
  if (element->type != EdiElementPNO) return EdiFail(1127);
  if (element->nodeType != 0) return EdiFail(1128);
  if (!EdiCheckOneOrTwo(nodeType)) return EdiFail(1129);
  element->nodeType = nodeType;
  return 1;
}

int EdiAddElementPoint(const EdiPoint* point, EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(1130);
  if (element->id == nullptr) return EdiFail(1131);
  if (element->type == EdiElementPNO && element->points.count > 0) return EdiFail(1133);
  if (element->type != EdiElementPNO && element->type != EdiElementPAR) return EdiFail(1132);
  if (PilePush(&element->points, point) == 0) return EdiFail(1134);
  return 1;
}

int EdiAddElementComponent(const char* lot, const char* subset, int type, const char* block,
                           char sense, EdiElement* element) {
  if (!EdiHasExchange()) return EdiFail(1135);
  if (element->id == nullptr) return EdiFail(1136);
  if (element->type != EdiElementLNK) return EdiFail(1137);
  EdiReferencePart part = EdiCheckReference(lot, subset, type, block);
  if (part != EdiReferenceGood) return EdiFailReference(1138, part, lot, subset, block);
  if (sense != '?' && !EdiCheckSense(sense)) return EdiFail(1142);
  EdiComponent component{EdiCopyReference(lot, subset, type, block), sense};
  if (PilePush(&element->components, &component) == 0) {
    EdiFreeReference(&component.reference);
    return EdiFail(1143);
  }
  return 1;
}

int EdiAddElementAttributeA(const char* lot, const char* subset, const char* att, const char* text,
                            EdiElement* element) {
  if (!CheckAttributeHead(1144, lot, subset, att, element)) return 0;
  if (!IsEmpty(text) && !EdiCheckA(text, std::strlen(text))) return EdiFail(1149, text);
  EdiAttributeValue value{};
  value.format = 'A';
  value.text = EdiCopyText(EdiShow(text));
  return PushAttribute(lot, subset, att, value, 1150, element);
}

int EdiAddElementAttributeD(const char* lot, const char* subset, const char* att, const char* date,
                            EdiElement* element) {
  if (!CheckAttributeHead(1151, lot, subset, att, element)) return 0;
  if (!IsEmpty(date) && !EdiCheckD(date, std::strlen(date))) return EdiFail(1156, date);
  EdiAttributeValue value{};
  value.format = 'D';
  value.text = EdiCopyText(EdiShow(date));
  return PushAttribute(lot, subset, att, value, 1157, element);
}

int EdiAddElementAttributeE(const char* lot, const char* subset, const char* att, double real,
                            uint16_t decimals, uint16_t exponentDigits, EdiElement* element) {
  if (!CheckAttributeHead(1158, lot, subset, att, element)) return 0;
  EdiAttributeValue value{};
  value.format = 'E';
  value.real = real;
  value.decimals = decimals;
  value.exponentDigits = exponentDigits;
  return PushAttribute(lot, subset, att, value, 1163, element);
}

int EdiAddElementAttributeI(const char* lot, const char* subset, const char* att, int32_t integer,
                            EdiElement* element) {
  if (!CheckAttributeHead(1164, lot, subset, att, element)) return 0;
  EdiAttributeValue value{};
  value.format = 'I';
  value.integer = integer;
  return PushAttribute(lot, subset, att, value, 1169, element);
}

int EdiAddElementAttributeN(const char* lot, const char* subset, const char* att, uint32_t natural,
                            EdiElement* element) {
  if (!CheckAttributeHead(1170, lot, subset, att, element)) return 0;
  EdiAttributeValue value{};
  value.format = 'N';
  value.natural = natural;
  return PushAttribute(lot, subset, att, value, 1175, element);
}

int EdiAddElementAttributeP(const char* lot, const char* subset, const char* att,
                            const char* refLot, const char* refSubset, int refType,
                            const char* refBlock, EdiElement* element) {
  if (!CheckAttributeHead(1176, lot, subset, att, element)) return 0;
  EdiReferencePart part = EdiCheckReference(refLot, refSubset, refType, refBlock);
  if (part != EdiReferenceGood) return EdiFailReference(1181, part, refLot, refSubset, refBlock);
  EdiAttributeValue value{};
  value.format = 'P';
  value.reference = EdiCopyReference(refLot, refSubset, refType, refBlock);
  return PushAttribute(lot, subset, att, value, 1185, element);
}

int EdiAddElementAttributeR(const char* lot, const char* subset, const char* att, double real,
                            uint16_t decimals, EdiElement* element) {
  if (!CheckAttributeHead(1186, lot, subset, att, element)) return 0;
  EdiAttributeValue value{};
  value.format = 'R';
  value.real = real;
  value.decimals = decimals;
  return PushAttribute(lot, subset, att, value, 1191, element);
}

int EdiAddElementAttributeT(const char* lot, const char* subset, const char* att, const char* text,
                            int charset, EdiElement* element) {
  if (!CheckAttributeHead(1192, lot, subset, att, element)) return 0;
  if (!EdiCharsetIsValid(charset)) return EdiFail(1197);
  EdiAttributeValue value{};
  value.format = 'T';
  value.text = EdiCopyText(EdiShow(text));
  value.charset = charset;
  return PushAttribute(lot, subset, att, value, 1198, element);
}

int EdiAddElementQualityRef(const char* lot, const char* subset, int type, const char* block,
                            EdiElement* element) {
  return EdiAddReference(1199, element->id != nullptr, lot, subset, type, block,
                         &element->qualities);
}

void EdiFreeElement(EdiElement* element) {
  EdiFree(element->id);
  EdiFreeReference(&element->scd);
  PileClear(&element->points);
  EdiComponent component{};
  while (PilePopFront(&element->components, &component) >= 0)
    EdiFreeReference(&component.reference);
  EdiAttributeValue value{};
  while (PilePopFront(&element->attributes, &value) >= 0) {
    EdiFreeReference(&value.att);
    EdiFree(value.text);
    EdiFreeReference(&value.reference);
  }
  EdiClearReferences(&element->qualities);
  *element = EdiElement{};
}
