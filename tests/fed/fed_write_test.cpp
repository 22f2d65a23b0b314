#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fed/fed.h"
#include "tests/fed/fed_dump.h"

namespace {
namespace fed_write_test {

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(NORVA_TEST_DATA) / "fed";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class FedWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("fed_write_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    base_ = (dir_ / "out").string();
  }
  void TearDown() override {
    FedResetRecord();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string base_;
};

using Fields = std::vector<std::pair<const char*, const char*>>;

void Set(const Fields& fields) {
  for (const auto& [keyword, value] : fields) {
    ASSERT_EQ(FedSetField(keyword, value), 0) << keyword << "=" << value;
  }
}

void Repr(const char* type, const Fields& fields) {
  ASSERT_EQ(FedBeginRepr(type), 0) << type;
  for (const auto& [keyword, value] : fields) {
    ASSERT_EQ(FedSetReprField(keyword, value), 0) << type << " " << keyword;
  }
  ASSERT_EQ(FedEndRepr(), 0) << type;
}

void Section(int is3D, int type, int flag, const std::vector<FedPoint>& points) {
  ASSERT_EQ(FedBeginSection(is3D, type, flag), 0);
  for (const FedPoint& p : points) ASSERT_EQ(FedAddPoint(p.x, p.y, p.z), 0);
  ASSERT_EQ(FedEndSection(), 0);
}

const Fields kDates = {
    {"D_CREA", "15062020"}, {"H_CREA", "083000"}, {"D_MODIF", "16062020"}, {"H_MODIF", "094530"}};

// One record of every kind, every representation type and every relation.
void WriteEveryKind() {
  ASSERT_EQ(FedBeginRecord("SCHEMA"), 0);
  Set({{"NOM", "SCHEMA1"},
       {"LONGUEUR", "100"},
       {"HAUTEUR", "0"},
       {"D_CREA", "290299"},
       {"H_CREA", "101112"},
       {"D_MODIF", "030498"},
       {"H_MODIF", "131415"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("ETAT"), 0);
  Set({{"NOM", "ROUTES"}, {"NUMERO", "5"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("ED"), 0);
  Set({{"NUMERO", "12"},
       {"NOM_COMPOSANT", "ROUTE"},
       {"NOM_OBJET", "R12"},
       {"NOM_ETAT", "ROUTES"},
       {"NOM_ETAT", "RIVIERES"}});
  Set(kDates);
  Section(0, 0, 0, {{1000, 2000, 9}, {1500, 2000, 9}, {1500, 2500, 9}});
  Section(1, 500, 1, {{100, 200, 5}, {110, 210, 6}});
  Repr("TL", {{"LABEL", "LAB1"},
              {"NBC", "12"},
              {"TEXTE", "Route d\xe9partementale"},
              {"ORIENTATION", "900"},
              {"TAILLE_CAR", "3"},
              {"OUTIL_TRAIT", "1"},
              {"CO_X", "100"},
              {"CO_Y", "200"},
              {"CO_Z", "77"}});
  Repr("DS", {{"LABEL", "LAB2"},
              {"NBC", "5"},
              {"TEXTE",
               "\xc9"
               "COLE \xc0 C\xd4T\xc9"},
              {"ORIENTATION", "-900"},
              {"TAILLE_CAR", "2"},
              {"OUTIL_TRAIT", "3"},
              {"CO_X", "10"},
              {"CO_Y", "20"},
              {"SECTION", "1"},
              {"SEGMENT", "2"},
              {"CO_VD_X", "1"},
              {"CO_VD_Y", "2"},
              {"CO_VA_X", "3"},
              {"CO_VA_Y", "4"}});
  Repr("DS3D", {{"LABEL", "LAB3"},
                {"NBC", "6"},
                {"TEXTE", "Pont"},
                {"ORIENTATION", "0"},
                {"TAILLE_CAR", "2"},
                {"OUTIL_TRAIT", "3"},
                {"CO_X", "10"},
                {"CO_Y", "20"},
                {"CO_Z", "-30"},
                {"SECTION", "2"},
                {"SEGMENT", "1"},
                {"CO_VD_X", "1"},
                {"CO_VD_Y", "2"},
                {"CO_VA_X", "3"},
                {"CO_VA_Y", "4"}});
  Repr("SS", {{"LABEL", "LAB4"},
              {"NBC", "7"},
              {"TEXTE", "Rue de l'\xc9glise"},
              {"ORIENTATION", "0"},
              {"TAILLE_CAR", "1"},
              {"OUTIL_TRAIT", "2"},
              {"CO_X", "11"},
              {"CO_Y", "21"},
              {"SECTION", "1"},
              {"SEGMENT", "3"}});
  Repr("SS3D", {{"LABEL", "LAB5"},
                {"NBC", "8"},
                {"TEXTE", "1234"},
                {"ORIENTATION", "45"},
                {"TAILLE_CAR", "1"},
                {"OUTIL_TRAIT", "2"},
                {"CO_X", "11"},
                {"CO_Y", "21"},
                {"CO_Z", "31"},
                {"SECTION", "2"},
                {"SEGMENT", "1"},
                {"CO_VD_X", "9"}});
  Repr("NG", {{"LABEL", "LAB6"}, {"NBC", "9"}, {"TEXTE", "Nom g\xe9n\xe9ral"}});
  Repr("DF", {{"LABEL", "LAB7"}, {"NBC", "80"}, {"TEXTE", "D"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("SYMB"), 0);
  Set({{"NUMERO", "13"},
       {"NOM_COMPOSANT", "ARBRE"},
       {"CO_IP_X", "500"},
       {"CO_IP_Y", "600"},
       {"ORIENTATION", "45"},
       {"NOM_SCHEMA", "SCH1"}});
  Set(kDates);
  Section(0, 3, 0, {{500, 600, 0}, {700, 800, 0}});
  Repr("TL3D", {{"LABEL", "L1"},
                {"NBC", "4"},
                {"TEXTE", "Ch\xeane"},
                {"ORIENTATION", "-3600"},
                {"TAILLE_CAR", "15"},
                {"OUTIL_TRAIT", "64"},
                {"CO_X", "5"},
                {"CO_Y", "6"},
                {"CO_Z", "7"}});
  Repr("CT", {{"LABEL", "L2"},
              {"NBC", "3"},
              {"TEXTE", "Texte libre"},
              {"ORIENTATION", "1800"},
              {"TAILLE_CAR", "4"},
              {"OUTIL_TRAIT", "5"},
              {"CHAMP_TEXTE", "8"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("SYMB3D"), 0);
  Set({{"NUMERO", "14"},
       {"NOM_COMPOSANT", "PYLONE"},
       {"NOM_OBJET", "P14"},
       {"CO_IP_X", "111"},
       {"CO_IP_Y", "222"},
       {"CO_IP_Z", "-333"},
       {"ORIENTATION", "90"}});
  Set(kDates);
  Repr("CT", {{"LABEL", "L1"},
              {"NBC", "1"},
              {"TEXTE", "x"},
              {"ORIENTATION", "0"},
              {"TAILLE_CAR", "0"},
              {"OUTIL_TRAIT", "1"},
              {"CHAMP_TEXTE", "1"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("NL"), 0);
  Set({{"NUMERO", "15"}, {"NOM_COMPOSANT", "ZONE"}, {"NOM_OBJET", "Z15"}, {"NOM_ETAT", "ROUTES"}});
  Set(kDates);
  Repr("NG", {{"LABEL", "L1"}, {"NBC", "10"}, {"TEXTE", "Non graphique"}});
  Repr("DF", {{"LABEL", "L2"},
              {"NBC", "11"},
              {"TEXTE",
               "D\xe9"
               "faut"}});
  ASSERT_EQ(FedWriteRecord(), 0);

  const std::vector<std::pair<const char*, Fields>> relations = {
      {"FILSPERE", {{"NUMERO_OP", "12"}, {"NUMERO_OC", "13"}}},
      {"SPLRELAT", {{"NUMERO_OP", "12"}, {"NUMERO_OC", "13"}, {"NOM_RELATION", "COMPOSE"}}},
      {"GRAPHDBS", {{"NUMERO_OP", "12"}, {"NUMERO_OC", "14"}}},
      {"GRAPHDEP", {{"NUMERO_OP", "12"}, {"NUMERO_OC", "15"}, {"NOM_GRAPHE", "nom long"}}},
      {"GRAPHARR", {{"NUMERO_OP", "13"}, {"NUMERO_OC", "14"}, {"VALEUR", "V"}}},
      {"RELNONDF", {{"NUMERO_OP", "14"}, {"NUMERO_OC", "15"}, {"NOM_RELATION", "12345678"}}},
  };
  for (const auto& [type, fields] : relations) {
    ASSERT_EQ(FedBeginRecord(type), 0);
    Set(fields);
    ASSERT_EQ(FedWriteRecord(), 0);
  }
}

TEST_F(FedWriteTest, EveryRecordKindMatchesGoldenAndReadsBack) {
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  WriteEveryKind();
  ASSERT_EQ(FedCloseOutput(), 0);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), ReadBytes(kData / "written.ASC"));
  EXPECT_EQ(ReadBytes(base_ + ".RLT"), ReadBytes(kData / "written.RLT"));

  ::testing::internal::CaptureStderr();
  std::string dump = fedtest::DumpFile(base_ + ".ASC");
  dump += fedtest::DumpFile(base_ + ".RLT");
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dump, ReadBytes(kData / "written.dump"));
  EXPECT_EQ(errors, base_ + ".ASC\n" + base_ + ".RLT\n");
}

TEST_F(FedWriteTest, OpenNeverOverwritesAndLeavesNothingHalfMade) {
  std::ofstream(base_ + ".ASC") << "kept\n";
  EXPECT_EQ(FedOpenOutput(base_.c_str(), "E"), -1);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), "kept\n");
  EXPECT_FALSE(fs::exists(base_ + ".RLT"));

  fs::remove(base_ + ".ASC");
  std::ofstream(base_ + ".RLT") << "kept\n";
  EXPECT_EQ(FedOpenOutput(base_.c_str(), "E"), -1);
  EXPECT_FALSE(fs::exists(base_ + ".ASC"));
  EXPECT_EQ(ReadBytes(base_ + ".RLT"), "kept\n");

  EXPECT_EQ(FedOpenOutput(base_.c_str(), "X"), -1);
  EXPECT_EQ(FedOpenOutput(base_.c_str(), "L"), -1);  // no ".ASC"
  EXPECT_EQ(FedCloseOutput(), -1);                   // nothing open

  fs::remove(base_ + ".RLT");
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  ASSERT_EQ(FedCloseOutput(), 0);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), "*****\nFIN\n");
  EXPECT_EQ(ReadBytes(base_ + ".RLT"), "FIN\n");
  // Mode "L" opens the pair for reading: a record cannot be written through it.
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "L"), 0);
  ASSERT_EQ(FedBeginRecord("ETAT"), 0);
  Set({{"NOM", "A"}, {"NUMERO", "1"}});
  EXPECT_EQ(FedWriteRecord(), -3);
  EXPECT_EQ(FedCloseOutput(), 0);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), "*****\nFIN\n");
}

struct FieldCase {
  const char* record;
  const char* keyword;
  const char* value;
  int rc;
};

TEST_F(FedWriteTest, FieldValuesAreChecked) {
  const FieldCase cases[] = {
      {"ED", "NOM", "X", -1},
      {"ED", "LONGUEUR", "1", -1},
      {"ETAT", "NOM_COMPOSANT", "X", -1},
      {"ED", "UNKNOWN", "1", -1},
      {"ED", "NUMERO", "0", -3},
      {"ED", "NUMERO", " 12", 0},
      {"ED", "NUMERO", "12abc", -3},
      {"ED", "NUMERO", "99999999999", -3},
      {"ETAT", "NUMERO", "33", -3},
      {"ETAT", "NUMERO", "32", 0},
      {"ED", "D_CREA", "31042000", -3},
      {"ED", "D_CREA", "32012000", -3},
      {"ED", "D_CREA", "00012000", -3},
      {"ED", "D_CREA", "01132000", -3},
      {"ED", "D_CREA", "29022001", 0},
      {"ED", "D_CREA", "290299", 0},
      {"ED", "D_CREA", "2902199", -3},
      {"ED", "D_CREA", "2902199a", -3},
      // Years the reader could not read back: one digit, or three.
      {"ED", "D_CREA", "010205", -3},
      {"ED", "D_CREA", "01020005", -3},
      {"ED", "D_CREA", "01020123", -3},
      {"ED", "D_CREA", "010210", 0},
      {"ED", "D_CREA", "01021000", 0},
      {"ED", "H_CREA", "240000", -3},
      {"ED", "H_CREA", "236000", -3},
      {"ED", "H_CREA", "235959", 0},
      {"ED", "H_CREA", "23595", -3},
      {"ED", "NOM_COMPOSANT", "ABCDEFGH", 0},
      {"ED", "NOM_COMPOSANT", "ABCDEFGHI", -3},
      {"ED", "NOM_OBJET", "a,b", -3},
      {"ED", "NOM_OBJET", "a;b", -3},
      {"ED", "NOM_OBJET", "a\nb", -3},
      {"ED", "ORIENTATION", "3601", -3},
      {"ED", "ORIENTATION", "-3600", 0},
      {"SYMB", "CO_IP_X", "0", -3},
      {"SYMB", "CO_IP_Z", "5", -3},
      {"SYMB3D", "CO_IP_Z", "-5", 0},
      {"SCHEMA", "HAUTEUR", "-1", -3},
      {"FILSPERE", "NOM_RELATION", "X", -3},
      {"SPLRELAT", "NOM_RELATION", "ABCDEFGHI", -3},
      {"SPLRELAT", "VALEUR", "ABCDEFGH", 0},
      {"GRAPHDBS", "NUMERO_OP", "0", -3},
  };
  for (const FieldCase& c : cases) {
    ASSERT_EQ(FedBeginRecord(c.record), 0);
    EXPECT_EQ(FedSetField(c.keyword, c.value), c.rc)
        << c.record << " " << c.keyword << "=" << c.value;
    FedResetRecord();
  }
  EXPECT_EQ(FedSetField("NUMERO", "1"), -4);
  EXPECT_EQ(FedBeginRecord("XX"), -1);
  EXPECT_EQ(FedSetField("NUMERO", "1"), -4);
}

TEST_F(FedWriteTest, FieldsAreSetOnceAndStatesAtMost32) {
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  ASSERT_EQ(FedBeginRecord("ETAT"), 0);
  EXPECT_EQ(FedSetField("NUMERO", "7"), 0);
  EXPECT_EQ(FedSetField("NUMERO", "8"), -2);
  EXPECT_EQ(FedSetField("NOM", "A"), 0);
  EXPECT_EQ(FedWriteRecord(), 0);

  ASSERT_EQ(FedBeginRecord("NL"), 0);
  for (int i = 1; i <= 32; ++i) {
    std::string state = "S";
    state += std::to_string(i);
    EXPECT_EQ(FedSetField("NOM_ETAT", state), 0);
  }
  EXPECT_EQ(FedSetField("NOM_ETAT", "S1"), -2);
  EXPECT_EQ(FedSetField("NOM_ETAT", "S33"), -2);
  FedResetRecord();

  ASSERT_EQ(FedBeginRecord("SPLRELAT"), 0);
  Set({{"NUMERO_OP", "1"}, {"NUMERO_OC", "2"}, {"NOM_RELATION", "R"}});
  EXPECT_EQ(FedSetField("VALEUR", "V"), -2);
  EXPECT_EQ(FedWriteRecord(), 0);
  ASSERT_EQ(FedCloseOutput(), 0);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), "*****\n;4 A, 7;\nFIN\n");
  EXPECT_EQ(ReadBytes(base_ + ".RLT"),
            ";SPLRELAT,               2,               1,               2,R       ;\nFIN\n");
}

