// Value syntax: character classes, format checks, formatters and parsers.
#include "edigeo/edisyntax.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "edigeo/edicodes.h"

namespace {

constexpr std::array<const char*, 12> CharsetNames{
    "646-FRANCE", "IRV",    "8859-1", "8859-2", "8859-3", "8859-4",
    "8859-5",     "8859-6", "8859-7", "8859-8", "8859-9", "JEC",
};

constexpr std::array<const char*, 29> BlockTypeNames{
    "GTS", "GTL", "DEG", "GSE", "GEO", "RPR", "QLI", "QUP", "QPA", "QAA",
    "QMA", "QCO", "QSA", "QLC", "QSP", "DID", "DIA", "DIR", "OBJ", "PGE",
    "ATT", "ASS", "REL", "PAR", "PNO", "PFE", "FEA", "LNK", "MAT",
};

// Block types by their three letters: every block read asks for its type.
constexpr std::size_t TypeKey(char a, char b, char c) {
  return (static_cast<std::size_t>(a - 'A') * 26 + static_cast<std::size_t>(b - 'A')) * 26 +
         static_cast<std::size_t>(c - 'A');
}
constexpr std::array<unsigned char, 26 * 26 * 26> BlockTypesByName = [] {
  std::array<unsigned char, 26 * 26 * 26> table{};
  for (std::size_t i = 0; i < BlockTypeNames.size(); ++i) {
    const char* known = BlockTypeNames[i];
    table[TypeKey(known[0], known[1], known[2])] = static_cast<unsigned char>(i + 1);
  }
  return table;
}();

// Identifiers are checked by the million (every reference has three): one look-up a byte.
constexpr std::array<bool, 256> IdentifierChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return table;
}();

bool IsIdentifierChar(char c) { return IdentifierChars[static_cast<unsigned char>(c)]; }

bool IsDecimalSeparator(char c) { return EdiIsPoint(c) || EdiIsComma(c); }

// A cursor over the bytes of one value; every rule reads forward and fails without backtracking.
struct Scan {
  const char* text;
  std::size_t length;
  std::size_t at = 0;

  bool AtEnd() const { return at == length; }
  char Peek() const { return at < length ? text[at] : '\0'; }
  bool Take(bool (*is)(char)) {
    if (at < length && is(text[at])) {
      ++at;
      return true;
    }
    return false;
  }
  std::size_t TakeAll(bool (*is)(char)) {
    const std::size_t start = at;
    while (Take(is)) {
    }
    return at - start;
  }
  // Digits with a decimal separator: "12.", "12.5" or ".5".
  bool Number() {
    const std::size_t whole = TakeAll(EdiIsDigit);
    if (!Take(IsDecimalSeparator)) return false;
    const std::size_t fraction = TakeAll(EdiIsDigit);
    return whole > 0 || fraction > 0;
  }
  // Blanks, an optional sign and a number; the first character must be a blank or a sign.
  bool SignedNumber() {
    if (!EdiIsBlank(Peek()) && !EdiIsSign(Peek())) return false;
    TakeAll(EdiIsBlank);
    Take(EdiIsSign);
    return Number();
  }
  bool Coordinate() {
    if (!SignedNumber()) return false;
    TakeAll(EdiIsBlank);
    return true;
  }
  bool ReferencePart() {
    TakeAll(EdiIsBlank);
    if (TakeAll(IsIdentifierChar) == 0) return false;
    TakeAll(EdiIsBlank);
    return true;
  }
};

int Fail(uint16_t& length, std::string& text) {
  length = 0;
  text.clear();
  return 0;
}

int Done(uint16_t& length, std::string& text) {
  if (text.size() > UINT16_MAX) return Fail(length, text);
  length = static_cast<uint16_t>(text.size());
  return 1;
}

// Appends printf's "%+.<decimals>f" or "%+.<decimals>e" in the C form whatever the locale.
bool FormatSigned(double value, std::chars_format form, int decimals, std::string& out) {
  if (decimals < 0 || !std::isfinite(value)) return false;
  // Room for a sign, the longest double in fixed notation and the decimals. Values are written
  // by the million: the stack holds every ordinary count of decimals, the heap the rest.
  const std::size_t room = static_cast<std::size_t>(decimals) + 401;
  char local[512];
  std::string heap;
  char* first = local;
  if (room > sizeof local) {
    heap.resize(room);
    first = heap.data();
  }
  first[0] = '+';
  const auto result = std::to_chars(first + 1, first + room, value, form, decimals);
  if (result.ec != std::errc()) return false;
  out.append(first[1] == '-' ? first + 1 : first, result.ptr);
  return true;
}

