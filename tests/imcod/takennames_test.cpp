// Temporary names that are taken already, by a file left there or by a conversion of another
// process that had the same id: a conversion goes on to the next name and succeeds. Both kinds
// of file system are tried: one that makes files without a name (where only the destination's
// twin is named, when it is whole) and one that cannot, made here by refusing O_TMPFILE in this
// program's open, so that every temporary file is named from the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

using namespace tiffmake;
using namespace convertfix;

namespace {

std::atomic<bool> refuseUnnamed{false};

int OpenOrRefuse(const char* path, int flags, va_list args) {
  const mode_t mode =
      (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  if (refuseUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenOrRefuse(path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenOrRefuse(path, flags, args);
  va_end(args);
  return fd;
}

namespace {

class TakenNames : public Convert {
 protected:
  void TearDown() override { refuseUnnamed = false; }
};

}  // namespace

TEST_F(TakenNames, AConversionTakesTheNextFreeNameAndLeavesTheOthersFilesAlone) {
  // Three levels: two wait in the temporary directory.
  const Source s{300, 200, 3};
  WriteFile(work / "src.tif", StripImage(s.width, s.height, 3, Pattern(s.width, s.height, 3), 20));
  // The names this process's conversion tries first, in the order it tries them.
  const std::string pid = std::to_string(getpid());
  const std::vector<std::string> twins = {".out.tif." + pid + ".0.tmp",
                                          ".out.tif." + pid + ".1.tmp"};
  const std::vector<std::string> levels = {".NvImCod." + pid + ".0.tmp",
                                           ".NvImCod." + pid + ".1.tmp"};
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "files without a name" : "named files only");
    refuseUnnamed = !unnamed;
    std::filesystem::remove(work / "out.tif");
    for (std::size_t i = 0; i < twins.size(); ++i) {
      WriteFile(work / twins[i], Bytes(100, static_cast<std::uint8_t>(i)));
      WriteFile(temp / levels[i], Bytes(100, static_cast<std::uint8_t>(10 + i)));
    }

    ConvertError error;
    ASSERT_EQ(ConvertImage(Job(true), &error), 0) << error.file << " " << error.systemError;
    CheckTilesWithOwnReader(s, 3);
    std::vector<std::string> want = twins;
    want.insert(want.end(), {"out.tif", "src.tif"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(work.Entries(), want);
    EXPECT_EQ(temp.Entries(), levels);
    for (std::size_t i = 0; i < twins.size(); ++i) {
      EXPECT_EQ(ReadFile(work / twins[i]), Bytes(100, static_cast<std::uint8_t>(i)));
      EXPECT_EQ(ReadFile(temp / levels[i]), Bytes(100, static_cast<std::uint8_t>(10 + i)));
    }
  }
}
