// Whole runs of nvt_edigeo: the order of the logs on success and failure, the session's start
// failures, and the temporary work base of an EA run.
#include "tests/translator/nvt_run.h"

#include <cerrno>
#include <cstring>

namespace {
namespace run_test {

namespace {

using nvt::Message;

const std::vector<std::string> kAeArgs = {"-s", "AE", "-p",     "m",  "-e",
                                          "E1", "-l", "LOT001", "-a", "base"};
const std::vector<std::string> kEaArgs = {"-s", "EA", "-p",     "m",  "-e",
                                          "E1", "-l", "LOT001", "-a", "base"};

// A line whose parameter is a date or a duration: "~" + its message, compared up to the value.
std::string Dated(int number) { return "~" + Message("TX", number, {"@@"}); }

std::vector<std::string> StartReport(const char* directionLine) {
  return {Message("TX", 1),
          Message("TX", 20, {"Version 1.5.1"}),
          directionLine,
          Message("TX", 4, {"m.par"}),
          Message("TX", 5, {""}),
          Message("TX", 6, {"E1"}),
          Message("TX", 7, {"LOT001"}),
          Message("TX", 8, {"base"}),
          Message("TX", 1),
          Dated(9),
          Message("TX", 1)};
}

std::vector<std::string> EndReport() {
  return {Message("TX", 1), Dated(10), Message("TX", 1), Dated(11), Message("TX", 1)};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void ExpectLog(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].rfind("~", 0) != 0) {
      EXPECT_EQ(actual[i], expected[i]) << "line " << i;
      continue;
    }
    std::string pattern = expected[i].substr(1);
    std::size_t at = pattern.find("@@");
    EXPECT_EQ(actual[i].substr(0, at), pattern.substr(0, at)) << "line " << i;
    EXPECT_GT(actual[i].size(), pattern.size() - 2) << "line " << i;
  }
}

class Run : public nvt::Scratch {
 protected:
  void SetUp() override {
    nvt::Scratch::SetUp();
    nvt::Touch(dir_ / "m.par");
    nvt::Touch(dir_ / "base.ASC");
  }
};

TEST_F(Run, SuccessfulRunWritesItsLogsInOrder) {
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs), 0);
  EXPECT_EQ(Console(), nvt::Banner());
  EXPECT_TRUE(Log("init_echange.err").empty());
  const std::string direction = Message("TX", 2);
  ExpectLog(Log("E1_echange.res"), Join({StartReport(direction.c_str()),
                                         {Message("AR", 12), Message("AE", 1000), Message("RE", 1)},
                                         EndReport()}));
  ExpectLog(Log("E1_echange.err"),
            Join({StartReport(direction.c_str()), {Message("RE", 1)}, EndReport()}));
  EXPECT_TRUE(nvt::fs::exists(dir_ / "E1_echange.err.mtfl"));
}

TEST_F(Run, FailedTranslationEndsWithRe2) {
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs, {{"NVT_STUB", "fail"}}), 255);
  EXPECT_EQ(Console(), nvt::Banner());
  const std::string direction = Message("TX", 2);
  ExpectLog(Log("E1_echange.res"), Join({StartReport(direction.c_str()),
                                         {Message("AR", 12), Message("AE", 1000), Message("RE", 2)},
                                         EndReport()}));
  ExpectLog(Log("E1_echange.err"),
            Join({StartReport(direction.c_str()), {Message("RE", 2)}, EndReport()}));
}

TEST_F(Run, RefusedParameterFileSkipsTheTranslation) {
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs, {{"NVT_STUB_PAR", "fail"}}), 255);
  const std::string direction = Message("TX", 2);
  ExpectLog(
      Log("E1_echange.res"),
      Join({StartReport(direction.c_str()), {Message("AR", 12), Message("RE", 2)}, EndReport()}));
  EXPECT_FALSE(nvt::fs::exists(dir_ / "stub_args.txt"));
  EXPECT_FALSE(nvt::fs::exists(dir_ / "EDIGEOE1.THF"));
}

TEST_F(Run, ParameterFileThatDoesNotLoadEndsWithRe2AndTheEndReport) {
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO, kAeArgs), 255);
  EXPECT_EQ(Console(), nvt::Banner());
  EXPECT_FALSE(nvt::fs::exists(dir_ / "EDIGEOE1.THF"));
  EXPECT_EQ(Log("E1_echange.res").back(), Message("TX", 1));
  auto error = Log("E1_echange.err");
  ASSERT_GE(error.size(), 6u);
  EXPECT_EQ(error[error.size() - 6], Message("RE", 2));
}

