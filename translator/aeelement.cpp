#include "translator/aeelement.h"

#include <charconv>

int AeParseInt(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc{} && end == last ? 0 : -1;
}

int AeFieldInt(FedRecord& record, int kind, int field, int32_t& value) {
  std::string text;
  if (FedGetField(record, kind, field, text) != 0) return -1;
  return AeParseInt(text, value);
}

int AeSectionInt(const FedRecord& record, int kind, int i, int field, int32_t& value) {
  std::string text;
  if (FedGetSectionField(record, kind, i, field, text) != 0) return -1;
  return AeParseInt(text, value);
}

std::string AeNumber(int32_t value) { return std::to_string(value); }