// Appends "%+.<decimals>f" of an ordinary coordinate without the general conversion, or returns
// false, appending nothing, where it cannot be sure to write the same. The product of the value
// and 10^decimals is rounded once; fma gives that rounding's exact error. With the product
// below 2^46 the error stays under a hundredth, so unless the product lies within a hundredth
// of a tie, its nearest whole number is the exact value's rounding.
bool AppendFixedQuickly(double value, int decimals, std::string& out) {
  static constexpr double kScales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals > 15) return false;
  const double scale = kScales[decimals];
  const double product = value * scale;
  if (!(std::fabs(product) < 0x1p46)) return false;
  const double error = std::fma(value, scale, -product);
  const double whole = std::nearbyint(product);
  if (std::fabs(product - whole) > 0.49 || std::fabs(error) >= 0.01) return false;
  const auto units = static_cast<uint64_t>(std::fabs(whole));
  const auto wholeScale = static_cast<uint64_t>(scale);  // exact: 10^15 < 2^53
  char text[40];
  char* end = text;
  *end++ = std::signbit(value) ? '-' : '+';
  end = std::to_chars(end, text + sizeof text, units / wholeScale).ptr;
  if (decimals > 0) {
    *end++ = '.';
    uint64_t fraction = units % wholeScale;
    for (int i = decimals; i > 0; --i) {
      end[i - 1] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end += decimals;
  }
  out.append(text, end);
  return true;
}

// Appends a value of format R: a whole number keeps its decimal point.
bool AppendR(double value, int16_t decimals, std::string& out) {
  if (!std::isfinite(value)) return false;
  if (!AppendFixedQuickly(value, decimals, out) &&
      !FormatSigned(value, std::chars_format::fixed, decimals, out))
    return false;
  if (decimals == 0) out += '.';
  return true;
}

// Reads one coordinate of a value that passed EdiCheckC.
bool ParseCoordinate(std::string_view part, double& value) {
  std::string number;
  for (char c : part) {
    if (EdiIsBlank(c) || EdiIsPlus(c)) continue;
    number += EdiIsComma(c) ? '.' : c;
  }
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  return result.ec == std::errc() && result.ptr == number.data() + number.size();
}

}  // namespace

bool EdiIsBlank(char c) { return c == ' '; }
bool EdiIsDigit(char c) { return c >= '0' && c <= '9'; }
bool EdiIsLower(char c) { return c >= 'a' && c <= 'z'; }
bool EdiIsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool EdiIsLetter(char c) { return EdiIsLower(c) || EdiIsUpper(c); }
bool EdiIsUnderscore(char c) { return c == '_'; }
bool EdiIsPlus(char c) { return c == '+'; }
bool EdiIsMinus(char c) { return c == '-'; }
bool EdiIsSign(char c) { return EdiIsPlus(c) || EdiIsMinus(c); }
bool EdiIsPoint(char c) { return c == '.'; }
bool EdiIsComma(char c) { return c == ','; }
bool EdiIsSemicolon(char c) { return c == ';'; }
bool EdiIsExponentMark(char c) { return c == 'e' || c == 'E'; }
int EdiDigitValue(char c) { return c - '0'; }

int EdiCharsetByName(const char* name) {
  if (name == nullptr) return 0;
  for (std::size_t i = 0; i < CharsetNames.size(); ++i)
    if (std::strcmp(CharsetNames[i], name) == 0) return static_cast<int>(i) + 1;
  return 0;
}

const char* EdiCharsetName(int number) {
  return EdiCharsetIsValid(number) ? CharsetNames[static_cast<std::size_t>(number) - 1] : "";
}

int EdiCharsetIsValid(int number) {
  return number >= EdiCharset646France && number <= EdiCharsetJec ? 1 : 0;
}

int EdiBlockTypeByName(const char* name) {
  // Each test fails on a terminator, so no byte past it is read.
  if (name == nullptr || !EdiIsUpper(name[0]) || !EdiIsUpper(name[1]) || !EdiIsUpper(name[2]) ||
      name[3] != '\0')
    return 0;
  return BlockTypesByName[TypeKey(name[0], name[1], name[2])];
}

const char* EdiBlockTypeName(int type) {
  return type >= EdiBlockGTS && type <= EdiBlockMAT
             ? BlockTypeNames[static_cast<std::size_t>(type) - 1]
             : "";
}

