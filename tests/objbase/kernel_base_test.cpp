// The base file set: creation that inherits nothing, opening, the table of open bases, the
// other byte order, the caller words and the directory cache's write-back.
#include "objbase/daword.h"
#include "objbase/dir.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "tests/objbase/kernel_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
namespace kernel_base_test {

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Descriptors of this process open on the file of the working directory, lowest first.
// The descriptors of the file that may be written: the base's lock holds one of NAME.DIR,
// read-only, that takes no write.
std::vector<int> DescriptorsOf(const std::string& file) {
  std::vector<int> fds;
  const auto wanted = std::filesystem::current_path() / file;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (error || target != wanted) continue;
    const int fd = std::stoi(entry.path().filename().string());
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) fds.push_back(fd);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

class BaseTest : public KernelTest {
 protected:
  // A small base of every kind of content.
  void Fill(int nb) {
    for (int i = 0; i < 30; ++i) New();
    int given = 0;
    for (int i = 3; i < 33; ++i) {
      std::string name = "Obj\xE9;" + std::to_string(i);
      ASSERT_EQ(DbSetName(i, name.c_str(), &given), 0);
      ASSERT_EQ(DbSetClass(i, 1 + i % 4), 0);
      ASSERT_EQ(DbLink(i, 1 + i % 3, 3 + (i + 7) % 30), 0);
      std::vector<int> data(static_cast<std::size_t>(i * 40), i);
      ASSERT_EQ(DbPutData(i, static_cast<int>(data.size()), data.data()), 0);
      std::vector<int> attrs(static_cast<std::size_t>(nb) + 1, i * 1000);
      if (nb > 0) {
        ASSERT_EQ(DbPutAttrs(i, attrs.data()), 0);
      }
      if (i > 3) {
        ASSERT_EQ(DbAttachChild(3 + (i - 4) / 3, i), 0);
      }
    }
  }
  void Check(int nb) {
    for (int i = 3; i < 33; ++i) {
      char name[81];
      ASSERT_EQ(DbGetName(i, name), 0);
      EXPECT_EQ(std::string(name), "Obj\xE9;" + std::to_string(i));
      int found = 0;
      ASSERT_EQ(DbFindByName(name, &found), 0);
      EXPECT_EQ(found, i);
      int c = 0;
      ASSERT_EQ(DbGetClass(i, &c), 0);
      EXPECT_EQ(c, 1 + i % 4);
      std::vector<int> data(static_cast<std::size_t>(i * 40) + 3);
      int read = 0;
      ASSERT_EQ(DbGetData(i, 1, static_cast<int>(data.size()), &read, data.data()), 0);
      EXPECT_EQ(read, i * 40);
      EXPECT_EQ(data[static_cast<std::size_t>(read - 1)], i);
      std::vector<int> attrs(static_cast<std::size_t>(nb) + 1, -1);
      ASSERT_EQ(DbGetAttrs(i, attrs.data()), 0);
      for (int k = 0; k < nb; ++k) {
        if (k != 8) {
          EXPECT_EQ(attrs[static_cast<std::size_t>(k)], i * 1000);
        }
      }
      int index = 1, kind = 0, related = 0;
      ASSERT_EQ(DbNthRelated(i, &index, &kind, &related), 0);
      EXPECT_NE(related, 0);
      int first = 0, direction = 1, parent = i;
      ASSERT_EQ(DbNextChild(&parent, &first, &direction), 0);
      EXPECT_EQ(first, i < 13 ? 3 * (i - 3) + 4 : 0) << i;
    }
    for (int c = 1; c <= 4; ++c) {
      std::vector<int> members;
      for (int i = 3; i < 33; ++i)
        if (1 + i % 4 == c) members.push_back(i);
      for (std::size_t k = 0; k < members.size(); ++k) {
        int object = 0;
        ASSERT_EQ(DbClassNthObject(c, static_cast<int>(k) + 1, &object), 0);
        EXPECT_EQ(object, members[k]) << c;
      }
    }
  }
};

TEST_F(BaseTest, NewBaseHoldsItsCallerWordsAndAnEmptyClassTable) {
  Create(10);
  std::int32_t words[3] = {};
  ASSERT_EQ(BaseGetCallerWords(words), 0);
  EXPECT_GE(words[0], 3);
  EXPECT_EQ(words[1], 10);
  EXPECT_EQ(words[2], 0);
  std::array<std::int32_t, 4> table{};
  std::int32_t read = 0;
  ASSERT_EQ(PageFileReadAt(kernel.relContext, words[0], 1, 1, 4, read, table.data()), 0);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 2);
}

