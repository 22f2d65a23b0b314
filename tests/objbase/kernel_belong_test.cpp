// The files of a base belong together: a header that a journal entry rewrites is checked before
// it is trusted, a base open in this process is known under any spelling of its name, and an
// open racing a create of the name is told the base is in use, never that it is damaged.
#include "objbase/da.h"
#include "tests/objbase/journal_craft.h"
#include "tests/objbase/kernel_fixture.h"
#include "tests/objbase/small_mount.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace kernel_belong_test {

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
    ASSERT_EQ(DbSetName(x, std::string("o").append(std::to_string(i)).c_str(), &given), 0);
    std::vector<int> data(static_cast<std::size_t>(i + 1), i);
    ASSERT_EQ(DbPutData(x, i + 1, data.data()), 0);
    if (i < 3) {
      ASSERT_EQ(DbSetClass(x, 7), 0);
    }
  }
  ASSERT_EQ(DbCloseBase(), 0);
}

// Base `name` of count objects named prefix<i>: enough names that its name index has overflow
// records.
void MakeNamedBase(const char* name, const std::string& prefix, int count) {
  DbInit();
  int nb = 10, base = 0;
  ASSERT_EQ(DbCreateBase(name, &nb, &base), 0);
  for (int i = 0; i < count; ++i) {
    int x = 0, given = 0;
    ASSERT_EQ(DbNewObject(&x), 0);
    ASSERT_EQ(DbSetName(x, (prefix + std::to_string(i)).c_str(), &given), 0);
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
    const std::uint32_t tag = journalcraft::Tag(dir);
    WriteFile("B.JNL",
              Operation(1000, {}, tag) + Operation(1001, {{0, c.offset, Word(c.word)}}, tag));
    const auto before = Files("B");
    EXPECT_EQ(Open("B"), DbUntrustedBase);
    EXPECT_TRUE(Files("B") == before) << "the files changed";
    EXPECT_EQ(Open("B"), DbUntrustedBase);
  }
}

// Where each file keeps the identity of its base, as (suffix, byte offset, length).
struct Place {
  const char* suffix;
  std::size_t at;
};
const std::vector<Place> kPlaces = {
    {".DIR", 40}, {".NOM", 76}, {".NOM.ZON", 88}, {".DAT", 88}, {".REL", 88}};

std::string MadeBy(const std::string& base) {
  return base + ": " + std::string("belongs to another base");
}

