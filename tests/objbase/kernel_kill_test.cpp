// A kept base killed at random moments: a child process runs a random write workload with
// flushes and is sent SIGKILL; the parent reopens the base and checks that it opens, that
// everything flushed before the kill reads back, and that a full check of the files' links
// finds nothing. After a flush the workload only adds to what was flushed (links, children,
// class members), so the flushed state stays readable whatever came after it.
// NORVA_KILL_TRIALS sets the number of kills (scripts/objbase_kill.sh runs long series).
#include "objbase/check.h"
#include "tests/objbase/kernel_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace kernel_kill_test {

namespace {

struct Obj {
  std::string name;
  int classCode = 0;
  int parent = 0;
  std::vector<int> children;
  std::vector<std::pair<int, int>> relations;  // kind, other
  std::vector<int> data;
  std::vector<int> attrs = std::vector<int>(10, 0);
  bool young = true;  // created since the last flush
};

using Model = std::map<int, Obj>;

std::string Serialize(const Model& m) {
  std::ostringstream out;
  for (const auto& [x, o] : m) {
    out << "O " << x << ' ' << (o.name.empty() ? "-" : o.name) << ' ' << o.classCode << ' '
        << o.parent << ' ' << o.children.size();
    for (int c : o.children) out << ' ' << c;
    out << ' ' << o.relations.size();
    for (auto [k, y] : o.relations) out << ' ' << k << ' ' << y;
    out << ' ' << o.data.size();
    for (int d : o.data) out << ' ' << d;
    for (int a : o.attrs) out << ' ' << a;
    out << '\n';
  }
  out << "END\n";
  return out.str();
}

Model Parse(const std::string& text) {
  Model m;
  std::istringstream in(text);
  std::string tag;
  while (in >> tag && tag == "O") {
    int x = 0;
    std::size_t n = 0;
    Obj o;
    in >> x >> o.name >> o.classCode >> o.parent >> n;
    if (o.name == "-") o.name.clear();
    o.children.resize(n);
    for (int& c : o.children) in >> c;
    in >> n;
    o.relations.resize(n);
    for (auto& [k, y] : o.relations) in >> k >> y;
    in >> n;
    o.data.resize(n);
    for (int& d : o.data) in >> d;
    for (int& a : o.attrs) in >> a;
    m[x] = o;
  }
  return m;
}

void WriteAll(int fd, const std::string& s) {
  for (std::size_t done = 0; done < s.size();) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) _exit(9);
    done += static_cast<std::size_t>(n);
  }
}

