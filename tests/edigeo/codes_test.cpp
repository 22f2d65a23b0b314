#include "edigeo/edicodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
namespace codes_test {

namespace {

TEST(CodeLists, ReferenceSystemCodes) {
  struct {
    std::string code;
    int expected;
  } cases[] = {
      {"LAMB1", 1},
      {"LAMB1        ", 1},
      {"LAMB1         ", 0},
      {"lamb1", 0},
      {"", 0},
      {"     ", 0},
      {"IGN69", 1},
      {"NTF", 1},
      {"WGS84G", 1},
      {"REUN47GAUSSL", 1},
      {"TERA50STEREO", 1},
      {"STPM50", 1},
      {"WACX", 1},
      {"UTM01SW72", 1},
      {" LAMB1", 0},
      {"LAMB", 0},
      {"LAMB1X", 0},
      {"L", 0},
      {"TERA50STEREO ", 1},
      {"TERA50STEREOX", 0},
      {"REUN89", 0},
      {"REUN47", 0},
      {"MART55", 0},
      {"MAYO50", 1},
      {"LAMB93", 1},
      {"LAMB9", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EdiCheckCrsCode(c.code.c_str()), c.expected) << "\"" << c.code << "\"";
    EXPECT_EQ(EdiFindCrsCode(c.code.c_str()), c.expected) << "\"" << c.code << "\"";
  }
}

// The one reference-system table serves the library's check and the translation parameters'
// kinds; the parameters know codes the library does not.
TEST(CodeLists, ReferenceSystemKinds) {
  struct {
    const char* code;
    unsigned kinds;
    int expected;
  } cases[] = {
      {"NTFG", EdiCrsGeographic, 1},
      {"STPM50GEO", EdiCrsGeographic, 1},
      {"LAMB1", EdiCrsGeographic, 0},
      {"LAMB1", EdiCrsProjected | EdiCrsProjected3d, 1},
      {"LAMBGC", EdiCrsProjected, 1},
      {"LAMBGC", EdiCrsProjected3d, 0},
      {"LAMB93", EdiCrsProjected | EdiCrsProjected3d | EdiCrsExchange, 1},
      {"LAMB93", EdiCrsGeographic, 0},
      {"STPM50UTM21", EdiCrsProjected3d, 1},
      {"AMST63UTM43S", EdiCrsProjected3d, 0},
      {"WACX", EdiCrsProjected, 1},
      {"WGS84", EdiCrsGeodetic, 1},
      {"WGS84G", EdiCrsGeodetic, 0},
      {"REUN47", EdiCrsGeodetic, 1},
      {"REUN47", EdiCrsExchange, 0},
      {"MAYO50", EdiCrsGeodetic | EdiCrsAltimetric | EdiCrsExchange, 1},
      {"NGF84", EdiCrsAltimetric, 1},
      {"REUN89", EdiCrsAltimetric, 1},
      {"REUN89", EdiCrsExchange, 0},
      {"GUAD88SB", EdiCrsAltimetric, 1},
      {"MART58", EdiCrsAltimetric | EdiCrsExchange, 1},
      {"NTF", EdiCrsAltimetric, 0},
      {"LAMB1 ", EdiCrsProjected, 0},
      {"lamb1", EdiCrsProjected, 0},
      {"", EdiCrsProjected, 0},
      {"XYZ", EdiCrsAltimetric, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdiIsCrsCode(c.code, c.kinds), c.expected) << "\"" << c.code << "\" " << c.kinds;
}

TEST(CodeLists, UnitExpressions) {
  struct {
    const char* text;
    int expected;
  } cases[] = {
      {"", 1},       {"   ", 1},  {"m", 1},     {"km", 1},  {"m2", 1},  {"m-2", 1}, {"m.s-1", 1},
      {"kg.m-3", 1}, {"m/s2", 1}, {"mm2/s", 1}, {"hPa", 1}, {"dam", 1}, {"min", 1}, {"mol", 1},
      {"mSv", 1},    {"m2  ", 1}, {"m/", 1},    {"m.", 1},  {"deg", 1}, {"Gy", 1},  {"cd", 1},
      {"pc", 1},     {"kHz", 1},  {"ms-12", 1}, {"m+2", 0}, {"m-", 0},  {"m 2", 0}, {".m", 0},
      {"c", 0},      {"m//s", 0}, {"x", 0},     {"\tm", 0}, {"k", 0},   {"M", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EdiCheckUnit(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(CodeLists, EverySymbolStandsAlone) {
  const char* symbols[] = {
      "m",   "kg", "s",  "A",  "K",   "mol", "cd", "rad", "sr", "Hz", "N",   "Pa",
      "J",   "W",  "C",  "V",  "F",   "Ohm", "S",  "Wb",  "T",  "H",  "Cel", "lm",
      "lx",  "Bq", "Gy", "Sv", "gon", "deg", "'",  "\"",  "l",  "L",  "a",   "ha",
      "min", "h",  "d",  "g",  "t",   "bar", "P",  "St",  "eV", "u",  "AU",  "pc",
  };
  for (const char* symbol : symbols) {
    EXPECT_EQ(EdiCheckUnit(symbol), 1) << symbol;
    EXPECT_EQ(EdiParseUnitTerm(symbol, std::strlen(symbol)), std::strlen(symbol)) << symbol;
  }
}

TEST(CodeLists, UnitTermParts) {
  EXPECT_EQ(EdiMatchUnitPrefix("dam", 3), 2u);
  EXPECT_EQ(EdiMatchUnitPrefix("dm", 2), 1u);
  EXPECT_EQ(EdiMatchUnitPrefix("Xm", 2), 0u);
  EXPECT_EQ(EdiMatchUnit("mol", 3), 3u);
  EXPECT_EQ(EdiMatchUnit("mol", 2), 1u);
  EXPECT_EQ(EdiParseUnitExponent("-12x", 4), 3u);
  EXPECT_EQ(EdiParseUnitExponent("-x", 2), 0u);
  EXPECT_EQ(EdiParseUnitExponent("+2", 2), 0u);
  EXPECT_EQ(EdiParseUnitTerm("km2.s", 5), 3u);
  EXPECT_EQ(EdiParseUnitTerm("c", 1), 0u);
  EXPECT_EQ(EdiIsBlankText("  x", 2), 1);
  EXPECT_EQ(EdiIsBlankText("  x", 3), 0);
  EXPECT_EQ(EdiIsBlankText("", 0), 1);
}

TEST(CodeLists, CharsetTextChecks) {
  const char high[] = "ab\xC8";
  EXPECT_EQ(EdiCheckSevenBitText(high, 2), 1);
  EXPECT_EQ(EdiCheckSevenBitText(high, 3), 0);
  EXPECT_EQ(EdiCheckByteText(high, 3), 1);

  struct {
    std::string text;
    int expected;
  } jec[] = {
      {"", 1},       {" A", 1}, {"P ", 1},    {"B ", 1}, {"Ae", 1},  {" A B Ae", 0},
      {" AB Ae", 1}, {"A ", 0}, {"Ab", 0},    {" ", 0},  {" AB", 0}, {" \xC1", 0},
      {"\xC1 ", 0},  {"& ", 0}, {"I ", 0},    {"L ", 0}, {"e ", 0},  {"Oz", 1},
      {" ~", 1},     {"~ ", 1}, {" \x7F", 0}, {"  ", 1},
  };
  for (const auto& c : jec)
    EXPECT_EQ(EdiCheckJecText(c.text.data(), c.text.size()), c.expected) << "\"" << c.text << "\"";
}

// Walks every pair of 7-bit bytes: the JEC table holds 329 pairs, none of which starts with
// the bytes that the charset leaves out.
TEST(CodeLists, JecPairTableHas329Pairs) {
  int pairs = 0;
  for (int first = 0; first < 128; ++first) {
    int fromFirst = 0;
    for (int second = 0; second < 128; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      fromFirst += EdiCheckJecText(pair, 2);
    }
    const bool excluded = first == 38 || first == 40 || first == 64 || first == 73 || first == 76 ||
                          (first >= 86 && first <= 91) || first == 101;
    if (excluded) {
      EXPECT_EQ(fromFirst, 0) << "first byte " << first;
    }
    pairs += fromFirst;
  }
  EXPECT_EQ(pairs, 329);
}

}  // namespace

}  // namespace codes_test
}  // namespace
