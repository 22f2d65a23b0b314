#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "fed/fedvalues.h"
#include "tests/fed/fed_dump.h"

namespace {
namespace fed_read_test {

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(NORVA_TEST_DATA) / "fed";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FedReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("fed_read_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    WriteBytes(path, bytes);
    return path;
  }

  fs::path dir_;
};

// The fixture base, every file in turn, as one dump.
std::string DumpBase(const fs::path& dir) {
  std::string out;
  for (const char* name : {"base1.TOP", "base.ASC", "base.RLT"}) {
    out += std::string("file ") + name + "\n" + fedtest::DumpFile((dir / name).string());
  }
  return out;
}

TEST_F(FedReadTest, FixtureBaseReadsToTheGoldenDump) {
  ::testing::internal::CaptureStderr();
  std::string dump = DumpBase(kData);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dump, ReadBytes(kData / "base.dump"));
  // The only diagnostics are the names of the files read.
  EXPECT_EQ(errors, (kData / "base1.TOP").string() + "\n" + (kData / "base.ASC").string() + "\n" +
                        (kData / "base.RLT").string() + "\n");
}

TEST_F(FedReadTest, CrLfCopiesGiveTheSameDump) {
  for (const char* name : {"base1.TOP", "base.ASC", "base.RLT"}) {
    std::string crlf;
    for (char c : ReadBytes(kData / name)) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    File(name, crlf);
  }
  ::testing::internal::CaptureStderr();
  std::string dump = DumpBase(dir_);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dump, ReadBytes(kData / "base.dump"));
}

// Many CR LF lines of varying length, so that blocks of the input end on every kind of byte.
TEST_F(FedReadTest, LargeCrLfFileReadsLikeItsLfCopy) {
  std::string lf = "*****\n";
  for (int record = 1; record <= 40; ++record) {
    lf += ";9 " + std::string(static_cast<size_t>(record % 7), ' ') + std::to_string(record) +
          ",C" + std::to_string(record) + ",O;01-01-2000,00:00:00,02-01-2000,00:00:00;  ;\n";
    lf += "1SEC 1, 200,\n";
    for (int i = 0; i < 199; ++i) {
      lf += std::string(static_cast<size_t>(1 + (i + record) % 13), ' ') + std::to_string(i) + "," +
            std::to_string(record) + ",\n";
    }
    lf += " 7, 8, 0, 0;\n2L,NG1,Texte " + std::to_string(record) + ";\n";
  }
  lf += "FIN\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  fs::path lfPath = File("lf.ASC", lf);
  fs::path crlfPath = File("crlf.ASC", crlf);
  ::testing::internal::CaptureStderr();
  std::string expected = fedtest::DumpFile(lfPath.string());
  std::string dump = fedtest::DumpFile(crlfPath.string());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dump, expected);
  EXPECT_EQ(expected.find("status"), std::string::npos);
  EXPECT_NE(expected.find("Texte 40"), std::string::npos);
}

const char kGood1[] = ";4 FIRST, 1;\n";
const char kGood2[] = ";4 SECOND, 2;\n";
const char kDates[] = ";01-01-2000,00:00:00,02-01-2000,00:00:00;  ;\n";

// A section numbered ordinal that declares `points` points and has `lines` point lines.
std::string Section(int points, int ordinal = 1, int lines = -1) {
  std::string s = "1SEC " + std::to_string(ordinal) + ", " + std::to_string(points) + ",\n";
  for (int i = 0; i < (lines < 0 ? points : lines) - 1; ++i) s += "          10,          20,\n";
  return s + "          10,          20,           0,           0;\n";
}

struct BadCase {
  const char* name;
  std::string bad;      // the record between two good ones
  const char* message;  // expected at the start of the diagnostic
  int line;             // line of the diagnostic
};

