// Fatal conditions inside one process: the text of every signal, and the two private
// conditions with what each writes where.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/ses.h"

namespace {
namespace ses_fatal_test {

namespace {

namespace fs = std::filesystem;

TEST(SesSignalDeathTest, EverySignalHasItsText) {
  struct Case {
    int signal;
    const char* text;
  } cases[] = {
      {SIGINT, ">>>>> SIGNAL SIGINT !\n>>>>> Interruption par utilisateur !\n"},
      {SIGTERM, ">>>>> SIGNAL SIGTERM !\n>>>>> Interruption par utilisateur !\n"},
      {SIGABRT, ">>>>> SIGNAL SIGABRT !\n"},
      {SIGBUS, ">>>>> SIGNAL SIGBUS !\n"},
      {SIGSEGV, ">>>>> SIGNAL SIGSEGV !\n"},
      {SIGSYS, ">>>>> SIGNAL SIGSYS !\n"},
      {SIGXCPU, ">>>>> SIGNAL SIGXCPU !\n"},
      {SIGXFSZ, ">>>>> SIGNAL SIGXFSZ !\n"},
  };
  // Before any log exists the text goes to the console and the standard error stream only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(
        {
          SesInstallSignals();
          std::raise(c.signal);
        },
        ::testing::ExitedWithCode(255), std::string("^") + c.text + "$");
  }
  EXPECT_EXIT(SesOnSignal(SIGUSR1), ::testing::ExitedWithCode(255), "^>>>>> SIGNAL \\?\\?\\? !\n$");
  EXPECT_EXIT(
      {
        SesInstallSignals();
        SesRaise(0);
      },
      ::testing::ExitedWithCode(255), "SIGINT");
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SesConditionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ses_fatal_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    std::ofstream("m.par") << "\n";
    std::ofstream("base.ASC") << "\n";
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
  }
  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir_);
  }
  // Starts an AE session and raises the condition, in the death test's child.
  static void StartAndRaise(int kind) {
    const char* argv[] = {"nvt_edigeo", "-s", "AE",     "-p", "m",   "-e",
                          "E1",         "-l", "LOT001", "-a", "base"};
    if (SesStart(11, const_cast<char**>(argv), "V1") != 0) std::_Exit(7);
    SesLogResult("AE", 1000);
    SesRaise(kind);
  }
  fs::path dir_;
};

TEST_F(SesConditionDeathTest, MemoryConditionGoesToEveryOutput) {
  EXPECT_EXIT(StartAndRaise(kSesMemoryExhausted), ::testing::ExitedWithCode(255), "");
  const std::vector<std::string> lines = {
      ">>>>> ERREUR FATALE ! Il n'a plus de memoire disponible !",
      ">>>>> Interruption par application !"};
  for (const char* log : {"E1_echange.err", "E1_echange.res", "E1_echange.err.mtfl"}) {
    auto all = Lines(log);
    ASSERT_GE(all.size(), 2u) << log;
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), lines) << log;
  }
}

TEST_F(SesConditionDeathTest, DiskErrorGoesToTheConsoleOnly) {
  EXPECT_EXIT(StartAndRaise(kSesDiskError), ::testing::ExitedWithCode(255), "");
  // No end report, no condition text: the logs end where the run stopped.
  auto result = Lines("E1_echange.res");
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.size(), 12u);
  EXPECT_EQ(Lines("E1_echange.err").size(), 11u);
  EXPECT_TRUE(Lines("E1_echange.err.mtfl").empty());
}

}  // namespace

}  // namespace ses_fatal_test
}  // namespace
