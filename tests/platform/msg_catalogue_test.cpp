// Message catalogue reader: file format, look-ups, placeholders and the slot table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/msg.h"

namespace {
namespace msg_catalogue_test {

namespace {

namespace fs = std::filesystem;

class MsgCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("msg_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (int c : opened_) MsgCloseCatalogue(c);
    fs::remove_all(dir_);
  }
  // Writes a catalogue file with exactly these bytes and opens it.
  int Open(const std::string& bytes) {
    fs::path path = dir_ / ("cat" + std::to_string(files_++) + ".MES");
    std::ofstream(path, std::ios::binary) << bytes;
    int c = MsgOpenCatalogue(path.c_str());
    if (c >= 0) opened_.push_back(c);
    return c;
  }
  std::string Text(int c, int set, int number) { return MsgGetText(c, set, number, " "); }
  std::string Format(int c, int set, int number, const std::vector<std::string>& texts) {
    return MsgFormatText(c, set, number, " ", {}, {}, {}, texts);
  }

  fs::path dir_;
  int files_ = 0;
  std::vector<int> opened_;
};

TEST_F(MsgCatalogue, ReadsSetsAndIgnoresLinesBeforeTheFirstSet) {
  int c = Open("1 avant toute section\n$set 7\n9 Debut du rapport\n$set 2\n9 Autre section\n");
  ASSERT_GE(c, 0);
  EXPECT_EQ(Text(c, -1, 1), "Err: Message [-1,1] inconnu.");
  EXPECT_EQ(Text(c, 0, 1), "Err: Message [0,1] inconnu.");
  EXPECT_EQ(Text(c, 7, 9), "Debut du rapport");
  EXPECT_EQ(Text(c, 2, 9), "Autre section");
}

TEST_F(MsgCatalogue, FirstOfTwoEqualKeysWins) {
  int c = Open("$set 1\n4 premier\n4 second\n");
  EXPECT_EQ(Text(c, 1, 4), "premier");
}

TEST_F(MsgCatalogue, LineWithoutNumberTakesThePreviousNumber) {
  int c = Open("$set 1\nsuite sans numero\n3 trois\nencore une suite\n");
  // Before any message line the number is 0; afterwards the previous line's number is reused,
  // and the first of two equal keys still wins.
  EXPECT_EQ(Text(c, 1, 0), "sans numero");
  EXPECT_EQ(Text(c, 1, 3), "trois");
}

TEST_F(MsgCatalogue, CommentBlankAndEmptyLinesAreIgnored) {
  int c = Open("$set 1\n$ commentaire\n[section]\n 5 commence par un blanc\n\n\r\n5 cinq\n");
  EXPECT_EQ(Text(c, 1, 5), "cinq");
}

TEST_F(MsgCatalogue, LastLineWithoutNewlineKeepsAllItsCharacters) {
  int c = Open("$set 3\n1 fin de fichier");
  EXPECT_EQ(Text(c, 3, 1), "fin de fichier");
}

TEST_F(MsgCatalogue, AcceptsCrLfLines) {
  int c = Open("$set 3\r\n1 ligne un\r\n2 ligne deux\r\n");
  EXPECT_EQ(Text(c, 3, 1), "ligne un");
  EXPECT_EQ(Text(c, 3, 2), "ligne deux");
}

TEST_F(MsgCatalogue, LongLineIsOneMessage) {
  std::string text(600, 'x');
  int c = Open("$set 1\n1 " + text + "\n2 suivant\n");
  EXPECT_EQ(Text(c, 1, 1), text);
  EXPECT_EQ(Text(c, 1, 2), "suivant");
}

TEST_F(MsgCatalogue, EscapesBecomeCrLf) {
  int c = Open("$set 1\n1 a\\r\\nb\\nc\n");
  EXPECT_EQ(Text(c, 1, 1), "a\r\nb\r\nc");
  std::string s = "x\\r\\n\\ny";
  MsgExpandEscapes(s);
  EXPECT_EQ(s, "x\r\n\r\ny");
}

TEST_F(MsgCatalogue, UnknownMessageFallsBackToDefaultOrUnknownText) {
  int c = Open("$set 1\n1 un\n");
  EXPECT_EQ(MsgGetText(c, 7, 9, " "), "Err: Message [7,9] inconnu.");
  EXPECT_EQ(MsgGetText(c, 7, 9, nullptr), "Err: Message [7,9] inconnu.");
  EXPECT_EQ(MsgGetText(c, 7, 9, "Texte par defaut"), "Texte par defaut");
  EXPECT_EQ(MsgGetText(-1, 1, 1, " "), "Err: Message [1,1] inconnu.");
  EXPECT_EQ(MsgGetText(30, 1, 1, " "), "Err: Message [1,1] inconnu.");
  std::string english;
  MsgUnknownText(english, " ", 7, 9, 1);
  EXPECT_EQ(english, "Err: Unknown message [7,9].");
  std::string french;
  MsgUnknownText(french, "", 7, 9, 0);
  EXPECT_EQ(french, "Err: Message [7,9] inconnu.");
  EXPECT_EQ(MsgLanguageIndex(), 0);
}

TEST_F(MsgCatalogue, EmptyCatalogueFindsNothing) {
  int c = Open("$ rien\n");
  ASSERT_GE(c, 0);
  EXPECT_EQ(Text(c, 1, 1), "Err: Message [1,1] inconnu.");
  EXPECT_EQ(Format(c, 1, 1, {"x"}), "Err: Message [1,1] inconnu.");
}

TEST_F(MsgCatalogue, TextPlaceholders) {
  int c = Open(
      "$set 1\n1 Lot $A$ fin\n2 Lot $A$ sous-ensemble $A$ fin\n3 Sans parametre\n"
      "4 $A$ et $A$\n5 Tete $Q$ queue\n");
  struct Case {
    int number;
    std::vector<std::string> texts;
    const char* expected;
  } cases[] = {
      {1, {"L1"}, "Lot L1 fin"},
      {1, {}, "Lot  fin"},
      {2, {"L1"}, "Lot L1 fin"},
      {2, {"L1", "S2"}, "Lot L1 sous-ensemble S2 fin"},
      {2, {"L1", "S2", "X3"}, "Lot L1 sous-ensemble S2 fin"},
      {3, {"ignore"}, "Sans parametre"},
      {4, {"a", "b"}, "a et b"},
      {5, {"x"}, "Tete "},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Format(c, 1, k.number, k.texts), k.expected) << "message " << k.number;
}

TEST_F(MsgCatalogue, NumberPlaceholdersUseTheCForm) {
  int c = Open("$set 1\n1 n=$I$ r=$R$ d=$D$.\n2 Manque $I$ ici $A$ fin\n");
  EXPECT_EQ(MsgFormatText(c, 1, 1, " ", {-42}, {2.5f}, {1234567.5}, {}),
            "n=-42 r=2.500000 d=1234567.50000.");
  // Missing values drop their placeholder and the text before it; the text after the last
  // handled placeholder follows when something was appended.
  EXPECT_EQ(MsgFormatText(c, 1, 1, " ", {7}, {}, {}, {}), "n=7.");
  EXPECT_EQ(MsgFormatText(c, 1, 2, " ", {}, {}, {}, {"T"}), " ici T fin");
  EXPECT_EQ(MsgFormatText(c, 1, 1, " ", {}, {}, {}, {}), "n=");
}

// $D$ writes the object base's fixed-point field: twelve characters, five decimals once the
// integer part is long, stars when the number does not fit its 30 characters.
TEST_F(MsgCatalogue, DoublePlaceholderTakesTheFixedPointField) {
  int c = Open("$set 1\n1 <$D$>\n");
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {{0.0, "<0.0000000000>"},
                        {2.25, "<2.2500000000>"},
                        {-0.5, "<-0.500000000>"},
                        {123456.0, "<123456.00000>"},
                        {1234567.5, "<1234567.50000>"},
                        {-1234567.5, "<-1234567.50000>"},
                        {1e13, "<10000000000000.00000>"},
                        {1e14, "<********************>"},
                        {std::nan(""), "<********************>"}};
  for (const Case& k : cases)
    EXPECT_EQ(MsgFormatText(c, 1, 1, " ", {}, {}, {k.value}, {}), k.expected) << k.value;
}

TEST_F(MsgCatalogue, LongFormattedTextIsWhole) {
  int c = Open("$set 1\n1 <$A$>\n");
  std::string value(2000, 'v');
  EXPECT_EQ(Format(c, 1, 1, {value}), "<" + value + ">");
}

TEST_F(MsgCatalogue, ThirtyCataloguesAtMost) {
  std::vector<int> numbers;
  for (int i = 0; i < kMsgMaxCatalogues; ++i) {
    int c = Open("$set 1\n1 catalogue " + std::to_string(i) + "\n");
    ASSERT_EQ(c, i);
  }
  EXPECT_EQ(Open("$set 1\n1 de trop\n"), -1);
  // The lowest free slot is taken again after a close.
  ASSERT_EQ(MsgCloseCatalogue(4), 0);
  opened_.erase(std::find(opened_.begin(), opened_.end(), 4));
  EXPECT_EQ(Open("$set 1\n1 remplace\n"), 4);
  EXPECT_EQ(Text(4, 1, 1), "remplace");
}

TEST_F(MsgCatalogue, CloseChecksItsNumberAndResetsTheCurrentCatalogue) {
  EXPECT_EQ(MsgCloseCatalogue(30), -1);
  EXPECT_EQ(MsgCloseCatalogue(-1), -1);
  int c = Open("$set 1\n1 un\n");
  MsgSetCurrentCatalogue(c);
  EXPECT_EQ(MsgCurrentCatalogue(), c);
  EXPECT_EQ(MsgCloseCatalogue(c), 0);
  opened_.clear();
  EXPECT_EQ(MsgCurrentCatalogue(), -1);
  EXPECT_EQ(MsgCloseCatalogue(c), -1);
}

TEST_F(MsgCatalogue, MissingFileOrPathIsRefused) {
  EXPECT_EQ(MsgOpenCatalogue(nullptr), -1);
  EXPECT_EQ(MsgOpenCatalogue((dir_ / "absent.MES").c_str()), -1);
}

}  // namespace

}  // namespace msg_catalogue_test
}  // namespace
