// Fatal conditions of a run: signals delivered while the translation runs, the file-size limit,
// and log lines that cannot be written. Each ends with status 255, its console lines, and no
// temporary work base left behind.
#include "tests/translator/nvt_run.h"

namespace {
namespace fatal_test {

namespace {

const std::vector<std::string> kAeArgs = {"-s", "AE", "-p",     "m",  "-e",
                                          "E1", "-l", "LOT001", "-a", "base"};
const std::vector<std::string> kEaArgs = {"-s", "EA", "-p",     "m",  "-e",
                                          "E1", "-l", "LOT001", "-a", "base"};
const std::vector<std::string> kDiskError = {
    ">>>>> ERREUR FATALE ! Une operation sur disque n'a pu avoir lieu !",
    ">>>>> Interruption par application !"};

std::vector<std::string> Tail(std::vector<std::string> lines, std::size_t n) {
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<long>(n));
  return lines;
}

class Fatal : public nvt::Scratch {
 protected:
  void Prepare(const std::string& direction) {
    nvt::Touch(dir_ / "m.par");
    nvt::Touch(dir_ / (direction == "AE" ? "base.ASC" : "EDIGEOE1.THF"));
  }
};

TEST_F(Fatal, InterruptAndTerminationDuringARun) {
  struct Case {
    int signal;
    const char* direction;
    std::vector<std::string> lines;
  } cases[] = {
      {SIGINT, "AE", {">>>>> SIGNAL SIGINT !", ">>>>> Interruption par utilisateur !"}},
      {SIGINT, "EA", {">>>>> SIGNAL SIGINT !", ">>>>> Interruption par utilisateur !"}},
      {SIGTERM, "AE", {">>>>> SIGNAL SIGTERM !", ">>>>> Interruption par utilisateur !"}},
      {SIGTERM, "EA", {">>>>> SIGNAL SIGTERM !", ">>>>> Interruption par utilisateur !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.direction);
    TearDown();
    SetUp();
    Prepare(c.direction);
    pid_t pid = Start(NVT_EDIGEO_STUB, c.direction == std::string("AE") ? kAeArgs : kEaArgs,
                      {{"NVT_STUB", "wait"}});
    ASSERT_TRUE(AwaitFile("running"));
    if (c.direction == std::string("EA")) {
      EXPECT_FALSE(TempBaseFiles().empty());
    }
    kill(pid, c.signal);
    EXPECT_EQ(Wait(pid), 255);
    EXPECT_EQ(Tail(Console(), 2), c.lines);
    EXPECT_EQ(Tail(Log("E1_echange.err"), 2), c.lines);
    EXPECT_EQ(Tail(Log("E1_echange.res"), 2), c.lines);
    EXPECT_EQ(Tail(Log("E1_echange.err.mtfl"), 2), c.lines);
    EXPECT_TRUE(TempBaseFiles().empty()) << ::testing::PrintToString(TempBaseFiles());
  }
}

TEST_F(Fatal, InterruptFromTimeout) {
  if (std::system("command -v timeout >/dev/null 2>&1") != 0) GTEST_SKIP() << "no timeout";
  Prepare("EA");
  std::string command =
      "cd '" + dir_.string() +
      "' && TAVO_ADM='" NORVA_SOURCE_DIR
      "/adm' NVT_STUB=wait timeout --preserve-status -s INT 3 '" NVT_EDIGEO_STUB "' " +
      "-s EA -p m -e E1 -l LOT001 -a base > '" + (root_ / "console.out").string() + "' 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(Tail(Console(), 2), (std::vector<std::string>{">>>>> SIGNAL SIGINT !",
                                                          ">>>>> Interruption par utilisateur !"}));
  EXPECT_TRUE(TempBaseFiles().empty());
}

TEST_F(Fatal, FileSizeLimit) {
  Prepare("EA");
  pid_t pid = Start(NVT_EDIGEO_STUB, kEaArgs, {{"NVT_STUB", "fill"}}, 64 * 1024);
  EXPECT_EQ(Wait(pid), 255);
  const std::vector<std::string> lines = {">>>>> SIGNAL SIGXFSZ !"};
  EXPECT_EQ(Tail(Console(), 1), lines);
  EXPECT_EQ(Tail(Log("E1_echange.err"), 1), lines);
  EXPECT_EQ(Tail(Log("E1_echange.err.mtfl"), 1), lines);
  EXPECT_TRUE(TempBaseFiles().empty());
}

TEST_F(Fatal, LogOnAFullDevice) {
  if (!nvt::fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* log : {"E1_echange.res", "E1_echange.err"}) {
    SCOPED_TRACE(log);
    TearDown();
    SetUp();
    Prepare("EA");
    nvt::fs::create_symlink("/dev/full", dir_ / log);
    EXPECT_EQ(Run(NVT_EDIGEO_STUB, kEaArgs), 255);
    EXPECT_EQ(Tail(Console(), 2), kDiskError);
    // The disk-error text goes to the console only.
    for (const char* other : {"E1_echange.res", "E1_echange.err", "E1_echange.err.mtfl"}) {
      if (nvt::fs::is_symlink(dir_ / other)) continue;
      for (const std::string& line : Log(other)) EXPECT_NE(line, kDiskError[0]) << other;
    }
    EXPECT_TRUE(TempBaseFiles().empty());
  }
}

TEST_F(Fatal, ConsoleThatIsGone) {
  Prepare("AE");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  pid_t pid = Start(NVT_EDIGEO_STUB, kAeArgs, {}, RLIM_INFINITY, ends[1]);
  close(ends[1]);
  EXPECT_EQ(Wait(pid), 255);
}

TEST_F(Fatal, RejectedCommandLineOnAFullDevice) {
  if (!nvt::fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  nvt::fs::create_symlink("/dev/full", dir_ / "init_echange.err");
  EXPECT_EQ(Run(NVT_EDIGEO, {"-s", "AE"}), 255);
  auto expected = nvt::Banner();
  expected.insert(expected.end(), kDiskError.begin(), kDiskError.end());
  EXPECT_EQ(Console(), expected);
}

}  // namespace

}  // namespace fatal_test
}  // namespace
