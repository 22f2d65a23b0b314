// Where the programs look for the files of the administration directory: TAVO_ADM first, then
// the working directory for the callers that always looked there. The installed directory
// beside the program is shown by the installation test.
#include "platform/admdir.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
namespace admdir_test {

namespace {

namespace fs = std::filesystem;

class AdmLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/norva-adm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    back_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream(dir_ / "here.res") << "1\tx\n";
  }
  void TearDown() override {
    fs::current_path(back_);
    fs::remove_all(dir_);
    unsetenv("TAVO_ADM");
  }
  fs::path dir_;
  fs::path back_;
};

TEST_F(AdmLookup, TavoAdmNamesTheDirectoryWhetherOrNotTheFileIsThere) {
  const struct {
    const char* adm;
    const char* file;
    const char* path;
  } cases[] = {
      {"/opt/adm", "TavoCache.mes", "/opt/adm/TavoCache.mes"},
      {"/opt/adm/", "TavoCache.mes", "/opt/adm/TavoCache.mes"},
      {"adm", "here.res", "adm/here.res"},
  };
  for (const auto& c : cases) {
    setenv("TAVO_ADM", c.adm, 1);
    EXPECT_EQ(AdmFile(c.file, AdmFallback::kWorkingDirectory), c.path) << c.adm;
    EXPECT_EQ(AdmFile(c.file, AdmFallback::kInstalledOnly), c.path) << c.adm;
    EXPECT_EQ(AdmDir(), c.adm);
  }
}

TEST_F(AdmLookup, WithoutTavoAdmTheWorkingDirectoryIsLookedInOnlyWhereTheCallerAsks) {
  // An empty variable is no directory at all.
  for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
    if (empty != nullptr)
      setenv("TAVO_ADM", empty, 1);
    else
      unsetenv("TAVO_ADM");
    EXPECT_EQ(AdmFile("here.res", AdmFallback::kWorkingDirectory), "here.res");
    EXPECT_EQ(AdmFile("here.res", AdmFallback::kInstalledOnly), "");
    // Found nowhere (this test program has no installation beside it): the bare name, so that
    // a failure names what was looked for.
    EXPECT_EQ(AdmFile("absent.res", AdmFallback::kWorkingDirectory), "absent.res");
    EXPECT_EQ(AdmFile("absent.res", AdmFallback::kInstalledOnly), "");
    EXPECT_EQ(AdmDir(), "");
  }
}

}  // namespace

}  // namespace admdir_test
}  // namespace
