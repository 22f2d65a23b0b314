// Language resource files: what a file must hold to be read, and that a refused file changes
// nothing.
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
namespace resfile_test {

namespace {

std::string WriteFile(const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("norva_resfile_" + std::to_string(getpid()) + ".res");
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(ResFile, ReadsNumberedLinesAndRefusesAnyOtherLine) {
  struct Case {
    const char* bytes;
    bool read;
    std::map<int, std::string> strings;
  };
  const Case cases[] = {
      {"1\tun\r\n\n# note\n57346\tMessage %d\n", true, {{1, "un"}, {57346, "Message %d"}}},
      {"2\t\n3\t\xE9t\xE9\tx\n", true, {{2, ""}, {3, "\xE9t\xE9\tx"}}},
      {"", true, {}},
      {"1 un\n", false, {}},
      {"x1\tun\n", false, {}},
      {"1x\tun\n", false, {}},
      {"\tun\n", false, {}},
      {"99999999999\tun\n", false, {}},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile(c.bytes);
    std::map<int, std::string> strings{{7, "kept"}};
    EXPECT_EQ(ResFileRead(path, strings), c.read) << c.bytes;
    if (c.read)
      EXPECT_EQ(strings, c.strings) << c.bytes;
    else
      EXPECT_EQ(strings, (std::map<int, std::string>{{7, "kept"}})) << c.bytes;
    std::remove(path.c_str());
  }
  std::map<int, std::string> strings;
  EXPECT_FALSE(ResFileRead("/nonexistent/norva.res", strings));
}

}  // namespace

}  // namespace resfile_test
}  // namespace
