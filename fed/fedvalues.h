// FED text format: the values and limits shared by the reader (fedread.h) and the writer
// (fedwrite.h): points, representation types and their numbering, record capacities, and the
// bytes a representation's text may hold.
// Owns no state and does no I/O.
#pragma once

#include <cstdint>
#include <string_view>

struct FedPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;  // 0 for two-dimensional items
};

// Representation types, numbered alike by the reader and the writer.
enum FedReprType : int {
  kFedReprNone = 0,
  kFedReprTL = 1,
  kFedReprCT = 2,
  kFedReprDS = 3,
  kFedReprSS = 4,
  kFedReprNG = 5,
  kFedReprDF = 6,
  kFedReprTL3D = 7,
  kFedReprDS3D = 8,
  kFedReprSS3D = 9,
};

// The FedReprType of a type name ("TL", "CT", ... "SS3D"), 0 for any other name.
int FedReprTypeCode(std::string_view name);

// Capacities of one record.
inline constexpr int kFedMaxPoints = 8000;
inline constexpr int kFedMaxSections = 100;
inline constexpr int kFedMaxReprs = 100;
inline constexpr int kFedMaxStates = 32;

// The text class: the bytes of a representation's text that the reader gives back as they were
// written. Printable ASCII but the comma, the semicolon (which end the field) and "@", the blank,
// and the 23 accented small letters of ISO 8859-1 that FED holds.
bool FedIsTextByte(unsigned char c);

// The byte of the text class nearest to c: c itself when it is in the class; "o" for the
// ordinal and degree signs; a capital with an accent its plain capital, any other letter with a
// mark its base letter; a blank for anything else (the comma and the semicolon among them).
char FedNearestTextByte(unsigned char c);
