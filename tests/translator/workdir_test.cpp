// The run's hold on its working directory, driven through the real program: a second run there
// is refused before it writes a log. What a run killed outright leaves is in runlist_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/translator/nvt_run.h"

namespace {
namespace workdir_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::vector<std::string> kEa = {"-s", "EA", "-p",     "lotp", "-e",
                                      "E1", "-l", "LOT001", "-a",   "out"};

class WorkDir : public nvt::Scratch {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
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

}  // namespace

}  // namespace workdir_test
}  // namespace
