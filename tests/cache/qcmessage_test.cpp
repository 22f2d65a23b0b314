// Texts packed into message words, four characters to a word in reading order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/qcmessage.h"

namespace {
namespace qcmessage_test {

namespace {

TEST(QCMessagePack, PacksFourCharactersToAWordMostSignificantFirst) {
  const struct {
    const char* text;
    int characters;
    int words;
    std::vector<int32_t> packed;
  } cases[] = {
      {"abc", 3, -1, {0x61626320}},
      {"PAVE", 4, -1, {0x50415645}},
      {"PARCELLE", 8, -1, {0x50415243, 0x454C4C45}},
      {"ROUTE", 5, 2, {0x524F5554, 0x45202020}},
      {"AB", 2, 3, {0x41422020, 0x20202020, 0x20202020}},  // blank-padded to the words given
      {"ABCDEFGH", 8, 1, {0x41424344}},                    // never more than the words hold
      {"AB", 6, -1, {0x41422020, 0x20202020}},             // never past the text
      {"", 0, -1, {}},
      {"xyz", -3, -5, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> words(4, 0x7F7F7F7F);
    EXPECT_EQ(PackString(c.text, words, c.characters, c.words), static_cast<int>(c.packed.size()))
        << c.text;
    words.resize(c.packed.size());
    EXPECT_EQ(words, c.packed) << c.text;
  }
}

TEST(QCMessagePack, RefusesWordsBeyondTheDestination) {
  std::vector<int32_t> words(2, 7);
  EXPECT_EQ(PackString("ABCDEFGHI", words, 9), -1);
  EXPECT_EQ(PackString("AB", words, 2, 3), -1);
  EXPECT_EQ(words, (std::vector<int32_t>{7, 7}));
}

TEST(QCMessagePack, UnpacksInReadingOrderWithoutTrailingBlanks) {
  const struct {
    std::vector<int32_t> words;
    int count;
    int characters;
    const char* text;
  } cases[] = {
      {{0x50415645, 0x20202020}, 2, -1, "PAVE"},
      {{0x50415243, 0x454C4C45}, 2, -1, "PARCELLE"},
      {{0x50415243, 0x454C4C45}, 2, 5, "PARCE"},
      {{0x50415243, 0x454C4C45}, 0, 6, "PARCEL"},  // the count decides the words read
      {{0x41422043, 0x20202020}, 2, -1, "AB C"},
      {{0x41420043, 0x44454647}, 2, -1, "AB"},  // a NUL ends the text
      {{0x41424344}, 5, -1, "ABCD"},            // never past the source
      {{0x41424344}, 1, 40, "ABCD"},
      {{0x20202020}, 1, -1, ""},
  };
  for (const auto& c : cases) {
    std::string text = "old";
    UnpackString(text, c.words, c.count, c.characters);
    EXPECT_EQ(text, c.text);
  }
}

TEST(QCMessagePack, PackThenUnpackGivesTheTextBack) {
  for (const std::string text : {"A", "AB", "ABC", "ABCD", "ABCDE", "UN NOM DE LOT", "\xE9t\xE9"}) {
    std::vector<int32_t> words(8);
    const int n = PackString(text, words, static_cast<int>(text.size()));
    std::string back;
    UnpackString(back, words, n, static_cast<int>(text.size()));
    EXPECT_EQ(back, text);
  }
}

TEST(QCMessageSwap, ExchangesTheHalvesOfEveryWord) {
  std::vector<int32_t> words = {0x12345678, 0x00010002, -1, static_cast<int32_t>(0xFFFF0000)};
  SwapHalfWords(words);
  EXPECT_EQ(words, (std::vector<int32_t>{0x56781234, 0x00020001, -1, 0x0000FFFF}));
}

}  // namespace

}  // namespace qcmessage_test
}  // namespace
