// A disk that fills up under a kept base: every change whose call returned is kept, and nothing
// of a change that failed, whether the failure came at the change itself, a flush, a checkpoint
// or the close, and whether room is made at once or only after the process ended.
#include "objbase/da.h"
#include "tests/objbase/kernel_fixture.h"
#include "tests/objbase/small_mount.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {
namespace kernel_fulldisk_test {

namespace {

const std::vector<std::string> kAll = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT",
                                       ".REL", ".JNL", ".JNM",     ".NEW"};

// Runs body in a child process and returns its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What a session's calls answered for object i: its number (0 when DbNewObject failed),
// whether its name was taken, and the words (of value i) of its last DbPutData that returned.
struct Made {
  int object = 0;
  bool named = false;
  int words = 0;
};

int WordsOf(int i) { return i % 5 * 150 + 300; }

bool Put(Made& m, int i, int words) {
  std::vector<int> data(static_cast<std::size_t>(words), i);
  if (DbPutData(m.object, words, data.data()) != 0) return false;
  m.words = words;
  return true;
}

// Object i as one user makes it: a number, a name, words.
Made MakeObject(int i) {
  Made m;
  if (DbNewObject(&m.object) != 0) {
    m.object = 0;
    return m;
  }
  int given = 0;
  m.named = DbSetName(m.object, ("o" + std::to_string(i)).c_str(), &given) == 0;
  Put(m, i, WordsOf(i));
  return m;
}

bool Whole(const Made& m, int i) { return m.object != 0 && m.named && m.words == WordsOf(i); }

// The base B, opened afresh, holds what the calls that returned made, and nothing else: one
// failure, as a text, or "".
std::string CheckBase(const std::vector<Made>& made) {
  DbInit();
  int option = 0, nb = 0, base = 0;
  if (int opened = DbOpenBase("B", &option, &nb, &base); opened != 0)
    return "open gives " + std::to_string(opened) + " (" + DbLastError() + ")";
  int objects = 0, direction = 0, object = 0;
  for (DbScan(&direction, &object), direction = 1; object != 0; DbScan(&direction, &object))
    ++objects;
  const auto returned =
      std::count_if(made.begin(), made.end(), [](const Made& m) { return m.object != 0; });
  std::string wrong;
  if (objects != returned)
    wrong = std::to_string(objects) + " objects for " + std::to_string(returned) + " made";
  for (std::size_t i = 0; wrong.empty() && i < made.size(); ++i) {
    const Made& m = made[i];
    int found = 0;
    DbFindByName(("o" + std::to_string(i)).c_str(), &found);
    if (found != (m.named ? m.object : 0)) {
      wrong = "o" + std::to_string(i) + " names " + std::to_string(found);
      break;
    }
    if (m.object == 0) continue;
    const std::vector<int> want(static_cast<std::size_t>(m.words), static_cast<int>(i));
    std::vector<int> data(want.size() + 1, -1);
    int read = 0;
    DbGetData(m.object, 1, static_cast<int>(data.size()), &read, data.data());
    data.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(data.size()))));
    if (data != want)
      wrong = "object " + std::to_string(m.object) + " holds " + std::to_string(read) +
              " words for " + std::to_string(m.words);
  }
  if (DbCloseBase() != 0 && wrong.empty()) wrong = "close fails";
  return wrong;
}

class FullDiskTest : public KernelTest {};

// A kept base filled until the disk refuses a change, on a small file system with another
// file taking room. Then the file system is made larger and the session goes on to its close;
// or the other file is removed, which may leave too little room for what the journal holds
// (the flush and the close then fail and say so); or the process ends after a close refused
// too. Every object whose calls returned is there, and nothing of the change that failed.
TEST_F(FullDiskTest, AChangeRefusedByAFullDiskCostsNothingThatReturned) {
  const std::filesystem::path small = dir_ / "small";
  std::filesystem::create_directory(small);
  enum class Room { Grown, FileRemoved, AfterTheProcess };
  for (const Room room : {Room::Grown, Room::FileRemoved, Room::AfterTheProcess}) {
    SCOPED_TRACE("room " + std::to_string(static_cast<int>(room)));
    const int status = InChild([&] {
      if (!MountSmall(small, "6m")) return 77;
      std::filesystem::current_path(small);
      {
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(2000000, 'f');
        if (!filler.write(block.data(), static_cast<std::streamsize>(block.size()))) return 5;
      }
      int nb = 10, base = 0;
      if (DbCreateBase("B", &nb, &base) != 0) return 6;
      std::vector<Made> made;
      bool refused = false;
      for (int i = 0; !refused && i < 20000; ++i) {
        made.push_back(MakeObject(i));
        refused = !Whole(made.back(), i);
      }
      if (!refused) return 7;
      if (room == Room::AfterTheProcess) {
        const bool flushed = DbFlush() == 0;
        if (DbCloseBase() == 0 && flushed) return 8;
        DbInit();
      } else if (room == Room::Grown) {
        if (mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT, "size=32m") != 0) return 11;
        const int more = static_cast<int>(made.size()) + 50;
        for (int i = static_cast<int>(made.size()); i < more; ++i) made.push_back(MakeObject(i));
        if (!Whole(made.back(), more - 1) || DbFlush() != 0 || DbCloseBase() != 0) return 9;
      } else {
        std::filesystem::remove("filler");
        const bool flushed = DbFlush() == 0;
        if (!(DbCloseBase() == 0 && flushed) && DbLastErrorNumber() != ENOSPC) return 9;
      }
      // The files, copied where there is room.
      for (const std::string& suffix : kAll)
        if (std::filesystem::exists("B" + suffix))
          std::filesystem::copy_file("B" + suffix, dir_ / ("B" + suffix),
                                     std::filesystem::copy_options::overwrite_existing);
      std::filesystem::current_path(dir_);
      const std::string wrong = CheckBase(made);
      if (!wrong.empty()) {
        std::fprintf(stderr, "after %zu objects: %s\n", made.size(), wrong.c_str());
        return 10;
      }
      return 0;
    });
    if (status == 77) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(status, 0);
  }
}