// The reader takes the two years of a date pair with the same number of digits: a record whose
// years differ in length is refused rather than written unreadable.
TEST_F(FedWriteTest, DatePairWithYearsOfDifferentLengthsIsRefused) {
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  for (const char* modified : {"160699", "16061999"}) {
    ASSERT_EQ(FedBeginRecord("NL"), 0);
    Set({{"NUMERO", "1"},
         {"NOM_COMPOSANT", "C"},
         {"D_CREA", "15062020"},
         {"H_CREA", "083000"},
         {"D_MODIF", modified},
         {"H_MODIF", "094530"}});
    EXPECT_EQ(FedWriteRecord(), modified[6] == '\0' ? -1 : 0) << modified;
    FedResetRecord();
  }
  EXPECT_EQ(FedCloseOutput(), 0);
}

TEST_F(FedWriteTest, SectionsAndPointsAreChecked) {
  ASSERT_EQ(FedBeginRecord("NL"), 0);
  EXPECT_EQ(FedBeginSection(0, 0, 0), -2);
  FedResetRecord();

  ASSERT_EQ(FedBeginRecord("ED"), 0);
  EXPECT_EQ(FedEndSection(), -1);
  EXPECT_EQ(FedAddPoint(1, 1, 0), -1);  // no section begun
  EXPECT_EQ(FedBeginSection(2, 0, 0), -1);
  EXPECT_EQ(FedBeginSection(0, 65, 0), -1);
  EXPECT_EQ(FedBeginSection(0, 0, 2), -1);
  EXPECT_EQ(FedBeginSection(0, 510, 0), 0);
  EXPECT_EQ(FedEndSection(), -1);
  EXPECT_EQ(FedBeginSection(0, 500, 1), 0);
  EXPECT_EQ(FedAddPoint(-1, 0, 0), -1);
  EXPECT_EQ(FedAddPoint(0, -1, 0), -1);
  EXPECT_EQ(FedAddPoint(0, 0, -1), 0);  // a 2-D point has no z
  EXPECT_EQ(FedBeginSection(0, 0, 0), -3);
  FedResetRecord();
  // FED points are unsigned, z included.
  ASSERT_EQ(FedBeginRecord("ED"), 0);
  ASSERT_EQ(FedBeginSection(1, 0, 0), 0);
  EXPECT_EQ(FedAddPoint(0, 0, -1), -1);
  EXPECT_EQ(FedAddPoint(0, 0, 1), 0);
  FedResetRecord();
  ASSERT_EQ(FedBeginRecord("ED"), 0);
  EXPECT_EQ(FedBeginSection(0, 500, 1), 0);
  EXPECT_EQ(FedAddPoint(0, 0, 0), 0);
  EXPECT_EQ(FedEndSection(), 0);
  // 8000 points over many sections, then the next one is refused whatever its section.
  for (int s = 0; s < 80; ++s) {
    ASSERT_EQ(FedBeginSection(0, 0, 0), 0);
    for (int i = 0; i < (s == 79 ? 99 : 100); ++i) ASSERT_EQ(FedAddPoint(i, i, 0), 0);
    ASSERT_EQ(FedEndSection(), 0);
  }
  ASSERT_EQ(FedBeginSection(1, 0, 0), 0);
  EXPECT_EQ(FedAddPoint(1, 1, 1), -2);
  FedResetRecord();

  ASSERT_EQ(FedBeginRecord("SYMB"), 0);
  for (int s = 0; s < 100; ++s) Section(0, 0, 0, {{1, 1, 0}});
  EXPECT_EQ(FedBeginSection(0, 0, 0), -4);
  FedResetRecord();
}

