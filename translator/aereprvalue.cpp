// Attribute values from their texts, by format letter. Numbers are read in the C form whatever
// the locale, and the whole text must be the number: a value such as "12,5" or "-3" for a
// natural number is refused rather than cut short.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "session/session.h"
#include "translator/aerepr.h"
#include "translator/aestate.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

template <typename T, typename... Format>
bool ReadWhole(std::string_view text, T& value, Format... format) {
  text = Trimmed(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return false;
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format...);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ReadReal(std::string_view text, double& value) {
  return ReadWhole(text, value, std::chars_format::general);
}

// Mantissa and exponent split at the first "e", or else the first "E".
bool ReadExponential(std::string_view text, double& value) {
  std::size_t mark = text.find('e');
  if (mark == std::string_view::npos) mark = text.find('E');
  if (mark == std::string_view::npos || mark == 0) return false;
  double mantissa = 0, exponent = 0;
  if (!ReadReal(text.substr(0, mark), mantissa) || !ReadReal(text.substr(mark + 1), exponent))
    return false;
  value = mantissa * std::pow(10.0, exponent);
  return std::isfinite(value);
}

}  // namespace

int AeDecimalDigits(std::string_view text) {
  std::size_t point = text.find('.');
  if (point == std::string_view::npos) return 0;
  std::size_t end = text.find_first_of("eE", point + 1);
  if (end == std::string_view::npos) end = text.size();
  return static_cast<int>(end - point - 1);
}

int AeExponentDigits(std::string_view text) {
  std::size_t mark = text.find('e');
  if (mark == std::string_view::npos) mark = text.find('E');
  if (mark == std::string_view::npos) return 0;
  return static_cast<int>(text.size() - mark - 1);
}

char AeFormatLetter(const ParAttri& attribute) {
  char c = attribute.format.empty() ? '\0' : attribute.format.front();
  if (c != '\0' && std::strchr("ACDEINPRT", c) != nullptr) return c;
  return c == ' ' ? ' ' : '?';
}

int AeAddAttributeValue(char format, const char* value, const char* attId, EdiElement* element) {
  const std::string_view text = value == nullptr ? "" : value;
  const char* lot = AeLot();
  int added = 0;
  switch (format) {
    case 'A':
      added = EdiAddElementAttributeA(lot, kAeScdSubsetId, attId, text.data(), element);
      break;
    case 'D':
      added = EdiAddElementAttributeD(lot, kAeScdSubsetId, attId, text.data(), element);
      break;
    case 'E': {
      double real = 0;
      if (!ReadExponential(text, real)) return AeFail(622);
      added = EdiAddElementAttributeE(lot, kAeScdSubsetId, attId, real,
                                      static_cast<uint16_t>(AeDecimalDigits(text)),
                                      static_cast<uint16_t>(AeExponentDigits(text)), element);
      break;
    }
    case 'I': {
      int32_t integer = 0;
      if (!ReadWhole(text, integer)) return AeFail(622);
      added = EdiAddElementAttributeI(lot, kAeScdSubsetId, attId, integer, element);
      break;
    }
    case 'N': {
      uint32_t natural = 0;
      if (!ReadWhole(text, natural)) return AeFail(622);
      added = EdiAddElementAttributeN(lot, kAeScdSubsetId, attId, natural, element);
      break;
    }
    case 'P': {
      std::string refLot, refSubset, refBlock;
      int refType = 0;
      if (!EdiParseP(text.data(), refLot, refSubset, refType, refBlock)) return AeFail(622);
      added = EdiAddElementAttributeP(lot, kAeScdSubsetId, attId, refLot.c_str(), refSubset.c_str(),
                                      refType, refBlock.c_str(), element);
      break;
    }
    case 'R': {
      double real = 0;
      if (!ReadReal(text, real)) return AeFail(622);
      added = EdiAddElementAttributeR(lot, kAeScdSubsetId, attId, real,
                                      static_cast<uint16_t>(AeDecimalDigits(text)), element);
      break;
    }
    case 'T':
      added =
          EdiAddElementAttributeT(lot, kAeScdSubsetId, attId, text.data(), AeJeuCharset(), element);
      break;
    default: return AeFail(623);
  }
  return added ? 0 : AeFail(621);
}

int AeAddPrecodedValue(const ParEquivCoAttr& data, const char* value, long line,
                       EdiElement* element) {
  const ParAttri& attribute = *data.attribute;
  const std::string_view text = value == nullptr ? "" : value;
  // In mode 'C' the representation holds the code itself, otherwise its description.
  const std::vector<std::string>& searched =
      data.composed == "C" ? attribute.codes : attribute.labels;
  std::size_t i = 0;
  while (i < searched.size() && searched[i] != text) ++i;
  if (i == searched.size() || i >= attribute.codes.size()) return AeFail(625);
  const std::string& code = attribute.codes[i];
  if (static_cast<long>(code.size()) > ParToInt(attribute.width))
    return AeFail(620, {SesArgs().fedBase + ".ASC", std::to_string(line), code,
                        std::to_string(code.size()), attribute.name, attribute.width});
  if (!EdiAddElementAttributeA(AeLot(), kAeScdSubsetId, attribute.name.c_str(), code.c_str(),
                               element))
    return AeFail(621);
  return 0;
}
