// Range checks. Names are fixed-length codes: a shorter or longer text is refused, and only
// the ASCII capitals and digits count.
#include "edigeo/edicheck.h"

#include <cstring>

int EdiCheckName(const char* text, int length) {
  if (text == nullptr || length < 0 || std::strlen(text) != static_cast<std::size_t>(length))
    return 0;
  for (const char* c = text; *c != '\0'; ++c)
    if (!((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return 0;
  return 1;
}

int EdiCheckReferenceType(int value) { return value >= 1 && value <= 3; }
int EdiCheckDimension(int value) { return value == 2 || value == 3; }
int EdiCheckOneOrTwo(int value) { return value == 1 || value == 2; }
int EdiCheckUpdateType(int value) { return value >= 0 && value <= 3; }
int EdiCheckCategory(char category) { return category == 'G' || category == 'P'; }
int EdiCheckObjectKind(int value) { return value >= 1 && value <= 4; }
int EdiCheckRelationKind(int value) { return value >= 1 && value <= 9; }
int EdiCheckElementType(int value) { return value >= 1 && value <= 5; }
int EdiCheckSense(char sense) { return sense == 'M' || sense == 'P'; }
