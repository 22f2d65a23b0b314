// What keeps a base whole beyond a kill: a second process, a file missing or cut short, a
// create that ends half way, a journal holding entries no operation wrote, records past the end
// of NAME.DIR, and a disk that is full or refuses a write.
#include "objbase/check.h"
#include "objbase/da.h"
#include "tests/objbase/journal_craft.h"
#include "tests/objbase/kernel_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {
namespace kernel_safety_test {

namespace {

const std::vector<std::string> kSix = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"};
const std::vector<std::string> kAll = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT",
                                       ".REL", ".JNL", ".JNM",     ".NEW"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The files of base B as they stand, by suffix; absent files are not listed.
std::map<std::string, std::string> Files(const std::string& base = "B") {
  std::map<std::string, std::string> files;
  for (const std::string& suffix : kAll)
    if (std::filesystem::exists(base + suffix)) files[suffix] = ReadFile(base + suffix);
  return files;
}

// The suffixes of the files that differ between two sets (present in one only, or unequal).
std::string Changed(const std::map<std::string, std::string>& a,
                    const std::map<std::string, std::string>& b) {
  std::string changed;
  for (const std::string& suffix : kAll) {
    const auto x = a.find(suffix), y = b.find(suffix);
    if ((x == a.end()) != (y == b.end()) || (x != a.end() && x->second != y->second))
      changed += suffix + " ";
  }
  return changed;
}

void PutFiles(const std::map<std::string, std::string>& files) {
  for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
  for (const auto& [suffix, bytes] : files) WriteFile("B" + suffix, bytes);
}

int Open(const char* name = "B") {
  DbInit();
  int option = 0, nb = 0, base = 0;
  return DbOpenBase(name, &option, &nb, &base);
}

// Objects "o<i>" with i + 1 data words of value i and attribute words i, from..to-1.
void Add(int from, int to) {
  for (int i = from; i < to; ++i) {
    int x = 0, given = 0;
    ASSERT_EQ(DbNewObject(&x), 0);
    ASSERT_EQ(DbSetName(x, ("o" + std::to_string(i)).c_str(), &given), 0);
    std::vector<int> data(static_cast<std::size_t>(i % 700 + 1), i), attrs(10, i);
    ASSERT_EQ(DbPutData(x, static_cast<int>(data.size()), data.data()), 0);
    ASSERT_EQ(DbPutAttrs(x, attrs.data()), 0);
  }
}

// Every object "o<i>", from..to-1, reads back whole; the files check sound.
void ExpectObjects(int from, int to) {
  std::vector<std::string> problems;
  EXPECT_EQ(BaseCheck(&problems), 0) << (problems.empty() ? "" : problems.front());
  for (int i = from; i < to; ++i) {
    int x = 0, read = 0;
    ASSERT_EQ(DbFindByName(("o" + std::to_string(i)).c_str(), &x), 0);
    ASSERT_NE(x, 0) << i;
    std::vector<int> data(static_cast<std::size_t>(i % 700 + 1)), want(data.size(), i);
    ASSERT_EQ(DbGetData(x, 1, static_cast<int>(data.size()), &read, data.data()), 0);
    EXPECT_EQ(data, want) << i;
  }
}

int Objects() {
  int count = 0, direction = 0, object = 0;
  for (DbScan(&direction, &object), direction = 1; object != 0; DbScan(&direction, &object))
    ++count;
  return count;
}

// Runs body in a child process and returns its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A base whose last session ended without a close, as a killed process leaves it: objects
// 0..closed-1 closed in, closed..to-1 flushed after a reopen, so that the journal extends the
// files.
void LeaveUnclean(int closed, int to) {
  ASSERT_EQ(InChild([&] {
              DbInit();
              int nb = 10, base = 0, option = 0;
              if (DbCreateBase("B", &nb, &base) != 0) return 2;
              Add(0, closed);
              if (DbCloseBase() != 0 || DbOpenBase("B", &option, &nb, &base) != 0) return 3;
              Add(closed, to);
              if (testing::Test::HasFailure() || DbFlush() != 0) return 4;
              return 0;
            }),
            0);
}

class SafetyTest : public KernelTest {};

// A second process opening the base while the first writes is refused at once, and changes
// nothing: the first goes on, and every change of both its sessions is there.
TEST_F(SafetyTest, ASecondProcessIsRefusedWhileTheFirstWritesAndGoesOn) {
  Create();
  ASSERT_NO_FATAL_FAILURE(Add(0, 100));
  ASSERT_EQ(DbFlush(), 0);
  ASSERT_NO_FATAL_FAILURE(Add(100, 120));
  const auto before = Files();
  // An existing base is never created over, open or not.
  for (bool create : {false, true})
    EXPECT_EQ(InChild([create] {
                DbInit();
                int nb = 10, base = 0;
                return create ? DbCreateBase("B", &nb, &base) : Open();
              }),
              create ? 3 : DbBaseInUse);
  EXPECT_EQ(Changed(Files(), before), "");
  ASSERT_NO_FATAL_FAILURE(Add(120, 200));
  ASSERT_EQ(DbFlush(), 0);
  ExpectObjects(0, 200);
  ASSERT_EQ(DbCloseBase(), 0);
  // Closed: the next process opens it.
  EXPECT_EQ(InChild([] { return Open() == 0 && Objects() == 200 && DbCloseBase() == 0 ? 0 : 1; }),
            0);
}

// The system drops the lock of a process that ends without closing its base.
TEST_F(SafetyTest, TheLockGoesWithAKilledProcess) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean(10, 30));
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(DbBaseRepaired(), 1);
  ExpectObjects(0, 30);
}

