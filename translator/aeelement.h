// What the FED record handlers of the FED to EDIGeO direction share: one VEC element record that
// is released on every path (the builder releases it itself once written), and the readers of
// the FED numbers that the handlers take as text from the FED reader. Nothing here logs: the
// handlers report with their own message numbers.
#pragma once

#include <cstdint>
#include <string>

#include "edigeo/edigeo.h"
#include "session/fedread.h"

// Storage of one element under construction. An element that was written has been released by
// the builder already, so the destructor frees only what a failed step left behind.
class AeElement {
 public:
  AeElement() = default;
  AeElement(const AeElement&) = delete;
  AeElement& operator=(const AeElement&) = delete;
  ~AeElement() { EdiFreeElement(&element_); }
  EdiElement* get() { return &element_; }

 private:
  EdiElement element_{};
};

// A whole decimal number of 32 bits, nothing before or after it: 0, else -1.
int AeParseInt(const std::string& text, int32_t& value);

// Field `field` of the record (FedGetField) read as a number: 0, or -1 when the reader gives
// no text for it or the text is no number.
int AeFieldInt(FedRecord& record, int kind, int field, int32_t& value);
// The same for field `field` of section i (FedGetSectionField).
int AeSectionInt(const FedRecord& record, int kind, int i, int field, int32_t& value);

// The text of a number as FED keys and identifiers write it ("%d").
std::string AeNumber(int32_t value);