// The child: creates a kept base and changes it until it is killed, sending the model after
// every flush. With a pause pipe pair it also sends the model every fifty steps and
// waits for a byte on go before going on.
[[noreturn]] void Workload(unsigned seed, int out, int pause = -1, int go = -1) {
  std::mt19937 rng(seed);
  DbInit();
  int nb = 10, base = 0;
  if (DbCreateBase("B", &nb, &base) != 0 || DbFlush() != 0) _exit(2);
  Model m;
  WriteAll(out, Serialize(m));
  std::map<int, std::vector<int>> classes;
  int names = 0;
  auto pick = [&](bool youngOnly) {
    std::vector<int> xs;
    for (auto& [x, o] : m)
      if (!youngOnly || o.young) xs.push_back(x);
    return xs.empty() ? 0 : xs[rng() % xs.size()];
  };
  auto isAncestorOrSelf = [&](int a, int x) {
    for (int at = a; at != 0; at = m.at(at).parent)
      if (at == x) return true;
    return false;
  };
  auto removeObject = [&](int x) {
    Obj& o = m.at(x);
    if (o.classCode != 0) {
      auto& v = classes[o.classCode];
      v.erase(std::find(v.begin(), v.end(), x));
    }
    for (auto [k, y] : o.relations) {
      auto& r = m.at(y).relations;
      r.erase(std::find(r.begin(), r.end(), std::make_pair(k, x)));
    }
    if (o.parent != 0) {
      auto& s = m.at(o.parent).children;
      s.erase(std::find(s.begin(), s.end(), x));
    }
    m.erase(x);
  };
  for (int step = 0;; ++step) {
    if (pause >= 0 && step % 50 == 0) {
      WriteAll(pause, Serialize(m));
      char byte = 0;
      if (read(go, &byte, 1) != 1) _exit(0);
    }
    const int op = static_cast<int>(rng() % 100);
    const int x = pick(true);
    if (m.size() < 5 || op < 18 || x == 0) {
      int n = 0;
      if (DbNewObject(&n) != 0) _exit(3);
      m[n];
    } else if (op < 32) {
      if (!m.at(x).name.empty()) continue;
      std::string name = "n" + std::to_string(++names) + std::string(rng() % 60, 'x');
      int given = 0;
      if (DbSetName(x, name.c_str(), &given) != 0 || given != 1) _exit(4);
      m.at(x).name = name;
    } else if (op < 40) {
      if (m.at(x).classCode != 0) continue;
      int c = 1 + static_cast<int>(rng() % 5);
      if (DbSetClass(x, c) != 0) _exit(5);
      m.at(x).classCode = c;
      classes[c].push_back(x);
    } else if (op < 50) {
      int p = pick(false);
      if (m.at(x).parent != 0 || isAncestorOrSelf(p, x)) continue;
      if (DbAttachChild(p, x) != 0) _exit(6);
      m.at(x).parent = p;
      m.at(p).children.push_back(x);
    } else if (op < 72) {
      // Links to the first objects make long relation lists that move as they grow.
      int y = rng() % 3 == 0 ? m.begin()->first : pick(false);
      int a = rng() % 2 == 0 ? x : pick(false);
      int kind = 1 + static_cast<int>(rng() % 4);
      if (a == y) continue;
      if (DbLink(a, kind, y) != 0) _exit(7);
      m.at(a).relations.emplace_back(kind, y);
      m.at(y).relations.emplace_back(kind, a);
    } else if (op < 82) {
      if (!m.at(x).data.empty() && m.at(x).young == false) continue;
      int size =
          rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 2500) : 1 + static_cast<int>(rng() % 20);
      std::vector<int> words(static_cast<std::size_t>(size));
      for (int& w : words) w = static_cast<int>(rng() % 1000000);
      if (DbPutData(x, size, words.data()) != 0) _exit(8);
      m.at(x).data = words;
    } else if (op < 86) {
      std::vector<int> attrs(10);
      for (int& w : attrs) w = static_cast<int>(rng() % 1000000);
      if (DbPutAttrs(x, attrs.data()) != 0) _exit(10);
      attrs[8] = 0;
      m.at(x).attrs = attrs;
    } else if (op < 93) {
      if (!m.at(x).children.empty()) continue;
      if (DbDeleteObject(x) != 0) _exit(11);
      removeObject(x);
    } else if (op < 95) {
      // A young object's descendants are all young.
      std::vector<int> order{x};
      for (std::size_t i = 0; i < order.size(); ++i)
        for (int c : m.at(order[i]).children) order.push_back(c);
      if (DbDeleteTree(x) != 0) _exit(12);
      for (auto it = order.rbegin(); it != order.rend(); ++it) removeObject(*it);
    } else {
      if (DbFlush() != 0) _exit(13);
      for (auto& [n, o] : m) o.young = false;
      WriteAll(out, Serialize(m));
    }
  }
}