// A copy that forgot a file, or holds one cut short, is refused for what it is; the open never
// makes a file anew, so the loss is not made permanent by the next close.
TEST_F(SafetyTest, AMissingOrShortFileIsRefusedAndNeverMadeAnew) {
  Create();
  ASSERT_NO_FATAL_FAILURE(Add(0, 1500));
  ASSERT_EQ(DbCloseBase(), 0);
  const auto whole = Files();
  enum Cut { Missing, Empty, Half };
  for (const std::string& suffix : kSix) {
    for (Cut cut : {Missing, Empty, Half}) {
      SCOPED_TRACE(suffix + " " + std::to_string(cut));
      PutFiles(whole);
      const std::string file = "B" + suffix;
      if (cut == Missing)
        std::filesystem::remove(file);
      else
        std::filesystem::resize_file(file, cut == Empty ? 0 : whole.at(suffix).size() / 2);
      for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Open(), DbUntrustedBase);
        EXPECT_EQ(DbBaseRepaired(), 0);
        EXPECT_EQ(std::filesystem::exists(file), cut != Missing);
        if (cut != Missing) {
          EXPECT_EQ(std::filesystem::file_size(file),
                    cut == Empty ? 0 : whole.at(suffix).size() / 2);
        }
      }
    }
  }
  PutFiles(whole);
  ASSERT_EQ(Open(), 0);
  ExpectObjects(0, 1500);
}

// Counts the service's writes, syncs and changes of files; at the chosen one, ends the process
// as a kill would, or fails the call with the chosen error.
struct Fault {
  int count = 0;
  int at = 0;
  int error = 0;  // 0: end the process there
  std::vector<DaEvent> only;
};
Fault fault;

int Hook(DaEvent event, const std::string&) {
  if (!fault.only.empty() &&
      std::find(fault.only.begin(), fault.only.end(), event) == fault.only.end())
    return 0;
  if (++fault.count != fault.at) return 0;
  if (fault.error == 0) _exit(42);
  return fault.error;
}

// A create killed at each of its writes, syncs and changes of files never leaves files that
// block both the open and the create: either the base opens, or a create makes it anew.
TEST_F(SafetyTest, ACreateKilledAtAnyStepLeavesFilesThatOpenOrAreCreatedAgain) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
    const int status = InChild([at] {
      DbInit();
      fault = Fault{0, at, 0, {}};
      DaSetHook(Hook);
      int nb = 10, base = 0;
      return DbCreateBase("B", &nb, &base) == 0 ? 0 : 1;
    });
    ASSERT_TRUE(status == 42 || status == 0) << status;
    const int opened = Open();
    if (opened == 0) {
      EXPECT_EQ(Objects(), 0);
      ASSERT_EQ(DbCloseBase(), 0);
    } else {
      // Before NAME.DIR there is no base; after it, an unfinished one.
      EXPECT_TRUE(opened == 3 || opened == DbUntrustedBase) << opened;
      DbInit();
      int nb = 10, base = 0;
      ASSERT_EQ(DbCreateBase("B", &nb, &base), 0);
      ASSERT_NO_FATAL_FAILURE(Add(0, 5));
      ASSERT_EQ(DbCloseBase(), 0);
      ASSERT_EQ(Open(), 0);
      ExpectObjects(0, 5);
      ASSERT_EQ(DbCloseBase(), 0);
    }
    if (status == 0) break;  // the create ended before the step
  }
}