int EdiCheckA(const char* text, std::size_t length) {
  if (length == 0) return 0;
  for (std::size_t i = 0; i < length; ++i)
    if (!IsIdentifierChar(text[i])) return 0;
  return 1;
}

int EdiCheckN(const char* text, std::size_t length) {
  Scan scan{text, length};
  scan.TakeAll(EdiIsBlank);
  return scan.TakeAll(EdiIsDigit) > 0 && scan.AtEnd() ? 1 : 0;
}

int EdiCheckI(const char* text, std::size_t length) {
  Scan scan{text, length};
  if (!EdiIsBlank(scan.Peek()) && !EdiIsSign(scan.Peek())) return 0;
  scan.TakeAll(EdiIsBlank);
  scan.Take(EdiIsSign);
  return scan.TakeAll(EdiIsDigit) > 0 && scan.AtEnd() ? 1 : 0;
}

int EdiCheckR(const char* text, std::size_t length) {
  Scan scan{text, length};
  return scan.SignedNumber() && scan.AtEnd() ? 1 : 0;
}

int EdiCheckE(const char* text, std::size_t length) {
  Scan scan{text, length};
  if (!scan.SignedNumber() || !scan.Take(EdiIsExponentMark)) return 0;
  scan.Take(EdiIsSign);
  return scan.TakeAll(EdiIsDigit) > 0 && scan.AtEnd() ? 1 : 0;
}

int EdiCheckC(const char* text, std::size_t length) {
  Scan scan{text, length};
  for (int i = 0; i < 2; ++i)
    if (!scan.Coordinate() || !scan.Take(EdiIsSemicolon)) return 0;
  if (scan.AtEnd()) return 1;
  return scan.Coordinate() && scan.AtEnd() ? 1 : 0;
}

int EdiCheckP(const char* text, std::size_t length) {
  // Most references have no blanks: four identifiers and three ";", told in one pass.
  std::size_t separators = 0, run = 0, i = 0;
  for (; i < length; ++i) {
    if (IsIdentifierChar(text[i])) {
      ++run;
    } else if (text[i] == ';' && run > 0 && separators < 3) {
      ++separators;
      run = 0;
    } else {
      break;
    }
  }
  if (i == length) return separators == 3 && run > 0 ? 1 : 0;
  Scan scan{text, length};
  for (int i = 0; i < 3; ++i)
    if (!scan.ReferencePart() || !scan.Take(EdiIsSemicolon)) return 0;
  return scan.ReferencePart() && scan.AtEnd() ? 1 : 0;
}

int EdiCheckD(const char* text, std::size_t length) {
  if (length != 8) return 0;
  int digits[8];
  for (std::size_t i = 0; i < 8; ++i) {
    if (!EdiIsDigit(text[i])) return 0;
    digits[i] = EdiDigitValue(text[i]);
  }
  const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const int month = digits[4] * 10 + digits[5];
  const int day = digits[6] * 10 + digits[7];
  return EdiCheckDayOfMonth(year, month, day);
}

int EdiCheckT(const char* text, std::size_t length, int charset) {
  if (length == 0) return 1;
  switch (charset) {
    case EdiCharset646France:
    case EdiCharsetIrv: return EdiCheckSevenBitText(text, length);
    case EdiCharset8859_1: return EdiCheckByteText(text, length);
    case EdiCharsetJec: return EdiCheckJecText(text, length);
    default: return 0;
  }
}

int EdiCheckDayOfMonth(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return 0;
  int last = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11)
    last = 30;
  else if (month == 2)
    last = year % 4 == 0 ? 29 : 28;
  return day <= last ? 1 : 0;
}

int EdiCheckNomenclatureCode(const char* code, int kind) {
  if (code == nullptr) return 0;
  const std::string_view text(code);
  for (char c : text)
    if (!IsIdentifierChar(c)) return 0;
  switch (kind) {
    case EdiCodeObject: {
      if (text.size() < 7) return 0;
      const char domain = text.front();
      if (!((domain >= 'A' && domain <= 'K') || domain == 'Z') || EdiIsUnderscore(text.back()))
        return 0;
      int separators = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (!EdiIsUnderscore(text[i])) continue;
        if (EdiIsUnderscore(text[i - 1])) return 0;
        ++separators;
      }
      return separators == 3 ? 1 : 0;
    }
    case EdiCodeAttribute:
    case EdiCodeRelation: return text.size() >= 3 ? 1 : 0;
    default: return 0;
  }
}

int EdiFormatI(int32_t value, uint16_t& length, std::string& text) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.assign(digits, result.ptr);
  if (value >= 0) text.insert(0, 1, '+');
  return Done(length, text);
}