TEST_F(FedWriteTest, RepresentationsAreChecked) {
  ASSERT_EQ(FedBeginRecord("SYMB"), 0);
  EXPECT_EQ(FedSetReprField("LABEL", "L"), -1);  // none in progress
  EXPECT_EQ(FedBeginRepr("XX"), -1);
  EXPECT_EQ(FedBeginRepr("DS"), -2);
  EXPECT_EQ(FedBeginRepr("TL"), 0);
  EXPECT_EQ(FedBeginRepr("TL"), -3);
  EXPECT_EQ(FedSetReprField("CHAMP_TEXTE", "1"), -1);
  EXPECT_EQ(FedSetReprField("SECTION", "1"), -1);
  EXPECT_EQ(FedSetReprField("NBC", "81"), -3);
  EXPECT_EQ(FedSetReprField("NBC", "80"), 0);
  EXPECT_EQ(FedSetReprField("NBC", "1"), -2);
  EXPECT_EQ(FedSetReprField("LABEL", "ABCDEFGHI"), -3);
  EXPECT_EQ(FedSetReprField("TAILLE_CAR", "16"), -3);
  EXPECT_EQ(FedSetReprField("OUTIL_TRAIT", "0"), -3);
  EXPECT_EQ(FedSetReprField("CO_X", "-1"), -3);
  EXPECT_EQ(FedSetReprField("TEXTE", "a,b"), -3);
  FedResetRecord();

  ASSERT_EQ(FedBeginRecord("ED"), 0);
  EXPECT_EQ(FedBeginRepr("CT"), -2);
  EXPECT_EQ(FedBeginRepr("SS"), 0);
  EXPECT_EQ(FedSetReprField("CO_VD_X", "1"), -1);  // not on SS
  EXPECT_EQ(FedSetReprField("SEGMENT", "8001"), -3);
  FedResetRecord();

  ASSERT_EQ(FedBeginRecord("NL"), 0);
  EXPECT_EQ(FedBeginRepr("TL"), -2);
  for (int i = 0; i < 100; ++i) Repr("NG", {{"LABEL", "L"}, {"NBC", "1"}, {"TEXTE", "t"}});
  EXPECT_EQ(FedBeginRepr("NG"), -4);
  FedResetRecord();

  // A representation missing a mandatory field takes the whole record with it.
  ASSERT_EQ(FedBeginRecord("SYMB"), 0);
  ASSERT_EQ(FedBeginRepr("CT"), 0);
  for (const auto& [k, v] : Fields{{"LABEL", "L"},
                                   {"NBC", "1"},
                                   {"TEXTE", "t"},
                                   {"ORIENTATION", "0"},
                                   {"TAILLE_CAR", "0"},
                                   {"OUTIL_TRAIT", "1"}}) {
    ASSERT_EQ(FedSetReprField(k, v), 0);
  }
  EXPECT_EQ(FedEndRepr(), -1);
  EXPECT_EQ(FedWriteRecord(), -2);
}

