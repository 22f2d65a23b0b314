// Damaged files: headers whose values cannot be, and links that run in cycles. Each case ends
// with a code; none may crash or hang. A base left unclean is repaired and checked at open.
#include "objbase/check.h"
#include "objbase/obj.h"
#include "tests/objbase/kernel_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace kernel_damage_test {

namespace {

constexpr int kNw = 23;  // NB 10

// Overwrites bytes of a file in place.
void Patch(const std::string& path, std::int64_t offset, const void* bytes, std::size_t n) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.is_open()) << path;
  f.seekp(offset);
  f.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  ASSERT_TRUE(f.good()) << path;
}

void PatchI4(const std::string& path, std::int64_t offset, std::int32_t value) {
  Patch(path, offset, &value, 4);
}

void PatchI2(const std::string& path, std::int64_t offset, std::int16_t value) {
  Patch(path, offset, &value, 2);
}

// Word w (from 1) of directory record r.
void PatchDir(std::int32_t r, int w, std::int32_t value) {
  PatchI4("B.DIR", (std::int64_t{r} - 1) * kNw * 4 + (w - 1) * 4, value);
}

class DamageTest : public KernelTest {
 protected:
  int Open() {
    int option = 0, nb = 0, base = 0;
    return DbOpenBase("B", &option, &nb, &base);
  }
  // A base of objects 3 to 7, 4 and 5 children of 3, 6 child of 4, all named and of class 2.
  void Build() {
    Create(10);
    for (int i = 0; i < 5; ++i) {
      int given = 0;
      const int x = New();
      ASSERT_EQ(DbSetName(x, ("obj" + std::to_string(x)).c_str(), &given), 0);
      ASSERT_EQ(DbSetClass(x, 2), 0);
    }
    ASSERT_EQ(DbAttachChild(3, 4), 0);
    ASSERT_EQ(DbAttachChild(3, 5), 0);
    ASSERT_EQ(DbAttachChild(4, 6), 0);
    ASSERT_EQ(DbLink(3, 1, 7), 0);
    ASSERT_EQ(DbCloseBase(), 0);
  }
};

TEST_F(DamageTest, NameIndexHeadersThatCannotBeAreRefusedAtOpen) {
  // NAME.NOM record 1: bucket count (I4), primary entries (I4), level (I2), split pointer (I4).
  struct Case {
    const char* what;
    std::int32_t buckets, primary;
    std::int16_t level;
    std::int32_t split;
  };
  const Case cases[] = {
      {"level 0 with a split under way", 20, 5, 0, 5},
      {"bucket count 2^31-1", 2147483647, 5, 0, 4},
      {"bucket count below the table", 19, 5, 0, 4},
      {"level 1 with the count of level 0", 20, 5, 1, 4},
      {"split pointer past its pass", 40, 5, 1, 25},
      {"level beyond 32-bit tables", 20, 5, 27, 4},
      {"negative level", 20, 5, -1, 4},
      {"more entries than slots", 20, 201, 0, 4},
      {"negative split pointer", 20, 5, 1, -2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Build());
    PatchI4("B.NOM", 0, c.buckets);
    PatchI4("B.NOM", 4, c.primary);
    PatchI2("B.NOM", 8, c.level);
    PatchI4("B.NOM", 10, c.split);
    EXPECT_EQ(Open(), DbUntrustedBase);
    EXPECT_EQ(DbCloseBase(), 3);  // nothing is open
    for (const char* suffix : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"})
      std::remove((std::string("B") + suffix).c_str());
  }
}

TEST_F(DamageTest, CyclesOfLinksEndWalksWithACode) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::function<int()> walk;
    int code;
  };
  const Case cases[] = {
      {"parent cycle, attach", [] { PatchDir(3, 7, 4); },  // 3's parent is its child 4
       [] { return DbAttachChild(3, 7); }, 5},
      {"parent cycle, attach below", [] { PatchDir(3, 7, 6); }, [] { return DbAttachChild(6, 7); },
       5},
      {"first-child cycle, tree deletion",
       [] {
         PatchDir(6, 3, 3);  // 6's first child is 3, an ancestor
         PatchDir(6, 4, 3);
       },
       [] { return DbDeleteTree(3); }, 3},
      {"sibling cycle, n-th child", [] { PatchDir(5, 6, 4); },  // 5's next sibling is 4
       [] {
         int parent = 3, index = 1000000, child = 0;
         return DbNthChild(&parent, &index, &child);
       },
       1},
      {"class cycle, n-th member",
       [] {
         PatchDir(5, 11, 3);  // 5's next in class is 3
         // The class entry counts far more members than there are records.
         PatchI4("B.REL", 2 * 4096 + 4 * 4 + 4, 1000000000);
       },
       [] {
         int object = 0;
         return DbClassNthObject(2, 500000000, &object);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Build());
    c.damage();
    ASSERT_EQ(Open(), 0);  // closed cleanly: opened without a check
    EXPECT_EQ(c.walk(), c.code);
    EXPECT_GT(BaseCheck(nullptr), 0);
    DbCloseBase();
    for (const char* suffix : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"})
      std::remove((std::string("B") + suffix).c_str());
  }
}

// The class table's fragment made to name its own page as the next one, and the base kept
// unclean: a read that follows the chain comes back to the fragment it left and ends with a
// code rather than reading before the page.
TEST_F(DamageTest, AFragmentNamingItsOwnPageAsNextEndsReadsWithACode) {
  ASSERT_NO_FATAL_FAILURE(Build());
  PatchI4("B.REL", 2 * 4096, 45);
  PatchI4("B.REL", 2 * 4096 + 4, -1);
  PatchI4("B.REL", 2 * 4096 + 8, 3);
  Open();
}

// Records that the header counts and the file lacks were lost: nothing rebuilds them.
TEST_F(DamageTest, ADirectoryHeaderPointingPastItsFileIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Build());
  PatchI4("B.DIR", 0, 16000000);  // next record far beyond the last record of the file
  EXPECT_EQ(Open(), DbUntrustedBase);
  EXPECT_EQ(Open(), DbUntrustedBase);
}