// Every fact of the flushed model holds in the reopened base.
void CheckFlushed(const Model& flushed) {
  for (const auto& [x, o] : flushed) {
    char name[81];
    ASSERT_EQ(DbGetName(x, name), 0) << x;
    EXPECT_EQ(std::string(name), o.name) << x;
    if (!o.name.empty()) {
      int found = 0;
      ASSERT_EQ(DbFindByName(o.name.c_str(), &found), 0);
      EXPECT_EQ(found, x);
    }
    int c = -1;
    ASSERT_EQ(DbGetClass(x, &c), 0);
    EXPECT_EQ(c, o.classCode) << x;
    std::vector<int> attrs(10);
    ASSERT_EQ(DbGetAttrs(x, attrs.data()), 0);
    for (int i = 0; i < 10; ++i) {
      if (i != 8) {
        EXPECT_EQ(attrs[static_cast<std::size_t>(i)], o.attrs[static_cast<std::size_t>(i)]) << x;
      }
    }
    if (!o.data.empty()) {
      std::vector<int> data(o.data.size());
      int read = 0;
      ASSERT_EQ(DbGetData(x, 1, static_cast<int>(data.size()), &read, data.data()), 0) << x;
      EXPECT_EQ(data, o.data) << x;
    }
    for (std::size_t i = 0; i < o.children.size(); ++i) {
      int p = x, index = static_cast<int>(i) + 1, child = -1;
      ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
      EXPECT_EQ(child, o.children[i]) << x << " child " << i;
    }
    std::vector<std::pair<int, int>> now;
    std::vector<int> others(4000), kinds(4000);
    for (int first = 1;; first += 4000) {
      int count = 0;
      ASSERT_EQ(DbRelatedList(x, first, 4000, &count, others.data(), kinds.data()), 0) << x;
      for (int i = 0; i < count; ++i)
        now.emplace_back(kinds[static_cast<std::size_t>(i)], others[static_cast<std::size_t>(i)]);
      if (count < 4000) break;
    }
    std::vector<std::pair<int, int>> want = o.relations;
    std::sort(now.begin(), now.end());
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(std::includes(now.begin(), now.end(), want.begin(), want.end()))
        << "relations of " << x;
  }
}

