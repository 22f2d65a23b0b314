// Whole parameter files read as nvt_edigeo reads them: accepted files and the messages of
// files with one defect.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/session/par_run.h"

namespace {
namespace par_load_test {

using partest::Format;
using partest::Load;
using partest::Message;

namespace {

TEST(ParLoad, MinimalAndRichFilesAreAcceptedInBothDirections) {
  for (const char* file : {"minimal.par", "rich.par"}) {
    for (const char* direction : {"AE", "EA"}) {
      partest::Run run = Load(partest::Fixture(file), direction);
      SCOPED_TRACE(std::string(file) + " " + direction);
      EXPECT_EQ(run.result, 0) << "status " << run.status;
      EXPECT_EQ(run.errors, std::vector<std::string>());
      EXPECT_EQ(run.results, Format({{"FP", 1, {}}}));
    }
  }
}

}  // namespace

namespace {

TEST(ParLoad, MissingSectionIsASyntaxErrorWithoutVerdict) {
  std::string text = partest::Fixture("minimal.par");
  for (const char* line : {"EQUIV : DEBUT ;", "EQUIV_CO : ROUTE", "EQUIV : FIN ;"}) {
    text = partest::ChangeLine(text, line, "* removed");
  }
  partest::Run run = Load(text, "AE");
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(
      run.errors,
      Format({{"SX", 2, {"24", "EndOfFile", "le fichier finit avant la fin de la section"}}}));
  EXPECT_EQ(run.results, std::vector<std::string>());
}

TEST(ParLoad, HugeTokensAreSyntaxErrors) {
  const std::string dim = "DIMCOORD : 2 ;";
  for (const std::string& value :
       {"\"" + std::string(20000, 's') + "\"", std::string(20000, 'W'), std::string(20000, '7')}) {
    std::string text =
        partest::ChangeLine(partest::Fixture("minimal.par"), dim, dim + " INFO : " + value + " ;");
    partest::Run run = Load(text, "AE");
    EXPECT_EQ(run.result, 1) << "status " << run.status;
    ASSERT_EQ(run.errors.size(), 3u);
    EXPECT_EQ(run.errors[1], Format({{"FP", 4, {}}})[0]);
  }
}

// The translator reports every problem of the file, then the failed result.
TEST(ParLoad, TranslatorReportsEveryProblemAndFails) {
  namespace fs = std::filesystem;
  char dirTemplate[] = "/tmp/par_cli_XXXXXX";
  fs::path dir = mkdtemp(dirTemplate);
  std::string text =
      partest::ChangeLine(partest::Fixture("minimal.par"), "FMULT : 100, ;", "FMULT : 7, ;");
  text = partest::ChangeLine(text, "COMPO : ROUTE", "COMPO : ROUTE, EDL, LARG, { NOM } ;");
  partest::WriteFile(dir / "broken.par", text);
  partest::WriteFile(dir / "FED.ASC", "*****\n");
  std::string command = "cd " + dir.string() + " && TAVO_ADM=" + partest::AdmDir() + " " +
                        NORVA_BINARY_DIR + "/translator/nvt_edigeo -s AE -p broken -e XX " +
                        "-l LOT001 -a FED > /dev/null";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 255);
  std::vector<std::string> errors = partest::Lines(partest::ReadFile(dir / "XX_echange.err"));
  std::vector<std::string> expected = Format({{"ER", 206, {"7", "0"}},
                                              {"FP", 4, {}},
                                              {"ER", 2, {"ROUTE", "LARG"}},
                                              {"FP", 6, {}},
                                              {"FP", 2, {}},
                                              {"RE", 2, {}}});
  auto at = std::search(errors.begin(), errors.end(), expected.begin(), expected.end());
  EXPECT_NE(at, errors.end()) << partest::ReadFile(dir / "XX_echange.err");
  std::vector<std::string> results = partest::Lines(partest::ReadFile(dir / "XX_echange.res"));
  EXPECT_NE(std::find(results.begin(), results.end(), Format({{"RE", 2, {}}})[0]), results.end());
  fs::remove_all(dir);
}

}  // namespace

}  // namespace par_load_test
}  // namespace
