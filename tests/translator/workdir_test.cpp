// The run's hold on its working directory, driven through the real program: a second run there
// is refused before it writes a log, and a run killed outright (SIGKILL, as the out-of-memory
// killer does) leaves temporaries that the next run removes with a notice before it succeeds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::vector<std::string> kAe = {"-s", "AE", "-p",     "lot", "-e",
                                      "E1", "-l", "LOT001", "-a",  "lot"};
const std::vector<std::string> kEa = {"-s", "EA", "-p",     "lotp", "-e",
                                      "E1", "-l", "LOT001", "-a",   "out"};
// A killed run must not be slowed down by a leak check at its end.
const nvt::Env kNoLeakCheck = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};

class WorkDir : public nvt::Scratch {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  // The files a run may leave besides its logs and outputs: the work base, the temporary
  // metafiles and the list of the run's files.
  std::set<std::string> Temporaries() const {
    std::set<std::string> left;
    for (const std::string& name : Names()) {
      const std::string ext = fs::path(name).extension();
      if (name.rfind(".nv", 0) == 0 || ext == ".PAR" || ext == ".PNO" || ext == ".LNK" ||
          ext == ".ECR")
        left.insert(name);
    }
    return left;
  }
};

// The test itself holds the directory: the program is refused at once and writes no log.
TEST_F(WorkDir, RunInADirectoryAnotherRunHoldsIsRefusedBeforeAnyLog) {
  const int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Run(NVT_EDIGEO, kEa), 255);
  close(held);
  EXPECT_TRUE(Names().empty());
  std::vector<std::string> expected = nvt::Banner();
  expected.push_back(UserText(Message("IN", 7, {fs::canonical(dir_).string()})));
  expected.push_back(">>>>> Initialisation de la session impossible !");
  expected.push_back(">>>>> Execution du traducteur annulee !");
  EXPECT_EQ(Console(), expected);
}

// Two runs at once, then a SIGKILL in the middle of a 20,000-parcel run and a rerun.
TEST_F(WorkDir, KilledRunLeavesTemporariesThatTheNextRunRemoves) {
  ASSERT_TRUE(fedlot::Generate(dir_, 20000));
  ASSERT_EQ(Run(NVT_EDIGEO, kAe), 0);
  for (const char* log : {"E1_echange.err", "E1_echange.res", "E1_echange.err.mtfl"})
    fs::remove(dir_ / log);

  const pid_t first = Start(NVT_EDIGEO, kEa, kNoLeakCheck);
  // In the middle of the split: the temporary metafiles are being written.
  bool splitting = false;
  for (int i = 0; i < 30000 && !splitting; ++i) {
    std::error_code error;
    splitting = fs::file_size(dir_ / "LOT0010S.PAR", error) > 200000 && !error;
    if (!splitting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(splitting);
  const std::vector<std::string> firstLog = Log("E1_echange.err");

  // The second run is refused at once; the first one's logs are untouched.
  const fs::path firstConsole = root_ / "first.out";
  fs::rename(root_ / "console.out", firstConsole);
  EXPECT_EQ(Run(NVT_EDIGEO, kEa), 255);
  EXPECT_EQ(Console()[nvt::Banner().size()],
            UserText(Message("IN", 7, {fs::canonical(dir_).string()})));
  const std::vector<std::string> now = Log("E1_echange.err");
  ASSERT_GE(now.size(), firstLog.size());
  EXPECT_TRUE(std::equal(firstLog.begin(), firstLog.end(), now.begin()));

  kill(first, SIGKILL);
  EXPECT_EQ(Wait(first), 1000 + SIGKILL);
  std::set<std::string> left = Temporaries();
  EXPECT_TRUE(left.count("LOT0010S.PAR") == 1 && left.count(".nvt_edigeo.run") == 1);
  EXPECT_GE(left.size(), 8u);  // the work base's files, the metafiles, the list
  // A kill inside the work base's create leaves its mark as well, which the create removes
  // when it is done: made here, where the kill came later.
  const auto base = std::find_if(left.begin(), left.end(), [&](const std::string& name) {
    return name.rfind(".nv_", 0) == 0 && left.count(name + ".DIR") == 1;
  });
  ASSERT_NE(base, left.end());
  const std::string mark = *base + ".NEW";
  ASSERT_EQ(left.count(mark), 0u);
  std::ofstream(dir_ / mark).close();
  left.insert(mark);

  // The rerun removes what the killed run left, says so, and succeeds.
  ASSERT_EQ(Run(NVT_EDIGEO, kEa), 0);
  EXPECT_TRUE(Temporaries().empty());
  const std::vector<std::string> errors = Log("E1_echange.err");
  for (const std::string& name : left) {
    if (name == ".nvt_edigeo.run") continue;
    EXPECT_NE(std::find(errors.begin(), errors.end(), Message("NT", 40, {name})), errors.end())
        << name;
  }
}

}  // namespace
