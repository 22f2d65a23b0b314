// The installation as a user gets it: `cmake --install` of this build into a temporary prefix,
// then every installed program run from there with TAVO_ADM unset and no display: --help and
// --version, the translator on the sample (also after the whole prefix was moved), the cache
// server's start with its installed language file and catalogue, each manual page rendered by
// man, and each program's answer to a bad command line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pattern.h"

namespace {
namespace install_test {

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPrograms = {"nvt_edigeo", "tv_cache", "zelhubd",
                                            "zelrpcc",    "NvImCod",  "nv_upstream"};
const std::vector<std::string> kWindowPrograms = {"tv_cache", "zelhubd", "NvImCod"};
const std::vector<std::string> kSampleArgs = {"-s", "AE", "-p",     "sample", "-e",
                                              "E1", "-l", "LOT001", "-a",     "sample"};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ran {
  int status = -1;  // the exit status; -1 after a signal or when it had to be killed
  std::string out;
  std::string err;
};

// Environment changes for a run: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs the program in `dir` with the test's environment changed by `env` (TAVO_ADM and DISPLAY
// are always removed), its output kept in files of `dir`; a run over 120 s is killed.
Ran RunIn(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
          EnvChanges env = {}) {
  env.emplace("TAVO_ADM", std::nullopt);
  env.emplace("DISPLAY", std::nullopt);
  env.emplace("WAYLAND_DISPLAY", std::nullopt);
  env.emplace("QT_QPA_PLATFORM", "offscreen");
  const fs::path out = dir / ".run.out";
  const fs::path err = dir / ".run.err";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    if (chdir(dir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) ||
        !freopen(err.c_str(), "w", stderr))
      _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Ran ran;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  ran.out = ReadFile(out);
  ran.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return ran;
}

std::string Shown(const Ran& ran) {
  return "status " + std::to_string(ran.status) + "\n--- stdout\n" + ran.out + "--- stderr\n" +
         ran.err;
}

// One installation per test program, removed at its end.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/norva-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    prefix_ = root_ / "prefix";
    const Ran ran =
        RunIn(NORVA_CMAKE, {"--install", NORVA_BINARY_DIR, "--prefix", prefix_.string()}, root_);
    ASSERT_EQ(ran.status, 0) << Shown(ran);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  void SetUp() override {
    if (HasFatalFailure()) return;
    work_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
  }

  static fs::path Bin(const std::string& program) { return prefix_ / "bin" / program; }

  // A scratch folder holding the repository's sample, as scripts/demo.sh runs it.
  fs::path SampleIn(const std::string& name) {
    const fs::path dir = work_ / name;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(fs::path(NORVA_SOURCE_DIR) / "examples"))
      if (entry.path().stem() == "sample" || entry.path().extension() == ".TOP")
        fs::copy_file(entry.path(), dir / entry.path().filename());
    return dir;
  }

  static fs::path root_;
  static fs::path prefix_;
  fs::path work_;
};

fs::path Install::root_;
fs::path Install::prefix_;

TEST_F(Install, PutsProgramsCataloguesAndPagesUnderThePrefix) {
  for (const std::string& program : kPrograms) {
    EXPECT_TRUE(fs::is_regular_file(Bin(program))) << program;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/man/man1" / (program + ".1"))) << program;
  }
  for (const auto& entry : fs::directory_iterator(fs::path(NORVA_SOURCE_DIR) / "adm")) {
    const fs::path installed = prefix_ / "share/norva/adm" / entry.path().filename();
    EXPECT_EQ(ReadFile(installed), ReadFile(entry.path())) << installed;
  }
}

TEST_F(Install, EveryProgramAnswersHelpAndVersionWithoutAdministrationDirectory) {
  for (const std::string& program : kPrograms) {
    const Ran help = RunIn(Bin(program), {"--help"}, work_);
    EXPECT_EQ(help.status, 0) << program << "\n" << Shown(help);
    EXPECT_EQ(help.out.rfind("usage: " + program + " ", 0), 0u) << Shown(help);
    EXPECT_EQ(help.err, "") << program;
    const Ran version = RunIn(Bin(program), {"--version"}, work_);
    EXPECT_EQ(version.status, 0) << program << "\n" << Shown(version);
    EXPECT_TRUE(textpattern::Pattern(program + " \\(Norva\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")
                    .Matches(version.out))
        << Shown(version);
    EXPECT_EQ(version.err, "") << program;
  }
  // Nothing was written where they ran.
  EXPECT_TRUE(fs::is_empty(work_));
}

TEST_F(Install, WindowProgramsAnswerBeforeAnyWindowSystemIsNeeded) {
  // A desktop platform without a display: building the application object would abort.
  for (const std::string& program : kWindowPrograms)
    for (const char* ask : {"--help", "--version"}) {
      const Ran ran = RunIn(Bin(program), {ask}, work_, {{"QT_QPA_PLATFORM", "xcb"}});
      EXPECT_EQ(ran.status, 0) << program << " " << ask << "\n" << Shown(ran);
    }
}

