// FED text format internals: the representation types and their numbering, shared by the reader
// and the writer, the capacities of a record's states and representations, and the reader's rule
// for the years of dates. Callers use fed/fed.h, which has the points, the other capacities and
// the text class.
// Owns no state and does no I/O.
#pragma once

#include <cstdint>
#include <string_view>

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
inline constexpr int kFedMaxReprs = 100;
inline constexpr int kFedMaxStates = 32;

// Years 0 to 999 get 1900 added (0); a negative year or one from 1001 to 1899 gives -1 and
// stays; any other year stays (0).
int FedFixYear(int32_t& year);