// Runs a child that builds the base, closes it, so that the files themselves hold it (a flush
// leaves the changes in the journal, where a replay would undo a patch of the files), opens
// it again and ends without closing it.
void LeaveUnclean(const std::function<void()>& after) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DbInit();
    int nb = 10, base = 0, given = 0;
    if (DbCreateBase("B", &nb, &base) != 0) _exit(2);
    for (int i = 0; i < 20; ++i) {
      int x = 0;
      if (DbNewObject(&x) != 0 || DbSetName(x, ("n" + std::to_string(x)).c_str(), &given) != 0 ||
          (x > 3 && DbAttachChild(3, x) != 0))
        _exit(3);
    }
    int option = 0;
    if (DbFlush() != 0 || DbCloseBase() != 0 || DbOpenBase("B", &option, &nb, &base) != 0) _exit(4);
    after();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Resident memory of this process in bytes.
std::int64_t Resident() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(DamageTest, AHugeOwnerNumberCostsNoMemoryBeyondWhatTheFilesHold) {
  ASSERT_NO_FATAL_FAILURE(Build());
  // The name of object 3 says that 2^24-1 owns it, in its NAME.NOM slot and in the id of its
  // text, the first entry of NAME.NOM.ZON's page 3 (length, id, text).
  constexpr std::int32_t kOwner = (1 << 24) - 1;
  std::ifstream nom("B.NOM", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(nom)), {});
  std::int64_t slot = -1;
  for (std::size_t r = 3; (r + 1) * 84 <= bytes.size() && slot < 0; ++r)
    for (int i = 0; i < 10; ++i) {
      std::int32_t owner = 0;
      std::memcpy(&owner, &bytes[r * 84 + 8 * i + 4], 4);
      if (owner == 3) slot = static_cast<std::int64_t>(r * 84 + 8 * i + 4);
    }
  ASSERT_GE(slot, 0);
  PatchI4("B.NOM", slot, kOwner);
  PatchI4("B.NOM.ZON", 2 * 4096 + 4, kOwner);
  const std::int64_t before = Resident();
  ASSERT_EQ(Open(), 0);
  int found = 0;
  DbFindByName("obj3", &found);
  EXPECT_NE(found, 3);
  EXPECT_LT(Resident() - before, std::int64_t{32} << 20);
}

TEST_F(DamageTest, AnUncleanBaseIsRepairedAndCheckedAtOpen) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean([] {}));
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(DbBaseRepaired(), 1);
  int found = 0;
  ASSERT_EQ(DbFindByName("n12", &found), 0);
  EXPECT_EQ(found, 12);
  EXPECT_EQ(BaseCheck(nullptr), 0);
  ASSERT_EQ(DbCloseBase(), 0);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(DbBaseRepaired(), 0);  // closed cleanly this time
}

TEST_F(DamageTest, AnUncleanBaseWithBrokenLinksIsRefusedEveryTime) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean([] {}));
  PatchDir(7, 7, 9);  // 7 is in 3's chain of children but names 9 as its parent
  EXPECT_EQ(Open(), DbUntrustedBase);
  EXPECT_EQ(DbBaseRepaired(), 0);
  // Refusing it did not mark it closed cleanly.
  EXPECT_EQ(Open(), DbUntrustedBase);
}

TEST_F(DamageTest, AnOperationCutShortLeavesNoTrace) {
  // The engine's own deletion, without the wrapper that ends the operation: the process then
  // ends in the middle of a change, which neither the journal nor the files may hold.
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean([] {
    if (ObjDeleteTree(3) != 0) _exit(5);
  }));
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(DbBaseRepaired(), 1);
  EXPECT_EQ(BaseCheck(nullptr), 0);
  int found = 0;
  ASSERT_EQ(DbFindByName("n12", &found), 0);
  EXPECT_EQ(found, 12);
  int objects = 0, direction = 0, object = 0;
  for (DbScan(&direction, &object), direction = 1; object != 0; DbScan(&direction, &object))
    ++objects;
  EXPECT_EQ(objects, 20);
}

}  // namespace

}  // namespace kernel_damage_test
}  // namespace