// A create that fails at any step (a full disk, here) leaves none of its files, and says that
// the system refused, with the file.
TEST_F(SafetyTest, ACreateThatFailsLeavesNothingAndSaysWhy) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE("failed at step " + std::to_string(at));
    DbInit();
    fault = Fault{0, at, ENOSPC, {}};
    DaSetHook(Hook);
    int nb = 10, base = 0;
    const int created = DbCreateBase("B", &nb, &base);
    const std::string why = DbLastError();
    const int number = DbLastErrorNumber();
    DaSetHook(nullptr);
    // A failure the create can do without (the room of the journal's mapped file) is not one.
    if (created == 0) {
      ASSERT_EQ(DbCloseBase(), 0);
      for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
      if (fault.count < at) break;
      continue;
    }
    EXPECT_EQ(created, DbSystemFailure);
    EXPECT_EQ(number, ENOSPC);
    EXPECT_NE(why.find(std::string(": ") + std::strerror(ENOSPC)), std::string::npos) << why;
    EXPECT_EQ(Changed(Files(), {}), "");
  }
}

// A base missing a file, without the mark of an unfinished create, is never overwritten.
TEST_F(SafetyTest, ACreateLeavesABaseMissingAFileAlone) {
  Create();
  ASSERT_NO_FATAL_FAILURE(Add(0, 10));
  ASSERT_EQ(DbCloseBase(), 0);
  std::filesystem::remove("B.DAT");
  const auto left = Files();
  DbInit();
  int nb = 10, base = 0;
  EXPECT_EQ(DbCreateBase("B", &nb, &base), 3);
  EXPECT_EQ(Changed(Files(), left), "");
}

using journalcraft::Entry;
using journalcraft::Operation;

std::string Word(std::int32_t w) { return std::string(reinterpret_cast<const char*>(&w), 4); }

// The replay applies an entry only where an operation could have written it; a journal
// holding any other entry, even after good ones, refuses the base before any file changes and
// is kept for inspection.
TEST_F(SafetyTest, JournalEntriesNoOperationCouldWriteRefuseTheBaseUntouched) {
  Create();
  ASSERT_NO_FATAL_FAILURE(Add(0, 49));
  ASSERT_EQ(DbCloseBase(), 0);
  const auto closed = Files();
  const std::int64_t dirRecord = 4 * 23;
  // Object 3's first user word, word 14 of its directory record.
  const Entry attr{0, 2 * dirRecord + 13 * 4, Word(777)};
  const std::string page(4096, '\0');
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool sound;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a word inside NAME.DIR", {attr}, true},
      {"a whole page after NAME.DAT's end", {{4, static_cast<std::int64_t>(closed.at(".DAT").size()), page}}, true},
      {"8 bytes at 2^40 of NAME.DAT", {{4, std::int64_t{1} << 40, std::string(8, 'x')}}, false},
      {"4 bytes at 200 MB of NAME.DIR", {{0, 200 << 20, Word(5)}}, false},
      {"a whole record at 2 GB of NAME.NOM", {{1, std::int64_t{84} * (std::int64_t{2} << 30) / 84, std::string(84, '\0')}}, false},
      {"a whole page 8 GB past NAME.NOM.ZON", {{3, std::int64_t{8} << 30, page}}, false},
      {"part of a page past NAME.REL's end", {{5, static_cast<std::int64_t>(closed.at(".REL").size()), std::string(100, 'x')}}, false},
      {"a seventh file", {{6, 0, Word(1)}}, false},
      {"a good entry, then one past the end", {attr, {4, std::int64_t{1} << 33, page}}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFiles(closed);
    const std::uint64_t seq = 1000;
    const std::uint32_t tag = journalcraft::Tag(closed.at(".DIR"));
    std::string journal = Operation(seq, {}, tag);
    // A bad entry after a good operation: the good one must not be applied either.
    for (std::size_t i = 0; i < c.entries.size(); ++i)
      journal += Operation(seq + 1 + i, {c.entries[i]}, tag);
    WriteFile("B.JNL", journal);
    const auto before = Files();
    if (c.sound) {
      ASSERT_EQ(Open(), 0);
      int attrs[10] = {};
      ASSERT_EQ(DbGetAttrs(3, attrs), 0);
      EXPECT_EQ(attrs[0], c.entries.front().file == 0 ? 777 : 0);
      ExpectObjects(0, 49);
      ASSERT_EQ(DbCloseBase(), 0);
      continue;
    }
    EXPECT_EQ(Open(), DbUntrustedBase);
    EXPECT_EQ(Changed(Files(), before), "");
    EXPECT_EQ(Open(), DbUntrustedBase);
  }
}

