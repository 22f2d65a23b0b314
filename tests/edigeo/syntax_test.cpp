#include "edigeo/edisyntax.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
namespace syntax_test {

namespace {

using Check = int (*)(const char*, std::size_t);

struct CheckCase {
  char format;
  std::string value;
  int expected;
};

Check CheckOf(char format) {
  switch (format) {
    case 'A': return EdiCheckA;
    case 'C': return EdiCheckC;
    case 'D': return EdiCheckD;
    case 'E': return EdiCheckE;
    case 'I': return EdiCheckI;
    case 'N': return EdiCheckN;
    case 'P': return EdiCheckP;
    case 'R': return EdiCheckR;
  }
  return nullptr;
}

TEST(ValueSyntax, ChecksFollowEachFormat) {
  // clang-format off
  const CheckCase cases[] = {
    {'A', "Ab_19", 1}, {'A', "", 0}, {'A', "AB-1", 0}, {'A', "A B", 0}, {'A', "\xE9t\xE9", 0},
    {'N', "5", 1}, {'N', "  42", 1}, {'N', "", 0}, {'N', "+5", 0}, {'N', "5 ", 0}, {'N', " ", 0},
    {'I', "+5", 1}, {'I', "  -5", 1}, {'I', " 5", 1}, {'I', " +5", 1},
    {'I', "5", 0}, {'I', "+ 5", 0}, {'I', "+5 ", 0}, {'I', "+", 0}, {'I', "", 0},
    {'I', "\t5", 0},
    {'R', "+.5", 1}, {'R', "+0,5", 1}, {'R', " 3.", 1}, {'R', "-12.25", 1},
    {'R', "+3", 0}, {'R', "3.0", 0}, {'R', "+3.0 ", 0}, {'R', "+.", 0}, {'R', "+1.2.3", 0},
    {'E', "+1.5E-3", 1}, {'E', "+1.e+05", 1}, {'E', " -.5e7", 1},
    {'E', "+1E5", 0}, {'E', "+1.5E", 0}, {'E', "+1.5e+", 0}, {'E', "1.5e5", 0},
    {'C', "+1.;+2.;", 1}, {'C', " 1.0 ; 2.0 ;+3.", 1}, {'C', "+1.;+2.;-3.5  ", 1},
    {'C', "+1,5;+2.5;", 1},
    {'C', "+1.;+2.; ", 0}, {'C', "+1.;+2.", 0}, {'C', "1.;2.;", 0}, {'C', "+1.;+2.;+3.;", 0},
    {'C', "+1;+2;", 0}, {'C', "", 0},
    {'D', "20000229", 1}, {'D', "19000229", 1}, {'D', "19991231", 1},
    {'D', "20010229", 0}, {'D', "19990431", 0}, {'D', "2001022", 0}, {'D', "200102291", 0},
    {'D', "20011300", 0}, {'D', "2001-2-1", 0},
    {'P', " L1 ; S2 ;PAR;id_3 ", 1}, {'P', "L1;S2;XYZ;7", 1},
    {'P', "L1;S2;PAR", 0}, {'P', "L1;S2;PAR;id-3", 0}, {'P', "L1;S2;PAR;", 0},
    {'P', "L1;S2;PAR;a;b", 0}, {'P', "L1;S 2;PAR;a", 0},
    {'P', ";S2;PAR;a", 0}, {'P', "L1;;PAR;a", 0}, {'P', "L1;S2;PAR;a;", 0}, {'P', ";;;", 0},
    {'P', "L1;S2;PAR;a ", 1}, {'P', "L1; S2;PAR;a", 1},
  };
  // clang-format on
  for (const CheckCase& c : cases)
    EXPECT_EQ(CheckOf(c.format)(c.value.data(), c.value.size()), c.expected)
        << c.format << " \"" << c.value << "\"";
}

TEST(ValueSyntax, ChecksReadOnlyTheGivenLength) {
  const char text[] = "+5;junk";
  EXPECT_EQ(EdiCheckI(text, 2), 1);
  EXPECT_EQ(EdiCheckI(text, 3), 0);
  EXPECT_EQ(EdiCheckA("Ab", 0), 0);
}

TEST(ValueSyntax, TextCheckDependsOnCharset) {
  const std::string ascii = "Plain text";
  const std::string latin = "caf\xE9";
  struct {
    const std::string& text;
    int charset;
    int expected;
  } cases[] = {
      {ascii, EdiCharset646France, 1}, {ascii, EdiCharsetIrv, 1},    {ascii, EdiCharset8859_1, 1},
      {ascii, EdiCharset8859_2, 0},    {ascii, EdiCharset8859_9, 0}, {ascii, 0, 0},
      {latin, EdiCharsetIrv, 0},       {latin, EdiCharset8859_1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdiCheckT(c.text.data(), c.text.size(), c.charset), c.expected)
        << c.text << " in " << c.charset;
  EXPECT_EQ(EdiCheckT(" AAe", 4, EdiCharsetJec), 1);
  EXPECT_EQ(EdiCheckT("A ", 2, EdiCharsetJec), 0);
  EXPECT_EQ(EdiCheckT("", 0, EdiCharset8859_2), 1);
}

TEST(ValueSyntax, DayOfMonthHasNoCenturyRule) {
  EXPECT_EQ(EdiCheckDayOfMonth(1900, 2, 29), 1);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 2, 29), 0);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 2, 28), 1);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 6, 31), 0);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 7, 31), 1);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 0, 1), 0);
  EXPECT_EQ(EdiCheckDayOfMonth(2001, 1, 0), 0);
}

