// Session services inside one process: catalogue messages into the logs, error codes, reports,
// temporary files and the date forms of the reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/ses.h"

namespace {
namespace ses_session_test {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A started AE session in a scratch directory.
class SesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ses_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    std::ofstream("m.par") << "\n";
    std::ofstream("base.ASC") << "*****\n";
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    std::vector<const char*> args = {"nvt_edigeo", "-s", "AE",     "-p", "m",   "-e",
                                     "E1",         "-l", "LOT001", "-a", "base"};
    argv_.assign(args.begin(), args.end());
    ASSERT_EQ(SesStart(static_cast<int>(argv_.size()), const_cast<char**>(argv_.data()), "V1"), 0);
    startLines_ = Lines("E1_echange.err").size();
  }
  void TearDown() override {
    SesEnd(0);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir_);
  }
  // Error-log lines written since the start report.
  std::vector<std::string> NewErrorLines() {
    auto lines = Lines("E1_echange.err");
    return {lines.begin() + static_cast<long>(startLines_), lines.end()};
  }
  std::string Catalogue(const char* className, int number, const std::vector<std::string>& p) {
    int set = SesMessageClassNumber(className);
    return p.empty() ? MsgGetText(SesCatalogue(), set, number, " ")
                     : MsgFormatText(SesCatalogue(), set, number, " ", {}, {}, {}, p);
  }

  fs::path dir_;
  std::vector<const char*> argv_;
  std::size_t startLines_ = 0;
};

TEST_F(SesSession, ReportErrorMapsCodesToErMessages) {
  SesReportError(kSesReported, {"rien"});
  SesReportError(-123, {"ignore"});
  SesReportError(-500, {"EDIGEOE1.THF"});
  SesReportError(-500, {static_cast<const char*>(nullptr)});
  SesReportError(-998);
  std::string name = "OBJ_1";
  SesReportError(-340, {name, "C1"});
  std::vector<std::string> expected = {
      Catalogue("ER", 999, {}),
      Catalogue("ER", 500, {"EDIGEOE1.THF"}),
      Catalogue("ER", 500, {"???"}),
      Catalogue("ER", 998, {}),
      Catalogue("ER", 340, {"OBJ_1", "C1"}),
  };
  EXPECT_EQ(NewErrorLines(), expected);
  EXPECT_NE(expected[1].find("EDIGEOE1.THF"), std::string::npos);
}

TEST_F(SesSession, LogWritersWriteOneLineEach) {
  std::string text = Catalogue("AR", 11, {"-x", "val"});
  EXPECT_EQ(SesLogError("AR", 11, {"-x", "val"}), static_cast<int>(text.size() + 1));
  EXPECT_GT(SesLogResult("TX", 1), 0);
  // An unknown class has no set: its line is the unknown-message text.
  SesLogError("ZZ", 5);
  std::string longValue(500, 'L');
  SesLogError("AR", 10, {longValue});
  auto lines = NewErrorLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], text);
  EXPECT_EQ(lines[1], "Err: Message [-1,5] inconnu.");
  EXPECT_NE(lines[2].find(longValue), std::string::npos);
  EXPECT_EQ(Lines("E1_echange.res").back(), Catalogue("TX", 1, {}));
}

TEST_F(SesSession, StartReportGoesToBothLogsInOrder) {
  auto result = Lines("E1_echange.res");
  auto error = Lines("E1_echange.err");
  ASSERT_EQ(result.size(), 11u);
  EXPECT_EQ(result, error);
  EXPECT_EQ(result[1], Catalogue("TX", 20, {"V1"}));
  EXPECT_EQ(result[2], Catalogue("TX", 2, {}));
  EXPECT_EQ(result[3], Catalogue("TX", 4, {"m.par"}));
  EXPECT_EQ(result[4], Catalogue("TX", 5, {""}));
  EXPECT_EQ(result[5], Catalogue("TX", 6, {"E1"}));
  EXPECT_EQ(result[6], Catalogue("TX", 7, {"LOT001"}));
  EXPECT_EQ(result[7], Catalogue("TX", 8, {"base"}));
  EXPECT_EQ(Lines("init_echange.err").size(), 0u);
}