TEST_F(Install, TranslatorFindsItsCatalogueBesideItselfEvenWhenTheInstallationMoves) {
  const Ran ran = RunIn(Bin("nvt_edigeo"), kSampleArgs, SampleIn("first"));
  ASSERT_EQ(ran.status, 0) << Shown(ran);
  EXPECT_TRUE(fs::is_regular_file(work_ / "first/EDIGEOE1.THF"));
  EXPECT_EQ(fs::file_size(work_ / "first/init_echange.err"), 0u);
  // The catalogue's texts reached the result log.
  EXPECT_NE(ReadFile(work_ / "first/E1_echange.res").find("LOT001"), std::string::npos);

  const fs::path moved = root_ / "moved";
  fs::rename(prefix_, moved);
  const Ran again = RunIn(moved / "bin/nvt_edigeo", kSampleArgs, SampleIn("second"));
  fs::rename(moved, prefix_);
  ASSERT_EQ(again.status, 0) << Shown(again);
  EXPECT_EQ(ReadFile(work_ / "second/EDIGEOE1.THF"), ReadFile(work_ / "first/EDIGEOE1.THF"));
}

TEST_F(Install, CacheServerFindsItsLanguageFileAndCatalogueBesideItself) {
  // Without a window, on a service that no services file knows: the start fails after the
  // language file was loaded, with the catalogue's text for the unknown service (in UTF-8, the
  // terminal's charset here).
  std::ofstream(work_ / "services").close();
  const Ran ran = RunIn(Bin("tv_cache"), {"/s", "nosuch"}, work_,
                        {{"NORVA_SERVICES_FILE", (work_ / "services").string()},
                         {"TMPDIR", work_.string()},
                         {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(ran.status, 1) << Shown(ran);
  EXPECT_EQ(ran.err.find("tv_cacheFR.res"), std::string::npos) << Shown(ran);
  EXPECT_NE(ran.err.find("Service d'\xc3\xa9"
                         "coute <nosuch> inconnu."),
            std::string::npos)
      << Shown(ran);
}

TEST_F(Install, ManualPagesRender) {
  const Ran probe = RunIn("/bin/sh", {"-c", "command -v man"}, work_);
  if (probe.status != 0)
    GTEST_SKIP() << "man is not installed (Debian's man-db): the pages were not rendered";
  for (const std::string& program : kPrograms) {
    const fs::path page = prefix_ / "share/man/man1" / (program + ".1");
    const Ran ran = RunIn("/bin/sh", {"-c", "man --warnings -l \"$0\"", page.string()}, work_,
                          {{"MANPAGER", "cat"}, {"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(ran.status, 0) << program << "\n" << Shown(ran);
    EXPECT_EQ(ran.err, "") << program << ": the formatter warned";
    for (const char* section :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES"})
      EXPECT_NE(ran.out.find(std::string("\n") + section + "\n"), std::string::npos)
          << program << ": " << section;
    EXPECT_NE(ran.out.find("--version"), std::string::npos) << program;
  }
}

// Each program's answer to a command line it refuses. nv_upstream, and tv_cache for its times,
// give the usage on standard error and status 2; zelrpcc and nvt_edigeo keep the answers they
// have always given (zelrpcc its usage line on standard output and status 1, nvt_edigeo the
// reason in ./init_echange.err and status 255, with a line on standard error naming that file).
// zelhubd, NvImCod and tv_cache's other letters ignore what they do not know.
TEST_F(Install, BadCommandLinesAreAnsweredByEachProgram) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string usageOn;  // "err" or "out"
  } cases[] = {
      {"nv_upstream", {}, 2, "err"},
      {"nv_upstream", {"-q"}, 2, "err"},
      {"nv_upstream", {"-b", "x.sqlite", "-q", "1"}, 2, "err"},
      {"nv_upstream", {"-b", "x.sqlite", "-p"}, 2, "err"},
      {"nv_upstream", {"-b", "x.sqlite", "-p", "1", "-s", "korv"}, 2, "err"},
      {"nv_upstream", {"-b", "x.sqlite", "-p", "http"}, 2, "err"},
      {"tv_cache", {"/t", "abc"}, 2, "err"},
      {"tv_cache", {"/s", "cache", "-i", "1x"}, 2, "err"},
      {"tv_cache", {"/i"}, 2, "err"},
      {"zelrpcc", {}, 1, "out"},
      {"zelrpcc", {"-c++", "-client", "-server", "a.idl", "-o", "a.h"}, 1, "out"},
      {"zelrpcc", {"-norva", "-server", "-l", "de", "a.idl", "-o", "a.kel"}, 1, "out"},
  };
  for (const auto& c : cases) {
    const Ran ran = RunIn(Bin(c.program), c.args, work_);
    const std::string& usage = c.usageOn == "err" ? ran.err : ran.out;
    const std::string& other = c.usageOn == "err" ? ran.out : ran.err;
    EXPECT_EQ(ran.status, c.status) << c.program << "\n" << Shown(ran);
    // zelrpcc names itself as it was called.
    EXPECT_TRUE(usage.rfind("usage: ", 0) == 0 && usage.find(c.program + " ") != std::string::npos)
        << Shown(ran);
    EXPECT_EQ(other, "") << Shown(ran);
  }
  EXPECT_TRUE(fs::is_empty(work_));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-x", "1"},
        {"-s", "XX", "-p", "sample", "-e", "E1", "-l", "LOT001", "-a", "sample"}}) {
    const fs::path dir = SampleIn("refused");
    const Ran ran = RunIn(Bin("nvt_edigeo"), args, dir);
    EXPECT_EQ(ran.status, 255) << Shown(ran);
    const fs::path log = fs::canonical(dir) / "init_echange.err";
    EXPECT_GT(fs::file_size(log), 0u);
    EXPECT_NE(ran.err.find(log.string()), std::string::npos) << Shown(ran);
    EXPECT_NE(ran.err.find("--help"), std::string::npos) << Shown(ran);
    fs::remove_all(dir);
  }
}

}  // namespace

}  // namespace install_test
}  // namespace