TEST(ValueSyntax, NomenclatureCodesByKind) {
  struct {
    const char* code;
    int kind;
    int expected;
  } cases[] = {
      {"A_BC_D_E", EdiCodeObject, 1}, {"Z_BC_D_E", EdiCodeObject, 1},
      {"K_B1_C_D", EdiCodeObject, 1}, {"L_BC_D_E", EdiCodeObject, 0},
      {"A_B__C_D", EdiCodeObject, 0}, {"A_B_C_D_E", EdiCodeObject, 0},
      {"A_BCDEF", EdiCodeObject, 0},  {"A_B_C_D_", EdiCodeObject, 0},
      {"A_B_C_", EdiCodeObject, 0},   {"a_BC_D_E", EdiCodeObject, 0},
      {"A_BC-D_E", EdiCodeObject, 0}, {"ABC", EdiCodeAttribute, 1},
      {"AB", EdiCodeAttribute, 0},    {"A_C", EdiCodeRelation, 1},
      {"A C", EdiCodeRelation, 0},    {"A_BC_D_E", 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdiCheckNomenclatureCode(c.code, c.kind), c.expected) << c.code << " " << c.kind;
}

TEST(ValueSyntax, CharsetAndBlockTypeNames) {
  EXPECT_EQ(EdiCharsetByName("IRV"), 2);
  EXPECT_EQ(EdiCharsetByName("irv"), 0);
  EXPECT_EQ(EdiCharsetByName("JEC"), 12);
  EXPECT_STREQ(EdiCharsetName(3), "8859-1");
  EXPECT_STREQ(EdiCharsetName(13), "");
  EXPECT_STREQ(EdiCharsetName(0), "");
  for (int number = 1; number <= 12; ++number) {
    EXPECT_EQ(EdiCharsetIsValid(number), 1);
    EXPECT_EQ(EdiCharsetByName(EdiCharsetName(number)), number);
  }
  EXPECT_EQ(EdiCharsetIsValid(0), 0);
  EXPECT_EQ(EdiCharsetIsValid(13), 0);

  EXPECT_STREQ(EdiBlockTypeName(EdiBlockGTS), "GTS");
  EXPECT_STREQ(EdiBlockTypeName(EdiBlockPAR), "PAR");
  EXPECT_STREQ(EdiBlockTypeName(EdiBlockMAT), "MAT");
  EXPECT_STREQ(EdiBlockTypeName(30), "");
  for (int type = 1; type <= 29; ++type)
    EXPECT_EQ(EdiBlockTypeByName(EdiBlockTypeName(type)), type);
}

struct FormatCase {
  std::string expected;
  int result;
};

// Runs one formatter on stale outputs and checks its result, text and length.
template <class Format>
std::string ExpectFormatted(Format format, const FormatCase& want, const std::string& what) {
  uint16_t length = 99;
  std::string text = "stale";
  EXPECT_EQ(format(length, text), want.result) << what;
  EXPECT_EQ(text, want.expected) << what;
  EXPECT_EQ(length, want.expected.size()) << what;
  return text;
}

TEST(ValueFormat, IntegersAreAlwaysSigned) {
  struct {
    int64_t value;
    bool unsignedFormat;
    FormatCase want;
  } cases[] = {
      {0, false, {"+0", 1}},
      {-12, false, {"-12", 1}},
      {INT32_MIN, false, {"-2147483648", 1}},
      {INT32_MAX, false, {"+2147483647", 1}},
      {0, true, {"0", 1}},
      {UINT32_MAX, true, {"4294967295", 1}},
  };
  for (const auto& c : cases) {
    const std::string text = ExpectFormatted(
        [&](uint16_t& length, std::string& out) {
          return c.unsignedFormat ? EdiFormatN(static_cast<uint32_t>(c.value), length, out)
                                  : EdiFormatI(static_cast<int32_t>(c.value), length, out);
        },
        c.want, std::to_string(c.value));
    EXPECT_EQ((c.unsignedFormat ? EdiCheckN : EdiCheckI)(text.data(), text.size()), 1) << text;
  }
}

TEST(ValueFormat, RealsKeepTheirPoint) {
  struct {
    double value;
    int16_t decimals;
    FormatCase want;
  } cases[] = {
      {3.0, 0, {"+3.", 1}},
      {2.5, 2, {"+2.50", 1}},
      {-2.5, 2, {"-2.50", 1}},
      {0.0, 1, {"+0.0", 1}},
      {0.96, 1, {"+1.0", 1}},
      {-0.4, 0, {"-0.", 1}},
      {1e20, 0, {"+100000000000000000000.", 1}},
      {1.0, -1, {"", 0}},
      {INFINITY, 2, {"", 0}},
      {NAN, 2, {"", 0}},
  };
  for (const auto& c : cases) {
    const std::string text = ExpectFormatted(
        [&](uint16_t& length, std::string& out) {
          return EdiFormatR(c.value, c.decimals, length, out);
        },
        c.want, std::to_string(c.value) + " / " + std::to_string(c.decimals));
    if (c.want.result == 1) {
      EXPECT_EQ(EdiCheckR(text.data(), text.size()), 1) << text;
    }
  }
}

TEST(ValueFormat, ExponentIsRewrittenToItsWidth) {
  struct {
    double value;
    int16_t decimals;
    int16_t width;
    FormatCase want;
  } cases[] = {
      {1234.5, 2, 2, {"+1.23e+3", 1}}, {1234.5, 2, 3, {"+1.23e+03", 1}},
      {1234.5, 2, 1, {"", 0}},         {-0.00124, 1, 4, {"-1.2e-003", 1}},
      {1.94e5, 0, 2, {"+1.e+5", 1}},   {1.96e5, 0, 2, {"+2.e+5", 1}},
      {0.0, 2, 2, {"+0.00e+0", 1}},    {1e100, 1, 3, {"", 0}},
      {1e100, 1, 4, {"+1.0e+100", 1}}, {1.0, -1, 2, {"", 0}},
      {INFINITY, 2, 3, {"", 0}},
  };
  for (const auto& c : cases) {
    const std::string text = ExpectFormatted(
        [&](uint16_t& length, std::string& out) {
          return EdiFormatE(c.value, c.decimals, c.width, length, out);
        },
        c.want,
        std::to_string(c.value) + " / " + std::to_string(c.decimals) + " / " +
            std::to_string(c.width));
    if (c.want.result == 1) {
      EXPECT_EQ(EdiCheckE(text.data(), text.size()), 1) << text;
    }
  }
}

// The formatters must write what the C conversions "%+.Nf" and "%+.Ne" write in the C locale.
TEST(ValueFormat, RoundingMatchesCConversions) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  const double values[] = {0.125,        0.135,     2.675,    1.005,
                           -1.5,         2.5,       1e-7,     123456789.987654321,
                           -0.000456789, 9.9999999, 0.5e-300, 1.7976931348623157e308};
  for (double value : values) {
    for (int16_t decimals : {1, 2, 3, 6, 12}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%+.*f", decimals, value);
      uint16_t length = 0;
      std::string text;
      ASSERT_EQ(EdiFormatR(value, decimals, length, text), 1);
      EXPECT_EQ(text, expected) << value << " / " << decimals;

      std::snprintf(expected, sizeof expected, "%+.*e", decimals, value);
      ASSERT_EQ(EdiFormatE(value, decimals, 4, length, text), 1);
      const std::string mantissa(expected, std::strchr(expected, 'e'));
      EXPECT_EQ(text.substr(0, text.find('e')), mantissa) << value << " / " << decimals;
    }
  }
}

