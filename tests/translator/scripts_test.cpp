// The scripts of scripts/ as a user calls them: wrong arguments are told in one line on standard
// error, never as a traceback, and a folder asked for as output is made.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/translator/nvt_run.h"

namespace {
namespace scripts_test {

namespace {

namespace fs = std::filesystem;

class Scripts : public nvt::Scratch {
 protected:
  // Runs a command in the scratch directory, standard error into err.txt; its exit status.
  int Shell(const std::string& command) {
    const std::string line =
        "cd '" + dir_.string() + "' && " + command + " >out.txt 2>err.txt </dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> Err() const { return nvt::Lines(dir_ / "err.txt"); }
};

TEST_F(Scripts, WrongArgumentsAreToldInOneLine) {
  const std::string scripts = NORVA_SOURCE_DIR "/scripts/";
  const std::string python = "'" NORVA_PYTHON3 "' ";
  struct Case {
    std::string command;
    const char* said;  // in the one line
  };
  const Case cases[] = {
      {python + scripts + "fedlot.py -n x", "invalid int value: 'x'"},
      {python + scripts + "fedlot.py -n 0", "between 1 and 10000000, not 0"},
      {python + scripts + "fedlot.py --colour", "unrecognized arguments: --colour"},
      {python + scripts + "fedlot.py -n 2 -o /dev/null/lot", "cannot write into /dev/null/lot"},
      {python + scripts + "ae_mutate.py -n -1", "must not be negative, not -1"},
      {python + scripts + "ae_mutate.py -b " + dir_.string() + "/nowhere",
       "no translator to run in the build folder"},
      {"bash " + scripts + "objbase_kill.sh many", "a positive number of trials"},
      {"bash " + scripts + "objbase_powerloss.sh 10 20", "a positive number of states"},
      {"bash " + scripts + "demo.sh now", "takes no argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_NE(Shell(c.command), 0);
    const std::vector<std::string> err = Err();
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find(c.said), std::string::npos) << err[0];
  }
}

TEST_F(Scripts, TheOutputFolderIsMade) {
  ASSERT_EQ(Shell("'" NORVA_PYTHON3 "' " NORVA_SOURCE_DIR "/scripts/fedlot.py -n 2 -o new/lot"), 0);
  for (const char* name : {"lot.ASC", "lot.RLT", "lot.par", "lotp.par"})
    EXPECT_TRUE(fs::exists(dir_ / "new/lot" / name)) << name;
  EXPECT_TRUE(Err().empty());
}

}  // namespace

}  // namespace scripts_test
}  // namespace
