// The file log lives where no other user can plant a link or read it: its directory is private,
// a link in the file's place is not followed, the file is the user's alone, earlier lines are
// kept, and it is renamed aside at its size limit instead of growing without bound.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "cache/qcfilelog.h"

namespace {
namespace qcfilelog_test {

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class FileLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcfilelog_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("TMPDIR", dir_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    own_ = dir_ / ("tv_cache-" + std::to_string(geteuid()));
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
  fs::path own_;  // the private directory under TMPDIR
};

TEST_F(FileLog, DirectoryIsTheRuntimeDirectoryOrAPrivateOneUnderTmpdir) {
  // No runtime directory: one of the user's own is made under TMPDIR, closed to others.
  EXPECT_EQ(QCFileLogDirectory(), own_.string());
  EXPECT_EQ(ModeOf(own_), 0700u);
  // A private runtime directory is taken as it is.
  const fs::path runtime = dir_ / "run";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(QCFileLogDirectory(), runtime.string());
  // One that others may write into is passed over.
  fs::permissions(runtime, fs::perms::all, fs::perm_options::replace);
  EXPECT_EQ(QCFileLogDirectory(), own_.string());
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(FileLog, PlantedPrivateDirectoryIsRefused) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  // A link in the directory's place, and a directory open to others.
  fs::create_directory_symlink(elsewhere, own_);
  errno = 0;
  EXPECT_EQ(QCFileLogDirectory(), "");
  EXPECT_EQ(errno, EPERM);
  fs::remove(own_);
  fs::create_directory(own_);
  fs::permissions(own_, fs::perms::all, fs::perm_options::replace);
  EXPECT_EQ(QCFileLogDirectory(), "");
}

TEST_F(FileLog, PlantedLinkIsNotFollowed) {
  const std::string directory = QCFileLogDirectory();
  ASSERT_FALSE(directory.empty());
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep me\n";
  fs::create_symlink(victim, fs::path(directory) / kQCFileLogName);
  QCFileLog log;
  EXPECT_EQ(log.Open(directory), ELOOP);
  EXPECT_FALSE(log.IsOpen());
  std::ostream out(&log);
  out << "written\n" << std::flush;
  EXPECT_FALSE(out.good());
  EXPECT_EQ(Slurp(victim), "keep me\n");
}

TEST_F(FileLog, FileIsTheUsersAloneAndAppendedTo) {
  const std::string directory = QCFileLogDirectory();
  ASSERT_FALSE(directory.empty());
  const mode_t saved = umask(0);
  {
    QCFileLog log;
    ASSERT_EQ(log.Open(directory), 0);
    std::ostream out(&log);
    out << "Classe 1\n" << std::flush;
    EXPECT_TRUE(out.good());
  }
  umask(saved);
  const fs::path file = fs::path(directory) / kQCFileLogName;
  EXPECT_EQ(ModeOf(file), 0600u);
  // The next run adds to the lines of the last.
  QCFileLog log;
  ASSERT_EQ(log.Open(directory), 0);
  std::ostream out(&log);
  out << "indirection des composants\n" << std::flush;
  EXPECT_EQ(Slurp(file), "Classe 1\nindirection des composants\n");
  // A file left readable by others is closed to them.
  log.Close();
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
                  fs::perm_options::replace);
  ASSERT_EQ(log.Open(directory), 0);
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST_F(FileLog, IsRenamedAsideAtItsSizeLimit) {
  const std::string directory = QCFileLogDirectory();
  ASSERT_FALSE(directory.empty());
  const fs::path file = fs::path(directory) / kQCFileLogName;
  const fs::path aside = file.string() + ".1";
  QCFileLog log(100);
  ASSERT_EQ(log.Open(directory), 0);
  std::ostream out(&log);
  const std::string line(39, 'a');  // 40 bytes with its line end
  std::string all;
  for (int i = 0; i < 13; ++i) {
    const std::string text = line.substr(0, 38) + static_cast<char>('A' + i);
    out << text << '\n' << std::flush;
    ASSERT_TRUE(out.good()) << i;
    all += text + "\n";
  }
  // Neither file holds more than the limit and one line; the newest lines are in the file, the
  // ones before them aside, and the oldest are gone.
  EXPECT_LE(fs::file_size(file), 140u);
  EXPECT_LE(fs::file_size(aside), 140u);
  EXPECT_EQ(ModeOf(aside), 0600u);
  const std::string kept = Slurp(aside) + Slurp(file);
  ASSERT_LE(kept.size(), all.size());
  EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
  EXPECT_NE(Slurp(file).find('M'), std::string::npos);
}

}  // namespace

}  // namespace qcfilelog_test
}  // namespace