TEST(ValueFormat, CoordinatesInTwoAndThreeDimensions) {
  struct {
    int threeD;
    double z;
    FormatCase want;
  } cases[] = {
      {0, 9.0, {"+1.50;-2.50;", 1}},
      {1, 3.0, {"+1.50;-2.50;+3.0", 1}},
      {0, NAN, {"+1.50;-2.50;", 1}},
      {1, NAN, {"", 0}},
  };
  for (const auto& c : cases) {
    const std::string text = ExpectFormatted(
        [&](uint16_t& length, std::string& out) {
          return EdiFormatC(c.threeD, 1.5, -2.5, c.z, 2, 1, length, out);
        },
        c.want, c.want.expected);
    if (c.want.result == 1) {
      EXPECT_EQ(EdiCheckC(text.data(), text.size()), 1) << text;
    }
  }
}

TEST(ValueFormat, ReferencesMustPassTheirCheck) {
  std::string text = "stale";
  EXPECT_EQ(EdiFormatP("L1", "S2", EdiBlockPAR, "id_3", text), 1);
  EXPECT_EQ(text, "L1;S2;PAR;id_3");
  EXPECT_EQ(EdiFormatP("L1", "S2", 0, "id_3", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(EdiFormatP("L1", "S2", 30, "id_3", text), 0);
  EXPECT_EQ(EdiFormatP("L1", "S2", EdiBlockPAR, "id-3", text), 0);
  EXPECT_EQ(EdiFormatP("", "S2", EdiBlockPAR, "id", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(EdiFormatP("L1", "", EdiBlockPAR, "id", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(EdiFormatP("L1", "S2", EdiBlockPAR, "", text), 0);
  EXPECT_EQ(text, "");
  // Blanks around a part are allowed by the reference syntax, and kept.
  EXPECT_EQ(EdiFormatP(" L1 ", "S2", EdiBlockPAR, "id", text), 1);
  EXPECT_EQ(text, " L1 ;S2;PAR;id");
  EXPECT_EQ(EdiFormatP("L1", "S 2", EdiBlockPAR, "id", text), 0);
  EXPECT_EQ(text, "");
}

// Coordinates are written by the million, most through a quicker way than the general
// conversion: both must agree with "%+.Nf" everywhere, at ties and beside them, for large and
// small values and either sign.
TEST(ValueFormat, FixedDecimalsMatchTheCConversionAtTiesAndBesideThem) {
  std::mt19937_64 random(16);
  for (int16_t decimals : {0, 1, 2, 3, 6, 9, 15, 16}) {
    const double scale = std::pow(10.0, decimals);
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i) {
      // Ties k + 1/2 at the decimal written, for k up to past 2^47, and beside them.
      const auto k = static_cast<double>(random() >> (16 + random() % 48));
      const double tie = (k + 0.5) / scale;
      values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
      // Any value from 1e-20 to 1e20.
      values.push_back(std::pow(10.0, std::uniform_real_distribution<double>(-20, 20)(random)));
    }
    for (double magnitude : values) {
      for (double value : {magnitude, -magnitude}) {
        char expected[512];
        std::snprintf(expected, sizeof expected, decimals == 0 ? "%+.*f." : "%+.*f", decimals,
                      value);
        uint16_t length = 0;
        std::string text;
        ASSERT_EQ(EdiFormatR(value, decimals, length, text), 1);
        ASSERT_EQ(text, expected) << std::hexfloat << value << " / " << decimals;
      }
    }
  }
}

// The field layer stores what these formatters write without checking it again: every value
// they accept must come out in its own format, extremes included.
TEST(ValueFormat, EveryValueWrittenPassesTheCheckOfItsFormat) {
  uint16_t length = 0;
  std::string text;
  for (int32_t value : {INT32_MIN, -1, 0, 7, INT32_MAX}) {
    ASSERT_EQ(EdiFormatI(value, length, text), 1) << value;
    EXPECT_EQ(EdiCheckI(text.data(), text.size()), 1) << text;
  }
  for (uint32_t value : {0u, 7u, UINT32_MAX}) {
    ASSERT_EQ(EdiFormatN(value, length, text), 1) << value;
    EXPECT_EQ(EdiCheckN(text.data(), text.size()), 1) << text;
  }
  const double reals[] = {0.0,    -0.0,   1.5,     -2.25,    0.05,  123456789.125,
                          1e-300, -1e300, DBL_MAX, -DBL_MIN, 5e-324};
  for (double value : reals) {
    for (int16_t decimals : {0, 1, 2, 9, 20}) {
      SCOPED_TRACE(testing::Message() << value << " / " << decimals);
      ASSERT_EQ(EdiFormatR(value, decimals, length, text), 1);
      EXPECT_EQ(EdiCheckR(text.data(), text.size()), 1) << text;
      ASSERT_EQ(EdiFormatE(value, decimals, 4, length, text), 1);
      EXPECT_EQ(EdiCheckE(text.data(), text.size()), 1) << text;
      for (int threeD : {0, 1}) {
        ASSERT_EQ(EdiFormatC(threeD, value, -value, value, decimals, decimals, length, text), 1);
        EXPECT_EQ(EdiCheckC(text.data(), text.size()), 1) << text;
      }
    }
  }
  for (int type = EdiBlockGTS; type <= EdiBlockMAT; ++type) {
    ASSERT_EQ(EdiFormatP("LOT_1", "SUB", type, "A_1", text), 1) << type;
    EXPECT_EQ(EdiCheckP(text.data(), text.size()), 1) << text;
  }
}

TEST(ValueParse, CoordinatesWithOrWithoutZ) {
  double x = 9, y = 9, z = 9;
  int zPresent = 9;
  EXPECT_EQ(EdiParseC("+1,5;+2.5;", x, y, z, zPresent), 1);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 2.5);
  EXPECT_EQ(z, 9);
  EXPECT_EQ(zPresent, 0);

  EXPECT_EQ(EdiParseC(" -1.25 ; .5 ;-3,75 ", x, y, z, zPresent), 1);
  EXPECT_EQ(x, -1.25);
  EXPECT_EQ(y, 0.5);
  EXPECT_EQ(z, -3.75);
  EXPECT_EQ(zPresent, 1);

  EXPECT_EQ(EdiParseC("+1.;+2.; ", x, y, z, zPresent), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
}

TEST(ValueParse, ReferencesNeedKnownBlockType) {
  std::string lot = "x", subset = "x", id = "x";
  int type = -1;
  EXPECT_EQ(EdiParseP(" L1 ; S2 ;PAR;id_3 ", lot, subset, type, id), 1);
  EXPECT_EQ(lot, "L1");
  EXPECT_EQ(subset, "S2");
  EXPECT_EQ(type, EdiBlockPAR);
  EXPECT_EQ(id, "id_3");

  EXPECT_EQ(EdiParseP("L1;S2;XYZ;7", lot, subset, type, id), 0);
  EXPECT_EQ(lot, "");
  EXPECT_EQ(subset, "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(id, "");
  EXPECT_EQ(EdiParseP("L1;S2;par;7", lot, subset, type, id), 0);
  EXPECT_EQ(EdiParseP("L1;S2;PAR", lot, subset, type, id), 0);
}

// Peers cut a value at a comma, so a French numeric locale must not reach the files.
TEST(ValueFormat, FrenchLocaleKeepsPointDecimals) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.ISO-8859-1", "fr_FR.utf8", "fr_FR"})
    if (std::setlocale(LC_ALL, name) != nullptr && std::setlocale(LC_NUMERIC, name) != nullptr) {
      french = name;
      break;
    }
  if (french == nullptr) GTEST_SKIP() << "no French locale installed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << french;

  uint16_t length = 0;
  std::string r, e, c;
  EXPECT_EQ(EdiFormatR(2.5, 2, length, r), 1);
  EXPECT_EQ(EdiFormatE(1234.5, 2, 3, length, e), 1);
  EXPECT_EQ(EdiFormatC(1, 1.5, 2.5, 3.0, 2, 1, length, c), 1);
  double x = 0, y = 0, z = 0;
  int zPresent = 0;
  const int parsed = EdiParseC("+2.50;-0.25;+1.5", x, y, z, zPresent);
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(r, "+2.50");
  EXPECT_EQ(e, "+1.23e+03");
  EXPECT_EQ(c, "+1.50;+2.50;+3.0");
  EXPECT_EQ(parsed, 1);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, -0.25);
  EXPECT_EQ(z, 1.5);
}

}  // namespace

}  // namespace syntax_test
}  // namespace
