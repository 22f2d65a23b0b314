// Utilities: the string table, tokens, date and time digits, ISO 646-FRANCE conversion.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "session/ut.h"
#include "tests/support/pattern.h"

namespace {
namespace ut_test {

namespace {

TEST(UtTable, FindEnterAndReplace) {
  ASSERT_EQ(UtTableCreate(32000), 1);
  int a = 1, b = 2;
  EXPECT_EQ(UtTableSearch("12", nullptr, kUtFind), nullptr);
  UtTableEntry* e = UtTableSearch("12", &a, kUtEnter);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->key, "12");
  EXPECT_EQ(e->data, &a);
  // A second ENTER keeps only the second pointer.
  UtTableSearch("12", &b, kUtEnter);
  e = UtTableSearch("12", nullptr, kUtFind);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->data, &b);
  // The table keeps its own copy of the key.
  std::string key = "77";
  UtTableSearch(key.c_str(), &a, kUtEnter);
  key = "xx";
  ASSERT_NE(UtTableSearch("77", nullptr, kUtFind), nullptr);
  EXPECT_EQ(UtTableSearch("77", nullptr, 2), nullptr);
  UtTableDestroy();
  EXPECT_EQ(UtTableSearch("12", nullptr, kUtFind), nullptr);
  EXPECT_EQ(UtTableSearch("12", &a, kUtEnter), nullptr);
}

TEST(UtTable, KeyEnteredWithNullIsNotFound) {
  ASSERT_EQ(UtTableCreate(10), 1);
  ASSERT_NE(UtTableSearch("k", nullptr, kUtEnter), nullptr);
  EXPECT_EQ(UtTableSearch("k", nullptr, kUtFind), nullptr);
  UtTableDestroy();
}

TEST(UtTable, HoldsManyKeys) {
  ASSERT_EQ(UtTableCreate(100), 1);
  static int values[50000];
  for (int i = 0; i < 50000; ++i) UtTableSearch(std::to_string(i).c_str(), &values[i], kUtEnter);
  for (int i = 0; i < 50000; i += 997) {
    UtTableEntry* e = UtTableSearch(std::to_string(i).c_str(), nullptr, kUtFind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, &values[i]);
  }
  UtTableDestroy();
}

TEST(UtNthToken, SplitsAtDelimiterCharacters) {
  struct Case {
    const char* text;
    const char* delimiters;
    int n;
    const char* expected;
  } cases[] = {
      {"A;B;C", ";", 2, "B"}, {"A;B;C", ";", 4, ""},    {"ABC", ";", 1, ""},
      {"A;B;C", ";", 0, "A"}, {"A;B;C", ";", -3, "A"},  {";;A;;B", ";", 2, "B"},
      {"A;B,C", ";,", 3, ""}, {"A;,B,C", ";,", 3, "C"}, {"", ";", 1, ""},
  };
  for (const Case& k : cases) {
    std::string out = "old";
    UtNthToken(k.text, k.delimiters, k.n, out);
    EXPECT_EQ(out, k.expected) << k.text << " / " << k.delimiters << " / " << k.n;
  }
  std::string out = "old";
  UtNthToken(nullptr, ";", 1, out);
  EXPECT_EQ(out, "");
  std::string longText(255, 'a');
  longText[3] = ';';
  UtNthToken(longText.c_str(), ";", 1, out);
  EXPECT_EQ(out, "aaa");
  longText.push_back('a');
  UtNthToken(longText.c_str(), ";", 1, out);
  EXPECT_EQ(out, "");
}

TEST(UtDateTime, DigitsOfNow) {
  EXPECT_TRUE(textpattern::Pattern("([01][0-9]|2[0-3])[0-5][0-9][0-6][0-9]").Matches(UtTimeNow()));
  std::string date = UtDateNow();
  ASSERT_TRUE(textpattern::Pattern("(0[1-9]|[12][0-9]|3[01])(0[1-9]|1[0-2])[0-9]{4}").Matches(date))
      << date;
  EXPECT_GE(std::stoi(date.substr(4)), 2024);
  int* cell = UtIntCell(17);
  EXPECT_EQ(*cell, 17);
  EXPECT_EQ(UtIntCell(-4), cell);
  EXPECT_EQ(*cell, -4);
}

TEST(UtIso646ToLatin1, ConvertsFrenchLetters) {
  std::string out;
  EXPECT_EQ(UtIso646ToLatin1("{t{", out), 0);
  EXPECT_EQ(out, "\xE9t\xE9");
  EXPECT_EQ(UtIso646ToLatin1("a\tb", out), -1);
  EXPECT_EQ(out, "a_b");
  EXPECT_EQ(UtIso646ToLatin1("x\x7F\xE9y", out), -1);
  EXPECT_EQ(out, "x__y");
  EXPECT_EQ(UtIso646ToLatin1("", out), 0);
  EXPECT_EQ(out, "");
}

// The system's own converter is an independent reference for the printable codes; 0x60 is the
// one position where the two tables differ, and this translator keeps it unchanged.
TEST(UtIso646ToLatin1, AgreesWithIconvOverPrintableCodes) {
  iconv_t cd = iconv_open("ISO-8859-1", "ISO646-FR");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no ISO646-FR converter";
  for (int code = 32; code <= 126; ++code) {
    char in[1] = {static_cast<char>(code)};
    char out[4] = {};
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1)) << code;
    ASSERT_EQ(outLeft, sizeof out - 1) << code;
    std::string ours;
    ASSERT_EQ(UtIso646ToLatin1(std::string(1, in[0]), ours), 0);
    if (code == 0x60)
      EXPECT_EQ(ours, "`");
    else
      EXPECT_EQ(static_cast<unsigned char>(ours[0]), static_cast<unsigned char>(out[0])) << code;
  }
  iconv_close(cd);
}

}  // namespace

}  // namespace ut_test
}  // namespace
