// Conversions in processes of their own, as users run them: several at once sharing one
// temporary directory, one killed mid-run, twins left by processes that are gone. Nothing one
// process makes may be taken for another's, and nothing a killed run made may outlive it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace processes_test {

using namespace tiffmake;
using namespace convertfix;

namespace {

// Forks a process that waits for a byte on go (when given), runs body and ends with its result.
template <class F>
pid_t Child(int go, F body) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  char byte;
  if (go >= 0 && read(go, &byte, 1) != 1) _exit(3);
  _exit(body());
}

// The child's end: its exit status, or 128 plus the signal that ended it.
int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Processes : public Convert {};

}  // namespace

TEST_F(Processes, TwentyPairsStartedTogetherIntoOneTemporaryDirectoryAllSucceed) {
  WriteFile(work / "src.tif", StripImage(200, 150, 3, Pattern(200, 150, 3), 20));
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE(pair);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < 2; ++i) {
      pids.push_back(Child(go[0], [&] {
        ConvertJob job = Job(true);
        job.destination = work / (i == 0 ? "out.tif" : "two.tif");
        ConvertError error;
        const int rc = ConvertImage(job, &error);
        if (rc != 0) std::fprintf(stderr, "%d %s %d\n", rc, error.file.c_str(), error.systemError);
        return rc == 0 ? 0 : 1;
      }));
    }
    // Both are waiting: one write releases them in the same instant.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[0]);
    close(go[1]);
    for (pid_t pid : pids) EXPECT_EQ(Reap(pid), 0);
    EXPECT_TRUE(temp.Entries().empty());
    EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif", "two.tif"}));
  }
  CheckTilesWithOwnReader({200, 150, 3}, 2);
}

TEST_F(Processes, AKilledConversionLeavesNothingAndTheNextOneSucceeds) {
  WriteFile(work / "src.tif", StripImage(1000, 300, 3, Pattern(1000, 300, 3), 10));
  const Bytes before = Pattern(40, 40, 3);
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    std::filesystem::remove(work / "out.tif");
    if (existing) WriteFile(work / "out.tif", before);
    const pid_t pid = Child(-1, [&] {
      FakeDialog dialog;
      dialog.onPosition = [&] {
        if (dialog.positions.back() == 50) raise(SIGKILL);
      };
      ConvertImage(Job(true, &dialog));
      return 1;
    });
    ASSERT_EQ(Reap(pid), 128 + SIGKILL);
    EXPECT_TRUE(temp.Entries().empty());
    if (existing) {
      EXPECT_EQ(ReadFile(work / "out.tif"), before);
      EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif"}));
    } else {
      EXPECT_EQ(work.Entries(), std::vector<std::string>{"src.tif"});
    }
    ASSERT_EQ(ConvertImage(Job(true)), 0);
    EXPECT_TRUE(temp.Entries().empty());
    EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif"}));
  }
}

// Twins under the hidden name, as a file system without unnamed files gets them: the next
// conversion into the folder removes those whose process has ended and that no process (of
// this machine or another sharing the folder) holds locked, and no other file.
TEST_F(Processes, TheNextConversionRemovesTwinsOfEndedProcessesOnly) {
  WriteFile(work / "src.tif", StripImage(300, 200, 3, Pattern(300, 200, 3), 20));
  const pid_t ended = Child(-1, [] { return 0; });
  ASSERT_EQ(Reap(ended), 0);
  int hold[2], ready[2];
  ASSERT_EQ(pipe(hold), 0);
  ASSERT_EQ(pipe(ready), 0);
  const std::string dead = ".out.tif." + std::to_string(ended) + ".0.tmp";
  const std::string lockedDead = ".other.tif." + std::to_string(ended) + ".3.tmp";
  WriteFile(work / dead, Bytes(1000, 1));
  WriteFile(work / lockedDead, Bytes(1000, 2));
  // A live process, and one that holds a twin's lock as a process of another machine would.
  const pid_t alive = Child(-1, [&] {
    const int fd = open((work / lockedDead).c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) return 1;
    return read(hold[0], &byte, 1) >= 0 ? 0 : 1;
  });
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const std::string live = ".out.tif." + std::to_string(alive) + ".0.tmp";
  const std::vector<std::string> others = {".out.tif.tmp", ".out.tif.x1.0.tmp", "out.tif.1.0.tmp",
                                           ".out.tif." + std::to_string(ended) + ".0.tmp.keep"};
  WriteFile(work / live, Bytes(1000, 3));
  for (const std::string& name : others) WriteFile(work / name, Bytes(10, 4));

  ASSERT_EQ(ConvertImage(Job(true)), 0);
  std::vector<std::string> want = {lockedDead, live, "out.tif", "src.tif"};
  want.insert(want.end(), others.begin(), others.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(work.Entries(), want);

  ASSERT_EQ(write(hold[1], "e", 1), 1);
  EXPECT_EQ(Reap(alive), 0);
  for (int fd : {hold[0], hold[1], ready[0], ready[1]}) close(fd);
  // Ended and unlocked now: both go with the next conversion.
  ASSERT_EQ(ConvertImage(Job(true)), 0);
  want.erase(std::find(want.begin(), want.end(), lockedDead));
  want.erase(std::find(want.begin(), want.end(), live));
  EXPECT_EQ(work.Entries(), want);
}

TEST_F(Processes, AReplacedDestinationKeepsItsPermissionsAndADirectoryIsRefusedAtOnce) {
  WriteFile(work / "src.tif", StripImage(300, 200, 3, Pattern(300, 200, 3), 20));
  for (mode_t mode : {0664, 0600, 0640}) {
    WriteFile(work / "out.tif", Bytes(10, 1));
    ASSERT_EQ(chmod((work / "out.tif").c_str(), mode), 0);
    ASSERT_EQ(ConvertImage(Job(true)), 0);
    struct stat st {};
    ASSERT_EQ(stat((work / "out.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_GT(st.st_size, 10);
  }
  std::filesystem::remove(work / "out.tif");
  std::filesystem::create_directory(work / "out.tif");
  FakeDialog dialog;
  ConvertError error;
  EXPECT_EQ(ConvertImage(Job(true, &dialog), &error), -1);
  EXPECT_EQ(error.cause, ConvertCause::kDestinationNotWritable);
  EXPECT_EQ(error.systemError, EISDIR);
  EXPECT_EQ(error.file, work / "out.tif");
  EXPECT_TRUE(dialog.positions.empty());
  EXPECT_TRUE(temp.Entries().empty());
}

}  // namespace processes_test
}  // namespace