// Each bad record is reported with its line, skipped, and the next record is still read.
TEST_F(FedReadTest, BadRecordsAreReportedAndSkipped) {
  std::string manySections;
  for (int i = 1; i <= 101; ++i) manySections += Section(2, i);
  const std::vector<BadCase> cases = {
      {"unpadded point line",
       std::string(";9           1,C,O") + kDates +
           "1SEC 1, 3,\n10,20,\n 11, 21,\n 12, 22, 0, 0;\n",
       "erreur de syntaxe pr\xE8s de \xAB 10, \xBB", 3},
      {"8001 points", std::string(";9           1,C,O") + kDates + Section(8001),
       "plus de 8000 points ligne 3", 3},
      {"101 sections", std::string(";9           1,C,O") + kDates + manySections,
       "plus de 100 sections", 3},
      {"10000-character token",
       std::string(";9           1,") + std::string(10000, 'C') + ",O" + kDates + Section(2),
       "champ de plus de 8191 caract\xE8res ligne 3", 3},
      {"section count lower than its point lines",
       std::string(";9           1,C,O") + kDates + Section(3, 1, 5),
       "section 1 : 3 points annonc\xE9s, 5 lignes de points ligne 3", 3},
      {"section count higher than its point lines",
       std::string(";9           1,C,O") + kDates + Section(6, 1, 5),
       "section 1 : 6 points annonc\xE9s, 5 lignes de points ligne 3", 3},
      {"section ordinals not running 1, 2",
       std::string(";9           1,C,O") + kDates + Section(2) + Section(2, 3),
       "section 2 num\xE9rot\xE9"
       "e 3 ligne 3",
       3},
      {"text going on after its semicolon",
       std::string(";9           1,C,O") + kDates + Section(2) + "2LBL,NG8,P00;0003;\n",
       "caract\xE8res apr\xE8s le \xAB ; \xBB qui termine le texte \xAB P00;0003; \xBB ligne 3", 3},
      {"garbled line inside a section",
       std::string(";9           1,C,O") + kDates + "1SEC           1,           2,\nzz\n" +
           "          11,          21,           0,           0;\n",
       "ligne 5 illisible ligne 3", 3},
      {"point line ended by a semicolon",
       std::string(";9           1,C,O") + kDates +
           "1SEC           1,           2,\n          10,          20;\n"
           "          11,          21,           0,           0;\n",
       "erreur de syntaxe pr\xE8s de \xAB           10, \xBB", 3},
      {"one-digit year", ";9           1,C,O;01-01-5,00:00:00,02-01-5,00:00:00;  ;\n" + Section(2),
       "erreur de syntaxe", 3},
      {"number out of range", ";4 BIG,99999999999;\n", "nombre hors limites \xAB 99999999999; \xBB",
       3},
      {"81-character component name",
       std::string(";9           1,") + std::string(81, 'C') + ",O" + kDates + Section(2),
       "champ trop long", 3},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = File("bad.ASC", std::string("*****\n") + kGood1 + c.bad + kGood2 + "FIN\n");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(FedOpenInput(path.c_str()), 0);
    FedRecord record;
    int kind = 0;
    std::string name;
    ASSERT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    EXPECT_EQ(FedGetField(record, kind, kFedFieldName, name), 0);
    EXPECT_EQ(name, "FIRST");
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedBadRecord);
    ASSERT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    EXPECT_EQ(FedGetField(record, kind, kFedFieldName, name), 0);
    EXPECT_EQ(name, "SECOND");
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
    EXPECT_EQ(FedCloseInput(), 0);
    std::string errors = ::testing::internal::GetCapturedStderr();
    std::string expected = path.string() + "\n" + c.message;
    EXPECT_EQ(errors.substr(0, expected.size()), expected) << errors.substr(0, 300);
    EXPECT_NE(errors.find(" ligne " + std::to_string(c.line) + "\ntexte "), std::string::npos)
        << errors.substr(0, 300);
  }
}