TEST_F(SesSession, DeletesOnlyRegisteredTemporaryFiles) {
  std::ofstream("mine.PAR") << "x";
  std::ofstream("theirs.PAR") << "x";
  SesAddTempFile("mine.PAR");
  SesAddTempFile("never-created.PNO");
  EXPECT_EQ(SesDeleteTempFiles(), 0);
  EXPECT_FALSE(fs::exists("mine.PAR"));
  EXPECT_TRUE(fs::exists("theirs.PAR"));
}

TEST_F(SesSession, OutputFilesGoUnlessKept) {
  // A run that stops early takes its outputs with its temporary files; a finished run keeps them.
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    for (const char* name : {"a.ASC", "b.RLT"}) {
      std::ofstream(name) << "x";
      SesAddOutputFile(name);
    }
    if (kept) SesKeepOutputFiles();
    EXPECT_EQ(SesDeleteTempFiles(), 0);
    for (const char* name : {"a.ASC", "b.RLT"}) EXPECT_EQ(fs::exists(name), kept) << name;
    fs::remove("a.ASC");
    fs::remove("b.RLT");
  }
}

// One process may hold several sessions in turn (the tests do): each gives standard error back at
// its end, and each writes its own end report.
TEST_F(SesSession, EachSessionOfAProcessLogsTheLibraryAndGivesStandardErrorBack) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::fprintf(stderr, "library %d\n", round);
    SesEnd(0);
    EXPECT_EQ(Lines("E1_echange.err.mtfl"),
              std::vector<std::string>{"library " + std::to_string(round)});
    // The start report's 11 lines, then the end report's 5.
    EXPECT_EQ(Lines("E1_echange.res").size(), 16u);
    testing::internal::CaptureStderr();
    std::fprintf(stderr, "after the run");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the run");
    ASSERT_EQ(SesStart(static_cast<int>(argv_.size()), const_cast<char**>(argv_.data()), "V1"), 0);
  }
}

int releases = 0;
void Release() { ++releases; }

TEST_F(SesSession, FreesRegisteredTablesOnce) {
  SesAddTableRelease(Release);
  SesFreeTables();
  SesFreeTables();
  EXPECT_EQ(releases, 1);
}

TEST(SesMessageClass, NumbersByWholeName) {
  const char* names[] = {"AR", "ER", "SX", "FP", "IN", "RE", "TX", "SY", "EA", "AE", "NT"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(SesMessageClassNumber(names[i]), i + 1) << names[i];
  for (const char* bad : {"", "A", "ARX", "ar", "XX"}) EXPECT_EQ(SesMessageClassNumber(bad), -1);
}

TEST(SesElapsed, HoursMinutesSeconds) {
  EXPECT_EQ(SesElapsedText(3725), "1h 02mn 05s");
  EXPECT_EQ(SesElapsedText(59), "0h 00mn 59s");
  EXPECT_EQ(SesElapsedText(100 * 3600), "100h 00mn 00s");
  EXPECT_EQ(SesElapsedText(0), "???");
  EXPECT_EQ(SesElapsedText(-4), "???");
}

// 5 March 2001, 09:07:03 UTC.
constexpr long long kMonday = 983783223;

class SesDate : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    // A folder of each test's own: the C library remembers a locale it failed to find under a
    // LOCPATH for the rest of the process.
    dir_ =
        fs::temp_directory_path() / ("ses_locale_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    unsetenv("LOCPATH");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(SesDate, NumericFormWithoutAFrLocale) {
  setenv("LOCPATH", dir_.c_str(), 1);
  EXPECT_EQ(SesDateText(kMonday), "05-03-2001 \xE0 09h 07mn 03s");
}

TEST_F(SesDate, FrenchFormUnderTheFrLocale) {
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) GTEST_SKIP() << "no localedef";
  std::string make =
      "localedef -i fr_FR -f ISO-8859-1 '" + (dir_ / "fr").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  setenv("LOCPATH", dir_.c_str(), 1);
  EXPECT_EQ(SesDateText(kMonday), "lundi 05 mars 2001 \xE0 09h 07mn 03s");
  // Thursday 1 February 2001: a month and a day with an accent in Latin-1.
  EXPECT_EQ(SesDateText(kMonday - 32 * 86400), "jeudi 01 f\xE9vrier 2001 \xE0 09h 07mn 03s");
}

}  // namespace

}  // namespace ses_session_test
}  // namespace