// After a power loss, a file system that commits a size before the data leaves zeros past the
// end of NAME.DIR: they are not objects, nor are copies of records there.
TEST_F(SafetyTest, RecordsPastTheEndOfTheDirectoryAreNotObjects) {
  for (bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "copies of a record" : "zeros");
    for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
    ASSERT_NO_FATAL_FAILURE(LeaveUnclean(20, 49));
    const std::string dir = ReadFile("B.DIR");
    const std::string record = dir.substr(3 * 92, 92);
    std::string tail;
    while (tail.size() < (1u << 20)) tail += copies ? record : std::string(92, '\0');
    {
      std::ofstream out("B.DIR", std::ios::binary | std::ios::app);
      out << tail;
    }
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(DbBaseRepaired(), 1);
    EXPECT_EQ(Objects(), 49);
    ExpectObjects(0, 49);
    int x = 0;
    ASSERT_EQ(DbNewObject(&x), 0);
    EXPECT_EQ(x, 52);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

// A disk that refuses the open's writes (full, here) is told from a damaged base: the code and
// the reason say so, nothing of the files changes, and the same files open with every change
// where there is room.
TEST_F(SafetyTest, AFullDiskAtOpenIsNotADamagedBase) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean(10, 300));
  const auto left = Files();
  const std::vector<DaEvent> writes = {DaEvent::Write, DaEvent::Size, DaEvent::Create};
  // The open's writes counted first; the first ones, then a dozen spread over the rest, fail.
  DbInit();
  fault = Fault{0, -1, ENOSPC, writes};
  DaSetHook(Hook);
  ASSERT_EQ(Open(), 0);
  DaSetHook(nullptr);
  const int steps = fault.count;
  ASSERT_EQ(DbCloseBase(), 0);
  std::vector<int> chosen;
  for (int at = 1; at <= std::min(steps, 8); ++at) chosen.push_back(at);
  for (int k = 1; k <= 12; ++k) chosen.push_back(8 + (steps - 8) * k / 12);
  for (int at : chosen) {
    SCOPED_TRACE("refused at step " + std::to_string(at) + " of " + std::to_string(steps));
    PutFiles(left);
    DbInit();
    fault = Fault{0, at, ENOSPC, writes};
    DaSetHook(Hook);
    int option = 0, nb = 0, base = 0;
    const int opened = DbOpenBase("B", &option, &nb, &base);
    const int number = DbLastErrorNumber();
    const std::string why = DbLastError();
    DaSetHook(nullptr);
    // A write the open can do without (the room of the journal's mapped file) is not a failure.
    if (opened == 0) {
      ExpectObjects(0, 300);
      ASSERT_EQ(DbCloseBase(), 0);
      continue;
    }
    EXPECT_EQ(opened, DbSystemFailure);
    EXPECT_EQ(number, ENOSPC);
    EXPECT_NE(why.find(std::string(": ") + std::strerror(ENOSPC)), std::string::npos) << why;
    // Room again: every change is there.
    ASSERT_EQ(Open(), 0);
    ExpectObjects(0, 300);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

// The same through a file system that is full indeed: a small one mounted in a namespace of
// this test's own, where the system allows it.
TEST_F(SafetyTest, AFullFileSystemAtOpenIsNotADamagedBase) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean(10, 300));
  const auto left = Files();
  const std::filesystem::path small = dir_ / "small";
  std::filesystem::create_directory(small);
  const int status = InChild([&] {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=24m") != 0)
      return 77;
    std::filesystem::current_path(small);
    PutFiles(left);
    // Filled to the last block.
    {
      std::ofstream filler("filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) {
      }
    }
    std::filesystem::resize_file("filler", std::filesystem::file_size("filler") / 4096 * 4096);
    // The replay may take the room that the journal's mapped file had reserved and open the
    // base; else the system's reason is told.
    const int full = Open();
    const int number = DbLastErrorNumber();
    if (full == 0) {
      ExpectObjects(0, 300);
      if (testing::Test::HasFailure() || DbCloseBase() != 0) return 12;
    } else if (full != DbSystemFailure || number != ENOSPC) {
      return 10 + (full == DbUntrustedBase);
    }
    std::filesystem::remove("filler");
    if (Open() != 0) return 20;
    ExpectObjects(0, 300);
    if (testing::Test::HasFailure() || DbCloseBase() != 0) return 21;
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(status, 0);
}

// What the engine asked of the disk while the recorder was set, each event with its file; left
// out are writes into the base's files and their opens (an open marks its files open, and
// opens NAME.DIR as a record file, which may make one).
std::vector<std::pair<DaEvent, std::string>> asked;
int Ask(DaEvent event, const std::string& path) {
  const std::string file = std::filesystem::path(path).filename().string();
  const bool journal = file.ends_with(".JNL") || file.ends_with(".JNM");
  if (event != DaEvent::Write && (event != DaEvent::Create || journal))
    asked.emplace_back(event, file);
  return 0;
}

bool Asked(DaEvent event, const std::string& file = {}) {
  return std::any_of(asked.begin(), asked.end(), [&](const auto& e) {
    return e.first == event && (file.empty() || e.second == file);
  });
}

// Sessions that change nothing, each on a base B of 40 objects that it finds closed cleanly, or
// left with a journal that its open replays.
struct ReadSession {
  const char* name;
  bool replayed;
  std::function<void()> reads;
};
const std::vector<ReadSession> kReadSessions = {
    {"the open alone", false, [] {}},
    {"finds, reads and a check", false, [] { ExpectObjects(0, 40); }},
    {"a flush with nothing changed", false, [] { EXPECT_EQ(DbFlush(), 0); }},
    {"reads after a replay", true, [] { ExpectObjects(0, 40); }},
};

void MakeReadBase(const ReadSession& row) {
  for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
  if (row.replayed) {
    ASSERT_NO_FATAL_FAILURE(LeaveUnclean(20, 40));
    return;
  }
  DbInit();
  int nb = 10, base = 0;
  ASSERT_EQ(DbCreateBase("B", &nb, &base), 0);
  ASSERT_NO_FATAL_FAILURE(Add(0, 40));
  ASSERT_EQ(DbCloseBase(), 0);
}

// A session that only reads makes no journal: no file made, no room reserved, nothing synced;
// its first change makes it, the flush after puts its name on the disk, and the close takes it
// away again.
TEST_F(SafetyTest, ASessionMakesItsJournalAtItsFirstChange) {
  for (const ReadSession& row : kReadSessions) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(MakeReadBase(row));
    asked.clear();
    DaSetHook(Ask);
    ASSERT_EQ(Open(), 0);
    // The replay syncs the files it wrote; nothing else is asked of the disk.
    if (!row.replayed) {
      EXPECT_TRUE(asked.empty()) << asked.front().second;
    }
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(row.reads());
    EXPECT_TRUE(asked.empty()) << asked.front().second;
    EXPECT_FALSE(Asked(DaEvent::Create, "B.JNL") || Asked(DaEvent::Create, "B.JNM"));
    if (!row.replayed) {
      EXPECT_FALSE(std::filesystem::exists("B.JNL"));
      EXPECT_FALSE(std::filesystem::exists("B.JNM"));
    }
    ASSERT_NO_FATAL_FAILURE(Add(40, 41));
    EXPECT_TRUE(Asked(DaEvent::Create, "B.JNL"));
    EXPECT_FALSE(Asked(DaEvent::DirectorySync));
    ASSERT_EQ(DbFlush(), 0);
    EXPECT_TRUE(Asked(DaEvent::Sync, "B.JNL"));
    EXPECT_TRUE(Asked(DaEvent::DirectorySync));
    ASSERT_EQ(DbCloseBase(), 0);
    DaSetHook(nullptr);
    EXPECT_FALSE(std::filesystem::exists("B.JNL"));
    EXPECT_FALSE(std::filesystem::exists("B.JNM"));
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(DbBaseRepaired(), 0);
    ExpectObjects(0, 41);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

// Every event the engine asked of the disk, in order, with its file.
std::vector<std::pair<DaEvent, std::string>> events;
int Note(DaEvent event, const std::string& path) {
  events.emplace_back(event, std::filesystem::path(path).filename().string());
  return 0;
}

// The position of the first event of the kind on the file at or after from; events.size() when
// there is none.
std::size_t Find(DaEvent event, const std::string& file, std::size_t from = 0) {
  for (std::size_t k = from; k < events.size(); ++k)
    if (events[k].first == event && events[k].second == file) return k;
  return events.size();
}

// An open marks the files open outside any journal: a journal it replayed is emptied on the
// disk before the first mark, and a close's removal of the journal is on the disk (the folder
// synced) before it returns, so that no power loss brings back operations of an earlier
// session to be laid over the marks of a later one.
TEST_F(SafetyTest, NoJournalOfAnEarlierSessionOutlivesTheNextOpensMarks) {
  ASSERT_NO_FATAL_FAILURE(LeaveUnclean(20, 40));
  events.clear();
  DaSetHook(Note);
  ASSERT_EQ(Open(), 0);
  const std::size_t emptied = Find(DaEvent::Size, "B.JNL");
  ASSERT_LT(emptied, events.size());
  const std::size_t synced = Find(DaEvent::Sync, "B.JNL", emptied);
  EXPECT_LT(synced, events.size()) << "the emptied journal is not synced";
  EXPECT_LT(synced, Find(DaEvent::Write, "B.DIR", emptied)) << "marked before it is on the disk";
  ASSERT_NO_FATAL_FAILURE(Add(40, 41));
  events.clear();
  ASSERT_EQ(DbCloseBase(), 0);
  DaSetHook(nullptr);
  const std::size_t removed = Find(DaEvent::Remove, "B.JNL");
  ASSERT_LT(removed, events.size());
  bool folderSynced = false;
  for (std::size_t k = removed; k < events.size(); ++k)
    folderSynced = folderSynced || events[k].first == DaEvent::DirectorySync;
  EXPECT_TRUE(folderSynced) << "the journal's removal is not on the disk";
  ASSERT_EQ(Open(), 0);
  ExpectObjects(0, 41);
  ASSERT_EQ(DbCloseBase(), 0);
}

// A session that changes nothing closes without a journal: none is made at any moment of its
// close, every other file is on the disk before NAME.DIR's clean header is written, and a close
// cut short at any of its moments leaves a base that opens with every object.
TEST_F(SafetyTest, ASessionThatOnlyReadsClosesWithoutAJournal) {
  for (const ReadSession& row : kReadSessions) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(MakeReadBase(row));
    ASSERT_EQ(Open(), 0);
    ASSERT_NO_FATAL_FAILURE(row.reads());
    events.clear();
    DaSetHook(Note);
    ASSERT_EQ(DbCloseBase(), 0);
    DaSetHook(nullptr);
    EXPECT_EQ(Find(DaEvent::Create, "B.JNL"), events.size()) << "a journal is made";
    EXPECT_EQ(Find(DaEvent::Create, "B.JNM"), events.size()) << "a mapped journal is made";
    EXPECT_FALSE(std::filesystem::exists("B.JNL"));
    EXPECT_FALSE(std::filesystem::exists("B.JNM"));
    std::size_t header = events.size();
    for (std::size_t k = 0; k < events.size(); ++k)
      if (events[k] == std::pair(DaEvent::Write, std::string("B.DIR"))) header = k;
    ASSERT_LT(header, events.size());
    EXPECT_LT(Find(DaEvent::Sync, "B.DIR", header), events.size()) << "the header is not synced";
    for (const std::string& suffix : kAll) {
      if (suffix == ".DIR" || suffix.starts_with(".JN")) continue;
      for (std::size_t k = header; k < events.size(); ++k)
        EXPECT_NE(events[k].second, "B" + suffix) << "after NAME.DIR's clean header";
      const std::size_t written = Find(DaEvent::Write, "B" + suffix);
      if (written < events.size()) {
        EXPECT_LT(Find(DaEvent::Sync, "B" + suffix, written), header) << suffix << " not synced";
      }
    }
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(DbBaseRepaired(), 0);
    ExpectObjects(0, 40);
    ASSERT_EQ(DbCloseBase(), 0);

    // Cut short at each of its moments: the process ends there, the next open has everything.
    const std::size_t moments = events.size();
    for (std::size_t cut = 0; cut < moments; ++cut) {
      SCOPED_TRACE("ended at event " + std::to_string(cut) + " of the close");
      ASSERT_NO_FATAL_FAILURE(MakeReadBase(row));
      ASSERT_EQ(InChild([&] {
                  DbInit();
                  if (Open() != 0) return 2;
                  row.reads();
                  static std::size_t left;
                  left = cut;
                  DaSetHook([](DaEvent, const std::string&) {
                    if (left-- == 0) _exit(0);
                    return 0;
                  });
                  DbCloseBase();
                  return 3;
                }),
                0);
      ASSERT_EQ(Open(), 0);
      ExpectObjects(0, 40);
      ASSERT_EQ(DbCloseBase(), 0);
    }
  }
}

}  // namespace

}  // namespace kernel_safety_test
}  // namespace
