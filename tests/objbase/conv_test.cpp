#include "objbase/conv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "objbase/da.h"

namespace {
namespace conv_test {

namespace {

std::string Bytes(const void* p, std::size_t n) {
  return std::string(static_cast<const char*>(p), n);
}

}  // namespace

TEST(ByteOrder, SwapsReverseEveryByte) {
  EXPECT_EQ(SwapInt32(0x01020304), 0x04030201);
  EXPECT_EQ(SwapInt32(static_cast<std::int32_t>(0xFF000080u)),
            static_cast<std::int32_t>(0x800000FFu));
  std::int32_t words[3] = {1, 2, static_cast<std::int32_t>(0xA1B2C3D4u)};
  EXPECT_EQ(SwapI4Array(words, 3), 3);
  EXPECT_EQ(words[0], 0x01000000);
  EXPECT_EQ(words[1], 0x02000000);
  EXPECT_EQ(words[2], static_cast<std::int32_t>(0xD4C3B2A1u));
  EXPECT_EQ(SwapInt32Array(words, 0), 0);
  EXPECT_EQ(SwapI4(words[0]), 1);

  std::int16_t h = 0x0180;
  SwapI2(h);
  EXPECT_EQ(static_cast<std::uint16_t>(h), 0x8001);
  SwapI2(h);
  EXPECT_EQ(h, 0x0180);
}

TEST(WordText, PacksSoThatSwappedWordsReadInTextOrder) {
  std::int32_t w[2] = {0, 0};
  TextToWords(w, "AB", 2);
  // In memory order on this little-endian host: blank, blank, B, A.
  std::int32_t expect = 'A' << 24 | 'B' << 16 | ' ' << 8 | ' ';
  EXPECT_EQ(w[0], expect);
  char text[8] = "xxxxxxx";
  WordsToText(text, w, 2);
  EXPECT_EQ(std::string(text), "ABxxxxx");

  TextToWords(w, "ABCDEFG", 7);
  std::int32_t swapped[2] = {SwapInt32(w[0]), SwapInt32(w[1])};
  if (std::endian::native == std::endian::little) {
    EXPECT_EQ(Bytes(swapped, 8), "ABCDEFG ");
  }
  WordsToText(text, w, 7);
  EXPECT_EQ(std::string(text, 7), "ABCDEFG");

  std::int16_t u[2] = {0, 0};
  TextToWords2(u, "ABC", 3);
  EXPECT_EQ(u[0], 'A' << 8 | 'B');
  EXPECT_EQ(u[1], 'C' << 8 | ' ');
  char t2[4] = "...";
  WordsToText2(t2, u, 3);
  EXPECT_EQ(std::string(t2), "ABC");
}

TEST(PaddedText, TrimsAndCopiesWithinBounds) {
  EXPECT_EQ(StrLenTrim("AB  \0", 5), 2);
  EXPECT_EQ(StrLenTrim("     ", 5), 0);
  EXPECT_EQ(StrLenTrim("ABC", 0), 0);
  EXPECT_EQ(StrLenTrim(nullptr, 4), 0);
  char buf[4] = "zzz";
  StrPaddedToNul("ABCDEFGHIJ", 10, buf, 4);
  EXPECT_STREQ(buf, "ABC");
  StrPaddedToNul("A         ", 10, buf, 4);
  EXPECT_STREQ(buf, "A");

  EXPECT_EQ(PathAddSeparator("/data"), "/data/");
  EXPECT_EQ(PathAddSeparator("/data/"), "/data/");
  EXPECT_EQ(PathAddSeparator("C:\\data\\"), "C:\\data\\");
  EXPECT_EQ(PathAddSeparator(""), "");
}

TEST(DoubleText, KeepsFiveDecimalsOrMoreAndFailsOnOverflow) {
  struct Case {
    double value;
    const char* text;
    int status;
  };
  const Case cases[] = {
      {123.456, "123.45600000", 0},
      {-0.5, "-0.500000000", 0},
      {0.5, "0.5000000000", 0},
      {0.0, "0.0000000000", 0},
      {1234567.5, "1234567.50000", 0},
      {-1234567.5, "-1234567.50000", 0},
      {123456.0, "123456.00000", 0},
      {1e13, "10000000000000.00000", 0},
      {99999999999999.0, "99999999999999.00000", 0},
      {1e14, "********************", -1},               // 15 integer digits
      {-10000000000000.0, "********************", -1},  // 14 digits and a sign
  };
  for (const Case& c : cases) {
    char out[40];
    int length = -7;
    EXPECT_EQ(DoubleToText(c.value, out, 40, length), c.status) << c.value;
    ASSERT_EQ(length, static_cast<int>(std::strlen(c.text))) << c.value;
    EXPECT_EQ(std::string(out, length), c.text) << c.value;
    EXPECT_EQ(std::string(out + length, 40 - length), std::string(40 - length, ' '));
  }
  char small[5];
  int length = 0;
  EXPECT_EQ(DoubleToText(123.456, small, 5, length), 0);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(std::string(small, 5), "123.4");
  EXPECT_EQ(DoubleToText(std::nan(""), small, 5, length), -1);
}

TEST(DoubleText, IgnoresTheNumericLocale) {
  if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) GTEST_SKIP() << "no French locale";
  char out[20];
  int length = 0;
  double value = 0;
  EXPECT_EQ(DoubleToText(2.25, out, 20, length), 0);
  EXPECT_EQ(TextToDouble("   2.25", 7, value), 0);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(std::string(out, length), "2.2500000000");
  EXPECT_EQ(value, 2.25);
}

TEST(DoubleText, ReadsFixedPointWithImpliedDecimals) {
  struct Case {
    const char* text;
    int status;
    double value;
  };
  const Case cases[] = {
      {"  12.5", 0, 12.5}, {"-0.25", 0, -0.25}, {"1000000000000000", 0, 1.0}, {"", 0, 0.0},
      {"     ", 0, 0.0},   {"1.5E2", 0, 150.0}, {"1.5D2", 0, 150.0},          {"+3.", 0, 3.0},
      {"12a", -1, 0.0},    {"1.2.3", -1, 0.0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(TextToDouble(c.text, static_cast<int>(std::strlen(c.text)), v), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // Only the first 30 characters count.
  std::string longer = std::string(28, ' ') + "12345";
  double v = 0;
  EXPECT_EQ(TextToDouble(longer.c_str(), static_cast<int>(longer.size()), v), 0);
  EXPECT_DOUBLE_EQ(v, 12e-15);
}

TEST(IntBits, KeepTheBitsOfTheInteger) {
  double d = IntBitsAsReal8(-1);
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  EXPECT_EQ(u, 0xFFFFFFFFull);
  float f = IntBitsAsReal4(0x3F800000);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(IntValue(4096), 4096);
  int flag = 7;
  IsIoErrorNotEof(DaEndOfFile, flag);
  EXPECT_EQ(flag, 0);
  IsIoErrorNotEof(5, flag);
  EXPECT_EQ(flag, 1);
}

TEST(PackedDates, PackAndUnpackWithinTheirBounds) {
  struct Case {
    std::int32_t date[4];
    std::int32_t packed;
  };
  const Case cases[] = {
      {{2000, 9, 13, 0}, 9 << 21 | 13 << 16},
      {{1999, 9, 13, 0}, static_cast<std::int32_t>(99u << 25 | 9u << 21 | 13u << 16)},
      {{2026, 12, 31, 21600}, 26 << 25 | 12 << 21 | 31 << 16 | 21600},
      {{2026, 1, 1, 21601}, 0},
      {{2026, 1, 1, -1}, 0},
      {{2026, 1, 0, 5}, 0},
      {{2026, 1, 32, 5}, 0},
      {{2026, 0, 1, 5}, 0},
      {{2026, 13, 1, 5}, 0},
      {{-1, 1, 1, 5}, 0},
  };
  for (const Case& c : cases) {
    std::int32_t packed = -5;
    DatePack(c.date, packed);
    EXPECT_EQ(packed, c.packed) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    if (packed != 0) {
      std::int32_t back[4];
      EXPECT_EQ(DateUnpack(packed, back), 0);
      EXPECT_EQ(back[0], c.date[0] % 100);
      EXPECT_EQ(back[1], c.date[1]);
      EXPECT_EQ(back[2], c.date[2]);
      EXPECT_EQ(back[3], c.date[3]);
    }
  }
  // Unpacking stores each field before it checks it and stops at the first bad one.
  std::int32_t out[4] = {-9, -9, -9, -9};
  EXPECT_EQ(DateUnpack(static_cast<std::int32_t>(127u << 25 | 13u << 21 | 5u << 16), out), 1);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[1], 13);
  EXPECT_EQ(out[2], -9);
  EXPECT_EQ(DateUnpack(1 << 21 | 0 << 16, out), 1);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], -9);
  EXPECT_EQ(DateUnpack(1 << 21 | 1 << 16 | 21601, out), 1);
  EXPECT_EQ(out[3], 21601);
}

TEST(PackedDates, NowCountsFourSecondUnits) {
  std::int32_t date[4];
  DateNow(date);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(date[0], tm.tm_year + 1900);
  EXPECT_GE(date[3], 0);
  EXPECT_LE(date[3], 21599);
  std::int32_t parts[6];
  DateTimeParts(parts);
  EXPECT_EQ(parts[2], date[0]);
}

TEST(DateStamp, FollowsTheTimeLocaleAndIsCutToTheField) {
  if (std::setlocale(LC_TIME, "C") == nullptr) GTEST_SKIP();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char expect[64];
  std::size_t n = std::strftime(expect, sizeof expect, "%d-%B-%Y", &tm);
  char field[40];
  FormatDateStamp(field, 40);
  EXPECT_EQ(std::string(field, n), std::string(expect, n));
  EXPECT_EQ(std::string(field + n, 40 - n), std::string(40 - n, ' '));
  char cut[8];
  FormatDateStamp(cut, 8);
  EXPECT_EQ(std::string(cut, 8), std::string(expect, 8));

  if (std::setlocale(LC_TIME, "fr_FR.UTF-8") != nullptr) {
    char fr[40];
    FormatDateStamp(fr, 40);
    std::strftime(expect, sizeof expect, "%d-%B-%Y", &tm);
    EXPECT_EQ(std::string(fr, std::strlen(expect)), expect);
    std::setlocale(LC_TIME, "C");
  }
}

TEST(DateTimeText, FormatsColumnsAndMarksInvalidDates) {
  static const char* const kFr[] = {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"};
  static const char* const kEn[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  int day = (tm.tm_wday + 6) % 7;

  char text[23];
  const std::int32_t parts[6] = {5, 3, 2026, 7, 8, 9};
  EXPECT_EQ(DateTimeText(parts, text), 0);
  EXPECT_EQ(std::string(text, 20), "05-03-2026,07:08:09,");
  EXPECT_EQ(std::string(text + 20, 3), kFr[day]);
  DateLanguageIndex = 1;
  EXPECT_EQ(DateTimeText(parts, text), 0);
  DateLanguageIndex = 0;
  EXPECT_EQ(std::string(text + 20, 3), kEn[day]);

  const std::int32_t wide[6] = {31, 0, 12345, 100, -1, 59};
  EXPECT_EQ(DateTimeText(wide, text), 0);
  EXPECT_EQ(std::string(text, 20), "31-00-****,**:**:59,");
  const std::int32_t shortYear[6] = {1, 1, 99, 0, 0, 0};
  EXPECT_EQ(DateTimeText(shortYear, text), 0);
  EXPECT_EQ(std::string(text, 20), "01-01-  99,00:00:00,");

  for (auto bad : {std::array<std::int32_t, 6>{0, 1, 2026, 0, 0, 0},
                   std::array<std::int32_t, 6>{32, 1, 2026, 0, 0, 0},
                   std::array<std::int32_t, 6>{1, 13, 2026, 0, 0, 0},
                   std::array<std::int32_t, 6>{1, -1, 2026, 0, 0, 0}}) {
    EXPECT_EQ(DateTimeText(bad.data(), text), 1);
    EXPECT_EQ(std::string(text, 23), "*** DATE INVALIDE ***  ");
  }
  char nowText[23];
  DateTimeNowText(nowText);
  EXPECT_EQ(nowText[2], '-');
  EXPECT_EQ(nowText[19], ',');
}

TEST(Units, FreeUnitTakesTheFirstClosedUnitAndZeroWhenAllAreOpen) {
  auto dir = std::filesystem::temp_directory_path() / ("norva_units_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int unit = -1;
  FreeUnit(unit);
  EXPECT_EQ(unit, DaFirstUnit);
  for (int u = DaFirstUnit; u <= DaLastUnit; ++u) {
    std::string name = (dir / std::string("f").append(std::to_string(u))).string();
    ASSERT_EQ(DaOpen(u, name, 8, DaOpenStatus::New), 0) << u;
  }
  FreeUnit(unit);
  EXPECT_EQ(unit, 0);
  int closing = 20;
  CloseUnit(closing, 1);
  EXPECT_EQ(closing, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "f20"));
  FreeUnit(unit);
  EXPECT_EQ(unit, 20);
  int notOpen = 20;
  CloseUnit(notOpen, 0);
  EXPECT_EQ(notOpen, 0);
  for (int u = DaFirstUnit; u <= DaLastUnit; ++u) {
    int v = u;
    CloseUnit(v, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "f21"));
  std::filesystem::remove_all(dir);
}

}  // namespace conv_test
}  // namespace
