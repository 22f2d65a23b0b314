#include "objbase/conv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "objbase/da.h"

int DateLanguageIndex = 0;

std::int32_t SwapInt32(std::int32_t word) {
  auto u = static_cast<std::uint32_t>(word);
  u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
  return static_cast<std::int32_t>(u);
}

int SwapInt32Array(std::int32_t* words, int count) {
  for (int i = 0; i < count; ++i) words[i] = SwapInt32(words[i]);
  return count;
}

std::int32_t SwapI4(const std::int32_t& word) { return SwapInt32(word); }

int SwapI4Array(std::int32_t* words, const int& count) { return SwapInt32Array(words, count); }

void SwapI2(std::int16_t& word) {
  auto u = static_cast<std::uint16_t>(word);
  word = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

void TextToWords(std::int32_t* words, const char* text, std::int16_t n) {
  for (int k = 0; k * 4 < n; ++k) {
    std::uint32_t w = 0x20202020u;
    for (int i = 0; i < 4 && k * 4 + i < n; ++i) {
      int shift = 24 - 8 * i;
      w = (w & ~(0xFFu << shift)) |
          (static_cast<std::uint32_t>(static_cast<unsigned char>(text[k * 4 + i])) << shift);
    }
    words[k] = static_cast<std::int32_t>(w);
  }
}

void WordsToText(char* text, const std::int32_t* words, std::int16_t n) {
  for (int i = 0; i < n; ++i) {
    auto w = static_cast<std::uint32_t>(words[i / 4]);
    text[i] = static_cast<char>((w >> (24 - 8 * (i % 4))) & 0xFFu);
  }
}

void TextToWords2(std::int16_t* units, const char* text, std::int16_t n) {
  for (int k = 0; k * 2 < n; ++k) {
    auto hi = static_cast<unsigned char>(text[k * 2]);
    unsigned char lo = k * 2 + 1 < n ? static_cast<unsigned char>(text[k * 2 + 1]) : ' ';
    units[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
  }
}

void WordsToText2(char* text, const std::int16_t* units, std::int16_t n) {
  for (int i = 0; i < n; ++i) {
    auto u = static_cast<std::uint16_t>(units[i / 2]);
    text[i] = static_cast<char>(i % 2 == 0 ? u >> 8 : u & 0xFFu);
  }
}

int StrLenTrim(const char* text, int length) {
  if (text == nullptr) return 0;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  return std::max(length, 0);
}

void StrPaddedToNul(const char* text, int length, char* buffer, int size) {
  if (size < 1) return;
  int n = std::min(StrLenTrim(text, length), size - 1);
  if (n > 0) std::memcpy(buffer, text, static_cast<std::size_t>(n));
  buffer[n] = '\0';
}

std::string PathAddSeparator(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '/';
  return out;
}

// The value is written with 15 decimals right-aligned in 30 columns, so that the decimal point
// stands in column 15; the output starts after the blank before the sign or first digit and
// keeps at least five decimals (more when the integer part is short), cut, not rounded.
int DoubleToText(double value, char* text, int textLength, int& length) {
  constexpr int kField = 30;
  char work[80];
  std::memset(work, ' ', sizeof work);
  int status = 0;
  char digits[400];
  auto [end, ec] = std::isfinite(value) ? std::to_chars(digits, digits + sizeof digits, value,
                                                        std::chars_format::fixed, 15)
                                        : std::to_chars_result{digits, std::errc::invalid_argument};
  if (ec != std::errc{}) status = -1;
  int n = static_cast<int>(end - digits);
  if (status == 0 && n <= kField)
    std::memcpy(work + kField - n, digits, static_cast<std::size_t>(n));
  else
    std::memset(work, '*', kField);
  int i = 13;
  while (i >= 1 && work[i - 1] != ' ') --i;
  int j = std::max(i - 3, 5) + 15;
  length = j - i;
  if (textLength > 0) {
    std::memset(text, ' ', static_cast<std::size_t>(textLength));
    std::memcpy(text, work + i, static_cast<std::size_t>(std::min(length, textLength)));
  }
  return status != 0 || work[i] == '*' ? -1 : 0;
}

// The first 30 characters are read as a fixed-point field: blanks are ignored, an all-blank
// field is zero, and digits without a decimal point carry 15 implied decimals.
int TextToDouble(const char* text, int length, double& value) {
  std::string field;
  bool point = false;
  for (int i = 0; i < std::min(length, 30); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c == 'D' || c == 'd') c = 'E';
    if (c == '.') point = true;
    field += c;
  }
  if (field.empty()) {
    value = 0.0;
    return 0;
  }
  const char* begin = field.data();
  if (*begin == '+') ++begin;
  double v = 0.0;
  auto [end, ec] = std::from_chars(begin, field.data() + field.size(), v);
  if (ec != std::errc{} || end != field.data() + field.size()) return -1;
  value = point ? v : v / 1e15;
  return 0;
}

double IntBitsAsReal8(std::int32_t bits) {
  std::uint64_t u = static_cast<std::uint32_t>(bits);
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

float IntBitsAsReal4(std::int32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void FreeUnit(int& unit) {
  for (unit = DaFirstUnit; unit <= DaLastUnit; ++unit)
    if (!DaIsOpen(unit)) return;
  unit = 0;
}

void CloseUnit(int& unit, int mode) {
  if (unit > 0 && DaIsOpen(unit)) DaClose(unit, mode == 1);
  unit = 0;
}

int IntValue(int value) { return value; }

void IsIoErrorNotEof(int status, int& flag) { flag = status == DaEndOfFile ? 0 : 1; }

namespace {

// Every record written back from the directory cache takes the date: the local time of a second
// is worked out once, and the same second gives the same date again.
struct {
  std::time_t second = -1;
  std::array<std::int32_t, 4> date{};
} dateOfSecond;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

// Writes value as `width` digits with leading zeros (or right-aligned when not zero-filled);
// a value that does not fit is written as asterisks.
void PutNumber(char* out, int width, std::int32_t value, bool zeroFill) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  int n = static_cast<int>(end - digits);
  if (ec != std::errc{} || n > width || (zeroFill && value < 0)) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(out, zeroFill ? '0' : ' ', static_cast<std::size_t>(width - n));
  std::memcpy(out + width - n, digits, static_cast<std::size_t>(n));
}

}  // namespace

void DateNow(std::int32_t date[4]) {
  const std::time_t now = std::time(nullptr);
  if (now != dateOfSecond.second || now == -1) {
    std::tm tm{};
    localtime_r(&now, &tm);
    std::int32_t* d = dateOfSecond.date.data();
    d[0] = tm.tm_year + 1900;
    d[1] = tm.tm_mon + 1;
    d[2] = tm.tm_mday;
    d[3] = tm.tm_hour * 900 + tm.tm_min * 15 + std::min(tm.tm_sec, 59) / 4;
    dateOfSecond.second = now;
  }
  std::copy(dateOfSecond.date.begin(), dateOfSecond.date.end(), date);
}

void DatePack(const std::int32_t date[4], std::int32_t& packed) {
  std::int32_t year = date[0], month = date[1], day = date[2], time = date[3];
  if (time < 0 || time > 21600 || day < 1 || day > 31 || month < 1 || month > 12 || year < 0) {
    packed = 0;
    return;
  }
  std::uint32_t p = static_cast<std::uint32_t>(year % 100) << 25 |
                    static_cast<std::uint32_t>(month) << 21 |
                    static_cast<std::uint32_t>(day) << 16 | static_cast<std::uint32_t>(time);
  packed = static_cast<std::int32_t>(p);
}

int DateUnpack(std::int32_t packed, std::int32_t date[4]) {
  auto p = static_cast<std::uint32_t>(packed);
  date[0] = static_cast<std::int32_t>(p >> 25);
  date[1] = static_cast<std::int32_t>((p >> 21) & 0xFu);
  if (date[1] < 1 || date[1] > 12) return 1;
  date[2] = static_cast<std::int32_t>((p >> 16) & 0x1Fu);
  if (date[2] < 1) return 1;
  date[3] = static_cast<std::int32_t>(p & 0xFFFFu);
  return date[3] > 21600 ? 1 : 0;
}

void FormatDateStamp(char* text, int length) {
  if (length <= 0) return;
  std::tm tm = LocalNow();
  char stamp[128];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%d-%B-%Y", &tm);
  std::memset(text, ' ', static_cast<std::size_t>(length));
  std::memcpy(text, stamp, std::min(n, static_cast<std::size_t>(length)));
}

void DateTimeParts(std::int32_t parts[6]) {
  std::tm tm = LocalNow();
  parts[0] = tm.tm_mday;
  parts[1] = tm.tm_mon + 1;
  parts[2] = tm.tm_year + 1900;
  parts[3] = tm.tm_hour;
  parts[4] = tm.tm_min;
  parts[5] = tm.tm_sec;
}

int DateTimeText(const std::int32_t parts[6], char text[23]) {
  static constexpr char kInvalid[] = "*** DATE INVALIDE ***  ";
  static constexpr const char* kDays[2] = {"LunMarMerJeuVenSamDim", "MonTueWedThuFriSatSun"};
  std::memset(text, ' ', 23);
  if (parts[0] < 1 || parts[0] > 31 || parts[1] < 0 || parts[1] > 12) {
    std::memcpy(text, kInvalid, 23);
    return 1;
  }
  PutNumber(text, 2, parts[0], true);
  text[2] = '-';
  PutNumber(text + 3, 2, parts[1], true);
  text[5] = '-';
  PutNumber(text + 6, 4, parts[2], false);
  text[10] = ',';
  PutNumber(text + 11, 2, parts[3], true);
  text[13] = ':';
  PutNumber(text + 14, 2, parts[4], true);
  text[16] = ':';
  PutNumber(text + 17, 2, parts[5], true);
  text[19] = ',';
  // The weekday is today's, whatever date was given.
  int monday0 = (LocalNow().tm_wday + 6) % 7;
  std::memcpy(text + 20, kDays[DateLanguageIndex == 0 ? 0 : 1] + 3 * monday0, 3);
  return 0;
}

void DateTimeNowText(char text[23]) {
  std::int32_t parts[6];
  DateTimeParts(parts);
  char out[23];
  if (DateTimeText(parts, out) == 0) std::memcpy(text, out, 23);
}
