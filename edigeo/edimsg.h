// Diagnostics of the exchange builder: the "XXX_EDI" message table, kept by number, and the one
// routine that formats a message with the call's arguments and reports it as FATAL under the
// builder's FEIV header (rank 0 while no exchange exists). Texts are built to their full
// length, never into a fixed buffer. Internal to the builder's modules.
#pragma once

#include <cstddef>

#include "edigeo/edifield.h"

// One entry: the operation, a line break and the reason, with printf placeholders.
struct EdiMessage {
  int number;
  const char* text;
};

// Sorted by number; numbers the builder never reports have no entry.
extern const EdiMessage EdiMessageTable[];
extern const std::size_t EdiMessageCount;

// The text of message `number`, or none.
const char* EdiMessageText(int number);

// Formats message `number` with the printf arguments that follow, reports it and returns 0,
// the result of the refused call.
int EdiFail(int number, ...);

// An exchange exists while the builder's FEIV header is registered.
inline bool EdiHasExchange() { return EdiHeaderRank() != 0; }

// A text as printed in a message: an absent text prints as empty.
inline const char* EdiShow(const char* text) { return text == nullptr ? "" : text; }