TEST_F(FedWriteTest, IncompleteRecordsAreNotWritten) {
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  // An open record blocks the next one only once a record of the run has ended.
  FedResetRecord();
  // An ED without section stays open until the caller resets it.
  ASSERT_EQ(FedBeginRecord("ED"), 0);
  Set({{"NUMERO", "1"}, {"NOM_COMPOSANT", "C"}});
  Set(kDates);
  EXPECT_EQ(FedWriteRecord(), -1);
  EXPECT_EQ(FedBeginRecord("NL"), -2);
  FedResetRecord();
  // A missing mandatory field discards the record.
  ASSERT_EQ(FedBeginRecord("SYMB"), 0);
  Set({{"NUMERO", "1"}, {"NOM_COMPOSANT", "C"}, {"CO_IP_X", "1"}, {"CO_IP_Y", "1"}});
  Set(kDates);
  EXPECT_EQ(FedWriteRecord(), -1);
  EXPECT_EQ(FedBeginRecord("SCHEMA"), 0);
  Set({{"NOM", "S"}, {"LONGUEUR", "1"}, {"HAUTEUR", "1"}});
  EXPECT_EQ(FedWriteRecord(), -1);
  EXPECT_EQ(FedBeginRecord("FILSPERE"), 0);
  Set({{"NUMERO_OP", "1"}});
  EXPECT_EQ(FedWriteRecord(), -1);
  EXPECT_EQ(FedWriteRecord(), -2);
  ASSERT_EQ(FedCloseOutput(), 0);
  EXPECT_EQ(ReadBytes(base_ + ".ASC"), "*****\nFIN\n");
  EXPECT_EQ(ReadBytes(base_ + ".RLT"), "FIN\n");
}

}  // namespace