// Base B's file among the files of base A, both closed cleanly (a restore from the wrong
// backup), refuses A untouched and names the file; so does B's journal beside A's files.
TEST_F(BelongTest, AFileOrJournalOfAnotherBaseIsRefusedAndNamed) {
  ASSERT_NO_FATAL_FAILURE(MakeBase("A"));
  ASSERT_NO_FATAL_FAILURE(MakeBase("B"));
  const auto a = Files("A"), b = Files("B");
  // B's journal as a process that ended after a flush leaves it.
  const pid_t child = fork();
  if (child == 0) {
    DbInit();
    int option = 0, nb = 0, base = 0, x = 0, given = 0;
    const bool made = DbOpenBase("B", &option, &nb, &base) == 0 && DbNewObject(&x) == 0 &&
                      DbSetName(x, "extra", &given) == 0 && DbFlush() == 0;
    _exit(made ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string journal = ReadFile("B.JNL");
  ASSERT_FALSE(journal.empty());
  std::vector<std::string> foreign;
  for (const Place& p : kPlaces) foreign.push_back(p.suffix);
  foreign.push_back(".JNL");
  for (const std::string& suffix : foreign) {
    SCOPED_TRACE(suffix);
    auto mixed = a;
    mixed[suffix] = suffix == ".JNL" ? journal : b.at(suffix);
    PutFiles("A", mixed);
    const auto before = Files("A");
    EXPECT_EQ(Open("A"), DbUntrustedBase);
    EXPECT_EQ(std::string(DbLastError()), MadeBy("A" + suffix));
    EXPECT_TRUE(Files("A") == before) << "the files changed";
    EXPECT_EQ(Open("A"), DbUntrustedBase);
  }
  // NAME.NOM.DEB, whose layout leaves no byte for the identity, of a base whose names overflow
  // their buckets as A's do, but are other names.
  ASSERT_NO_FATAL_FAILURE(MakeNamedBase("C", "c", 600));
  ASSERT_NO_FATAL_FAILURE(MakeNamedBase("D", "d", 600));
  const auto c = Files("C"), d = Files("D");
  ASSERT_GT(c.at(".NOM.DEB").size(), 24u);
  ASSERT_NE(c.at(".NOM.DEB"), d.at(".NOM.DEB"));
  {
    SCOPED_TRACE(".NOM.DEB of a base with overflow records");
    auto mixed = c;
    mixed[".NOM.DEB"] = d.at(".NOM.DEB");
    PutFiles("C", mixed);
    EXPECT_EQ(Open("C"), DbUntrustedBase);
    EXPECT_EQ(std::string(DbLastError()), MadeBy("C.NOM.DEB"));
    EXPECT_TRUE(Files("C") == mixed) << "the files changed";
    EXPECT_EQ(Open("C"), DbUntrustedBase);
    PutFiles("C", c);
    ASSERT_EQ(Open("C"), 0);
    int x = 0;
    EXPECT_EQ(DbFindByName("c599", &x), 0);
    EXPECT_NE(x, 0);
    ASSERT_EQ(DbCloseBase(), 0);
  }
  // Each base's own files and journal still open.
  PutFiles("A", a);
  ASSERT_EQ(Open("A"), 0);
  ASSERT_EQ(DbCloseBase(), 0);
  ASSERT_EQ(Open("B"), 0);
  int x = 0;
  EXPECT_EQ(DbFindByName("extra", &x), 0);
  EXPECT_NE(x, 0);
  ASSERT_EQ(DbCloseBase(), 0);
}

// A session of an engine that keeps no sum of NAME.NOM.DEB (one made before there was one)
// writes that file at its close and leaves NAME.NOM's bytes where this engine keeps the sum as
// they were: simulated here by a session of this engine whose close's sum is then put back to
// the one before. The base opens with the names that session left, takes a sum of its own at
// its next clean close, and from then on a NAME.NOM.DEB of another base is refused again; a
// NAME.NOM.DEB of another base beside a stale sum is refused too, the files untouched.
TEST_F(BelongTest, ABaseWhoseOverflowFileAnOlderEngineChangedOpens) {
  constexpr std::size_t kSumAt = 68;
  ASSERT_NO_FATAL_FAILURE(MakeNamedBase("D", "d", 600));
  const auto d = Files("D");
  struct Case {
    const char* what;
    std::function<void()> session;
    std::vector<std::pair<std::string, int>> names;  // name, the object that bears it (0: none)
  };
  const auto setName = [](int object, const std::string& name) {
    int given = 0;
    ASSERT_EQ(DbSetName(object, name.c_str(), &given), 0);
    ASSERT_EQ(given, 1);
  };
  const std::vector<Case> cases = {
      {"names added",
       [&] {
         for (int i = 600; i < 700; ++i) {
           int x = 0;
           ASSERT_EQ(DbNewObject(&x), 0);
           ASSERT_NO_FATAL_FAILURE(setName(x, std::string("c").append(std::to_string(i))));
         }
       },
       {{"c0", 3}, {"c650", 653}, {"c699", 702}}},
      {"names taken away",
       [&] {
         for (int x = 3; x < 603; x += 2) ASSERT_EQ(DbUnsetName(x), 0);
       },
       {{"c0", 0}, {"c1", 4}, {"c598", 0}, {"c599", 602}}},
      {"names moved between objects, as many as before",
       [&] {
         for (int x = 3; x < 603; x += 3) ASSERT_EQ(DbUnsetName(x), 0);
         for (int x = 3; x < 603; x += 3)
           ASSERT_NO_FATAL_FAILURE(setName(x, std::string("m").append(std::to_string(x))));
       },
       {{"c0", 0}, {"m3", 3}, {"c1", 4}, {"m600", 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& suffix : kAll) std::filesystem::remove("C" + suffix);
    ASSERT_NO_FATAL_FAILURE(MakeNamedBase("C", "c", 600));
    const std::string sum = ReadFile("C.NOM").substr(kSumAt, 8);
    ASSERT_NE(sum, std::string(8, '\0'));
    ASSERT_EQ(Open("C"), 0);
    ASSERT_NO_FATAL_FAILURE(c.session());
    ASSERT_EQ(DbCloseBase(), 0);
    const std::string deb = ReadFile("C.NOM.DEB");
    ASSERT_NE(deb, Files("D").at(".NOM.DEB"));
    std::string nom = ReadFile("C.NOM");
    ASSERT_NE(nom.substr(kSumAt, 8), sum) << "the session left the overflow file as it was";
    nom.replace(kSumAt, 8, sum);
    WriteFile("C.NOM", nom);
    const auto older = Files("C");
    // Another base's overflow file beside the stale sum: refused, the files as they were.
    {
      auto mixed = older;
      mixed[".NOM.DEB"] = d.at(".NOM.DEB");
      PutFiles("C", mixed);
      EXPECT_EQ(Open("C"), DbUntrustedBase);
      EXPECT_EQ(std::string(DbLastError()), MadeBy("C.NOM.DEB"));
      EXPECT_TRUE(Files("C") == mixed) << "the files changed";
      PutFiles("C", older);
    }
    ASSERT_EQ(Open("C"), 0) << DbLastError();
    for (const auto& [name, object] : c.names) {
      int x = -1;
      EXPECT_EQ(DbFindByName(name.c_str(), &x), 0) << name;
      EXPECT_EQ(x, object) << name;
    }
    ASSERT_EQ(DbCloseBase(), 0);
    EXPECT_NE(ReadFile("C.NOM").substr(kSumAt, 8), sum);
    // The sum is this engine's again: another base's overflow file is refused at once.
    auto mixed = Files("C");
    mixed[".NOM.DEB"] = d.at(".NOM.DEB");
    PutFiles("C", mixed);
    EXPECT_EQ(Open("C"), DbUntrustedBase);
    EXPECT_EQ(std::string(DbLastError()), MadeBy("C.NOM.DEB"));
    EXPECT_TRUE(Files("C") == mixed) << "the files changed";
  }
}

// A base whose files carry no identity (laid out as before bases had one) opens as it always
// did, closed cleanly or left open with its journal, and its files share one identity after its
// next clean close, from which on a file of another base beside them is refused.
TEST_F(BelongTest, ABaseWithoutIdentityOpensAndGainsOneAtItsClose) {
  ASSERT_NO_FATAL_FAILURE(MakeBase("B"));
  ASSERT_NO_FATAL_FAILURE(MakeBase("A"));
  const auto other = Files("B");
  auto old = Files("A");
  for (const Place& p : kPlaces) old.at(p.suffix).replace(p.at, 8, std::string(8, '\0'));
  const std::string given = "\x11\x22\x33\x44\x55\x66\x77\x88";
  const std::uint32_t givenTag = journalcraft::Tag(std::string(40, '\0') + given);
  struct Case {
    const char* what;
    bool leftOpen;
    // The identity the journal gives every file, as a close that was giving it leaves it.
    std::string gives;
  };
  const std::vector<Case> cases = {
      {"closed cleanly", false, ""},
      {"left open, with a journal", true, ""},
      {"left open by a close that was giving it one", true, given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = old;
    if (c.leftOpen) {
      // The header marked open, as a session leaves it, and a journal that gives object 3 a
      // first user word; of the old kind (its operations carrying no identity) unless it gives
      // the files theirs.
      files.at(".DIR").replace(24, 4, Word(-1));
      const std::uint32_t tag = c.gives.empty() ? 0 : givenTag;
      std::vector<Entry> entries = {{0, 2 * 92 + 13 * 4, Word(777)}};
      const std::uint32_t fileOf[] = {0, 1, 3, 4, 5};
      for (std::size_t i = 0; !c.gives.empty() && i < kPlaces.size(); ++i)
        entries.push_back({fileOf[i], static_cast<std::int64_t>(kPlaces[i].at), c.gives});
      files[".JNL"] = Operation(1000, {}, tag) + Operation(1001, entries, tag);
    }
    PutFiles("A", files);
    ASSERT_EQ(Open("A"), 0);
    int x = 0;
    EXPECT_EQ(DbFindByName("o3", &x), 0);
    EXPECT_NE(x, 0);
    int attrs[10] = {};
    ASSERT_EQ(DbGetAttrs(3, attrs), 0);
    EXPECT_EQ(attrs[0], c.leftOpen ? 777 : 0);
    ASSERT_EQ(DbCloseBase(), 0);
    const auto gained = Files("A");
    const std::string id = gained.at(".DIR").substr(40, 8);
    EXPECT_NE(id, std::string(8, '\0'));
    if (!c.gives.empty()) {
      EXPECT_EQ(id, c.gives);
    }
    for (const Place& p : kPlaces) EXPECT_EQ(gained.at(p.suffix).substr(p.at, 8), id) << p.suffix;
    ASSERT_EQ(Open("A"), 0);
    ASSERT_EQ(DbCloseBase(), 0);
    EXPECT_EQ(Files("A").at(".DIR").substr(40, 8), id) << "the identity changed again";
    auto mixed = gained;
    mixed.at(".DAT") = other.at(".DAT");
    PutFiles("A", mixed);
    EXPECT_EQ(Open("A"), DbUntrustedBase);
    EXPECT_EQ(std::string(DbLastError()), MadeBy("A.DAT"));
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

namespace {

// Runs body in a child process; its exit status, -1 when it did not exit.
pid_t Start(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

int Status(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void Race(int first, int end);

// The rounds of the race, shared among tests that run beside each other.
constexpr int kRounds = 200;
constexpr int kRaceShards = 4;

class BelongRace : public BelongTest, public ::testing::WithParamInterface<int> {};

// Processes started together open or create one new name, each making an object named after
// itself in the base it got: an open answers 0, 16 or 3 (no base yet), a create 0 or a refusal
// of its own, never 15 (nor a failure of the system); and every object whose calls returned is
// in the base afterwards.
TEST_P(BelongRace, OpensRacingACreateOfTheNameAreInUseNeverUntrusted) {
  // On a file system in memory where one can be mounted: every create syncs.
  const std::filesystem::path fast = dir_ / "fast";
  std::filesystem::create_directory(fast);
  const int shard = GetParam();
  const int status = Status(Start([&] {
    if (MountSmall(fast, "64m")) std::filesystem::current_path(fast);
    Race(shard * kRounds / kRaceShards, (shard + 1) * kRounds / kRaceShards);
    return testing::Test::HasFailure() ? 1 : 0;
  }));
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Rounds, BelongRace, ::testing::Range(0, kRaceShards));

void Race(int first, int end) {
  int sound = 0;
  for (int round = first; round < end; ++round) {
    const std::string name = "r" + std::to_string(round);
    const int processes = 2 + round % 2;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < processes; ++k)
      children.push_back(Start([&, k] {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) return 90;
        DbInit();
        int option = 0, nb = 10, base = 0;
        // The first process creates; the others open, or create once in three rounds.
        const bool create = k == 0 || (round % 3 == 0 && k == 2);
        const int got = create ? DbCreateBase(name.c_str(), &nb, &base)
                               : DbOpenBase(name.c_str(), &option, &nb, &base);
        if (got != 0 && (got == DbUntrustedBase || got == DbSystemFailure)) {
          // Names the process and its reason in the test's output.
          std::fprintf(stderr, "round %d: process %d (%s) got %d: %s\n", round, k,
                       create ? "create" : "open", got, DbLastError());
          return 80 + got;
        }
        if (got != 0) return 60;
        int x = 0, given = 0;
        if (DbNewObject(&x) != 0 || DbSetName(x, ("p" + std::to_string(k)).c_str(), &given) != 0)
          return 91;
        return DbCloseBase() == 0 ? k : 92;
      }));
    close(go[0]);
    close(go[1]);
    std::vector<int> made;
    for (pid_t child : children) {
      const int status = Status(child);
      ASSERT_TRUE(status == 60 || (status >= 0 && status < processes))
          << "round " << round << ": " << status;
      if (status != 60) made.push_back(status);
    }
    if (made.empty()) continue;
    ASSERT_EQ(Open(name.c_str()), 0) << "round " << round;
    for (int k : made) {
      int x = 0;
      EXPECT_EQ(DbFindByName(("p" + std::to_string(k)).c_str(), &x), 0);
      EXPECT_NE(x, 0) << "round " << round << ", process " << k;
    }
    ASSERT_EQ(DbCloseBase(), 0);
    ++sound;
  }
  EXPECT_GT(sound, 0);
}

// A create paused once NAME.DIR is made, before its other files: an open of the name answers
// 16 and changes nothing, and the create then ends whole. The open runs while the create is
// paused, or it looked for NAME.DIR first, found none, and goes on only once the create has
// made it: an open that took the files appearing meanwhile for a damaged base answered 15.
struct Pause {
  int in = -1, out = -1;  // pipe ends: read to go on, write to tell the test it is paused
  bool Wait() {
    char c = 'p';
    const bool ok = write(out, &c, 1) == 1 && read(in, &c, 1) == 1;
    in = -1;
    return ok;
  }
};
Pause createPause, openPause;
DaEvent createPausedAt = DaEvent::Write;
std::string createPausedOn;

int PauseTheCreate(DaEvent event, const std::string& path) {
  if (event == createPausedAt && path == createPausedOn && createPause.in >= 0 &&
      !createPause.Wait())
    return EIO;
  return 0;
}

void PauseTheOpen(const std::string& path, bool exists) {
  if (path == "B.DIR" && !exists && openPause.in >= 0) openPause.Wait();
}

// The test's pipes to one child: closed on every way out, so that a child paused by a test that
// failed reads the end of its pipe and ends.
struct Channel {
  int paused[2] = {-1, -1}, resume[2] = {-1, -1};
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() { Close(); }
  bool Make() { return pipe(paused) == 0 && pipe(resume) == 0; }
  void Close() {
    for (int* fd : {&paused[0], &paused[1], &resume[0], &resume[1]})
      if (*fd >= 0) close(std::exchange(*fd, -1));
  }
  bool Paused() const {
    char c;
    return read(paused[0], &c, 1) == 1;
  }
  bool Resume() const { return write(resume[1], "r", 1) == 1; }
};

// In a child: its own ends of mine, every end of other closed.
Pause ChildEnds(Channel& mine, Channel& other) {
  const Pause pause{std::exchange(mine.resume[0], -1), std::exchange(mine.paused[1], -1)};
  mine.Close();
  other.Close();
  return pause;
}

TEST_F(BelongTest, AnOpenWhileACreateIsPausedIsInUse) {
  struct Row {
    const char* what;
    DaEvent at;
    const char* on;
    bool openLooksFirst;
  };
  const Row rows[] = {
      {"paused writing NAME.DIR's header, open after", DaEvent::Write, "B.DIR", false},
      {"paused writing NAME.DIR's header, open looked first", DaEvent::Write, "B.DIR", true},
      {"paused making NAME.NOM, open looked first", DaEvent::Create, "B.NOM", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
    std::filesystem::remove("B.NEW");
    Channel create, open;
    ASSERT_TRUE(create.Make() && open.Make());
    pid_t opener = -1;
    if (row.openLooksFirst) {
      opener = Start([&] {
        openPause = ChildEnds(open, create);
        DaSetLookHook(PauseTheOpen);
        return Open("B");
      });
      ASSERT_TRUE(open.Paused());
    }
    const pid_t creator = Start([&] {
      DbInit();
      createPause = ChildEnds(create, open);
      createPausedAt = row.at;
      createPausedOn = row.on;
      DaSetHook(PauseTheCreate);
      int nb = 10, base = 0;
      if (DbCreateBase("B", &nb, &base) != 0) return 1;
      int x = 0, given = 0;
      if (DbNewObject(&x) != 0 || DbSetName(x, "made", &given) != 0) return 2;
      return DbCloseBase() == 0 ? 0 : 3;
    });
    ASSERT_TRUE(create.Paused());
    ASSERT_TRUE(std::filesystem::exists("B.DIR"));
    if (row.openLooksFirst) {
      ASSERT_TRUE(open.Resume());
      EXPECT_EQ(Status(opener), DbBaseInUse);
    } else {
      EXPECT_EQ(Open("B"), DbBaseInUse);
    }
    ASSERT_TRUE(create.Resume());
    EXPECT_EQ(Status(creator), 0);
    ASSERT_EQ(Open("B"), 0);
    int x = 0;
    EXPECT_EQ(DbFindByName("made", &x), 0);
    EXPECT_NE(x, 0);
    ASSERT_EQ(DbCloseBase(), 0);
  }
}

// Paused once NAME.DIR's lock is taken: the open's look for it comes first, then its lock.
void PauseTheLockedOpen(const std::string& path, bool exists) {
  static int found = 0;
  if (path == "B.DIR" && exists && ++found == 2 && openPause.in >= 0) openPause.Wait();
}

// A create refused because an open holds NAME.DIR's lock takes its files back while that open,
// or another that took the lock after it, is looking at them: the open, once the create's mark
// is gone, finds the set without its NAME.DIR. That is no base, not a damaged one.
TEST_F(BelongTest, AnOpenHoldingTheLockOfARefusedCreateFindsNoBase) {
  for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
  std::filesystem::remove("B.NEW");
  Channel create, open;
  ASSERT_TRUE(create.Make() && open.Make());
  const pid_t creator = Start([&] {
    DbInit();
    createPause = ChildEnds(create, open);
    createPausedAt = DaEvent::Write;
    createPausedOn = "B.DIR";
    DaSetHook(PauseTheCreate);
    int nb = 10, base = 0;
    return DbCreateBase("B", &nb, &base);
  });
  ASSERT_TRUE(create.Paused());
  // The open takes NAME.DIR's lock, which the create has not taken yet, and pauses before it
  // looks for the create's mark.
  const pid_t opener = Start([&] {
    openPause = ChildEnds(open, create);
    DaSetLookHook(PauseTheLockedOpen);
    return Open("B");
  });
  ASSERT_TRUE(open.Paused());
  ASSERT_TRUE(create.Resume());
  EXPECT_EQ(Status(creator), DbBaseInUse);
  EXPECT_FALSE(std::filesystem::exists("B.NEW"));
  ASSERT_TRUE(open.Resume());
  const int opened = Status(opener);
  EXPECT_NE(opened, DbUntrustedBase);
  EXPECT_EQ(opened, Open("B"));
  for (const std::string& suffix : kAll) EXPECT_FALSE(std::filesystem::exists("B" + suffix));
}

}  // namespace

}  // namespace kernel_belong_test
}  // namespace
