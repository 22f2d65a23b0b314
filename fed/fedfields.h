// FED writer internals: the keywords of record and representation fields, the records and
// representation types that carry them, and the checks of their text values. Used by the
// writer (fedwrite.cpp) only; callers use fed/fed.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "fed/fedvalues.h"
#include "fed/fed.h"
#include "fed/fedwrite.h"

namespace fedfields {

// Record fields, in the order in which FedWriteRecord tests the mandatory ones.
enum Field {
  kNom,
  kLongueur,
  kHauteur,
  kNumero,
  kNomComposant,
  kNomObjet,
  kDCrea,
  kHCrea,
  kDModif,
  kHModif,
  kNomSchema,
  kCoIpX,
  kCoIpY,
  kCoIpZ,
  kOrientation,
  kNumeroOp,
  kNumeroOc,
  kNomRelation,
  kNomEtat,
  kFieldCount
};

// Representation fields.
enum ReprField {
  kLabel,
  kNbc,
  kTexte,
  kReprOrientation,
  kTailleCar,
  kOutilTrait,
  kChampTexte,
  kCoX,
  kCoY,
  kCoZ,
  kSection,
  kSegment,
  kCoVdX,
  kCoVdY,
  kCoVaX,
  kCoVaY,
  kReprFieldCount
};

enum class Check { kText, kFedText, kInteger, kDate, kTime };

// Record codes as bits of a mask: 1 to 9 by their own bit, the relations (81 to 86) by bit 10.
constexpr int CodeBit(int code) { return code > 9 ? 1 << 10 : 1 << code; }
constexpr int kSchema = CodeBit(kFedCodeSchema);
constexpr int kEtat = CodeBit(kFedCodeEtat);
constexpr int kObjects =
    CodeBit(kFedCodeSymb) | CodeBit(kFedCodeNl) | CodeBit(kFedCodeSymb3D) | CodeBit(kFedCodeEd);
constexpr int kRelations = CodeBit(kFedCodeFilsPere);

// Representation types as bits of a mask.
constexpr int Bit(int type) { return 1 << type; }
constexpr int kAllTypes = Bit(kFedReprTL) | Bit(kFedReprCT) | Bit(kFedReprDS) | Bit(kFedReprSS) |
                          Bit(kFedReprNG) | Bit(kFedReprDF) | Bit(kFedReprTL3D) |
                          Bit(kFedReprDS3D) | Bit(kFedReprSS3D);
constexpr int kTextTypes = Bit(kFedReprNG) | Bit(kFedReprDF);
constexpr int kPlaced = Bit(kFedReprTL) | Bit(kFedReprTL3D) | Bit(kFedReprDS) | Bit(kFedReprDS3D) |
                        Bit(kFedReprSS) | Bit(kFedReprSS3D);
constexpr int kOnSegment =
    Bit(kFedReprDS) | Bit(kFedReprDS3D) | Bit(kFedReprSS) | Bit(kFedReprSS3D);
constexpr int kWithVector = Bit(kFedReprDS) | Bit(kFedReprDS3D) | Bit(kFedReprSS3D);

struct FieldRule {
  std::string_view keyword;
  int field;
  int codes;  // mask of the record codes that carry the field
  Check check;
  int64_t low;  // integer range, or 0 and the longest text
  int64_t high;
};

struct ReprRule {
  std::string_view keyword;
  int field;
  int types;  // the types on which the keyword is allowed
  Check check;
  int64_t low;
  int64_t high;
};

struct Date {
  int day = 0, month = 0, year = 0;
};
struct Time {
  int hour = 0, minute = 0, second = 0;
};

// The rule of a record field keyword on a record code, or null when the code has no such field.
const FieldRule* FindField(std::string_view keyword, int code);

// The rule of a representation field keyword, or null for an unknown keyword.
const ReprRule* FindReprField(std::string_view keyword);

// A text of at most longest characters that holds no comma, semicolon, CR or LF: those would cut
// the field or the line where it is written.
bool TextFits(std::string_view value, int64_t longest);

// A representation's text that the reader gives back as it was written: 1 to longest bytes, each
// a blank, printable ASCII but ",", ";" and "@", or a letter from 192 up (the text class and the
// capitals with accents beside it).
bool FedTextFits(std::string_view value, int64_t longest);

// A decimal integer between low and high, blanks around it and a sign allowed.
bool ParseInteger(std::string_view value, int64_t low, int64_t high, int32_t& result);

// Day, month and year as "ddmmyyyy" or "ddmmyy"; February has 29 days in every year.
bool ParseDate(std::string_view value, Date& date);

// Hour, minute and second as "hhmmss".
bool ParseTime(std::string_view value, Time& time);

}  // namespace fedfields
