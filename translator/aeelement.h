// What the FED record handlers of the FED to EDIGeO direction share: the VEC element record
// released on every path, and the readers of the FED numbers that the handlers take as text
// from the FED reader. Nothing here logs: the handlers report with their own message numbers.
#pragma once

#include <cstdint>
#include <string>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/aestate.h"

// One element under construction, released on every path; the builder empties it once written.
using AeElement = AeRecord<EdiElement, EdiFreeElement>;

// A whole decimal number of 32 bits, nothing before or after it: 0, else -1.
int AeParseInt(const std::string& text, int32_t& value);

// Field `field` of the record (FedGetField) read as a number: 0, or -1 when the reader gives
// no text for it or the text is no number.
int AeFieldInt(FedRecord& record, int kind, int field, int32_t& value);
// The same for field `field` of section i (FedGetSectionField).
int AeSectionInt(const FedRecord& record, int kind, int i, int field, int32_t& value);

// The text of a number as FED keys and identifiers write it ("%d").
std::string AeNumber(int32_t value);