// Empty records, between two records or at the end, are skipped, never returned as the last one.
TEST_F(FedReadTest, EmptyRecordsAreSkipped) {
  for (const std::string& text :
       {std::string(kGood1) + ";\n;\n" + kGood2 + "FIN\n",
        std::string(kGood1) + kGood2 + ";\nFIN\n", std::string(kGood1) + kGood2 + ";\nFIN"}) {
    fs::path path = File("empty.ASC", text);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(FedOpenInput(path.c_str()), 0);
    FedRecord record;
    int kind = 0;
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    EXPECT_EQ(record.name, "SECOND");
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
    FedCloseInput();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), path.string() + "\n");
  }
}

TEST_F(FedReadTest, CommentsAndFinOnlyGiveEndOfInput) {
  fs::path path = File("only.ASC", "*****\n******\n* note\nFIN\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FedOpenInput(path.c_str()), 0);
  FedRecord record;
  int kind = 0;
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
  EXPECT_EQ(FedCloseInput(), 0);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(FedReadTest, MissingFileCannotBeOpened) {
  EXPECT_EQ(FedOpenInput((dir_ / "none.ASC").c_str()), -1);
  FedRecord record;
  int kind = 0;
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
}

// A record without trailer: the line after the dates is read by the ordinary rules, so an NG
// value that looks like a trailer stays the value, and the schema field stays empty.
TEST_F(FedReadTest, RecordWithoutTrailerKeepsItsValues) {
  fs::path path =
      File("notrailer.ASC",
           std::string("*****\n;9           1,C,O;01-01-2000,00:00:00,02-01-2000,00:00:00;\n") +
               Section(2) + "2LBL,NG8,P0000001;\n" + kGood2 + "FIN\n");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(FedOpenInput(path.c_str()), 0);
  FedRecord record;
  int kind = 0;
  std::string text;
  ASSERT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
  EXPECT_EQ(kind, kFedLineObject);
  EXPECT_EQ(FedGetField(record, kind, kFedFieldSchema, text), -2);
  ASSERT_EQ(record.reprs.size(), 1u);
  EXPECT_EQ(FedGetReprField(record, kind, 1, kFedReprFieldText, text), 0);
  EXPECT_EQ(text, "P0000001");
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
  FedCloseInput();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), path.string() + "\n");
}

// Lines that no rule completes: a line that starts a token but cannot end it makes its record
// bad, reported with the line where the record starts and the reason; a whole line that no rule
// reads is told on its own, after the record it follows. The scanner never walks the same run
// twice, so ten megabytes take well under the bound (a quadratic scan would take hours).
TEST_F(FedReadTest, UnreadableLinesAreBadRecordsInLinearTime) {
  struct Case {
    const char* name;
    std::string line;
    std::string reason;  // the record's, or the stray line's when stray
    bool stray = false;
  };
  const std::string big(10 << 20, 'A');
  const std::string a40(40, 'A');
  const std::vector<Case> cases = {
      {"10 MB line without a delimiter", big + "\n",
       "ligne de plus de 65536 caract\xE8res \xAB " + a40 + " \xBB"},
      {"10 MB text without its semicolon", "2LBL,NG8,Une " + big + "\n",
       "ligne de plus de 65536 caract\xE8res \xAB 2LBL,NG8,Une " + a40.substr(13) + " \xBB"},
      {"60 KB line without a delimiter", std::string(60000, '7') + "\n",
       "ligne illisible hors de tout enregistrement", true},
      {"60 KB of blanks", std::string(60000, ' ') + "x\n",
       "ligne illisible hors de tout enregistrement", true},
      {"60 KB text without its semicolon", "2LBL,NG8,Une " + std::string(60000, 'a') + " rue\n",
       "caract\xE8res illisibles \xAB Une " + std::string(36, 'a') + " \xBB"},
      {"UTF-8 text",
       "2LBL,NG8,Rue de l'\xC3\x89"
       "cole;\n",
       "caract\xE8res illisibles \xAB Rue de l'\xC3\x89"
       "cole; \xBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = std::string(";9           1,C,O") + kDates + Section(2) + c.line;
    fs::path path = File("long.ASC", std::string("*****\n") + kGood1 + bad + kGood2 + "FIN\n");
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(FedOpenInput(path.c_str()), 0);
    FedRecord record;
    int kind = 0;
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    if (c.stray) {
      // The record before the line stands; the line is told after it.
      EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
      EXPECT_EQ(record.line, 3);
      EXPECT_EQ(FedNextRecord(&record, &kind), kFedStrayLine);
      EXPECT_EQ(FedLastError().line, 7);
    } else {
      EXPECT_EQ(FedNextRecord(&record, &kind), kFedBadRecord);
      EXPECT_EQ(FedLastError().line, 3);
    }
    EXPECT_EQ(FedLastError().reason, c.reason);
    ASSERT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    EXPECT_EQ(record.name, "SECOND");
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
    FedCloseInput();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::testing::internal::GetCapturedStderr();
  }
}

// An input cut before its FIN line says so once, with the line it ended on.
TEST_F(FedReadTest, InputEndingBeforeFinIsReported) {
  fs::path path = File("cut.ASC", std::string("*****\n") + kGood1 + ";9           1,C,O;01-01");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(FedOpenInput(path.c_str()), 0);
  FedRecord record;
  int kind = 0;
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedBadRecord);
  EXPECT_EQ(FedLastError().line, 3);
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedUnfinished);
  EXPECT_EQ(FedLastError().line, 3);
  EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
  FedCloseInput();
  ::testing::internal::GetCapturedStderr();
}

