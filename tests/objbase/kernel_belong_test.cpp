// The files of a base belong together: a header that a journal entry rewrites is checked before
// it is trusted, and a base open in this process is known under any spelling of its name.
#include "tests/objbase/journal_craft.h"
#include "tests/objbase/kernel_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using journalcraft::Entry;
using journalcraft::Operation;

const std::vector<std::string> kAll = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON",
                                       ".DAT", ".REL", ".JNL",     ".JNM"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> Files(const std::string& base) {
  std::map<std::string, std::string> files;
  for (const std::string& suffix : kAll)
    if (std::filesystem::exists(base + suffix)) files[suffix] = ReadFile(base + suffix);
  return files;
}

void PutFiles(const std::string& base, const std::map<std::string, std::string>& files) {
  for (const std::string& suffix : kAll) std::filesystem::remove(base + suffix);
  for (const auto& [suffix, bytes] : files) WriteFile(base + suffix, bytes);
}

int Open(const char* name) {
  DbInit();
  int option = 0, nb = 0, base = 0;
  return DbOpenBase(name, &option, &nb, &base);
}

std::string Word(std::int32_t w) { return std::string(reinterpret_cast<const char*>(&w), 4); }

// Base `name` of ten objects "o<i>", three of them in class 7.
void MakeBase(const char* name) {
  DbInit();
  int nb = 10, base = 0;
  ASSERT_EQ(DbCreateBase(name, &nb, &base), 0);
  for (int i = 0; i < 10; ++i) {
    int x = 0, given = 0;
    ASSERT_EQ(DbNewObject(&x), 0);
    ASSERT_EQ(DbSetName(x, ("o" + std::to_string(i)).c_str(), &given), 0);
    std::vector<int> data(static_cast<std::size_t>(i + 1), i);
    ASSERT_EQ(DbPutData(x, i + 1, data.data()), 0);
    if (i < 3) {
      ASSERT_EQ(DbSetClass(x, 7), 0);
    }
  }
  ASSERT_EQ(DbCloseBase(), 0);
}

class BelongTest : public KernelTest {};

// A journal entry whose sum is right but which rewrites what NAME.DIR's header says of the
// base's layout (its user word count, its class table's page) refuses the base untouched, at
// this open and the next, rather than opening it with classes lost.
TEST_F(BelongTest, AJournalEntryRewritingTheDirectoryHeaderIsRefused) {
  ASSERT_NO_FATAL_FAILURE(MakeBase("B"));
  const auto closed = Files("B");
  struct Case {
    const char* what;
    std::int64_t offset;
    std::int32_t word;
  };
  const std::vector<Case> cases = {
      {"the class table's page", 28, 999},
      {"the count of user words", 32, 12},
      {"the count of user words, in the other byte order", 32, 10 << 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFiles("B", closed);
    // The header marked open, as a session leaves it, and one summed operation.
    std::string dir = closed.at(".DIR");
    const std::string open = Word(-1);
    dir.replace(24, 4, open);
    WriteFile("B.DIR", dir);
    WriteFile("B.JNL", Operation(1000, {}) + Operation(1001, {{0, c.offset, Word(c.word)}}));
    const auto before = Files("B");
    EXPECT_EQ(Open("B"), DbUntrustedBase);
    EXPECT_TRUE(Files("B") == before) << "the files changed";
    EXPECT_EQ(Open("B"), DbUntrustedBase);
  }
}

// A base open in this process is in use under any other spelling of its name.
TEST_F(BelongTest, ABaseOpenUnderAnotherSpellingIsInUse) {
  ASSERT_NO_FATAL_FAILURE(MakeBase("cb"));
  std::filesystem::create_directory("sub");
  for (const char* other : {"./cb", "sub/../cb", ".//cb"}) {
    SCOPED_TRACE(other);
    ASSERT_EQ(Open("cb"), 0);
    int option = 0, nb = 10, base = 0;
    EXPECT_EQ(DbOpenBase(other, &option, &nb, &base), DbBaseInUse);
    EXPECT_EQ(DbCreateBase(other, &nb, &base), DbBaseInUse);
    int x = 0;
    EXPECT_EQ(DbFindByName("o3", &x), 0);
    EXPECT_NE(x, 0);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

}  // namespace