int EdiFormatN(uint32_t value, uint16_t& length, std::string& text) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.assign(digits, result.ptr);
  return Done(length, text);
}

int EdiFormatR(double value, int16_t decimals, uint16_t& length, std::string& text) {
  text.clear();
  if (!AppendR(value, decimals, text)) return Fail(length, text);
  return Done(length, text);
}

int EdiFormatE(double value, int16_t decimals, int16_t exponentWidth, uint16_t& length,
               std::string& text) {
  std::string written;
  if (!FormatSigned(value, std::chars_format::scientific, decimals == 0 ? 1 : decimals, written))
    return Fail(length, text);
  const std::size_t mark = written.find('e');
  std::string mantissa = written.substr(0, mark);
  if (decimals == 0) mantissa.pop_back();
  int exponent = 0;
  const char* first = written.data() + mark + 1;
  if (*first == '+') ++first;
  std::from_chars(first, written.data() + written.size(), exponent);
  char digits[8];
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
  const auto digitCount = static_cast<int>(result.ptr - digits);
  if (digitCount + 1 > exponentWidth) return Fail(length, text);
  text = mantissa + 'e' + (exponent < 0 ? '-' : '+');
  text.append(static_cast<std::size_t>(exponentWidth - digitCount - 1), '0');
  text.append(digits, result.ptr);
  return Done(length, text);
}

int EdiFormatC(int threeD, double x, double y, double z, int16_t xyDecimals, int16_t zDecimals,
               uint16_t& length, std::string& text) {
  text.clear();
  if (!AppendR(x, xyDecimals, text)) return Fail(length, text);
  text += ';';
  if (!AppendR(y, xyDecimals, text)) return Fail(length, text);
  text += ';';
  if (threeD != 0 && !AppendR(z, zDecimals, text)) return Fail(length, text);
  return Done(length, text);
}

int EdiFormatP(const char* lot, const char* subset, int blockType, const char* blockId,
               std::string& text) {
  text.clear();
  if (lot == nullptr || subset == nullptr || blockId == nullptr || blockType < EdiBlockGTS ||
      blockType > EdiBlockMAT)
    return 0;
  const std::string_view parts[] = {lot, subset, EdiBlockTypeName(blockType), blockId};
  text.resize(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 3);
  // References are formatted by the million: parts that are plain identifiers, as nearly all
  // are, are told while they are copied; the others go through the full check.
  char* out = text.data();
  bool plain = true;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) *out++ = ';';
    plain = plain && !parts[i].empty();
    for (const char c : parts[i]) {
      plain = plain && IsIdentifierChar(c);
      *out++ = c;
    }
  }
  if (plain || EdiCheckP(text.data(), text.size()) == 1) return 1;
  text.clear();
  return 0;
}

int EdiParseC(const char* text, double& x, double& y, double& z, int& zPresent) {
  const std::string_view value = text != nullptr ? text : "";
  if (EdiCheckC(value.data(), value.size()) == 1) {
    const std::size_t first = value.find(';');
    const std::size_t second = value.find(';', first + 1);
    const std::string_view rest = value.substr(second + 1);
    double parsedX = 0, parsedY = 0, parsedZ = 0;
    const bool hasZ = EdiIsBlankText(rest.data(), rest.size()) == 0;
    if (ParseCoordinate(value.substr(0, first), parsedX) &&
        ParseCoordinate(value.substr(first + 1, second - first - 1), parsedY) &&
        (!hasZ || ParseCoordinate(rest, parsedZ))) {
      x = parsedX;
      y = parsedY;
      zPresent = hasZ ? 1 : 0;
      if (hasZ) z = parsedZ;
      return 1;
    }
  }
  x = y = z = 0;
  zPresent = 0;
  return 0;
}

int EdiParseP(const char* text, std::string& lot, std::string& subset, int& blockType,
              std::string& blockId) {
  lot.clear();
  subset.clear();
  blockId.clear();
  blockType = 0;
  const std::string_view value = text != nullptr ? text : "";
  if (EdiCheckP(value.data(), value.size()) == 0) return 0;
  std::array<std::string, 4> parts;
  std::size_t part = 0;
  for (char c : value) {
    if (EdiIsSemicolon(c))
      ++part;
    else if (!EdiIsBlank(c))
      parts[part] += c;
  }
  const int type = EdiBlockTypeByName(parts[2].c_str());
  if (type == 0) return 0;
  lot = std::move(parts[0]);
  subset = std::move(parts[1]);
  blockType = type;
  blockId = std::move(parts[3]);
  return 1;
}
