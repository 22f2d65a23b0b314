// Code lists: reference-system codes, unit expressions and charset text checks.
#include "edigeo/edicodes.h"

#include <cstring>
#include <string_view>

#include "edigeo/edicodetab.h"

namespace {

bool IsBlank(char c) { return c == ' '; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest entry of the table that begins the text, or of the first one when
// `firstMatch` is set.
std::size_t MatchTable(std::span<const std::string_view> table, std::string_view text,
                       bool firstMatch) {
  std::size_t best = 0;
  for (std::string_view entry : table) {
    if (entry.size() > best && text.starts_with(entry)) {
      if (firstMatch) return entry.size();
      best = entry.size();
    }
  }
  return best;
}

// Prefixes that are also the first letter of a unit symbol: a prefix followed by no symbol
// may be that unit read whole ("min", "Gy", "h").
constexpr std::string_view PrefixUnitInitials = "GPTacdhmpu";

// The bytes that a JEC pair may start with when its second byte is a blank.
bool JecTakesBlankAfter(unsigned char c) {
  return (c >= 33 && c <= 37) || c == 39 || (c >= 41 && c <= 63) || (c >= 80 && c <= 85) ||
         (c >= 92 && c <= 100) || (c >= 102 && c <= 126);
}

bool JecIsPair(unsigned char first, unsigned char second) {
  if (first == ' ') return second >= 32 && second <= 126;
  if (second == ' ' && JecTakesBlankAfter(first)) return true;
  return EdiJecCapitalPairs(static_cast<char>(first)).find(static_cast<char>(second)) !=
         std::string_view::npos;
}

}  // namespace

int EdiFindCrsCode(const char* code) {
  if (code == nullptr) return 0;
  std::string_view text(code, strnlen(code, EdiCrsCodeMaxLength + 1));
  if (text.size() > EdiCrsCodeMaxLength) return 0;
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return EdiIsCrsCode(text, EdiCrsExchange);
}

int EdiIsCrsCode(std::string_view code, unsigned kinds) {
  for (const EdiCrsCode& row : EdiCrsCodes())
    if (row.code == code) return (row.kinds & kinds) == kinds;
  return 0;
}

int EdiCheckCrsCode(const char* code) { return EdiFindCrsCode(code); }

int EdiIsBlankText(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (!IsBlank(text[i])) return 0;
  return 1;
}

std::size_t EdiMatchUnitPrefix(const char* text, std::size_t length) {
  return MatchTable(EdiUnitPrefixes(), std::string_view(text, length), true);
}

std::size_t EdiMatchUnit(const char* text, std::size_t length) {
  return MatchTable(EdiUnitSymbols(), std::string_view(text, length), false);
}

std::size_t EdiParseUnitExponent(const char* text, std::size_t length) {
  std::size_t i = 0;
  if (i < length && text[i] == '-') ++i;
  const std::size_t digitsStart = i;
  while (i < length && IsDigit(text[i])) ++i;
  return i > digitsStart ? i : 0;
}

std::size_t EdiParseUnitTerm(const char* text, std::size_t length) {
  const std::size_t prefix = EdiMatchUnitPrefix(text, length);
  std::size_t symbol = EdiMatchUnit(text + prefix, length - prefix);
  std::size_t start = prefix;
  if (prefix > 0 && symbol == 0 && PrefixUnitInitials.find(text[0]) != std::string_view::npos) {
    start = 0;
    symbol = EdiMatchUnit(text, length);
  }
  if (symbol == 0) return 0;
  const std::size_t end = start + symbol;
  return end + EdiParseUnitExponent(text + end, length - end);
}

int EdiParseUnitExpression(const char* text) {
  const std::size_t length = std::strlen(text);
  std::size_t at = 0;
  for (;;) {
    const std::size_t term = EdiParseUnitTerm(text + at, length - at);
    if (term == 0) break;
    at += term;
    if (at < length && (text[at] == '.' || text[at] == '/'))
      ++at;
    else
      break;
  }
  return EdiIsBlankText(text + at, length - at);
}

int EdiCheckUnit(const char* text) {
  if (text == nullptr) return 0;
  return EdiParseUnitExpression(text);
}

int EdiCheckSevenBitText(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) > 127) return 0;
  return 1;
}

int EdiCheckByteText(const char*, std::size_t) { return 1; }

int EdiCheckJecText(const char* text, std::size_t length) {
  if (length % 2 != 0 || EdiCheckSevenBitText(text, length) == 0) return 0;
  for (std::size_t i = 0; i < length; i += 2)
    if (!JecIsPair(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])))
      return 0;
  return 1;
}