// The FIN line ends the input: a record after it is never read, the lines that follow it are
// counted once (blank ones aside), and blank lines alone after it are nothing.
TEST_F(FedReadTest, FinEndsTheInputAndWhatFollowsIsCountedUnread) {
  const std::string head = std::string("*****\n") + kGood1;
  const int fin = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
  const int after = static_cast<int>(std::count(kGood2, kGood2 + std::strlen(kGood2), '\n'));
  const struct {
    std::string tail;
    int lines;  // not blank, after FIN
  } cases[] = {{std::string(kGood2), after},
               {" \n\t\n\n", 0},
               {"\n" + std::string(kGood2) + "FIN\n", after + 1}};
  for (const auto& c : cases) {
    fs::path path = File("fin.ASC", head + "FIN\n" + c.tail);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(FedOpenInput(path.c_str()), 0);
    FedRecord record;
    int kind = 0;
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedRecordRead);
    if (c.lines > 0) {
      EXPECT_EQ(FedNextRecord(&record, &kind), kFedAfterFin);
      EXPECT_EQ(FedLastError().line, fin + (c.tail[0] == '\n' ? 2 : 1));
      int finLine = 0;
      EXPECT_EQ(FedLinesAfterFin(&finLine), c.lines);
      EXPECT_EQ(finLine, fin);
    }
    EXPECT_EQ(FedNextRecord(&record, &kind), kFedEndOfInput);
    FedCloseInput();
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(FedFixYear, TwoDigitYearsBecomeNineteenHundreds) {
  struct Case {
    int32_t year;
    int rc;
    int32_t after;
  } cases[] = {{0, 0, 1900},     {99, 0, 1999},    {999, 0, 2899},   {1000, 0, 1000},
               {1001, -1, 1001}, {1500, -1, 1500}, {1899, -1, 1899}, {1900, 0, 1900},
               {2024, 0, 2024},  {-1, -1, -1}};
  for (const Case& c : cases) {
    int32_t year = c.year;
    EXPECT_EQ(FedFixYear(year), c.rc) << c.year;
    EXPECT_EQ(year, c.after) << c.year;
  }
}

TEST(FedGetField, RefusesWhatTheRecordDoesNotHold) {
  FedRecord record;
  record.name = "  ";
  record.created = {1, 2, 1500, 0, 0, 0};
  record.modified = {1, 2, 1000, 0, 0, 0};
  std::string text = "kept";
  struct Case {
    int kind;
    int field;
    int rc;
  } cases[] = {
      {0, 1, -3},  {21, 1, -3},  {2, 0, -4},   {1, 3, -1},   {2, 2, -1},  {1, 12, -1}, {3, 8, -1},
      {6, 16, -1}, {10, 22, -1}, {19, 25, -1}, {20, 21, -1}, {2, 26, -1}, {2, 1, -2},  {2, 12, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FedGetField(record, c.kind, c.field, text), c.rc) << c.kind << " " << c.field;
  }
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(FedGetField(record, 2, kFedFieldModificationDate, text), 0);
  EXPECT_EQ(text, "10000201");
}

TEST(FedGetAccessors, CheckTheirBounds) {
  const std::vector<FedPoint> points = {{1, 2, 0}, {3, 4, 0}, {5, 6, 7}};
  const std::vector<FedSection> sections = {{1, 3, 500, 1}};
  const std::vector<int32_t> list = {7, 8};
  std::vector<FedRepr> reprs(2);
  reprs[0].typeName = "TL";
  reprs[0].label = "L";
  reprs[0].text = "t";
  reprs[1].typeName = "XX";
  FedRecord record;
  record.points = points;
  record.sections = sections;
  record.list = list;
  record.reprs = reprs;

  FedPoint out[4] = {};
  EXPECT_EQ(FedGetPoints(record, kFedNode, 1, 1, out), -1);
  EXPECT_EQ(FedGetPoints(record, kFedArc, 0, 1, out), -2);
  EXPECT_EQ(FedGetPoints(record, kFedArc, 4, 0, out), -2);
  EXPECT_EQ(FedGetPoints(record, kFedArc, 2, 3, out), -3);
  EXPECT_EQ(FedGetPoints(record, kFedArc, 2, -1, out), -3);
  EXPECT_EQ(FedGetPoints(record, kFedArc, 2, 2, out), 0);
  EXPECT_EQ(out[1].z, 7);

  int32_t numbers[3] = {};
  EXPECT_EQ(FedGetList(record, kFedFacDroit, 1, numbers), -1);
  EXPECT_EQ(FedGetList(record, kFedRepresPa, 3, numbers), -2);
  EXPECT_EQ(FedGetList(record, kFedRepresPa, -1, numbers), -2);
  EXPECT_EQ(FedGetList(record, kFedRepresPa, 2, numbers), 0);
  EXPECT_EQ(numbers[1], 8);

  std::string text;
  EXPECT_EQ(FedGetSectionField(record, kFedNonGraphic, 1, 1, text), -3);
  EXPECT_EQ(FedGetSectionField(record, kFedSymbol, 1, 4, text), -1);
  EXPECT_EQ(FedGetSectionField(record, kFedSymbol, 2, 1, text), -4);
  EXPECT_EQ(FedGetSectionField(record, kFedSymbol, 1, 2, text), 0);
  EXPECT_EQ(text, "500");

  EXPECT_EQ(FedGetReprField(record, kFedNode, 1, 1, text), -3);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 1, 0, text), -4);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 3, 1, text), -6);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 2, 1, text), -5);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 1, kFedReprFieldStartX, text), -1);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 1, kFedReprFieldNc, text), -1);
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 1, kFedReprFieldText, text), 0);
  EXPECT_EQ(text, "t");
  reprs[0].label = " ";
  EXPECT_EQ(FedGetReprField(record, kFedSymbol, 1, kFedReprFieldLabel, text), -2);
}

TEST(FedReprTypeCode, NumbersTheNineTypes) {
  const char* names[] = {"TL", "CT", "DS", "SS", "NG", "DF", "TL3D", "DS3D", "SS3D"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(FedReprTypeCode(names[i]), i + 1);
  EXPECT_EQ(FedReprTypeCode("tl"), 0);
  EXPECT_EQ(FedReprTypeCode(""), 0);
}

}  // namespace

}  // namespace fed_read_test
}  // namespace