// The model the workload sends next on fd: the text up to its END line.
Model ReceiveModel(int fd) {
  std::string text;
  char buffer[65536];
  while (text.size() < 4 || text.compare(text.size() - 4, 4, "END\n") != 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return Parse(text);
}

int Trials() {
  const char* n = std::getenv("NORVA_KILL_TRIALS");
  return n != nullptr ? std::max(1, std::atoi(n)) : 12;
}

class KillTest : public KernelTest {};

TEST_F(KillTest, FlushedDataSurvivesKillsAndTheFilesCheckSound) {
  const int trials = Trials();
  int failures = 0, repaired = 0;
  std::mt19937 rng(20261216);
  for (int trial = 0; trial < trials; ++trial) {
    for (const char* suffix :
         {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL", ".JNL", ".JNM"})
      std::filesystem::remove(std::string("B") + suffix);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const unsigned seed = static_cast<unsigned>(rng());
    const int delayMs = static_cast<int>(rng() % 400);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Workload(seed, fds[1]);
    }
    close(fds[1]);
    // The delay runs from the first flush, the empty base's: every kill then hits a base that
    // has something flushed.
    std::string received;
    timespec start{};
    bool firstFlush = false, killed = false;
    for (;;) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long elapsed =
          (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (firstFlush && !killed && elapsed >= delayMs) {
        kill(child, SIGKILL);
        killed = true;
      }
      pollfd p{fds[0], POLLIN, 0};
      poll(&p, 1, killed || !firstFlush ? 1000 : static_cast<int>(delayMs - elapsed));
      if ((p.revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
      if (!firstFlush && received.find("END\n") != std::string::npos) {
        firstFlush = true;
        clock_gettime(CLOCK_MONOTONIC, &start);
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << " workload ended with " << status;
    // The last whole model sent.
    const std::size_t end = received.rfind("END\n");
    ASSERT_NE(end, std::string::npos) << "trial " << trial << ": the base was never flushed";
    const std::size_t previous = end == 0 ? std::string::npos : received.rfind("END\n", end - 1);
    const std::size_t begin = previous == std::string::npos ? 0 : previous + 4;
    const Model flushed = Parse(received.substr(begin, end - begin));
    // The files as the kill left them, kept beside the test when the trial fails: the reopen
    // changes them.
    const std::string keep = (old_ / ("objbase-killed-" + std::to_string(trial))).string();
    std::filesystem::create_directory(keep);
    for (const char* suffix :
         {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL", ".JNL", ".JNM"}) {
      const std::string file = std::string("B") + suffix;
      if (std::filesystem::exists(file)) std::filesystem::copy_file(file, keep + "/" + file);
    }
    std::ofstream(keep + "/flushed.txt") << Serialize(flushed);
    const int failuresBefore = failures;
    DbInit();
    int option = 0, nb = 0, base = 0;
    const int opened = DbOpenBase("B", &option, &nb, &base);
    EXPECT_EQ(opened, 0) << "trial " << trial << " seed " << seed << ", files kept in " << keep;
    if (opened != 0) {
      ++failures;
      continue;
    }
    repaired += DbBaseRepaired();
    std::vector<std::string> problems;
    const int faults = BaseCheck(&problems);
    EXPECT_EQ(faults, 0) << "trial " << trial << " seed " << seed << ": "
                         << (problems.empty() ? "" : problems.front());
    const bool before = HasFailure();
    CheckFlushed(flushed);
    if (faults != 0 || HasFailure() != before) ++failures;
    EXPECT_EQ(DbCloseBase(), 0);
    if (failures == failuresBefore) std::filesystem::remove_all(keep);
  }
  std::printf("kill trials %d, failures %d, opened repaired %d\n", trials, failures, repaired);
  EXPECT_EQ(failures, 0);
}

// A copy of the files taken between two operations is what a kill there leaves: each must
// open, pass the check and read back every change made so far, not only what was flushed.
// Taken every few operations of long workloads, this finds states that a kill at a random
// moment meets once in thousands of trials. Each workload's steps are dealt to kStepShards
// tests by their number: every step is checked in one of them. Test k runs workload k / 2.
constexpr unsigned kSeeds[] = {1856413664u, 7u};
constexpr int kStepShards = 2;

class KillStepsTest : public KernelTest, public testing::WithParamInterface<int> {};

TEST_P(KillStepsTest, EveryOperationLeavesFilesThatReopenWithAllItsChanges) {
  const unsigned seed = kSeeds[GetParam() / kStepShards];
  const int shard = GetParam() % kStepShards;
  for (const char* suffix :
       {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL", ".JNL", ".JNM"})
    std::filesystem::remove(std::string("B") + suffix);
  int models[2], go[2];
  ASSERT_EQ(pipe(models), 0);
  ASSERT_EQ(pipe(go), 0);
  const int devNull = open("/dev/null", O_WRONLY);
  ASSERT_GE(devNull, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(models[0]);
    close(go[1]);
    Workload(seed, devNull, models[1], go[0]);
  }
  close(devNull);
  close(models[1]);
  close(go[0]);
  // The copies are opened and closed at every step: in memory where the system offers it,
  // so that the syncs of each close cost nothing.
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path snap =
      (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : here) /
      ("norva_kill_snap_" + std::to_string(getpid()));
  for (int step = 0; step < 60 && !HasFailure(); ++step) {
    const Model now = ReceiveModel(models[0]);
    if (step % kStepShards != shard) {
      ASSERT_EQ(write(go[1], "g", 1), 1);
      continue;
    }
    std::filesystem::remove_all(snap);
    std::filesystem::create_directory(snap);
    for (const char* suffix :
         {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL", ".JNL", ".JNM"}) {
      const std::string file = std::string("B") + suffix;
      if (std::filesystem::exists(file)) std::filesystem::copy_file(file, snap / file);
    }
    std::filesystem::current_path(snap);
    DbInit();
    int option = 0, nb = 0, base = 0;
    EXPECT_EQ(DbOpenBase("B", &option, &nb, &base), 0) << "seed " << seed << " step " << step;
    if (!HasFailure()) {
      std::vector<std::string> problems;
      EXPECT_EQ(BaseCheck(&problems), 0)
          << "seed " << seed << " step " << step << ": " << problems.front();
      CheckFlushed(now);
      EXPECT_EQ(DbCloseBase(), 0);
    }
    std::filesystem::current_path(here);
    ASSERT_EQ(write(go[1], "g", 1), 1);
  }
  std::filesystem::remove_all(snap);
  close(go[1]);
  close(models[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

INSTANTIATE_TEST_SUITE_P(SeedAndShard, KillStepsTest, testing::Range(0, 2 * kStepShards));

// A process that ends without closing its base, as a killed one does: objects "F<from>" up to
// "F<to - 1>" made, the first flushed ones up to "F<flushed - 1>". create: a new base.
void EndWithoutClose(bool create, int from, int flushed, int to) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DbInit();
    int nb = 10, base = 0, option = 0;
    if ((create ? DbCreateBase("B", &nb, &base) : DbOpenBase("B", &option, &nb, &base)) != 0)
      _exit(2);
    for (int i = from; i < to; ++i) {
      int object = 0, given = 0;
      if (DbNewObject(&object) != 0 ||
          DbSetName(object, ("F" + std::to_string(i)).c_str(), &given) != 0)
        _exit(3);
      if (i + 1 == flushed && DbFlush() != 0) _exit(4);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

std::string ReadFile(const char* name) {
  std::string bytes;
  if (FILE* f = std::fopen(name, "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  return bytes;
}

void WriteFile(const char* name, const std::string& bytes) {
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// Opens B and tells which of the objects "F<from>" up to "F<to - 1>" it finds; the files must
// check sound.
std::vector<bool> Found(int from, int to) {
  std::vector<bool> found;
  DbInit();
  int option = 0, nb = 0, base = 0;
  EXPECT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
  std::vector<std::string> problems;
  EXPECT_EQ(BaseCheck(&problems), 0) << (problems.empty() ? "" : problems.front());
  for (int i = from; i < to; ++i) {
    int object = 0;
    found.push_back(DbFindByName(("F" + std::to_string(i)).c_str(), &object) == 0 && object > 0);
  }
  EXPECT_EQ(DbCloseBase(), 0);
  return found;
}

// The operations after the last flush live in the journal's mapped file, which a killed process
// leaves whole but which is never synced: after a power loss it may hold nothing of them, or
// pages from an earlier run. The journal file, synced at every flush, decides.
TEST_F(KillTest, TheMappedJournalAddsOnlyOperationsOfItsOwnRun) {
  const std::vector<bool> all(20, true);
  std::vector<bool> flushedOnly(20, false);
  std::fill(flushedOnly.begin(), flushedOnly.begin() + 5, true);
  // Killed: everything done before the end reads back.
  ASSERT_NO_FATAL_FAILURE(EndWithoutClose(true, 0, 5, 20));
  const std::string earlierRun = ReadFile("B.JNM");
  EXPECT_EQ(Found(0, 20), all);
  // The mapped file lost: what was flushed reads back.
  ASSERT_NO_FATAL_FAILURE(EndWithoutClose(false, 100, 105, 120));
  WriteFile("B.JNM", std::string(earlierRun.size(), '\0'));
  EXPECT_EQ(Found(100, 120), flushedOnly);
  EXPECT_EQ(Found(0, 20), all);
  // The mapped file of an earlier run, with more operations than this run's journal: not taken.
  ASSERT_NO_FATAL_FAILURE(EndWithoutClose(false, 200, 205, 206));
  WriteFile("B.JNM", earlierRun);
  std::vector<bool> thisRun(6, true);
  thisRun[5] = false;
  EXPECT_EQ(Found(200, 206), thisRun);
  EXPECT_EQ(Found(0, 20), all);
}

}  // namespace

}  // namespace kernel_kill_test
}  // namespace