TEST_F(BaseTest, CreatingOverAnyLeftoverFileFailsAndLeavesItAlone) {
  for (const char* suffix : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"}) {
    DbInit();
    const std::string file = std::string("L") + suffix;
    {
      std::ofstream out(file, std::ios::binary);
      out << "keep";
    }
    int nb = 10, base = -1;
    EXPECT_EQ(DbCreateBase("L", &nb, &base), 3) << suffix;
    EXPECT_EQ(base, 0);
    const auto bytes = ReadFile(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep") << suffix;
    for (const char* other : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"})
      if (std::string(other) != suffix) {
        EXPECT_FALSE(std::ifstream(std::string("L") + other)) << other;
      }
    std::remove(file.c_str());
  }
}

TEST_F(BaseTest, OpeningTableRulesAndBadArguments) {
  int option = 0, nb = -1, base = -1;
  EXPECT_EQ(DbOpenBase("B", &option, &nb, &base), 3);
  EXPECT_EQ(base, 0);
  Create(7);
  ASSERT_EQ(New(), 3);
  // Open already, here: refused without a change.
  EXPECT_EQ(DbOpenBase("B   ", &option, &nb, &base), DbBaseInUse);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(New(), 4);
  int seven = 7;
  EXPECT_EQ(DbCreateBase("B", &seven, &base), DbBaseInUse);
  EXPECT_EQ(DbCreateBase("C", &seven, &base), 3);
  EXPECT_EQ(DbOpenBase("C", &option, &nb, &base), 3);
  ASSERT_EQ(DbCloseBase(), 0);
  EXPECT_EQ(DbCloseBase(), 3);
  for (int bad : {21, -1}) {
    EXPECT_EQ(DbCreateBase("D", &bad, &base), 3);
    EXPECT_EQ(base, 0);
  }
  const std::string long72(72, 'n'), long73(73, 'n'), long81(81, 'n');
  EXPECT_EQ(DbCreateBase(long73.c_str(), &seven, &base), 3);
  EXPECT_EQ(DbCreateBase(long81.c_str(), &seven, &base), 3);
  EXPECT_EQ(DbCreateBase(long72.c_str(), &seven, &base), 0);
  EXPECT_EQ(base, 1);
}

TEST_F(BaseTest, BaseOfTheOtherByteOrderReopensAndReadsBackInFull) {
  for (int nb : {10, 0, 3}) {
    DbInit();
    const std::string name = "Sw" + std::to_string(nb);
    BaseSetSwapMode(true);
    int base = 0;
    ASSERT_EQ(DbCreateBase(name.c_str(), &nb, &base), 0);
    ASSERT_NO_FATAL_FAILURE(Fill(nb));
    ASSERT_EQ(DbCloseBase(), 0);
    EXPECT_FALSE(BaseSwapMode());
    // NB is stored big-endian: the header's caller word 2 shows it reversed.
    const auto dir = ReadFile(name + ".DIR");
    ASSERT_GE(dir.size(), 40u);
    EXPECT_EQ(dir[32], 0);
    EXPECT_EQ(dir[35], nb);
    int option = 0, nbOut = -1;
    ASSERT_EQ(DbOpenBase(name.c_str(), &option, &nbOut, &base), 0) << nb;
    EXPECT_EQ(nbOut, nb);
    EXPECT_TRUE(BaseSwapMode());
    ASSERT_NO_FATAL_FAILURE(Check(nb));
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

// The fixture's names (tests/data/objbase/README.md): object i + 3 named after i, every
// seventh name removed.
std::string AdditiveName(int i) {
  return i % 50 == 0 ? "caf\xE9 " + std::to_string(i) + " na\xEFve"
                     : "EXT01;FEA;Objet_" + std::to_string(i);
}

constexpr long kHashWordAt = 2 * 84 + 16;  // in NAME.NOM: record 3, past the table's geometry

std::int32_t HashWord(const std::string& nom) {
  const auto bytes = ReadFile(nom);
  std::int32_t word = -1;
  if (bytes.size() >= kHashWordAt + 4) std::memcpy(&word, &bytes[kHashWordAt], 4);
  return word;
}

TEST_F(BaseTest, ABaseMadeWithTheAdditiveHashFindsEveryNameAndKeepsItsHash) {
  for (const char* suffix : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"})
    std::filesystem::copy_file(std::string(NORVA_TEST_DATA "/objbase/additive/OLDHASH") + suffix,
                               std::string("OLDHASH") + suffix);
  ASSERT_EQ(HashWord("OLDHASH.NOM"), 0);
  auto findAll = [](int count) {
    for (int i = 0; i < count; ++i) {
      int found = -1;
      ASSERT_EQ(DbFindByName(AdditiveName(i).c_str(), &found), 0) << i;
      EXPECT_EQ(found, i < 400 && i % 7 == 0 ? 0 : i + 3) << AdditiveName(i);
    }
  };
  int option = 0, nb = 0, base = 0;
  ASSERT_EQ(DbOpenBase("OLDHASH", &option, &nb, &base), 0);
  EXPECT_EQ(DbBaseRepaired(), 0);
  ASSERT_NO_FATAL_FAILURE(findAll(400));
  // Growing it splits buckets by the hash it was made with; removing shrinks it again.
  for (int i = 400; i < 3000; ++i) {
    int object = 0, given = 0;
    ASSERT_EQ(DbNewObject(&object), 0);
    ASSERT_EQ(object, i + 3);
    ASSERT_EQ(DbSetName(object, AdditiveName(i).c_str(), &given), 0);
    ASSERT_EQ(given, 1);
  }
  ASSERT_NO_FATAL_FAILURE(findAll(3000));
  ASSERT_EQ(DbCloseBase(), 0);
  EXPECT_EQ(HashWord("OLDHASH.NOM"), 0);
  ASSERT_EQ(DbOpenBase("OLDHASH", &option, &nb, &base), 0);
  ASSERT_NO_FATAL_FAILURE(findAll(3000));
  for (int i = 1000; i < 3000; ++i) ASSERT_EQ(DbUnsetName(i + 3), 0);
  ASSERT_NO_FATAL_FAILURE(findAll(1000));
  ASSERT_EQ(DbCloseBase(), 0);
  ASSERT_EQ(DbOpenBase("OLDHASH", &option, &nb, &base), 0);
  ASSERT_NO_FATAL_FAILURE(findAll(1000));
  for (int i = 1000; i < 3000; ++i) {
    int found = -1;
    ASSERT_EQ(DbFindByName(AdditiveName(i).c_str(), &found), 0);
    EXPECT_EQ(found, 0);
  }
}

TEST_F(BaseTest, ANewBaseNamesItsHashAndOneOfAnUnknownHashIsRefusedUntouched) {
  Create(2);
  for (int i = 0; i < 500; ++i) {
    int given = 0;
    ASSERT_EQ(DbSetName(New(), AdditiveName(i).c_str(), &given), 0);
  }
  ASSERT_EQ(DbCloseBase(), 0);
  EXPECT_EQ(HashWord("B.NOM"), 1);
  // As a later engine with another hash would leave it, closed or not.
  for (const bool unclean : {false, true}) {
    if (unclean) {
      int option = 0, nb = 0, base = 0;
      ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
      int given = 0;
      ASSERT_EQ(DbSetName(New(), "Last", &given), 0);
      ASSERT_EQ(DbFlush(), 0);
      // Left open, as a killed process leaves it: the next open must not replay the journal.
      BaseSetSwapMode(false);
      DbInit();
    }
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      files.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
    for (auto& [name, bytes] : files)
      if (name == "B.NOM") {
        bytes[kHashWordAt] = 2;
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
      }
    int option = 0, nb = 0, base = -1;
    EXPECT_EQ(DbOpenBase("B", &option, &nb, &base), DbUnknownFormat) << unclean;
    EXPECT_EQ(base, 0);
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      ++seen;
      const std::string name = entry.path().filename().string();
      const auto it =
          std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == name; });
      ASSERT_NE(it, files.end()) << name;
      EXPECT_TRUE(ReadFile(name) == it->second) << name << " " << unclean;
    }
    EXPECT_EQ(seen, files.size());
    std::fstream nom("B.NOM", std::ios::binary | std::ios::in | std::ios::out);
    nom.seekp(kHashWordAt);
    nom.put(1);
    nom.close();
    ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
    EXPECT_EQ(DbBaseRepaired(), unclean ? 1 : 0);
    for (int i = 0; i < 500; ++i) {
      int found = 0;
      ASSERT_EQ(DbFindByName(AdditiveName(i).c_str(), &found), 0);
      EXPECT_EQ(found, i + 3);
    }
    int last = 0;
    ASSERT_EQ(DbFindByName("Last", &last), 0);
    EXPECT_EQ(last, unclean ? 503 : 0);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

TEST_F(BaseTest, NativeBaseReadsBackAfterReopen) {
  Create(10);
  ASSERT_NO_FATAL_FAILURE(Fill(10));
  Reopen();
  EXPECT_FALSE(BaseSwapMode());
  ASSERT_NO_FATAL_FAILURE(Check(10));
}

TEST_F(BaseTest, EvictedRecordIsWrittenWithItsDatesAndCenturyByteKept) {
  // A work base holds a changed record in its cache until it is evicted, then among its held
  // records until a flush. (A kept base holds it in its journal until a checkpoint: the kill
  // test shows what that keeps.)
  int nb = 10, base = 0;
  ASSERT_EQ(DbCreateWorkBase("B", &nb, &base), 0);
  for (int i = 0; i < 70; ++i) New();
  ASSERT_EQ(DbFlush(), 0);
  const int nw = 23;
  auto record3 = [&] {
    const auto dir = ReadFile("B.DIR");
    std::vector<std::int32_t> w(nw);
    std::memcpy(w.data(), dir.data() + 2 * nw * 4, nw * 4);
    return w;
  };
  const auto before = record3();
  std::vector<int> attrs(10, 77);
  ASSERT_EQ(DbPutAttrs(3, attrs.data()), 0);
  EXPECT_EQ(attrs[8], before[21]);
  std::vector<int> out(10);
  for (int i = 4; i < 4 + 63; ++i) ASSERT_EQ(DbGetAttrs(i, out.data()), 0);
  ASSERT_EQ(DbGetAttrs(67, out.data()), 0);
  // Evicted: the slot no longer holds the record, so the flush writes what the eviction gave.
  ASSERT_EQ(DbFlush(), 0);
  const auto after = record3();
  EXPECT_EQ(after[13], 77);
  EXPECT_EQ(after[11], before[11]);
  EXPECT_EQ(after[21] & 0xFF00, before[21] & 0xFF00);
  EXPECT_NE(after[12], 0);
}

TEST_F(BaseTest, AFailedCloseOfAnyOfItsFilesIsReportedAndLosesNothingFlushed) {
  // A descriptor closed behind the engine's back fails its close, and the writes before it,
  // with EBADF. The second descriptor of NAME.DIR, its read view, takes no write at close:
  // there the close alone fails.
  const std::vector<std::string> files = {"B.DIR", "B.NOM", "B.NOM.DEB", "B.NOM.ZON",
                                          "B.DAT", "B.REL", "B.JNL",     "B.JNM"};
  struct Case {
    std::string file;
    bool readViewOnly;
  };
  std::vector<Case> cases = {{"B.DIR", true}};
  for (const std::string& f : files) cases.push_back({f, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.readViewOnly ? " read view" : ""));
    Create(10);
    ASSERT_NO_FATAL_FAILURE(Fill(10));
    ASSERT_EQ(DbFlush(), 0);
    std::vector<int> fds = DescriptorsOf(c.file);
    ASSERT_EQ(fds.size(), c.file == "B.DIR" ? 2u : 1u);
    if (c.readViewOnly) fds.erase(fds.begin());
    for (int fd : fds) ASSERT_EQ(close(fd), 0);
    EXPECT_EQ(DbCloseBase(), 3);
    // Every other file was closed all the same, and what was flushed reads back.
    for (const std::string& f : files) EXPECT_TRUE(DescriptorsOf(f).empty()) << f;
    int option = 0, nb = 0, base = 0;
    ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
    ASSERT_NO_FATAL_FAILURE(Check(10));
    ASSERT_EQ(DbCloseBase(), 0);
    for (const std::string& f : files) std::filesystem::remove(f);
  }
}

TEST_F(BaseTest, FlushedBaseSurvivesTheProcessBeingKilled) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DbInit();
    int nb = 10, base = 0;
    if (DbCreateBase("B", &nb, &base) != 0) _exit(2);
    Fill(10);
    if (testing::Test::HasFailure() || DbFlush() != 0) _exit(3);
    // Changes after the flush may be lost; the flushed state must not be damaged by them.
    int extra = 0;
    DbNewObject(&extra);
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  int option = 0, nb = 0, base = 0;
  ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
  ASSERT_NO_FATAL_FAILURE(Check(10));
  EXPECT_NE(New(), 0);
  Reopen();
  ASSERT_NO_FATAL_FAILURE(Check(10));
}

TEST_F(BaseTest, UserWordsBelowNineAreNotTouchedByTheCenturies) {
  Create(8);
  const int a = New();
  std::vector<int> attrs = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(DbPutAttrs(a, attrs.data()), 0);
  EXPECT_EQ(attrs[7], 8);
  Reopen();
  std::vector<int> out(8);
  ASSERT_EQ(DbGetAttrs(a, out.data()), 0);
  EXPECT_EQ(out, attrs);
  int date[4];
  ASSERT_EQ(DbGetDate(a, 1, date), 0);
  EXPECT_EQ(date[0] / 100, 19);
}

// Builds a base of a few thousand objects whose hub lists run over several pages, with
// deletions, a flush and a reopen, in whatever way page files hold their pages.
void BuildHubBase(const char* name, bool work) {
  int nb = 10, base = 0;
  ASSERT_EQ((work ? DbCreateWorkBase : DbCreateBase)(name, &nb, &base), 0);
  std::vector<int> ids;
  int given = 0;
  for (int i = 0; i < 3000; ++i) {
    int object = 0;
    ASSERT_EQ(DbNewObject(&object), 0);
    ids.push_back(object);
    ASSERT_EQ(DbSetName(object, ("EXT01;FEA;Objet_" + std::to_string(i)).c_str(), &given), 0);
    ASSERT_EQ(DbSetClass(object, 1 + i % 9), 0);
    if (i > 0) {
      ASSERT_EQ(DbAttachChild(ids[static_cast<std::size_t>((i - 1) / 10)], object), 0);
      ASSERT_EQ(DbLink(object, 1, ids[static_cast<std::size_t>(i - 1)]), 0);
    }
    std::vector<int> data(static_cast<std::size_t>(1 + i % 50), i);
    ASSERT_EQ(DbPutData(object, static_cast<int>(data.size()), data.data()), 0);
    if (i >= 5) {
      ASSERT_EQ(DbLink(object, 2, ids[static_cast<std::size_t>(i % 5)]), 0);
    }
  }
  for (std::size_t i = 2999; i > 300; i -= 97) {  // leaves without children
    ASSERT_EQ(DbDeleteObject(ids[i]), 0);
  }
  ASSERT_EQ(DbFlush(), 0);
  ASSERT_EQ(DbCloseBase(), 0);
  int option = 0;
  ASSERT_EQ(DbOpenBase(name, &option, &nb, &base), 0);
  for (std::size_t i = 100; i < 370; ++i) {  // none of them deleted
    ASSERT_EQ(DbLink(ids[i], 3, ids[i % 5]), 0);
    std::vector<int> data(static_cast<std::size_t>(i % 300), -1);
    if (!data.empty()) {
      ASSERT_EQ(DbPutData(ids[i], static_cast<int>(data.size()), data.data()), 0);
    }
  }
  ASSERT_EQ(DbCloseBase(), 0);
}

// A page file's bytes less what its page 1 holds of one base alone: the open and close dates
// and the base's identity.
std::vector<unsigned char> PageFileBytes(const std::string& path) {
  std::vector<unsigned char> bytes = ReadFile(path);
  const std::pair<std::size_t, std::size_t> differ[] = {{4, 16}, {68, 16}, {88, 8}};
  for (auto [from, length] : differ)
    for (std::size_t k = from; k < from + length && k < bytes.size(); ++k) bytes[k] = 0;
  return bytes;
}

// A kept base writes every page at the end of each change; a work base holds them, few enough
// to be written back many times on the way, or all of them. The kept base is built meanwhile by
// a child process.
class HeldPagesTest : public BaseTest, public testing::WithParamInterface<int> {};

TEST_P(HeldPagesTest, LeaveTheSameFilesAsWritingThrough) {
  struct Restore {
    ~Restore() { PageFileHoldPages(PageFileHeldPages); }
  } restore;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BuildHubBase("T", false);
    std::fflush(stdout);  // what failed, said before the exit that flushes nothing
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  const int pages = GetParam();
  PageFileHoldPages(pages);
  BuildHubBase("H", true);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the kept base";
  if (HasFatalFailure()) return;
  for (const char* suffix : {".DAT", ".REL", ".NOM.ZON"}) {
    std::vector<unsigned char> through = PageFileBytes(std::string("T") + suffix);
    ASSERT_GT(through.size(), 3u * 4096) << suffix;
    EXPECT_TRUE(PageFileBytes(std::string("H") + suffix) == through) << pages << suffix;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, HeldPagesTest, testing::Values(5, PageFileHeldPages),
                         [](const auto& held) { return std::to_string(held.param); });

}  // namespace

}  // namespace kernel_base_test
}  // namespace