// The hook's count of writes, syncs and changes of size, and the step refused: that one, or
// from there on when onward.
int count = 0, at = 0;
bool onward = false;

int Refuse(DaEvent event, const std::string&) {
  if (event == DaEvent::Remove) return 0;
  ++count;
  return count == at || (onward && at > 0 && count > at) ? ENOSPC : 0;
}

// Objects 20.. made in a session: some, a flush, then bigObjects given bigWords words for a
// while (with many, past the journal's mapped room and its bound, so that changes write the
// journal file and start checkpoints), the close. bigFrom: the count when they start. Refused
// from a step on, the session stops at its first failure.
void Session(std::vector<Made>& made, int bigWords, int bigObjects, int& bigFrom) {
  int option = 0, nb = 0, base = 0;
  if (DbOpenBase("B", &option, &nb, &base) != 0) return;
  bool going = true;
  for (int i = 20; going && i < 40; ++i) {
    made.push_back(MakeObject(i));
    going = !onward || Whole(made.back(), i);
  }
  going = going && (DbFlush() == 0 || !onward);
  bigFrom = count;
  for (int i = 40; going && i < 40 + bigObjects; ++i) {
    made.push_back(MakeObject(i));
    if (made.back().object == 0) continue;
    going =
        Whole(made.back(), i) && Put(made.back(), i, bigWords) && Put(made.back(), i, WordsOf(i));
    going = going || !onward;
  }
  DbCloseBase();
}

// The disk refuses one write, sync or change of size of a session in turn (a change, a
// flush, a checkpoint, the close), either once, or from there to the end of the process. The
// session goes on with the calls after it; then, with room, the base opens and holds every
// change whose call returned, and nothing else. Every step of a session whose words stay
// few; the steps of the many words, where the journal passes its bounds, refused once. The
// steps are dealt to kShards tests by their number, so that every step is tried in one of them.
constexpr int kShards = 8;

class SessionRefusedTest : public FullDiskTest, public testing::WithParamInterface<int> {
 protected:
  void RefuseEachStep(int bigWords, int bigObjects, bool bigOnly) {
    const int shard = GetParam();
    Create();
    std::vector<Made> first;
    for (int i = 0; i < 20; ++i) first.push_back(MakeObject(i));
    ASSERT_EQ(DbCloseBase(), 0);
    std::map<std::string, std::string> closed;
    for (const std::string& suffix : kAll)
      if (std::filesystem::exists("B" + suffix)) {
        std::ifstream in("B" + suffix, std::ios::binary);
        closed[suffix] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    auto putClosed = [&] {
      for (const std::string& suffix : kAll) std::filesystem::remove("B" + suffix);
      for (const auto& [suffix, bytes] : closed) {
        std::ofstream out("B" + suffix, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
    };
    DaSetHook(Refuse);
    // On a file system in memory where one can be mounted: the trials sync often.
    const std::filesystem::path fast = dir_ / "fast";
    std::filesystem::create_directory(fast);
    const int status = InChild([&] {
      if (MountSmall(fast, "256m")) std::filesystem::current_path(fast);
      putClosed();
      count = at = 0;
      int bigFrom = 0;
      {
        std::vector<Made> made;
        DbInit();
        Session(made, bigWords, bigObjects, bigFrom);
      }
      const int steps = count;
      if (steps < 10) return 2;
      // A disk that stays full past the journal's bounds fails as it does before them.
      for (const bool full : {false, true}) {
        if (full && bigOnly) continue;
        for (int step = bigOnly ? bigFrom + 1 : 1; step <= steps; ++step) {
          if (step % kShards != shard) continue;
          putClosed();
          const int trial = InChild([&] {
            std::vector<Made> made = first;
            DbInit();
            count = 0;
            at = step;
            onward = full;
            int unused = 0;
            Session(made, bigWords, bigObjects, unused);
            at = 0;
            const std::string wrong = CheckBase(made);
            if (!wrong.empty()) std::fprintf(stderr, "%s\n", wrong.c_str());
            return wrong.empty() ? 0 : 1;
          });
          if (trial != 0) {
            std::fprintf(stderr, "%s step %d of %d\n", full ? "refused from" : "refused at", step,
                         steps);
            return 1;
          }
        }
      }
      return 0;
    });
    EXPECT_EQ(status, 0);
    DaSetHook(nullptr);
  }
};

TEST_P(SessionRefusedTest, EachStepOfASessionWhoseJournalStaysSmall) {
  RefuseEachStep(400, 6, false);
}

TEST_P(SessionRefusedTest, EachStepOfChangesPastTheJournalsBounds) {
  RefuseEachStep(440000, 5, true);
}

INSTANTIATE_TEST_SUITE_P(Shard, SessionRefusedTest, testing::Range(0, kShards));

}  // namespace

}  // namespace kernel_fulldisk_test
}  // namespace