// A text with its bytes outside printable ASCII as \xNN.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    }
  }
  return out;
}

// Every text the writer accepts in a representation is read back unchanged: every byte alone,
// between letters and at either end, and the texts that look like other tokens of the format.
TEST_F(FedWriteTest, EveryAcceptedTextReadsBackEqual) {
  const std::vector<std::string> kClassTexts = {"Chemin rural no 1", "l'\xe9glise",
                                                "\xe0 \xe2 \xe7 \xff",
                                                "\xc9"
                                                "COLE"};
  std::vector<std::string> texts = {"",    " ",     "  ",    "a b",  " a",  "a ",    "  a  b  ",
                                    "53",  "+53",   "-7",    "007",  "1.5", "1,5",   "RC1",
                                    "TL2", "FIN",   "*****", "*a",   "2X,", "a;b",   "R.D. 271",
                                    "(x)", "\"q\"", "'",     "a\\b", "~",   "l'eau", "x:y"};
  texts.insert(texts.end(), kClassTexts.begin(), kClassTexts.end());
  for (int c = 1; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    for (const std::string& text : {byte, "a" + byte + "b", byte + "b", "a" + byte})
      texts.push_back(text);
  }
  ASSERT_EQ(FedOpenOutput(base_.c_str(), "E"), 0);
  std::vector<std::string> accepted;
  for (const std::string& text : texts) {
    ASSERT_EQ(FedBeginRecord("NL"), 0);
    Set({{"NUMERO", std::to_string(accepted.size() + 1).c_str()}, {"NOM_COMPOSANT", "C"}});
    Set(kDates);
    ASSERT_EQ(FedBeginRepr("NG"), 0);
    ASSERT_EQ(FedSetReprField("LABEL", "L"), 0);
    ASSERT_EQ(FedSetReprField("NBC", "1"), 0);
    const int set = FedSetReprField("TEXTE", text);
    if (set != 0) {
      EXPECT_EQ(set, -3) << "<" << text << ">";
      FedResetRecord();
      continue;
    }
    ASSERT_EQ(FedEndRepr(), 0);
    ASSERT_EQ(FedWriteRecord(), 0) << "<" << text << ">";
    accepted.push_back(text);
  }
  ASSERT_EQ(FedCloseOutput(), 0);

  // Records are numbered after their text; one the reader refuses is passed over and missed.
  ASSERT_EQ(FedOpenInput((base_ + ".ASC").c_str()), 0);
  FedRecord record;
  int kind = 0;
  std::vector<bool> readBack(accepted.size(), false);
  for (int status; (status = FedNextRecord(&record, &kind)) != kFedEndOfInput;) {
    if (status != kFedRecordRead) continue;
    const auto n = static_cast<std::size_t>(record.number - 1);
    ASSERT_LT(n, accepted.size());
    ASSERT_EQ(record.reprs.size(), 1u);
    EXPECT_EQ(Escaped(record.reprs[0].text), Escaped(accepted[n]));
    readBack[n] = true;
  }
  FedCloseInput();
  for (std::size_t n = 0; n < accepted.size(); ++n)
    EXPECT_TRUE(readBack[n]) << "<" << Escaped(accepted[n]) << "> refused by the reader";
  // The text class is accepted (letters, digits, blanks, the 23 accented small letters), and so
  // are the capitals with accents that the reader also gives back.
  for (const std::string& text : kClassTexts)
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), text), accepted.end()) << Escaped(text);
}

}  // namespace fed_write_test
}  // namespace