TEST_F(Run, EaRunRemovesItsTemporaryBase) {
  nvt::fs::remove(dir_ / "base.ASC");
  nvt::Touch(dir_ / "EDIGEOE1.THF");
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kEaArgs), 0);
  auto parsed = Log("stub_args.txt");
  ASSERT_EQ(parsed.size(), 8u);
  EXPECT_EQ(parsed[7].rfind(".nv_", 0), 0u) << parsed[7];
  EXPECT_TRUE(TempBaseFiles().empty()) << ::testing::PrintToString(TempBaseFiles());
  EXPECT_EQ(Log("E1_echange.res")[2], Message("TX", 3));
}

TEST_F(Run, EaRunWithoutWorkBaseFailsToStart) {
  nvt::fs::remove(dir_ / "base.ASC");
  nvt::Touch(dir_ / "EDIGEOE1.THF");
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kEaArgs, {{"NVT_STUB_DB", "fail"}}), 255);
  EXPECT_EQ(Console(), nvt::FailedStartConsole());
  // The base is named (its name is drawn at random) with the file and the system's reason.
  const std::vector<std::string> log = Log("E1_echange.err");
  ASSERT_EQ(log.size(), 1u);
  const std::size_t at = log[0].find("<.nv_");
  ASSERT_NE(at, std::string::npos) << log[0];
  const std::string base = log[0].substr(at + 1, std::string(".nv_XXXXXX").size());
  EXPECT_EQ(log[0], Message("IN", 13, {base, base + ".DIR : plus de place sur le disque"}));
  EXPECT_TRUE(Log("E1_echange.res").empty());
  EXPECT_TRUE(TempBaseFiles().empty());
}

TEST_F(Run, MissingCatalogueStopsBeforeAnyLog) {
  const std::string adm = (root_ / "none").string();
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO, kAeArgs, {{"TAVO_ADM", adm}, {"LC_ALL", "C.UTF-8"}}),
            255);
  auto expected = nvt::Banner();
  expected.push_back(">>>>> Impossible d'ouvrir le fichier de messages <NorvaTraducteur.MES> !");
  // Where it was looked for, in the terminal's charset.
  expected.push_back(">>>>> Cherch\xC3\xA9 dans : " + adm +
                     "/NorvaTraducteur.MES (le r\xC3\xA9pertoire que nomme TAVO_ADM).");
  expected.push_back(">>>>> Initialisation de la session impossible !");
  expected.push_back(">>>>> Execution du traducteur annulee !");
  EXPECT_EQ(Console(), expected);
  EXPECT_FALSE(nvt::fs::exists(dir_ / "init_echange.err"));
}

TEST_F(Run, EmptyAdminDirectoryMeansTheWorkingDirectory) {
  nvt::fs::copy_file(NORVA_SOURCE_DIR "/adm/NorvaTraducteur.MES", dir_ / "NorvaTraducteur.MES");
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs, {{"TAVO_ADM", ""}}), 0);
  EXPECT_EQ(Log("E1_echange.res")[0], Message("TX", 1));
}

// A log that cannot be created stops the start; the log opened before it names it with the
// system's reason.
TEST_F(Run, LogThatCannotBeCreatedStopsTheStartWithTheReason) {
  const struct {
    const char* blocked;
    const char* log;  // the log that names it
    const char* set;
    int number;
  } cases[] = {
      {"E1_echange.err", "init_echange.err", "IN", 12},
      {"E1_echange.res", "E1_echange.err", "IN", 11},
      {"E1_echange.err.mtfl", "E1_echange.err", "IN", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    for (const char* name : {"init_echange.err", "E1_echange.err", "E1_echange.res"})
      nvt::fs::remove(dir_ / name);
    nvt::fs::create_directory(dir_ / c.blocked);
    EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs), 255);
    EXPECT_EQ(Console(), nvt::FailedStartConsole());
    EXPECT_EQ(Log(c.log), std::vector<std::string>{
                              Message(c.set, c.number, {c.blocked, SesSystemReason(EISDIR)})});
    nvt::fs::remove(dir_ / c.blocked);
  }
}

// No log can hold the reason: standard error gets it, with the system's, in the terminal's charset.
TEST_F(Run, InitLogThatCannotBeCreatedGoesToStandardErrorWithTheReason) {
  nvt::fs::create_directory(dir_ / "init_echange.err");
  EXPECT_EQ(nvt::Scratch::Run(NVT_EDIGEO_STUB, kAeArgs), 255);
  EXPECT_EQ(Console(), nvt::FailedStartConsole());
  EXPECT_EQ(nvt::Lines(root_ / "console.err"),
            std::vector<std::string>{UserText(Message("IN", 1, {"init_echange.err"}) + " (" +
                                              SesSystemReason(EISDIR) + ")")});
}

}  // namespace

}  // namespace run_test
}  // namespace
