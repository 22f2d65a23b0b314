// Object base against SQLite on the translator's work-base pattern: per object a new object,
// a name "EXT01;FEA;Objet_<i>", a class, a parent (fan-out 10), user words, an 8-word data
// block, a link to the previous object and one to one of 50 hubs; then close, reopen, find
// every name in random order and walk children, relations and classes. Four modes, run in
// turn three times: a work base against SQLite without journal; a kept base flushed every
// 1,000 objects against SQLite in WAL mode with synchronous=FULL and a commit at each flush;
// and a work base bounded to 16 MiB (as the translator makes its own), which a reopen would
// unbind, so that it is flushed and read in the session that filled it. SQLite gets one INSERT
// with every column per object, prepared statements, indexes, a page cache as large as the
// memory the kernel may hold, and reads all in one transaction, as the kernel reads without
// any. Each side runs in a process of its own. After the runs of each size, the spread of the
// ratios of finds, walks and close+open, and of the bounded base's finds over the work base's
// when both modes ran. The durable mode runs the kept base against SQLite committing each
// object (WAL, synchronous=NORMAL): both then keep every object whose calls returned. Each run
// reports the peak resident size of each side's process.
// Usage: bench_objbase_kernel [work|kept|durable|bounded ...] [N ...] (default work and kept,
// sizes 10000 100000 1000000); run in a scratch dir.
#include "objbase/base.h"
#include "objbase/db.h"
#include "objbase/dir.h"
#include "objbase/pagefile.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

constexpr int kHubs = 50;
constexpr int kFanOut = 10;
constexpr int kClasses = 9;
constexpr int kFlushEvery = 1000;
constexpr int kNb = 10;
constexpr int kBoundMiB = 16;

// Durable: the kept base as in Kept, against SQLite committing each object in WAL mode with
// synchronous=NORMAL, so that on both sides every object whose calls returned outlives the
// process, and neither syncs at each object.
enum class Mode { Work, Kept, Bounded, Durable };
constexpr int kModes = 4;

const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Kept: return "kept";
    case Mode::Bounded: return "bounded";
    case Mode::Durable: return "durable";
    case Mode::Work: break;
  }
  return "work";
}

bool KeptMode(Mode m) { return m == Mode::Kept || m == Mode::Durable; }

// The most the kernel holds in memory, in both modes: pages of its three page files, records
// of NAME.DIR, NAME.NOM and NAME.NOM.DEB, and the blocks of NAME.DIR kept for reading ahead.
long long KernelCacheKiB(Mode mode) {
  if (mode == Mode::Bounded) return kBoundMiB * 1024LL;
  const long long dirRecord = (DirFixedWords + kNb) * 4;
  long long dir = 1LL * DirKeptBlocks * DirBlockRecords * dirRecord / 1024;
  long long records = 1LL * BaseHeldRecords * (dirRecord + 84 + 12) / 1024;
  return dir + records + 3LL * PageFileHeldPages * 4;
}

struct Times {
  double create = 0, hub = 0, close = 0, reopen = 0, find = 0, children = 0, relations = 0;
  double classes = 0;
  long peakKiB = 0;  // the process's peak resident size
};

std::string Name(int i) { return "EXT01;FEA;Objet_" + std::to_string(i); }

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

void RemoveBase(const std::string& base) {
  for (const char* s : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL", ".JNL", ".JNM"})
    unlink((base + s).c_str());
}

Times RunKernel(int n, const std::vector<int>& order, Mode mode) {
  Times t;
  const bool kept = KeptMode(mode);
  const std::string base = "benchbase";
  RemoveBase(base);
  DbInit();
  int nb = kNb, index = 0;
  const int created = kept ? DbCreateBase(base.c_str(), &nb, &index)
                      : mode == Mode::Bounded
                          ? DbCreateBoundedWorkBase(base.c_str(), &nb, &index, kBoundMiB)
                          : DbCreateWorkBase(base.c_str(), &nb, &index);
  Check(created == 0, "create base");
  std::vector<int> ids(static_cast<std::size_t>(n));
  int attrs[10] = {};
  int data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    int obj = 0, given = 0;
    Check(DbNewObject(&obj) == 0, "new");
    ids[static_cast<std::size_t>(i)] = obj;
    Check(DbSetName(obj, Name(i).c_str(), &given) == 0 && given == 1, "name");
    Check(DbSetClass(obj, 1 + i % kClasses) == 0, "class");
    if (i > 0)
      Check(DbAttachChild(ids[static_cast<std::size_t>((i - 1) / kFanOut)], obj) == 0, "attach");
    attrs[0] = i;
    Check(DbPutAttrs(obj, attrs) == 0, "attrs");
    data[0] = i;
    Check(DbPutData(obj, 8, data) == 0, "data");
    if (i > 0) Check(DbLink(obj, 1, ids[static_cast<std::size_t>(i - 1)]) == 0, "link");
    if (i >= kHubs) {
      auto h0 = Clock::now();
      Check(DbLink(obj, 2, ids[static_cast<std::size_t>(i % kHubs)]) == 0, "hub link");
      t.hub += Seconds(h0, Clock::now());
    }
    if (kept && (i + 1) % kFlushEvery == 0) Check(DbFlush() == 0, "flush");
  }
  Check(DbFlush() == 0, "flush");
  t.create = Seconds(start, Clock::now());
  if (mode != Mode::Bounded) {
    start = Clock::now();
    Check(DbCloseBase() == 0, "close");
    const auto closed = Clock::now();
    t.close = Seconds(start, closed);
    int option = 0;
    Check(DbOpenBase(base.c_str(), &option, &nb, &index) == 0, "open");
    t.reopen = Seconds(closed, Clock::now());
  }

  start = Clock::now();
  for (int i : order) {
    int obj = 0;
    Check(DbFindByName(Name(i).c_str(), &obj) == 0 && obj == ids[static_cast<std::size_t>(i)],
          "find");
  }
  t.find = Seconds(start, Clock::now());

  start = Clock::now();
  long long seen = 0;
  for (int i = 0; i < n; ++i) {
    int parent = ids[static_cast<std::size_t>(i)];
    for (int k = 1;; ++k) {
      int child = 0;
      Check(DbNthChild(&parent, &k, &child) == 0, "child");
      if (child == 0) break;
      ++seen;
    }
  }
  Check(seen == n - 1, "children count");
  t.children = Seconds(start, Clock::now());

  start = Clock::now();
  std::vector<int> others(2000), kinds(2000);
  seen = 0;
  for (int i = 0; i < n; ++i) {
    for (int first = 1;; first += 2000) {
      int count = 0;
      Check(DbRelatedList(ids[static_cast<std::size_t>(i)], first, 2000, &count, others.data(),
                          kinds.data()) == 0,
            "relations");
      seen += count;
      if (count < 2000) break;
    }
  }
  t.relations = Seconds(start, Clock::now());

  start = Clock::now();
  seen = 0;
  for (int c = 1; c <= kClasses; ++c)
    for (int k = 1;; ++k) {
      int obj = 0;
      Check(DbClassNthObject(c, k, &obj) == 0, "class walk");
      if (obj == 0) break;
      ++seen;
    }
  Check(seen == n, "class count");
  t.classes = Seconds(start, Clock::now());
  Check(DbCloseBase() == 0, "final close");
  RemoveBase(base);
  return t;
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error);
    std::exit(1);
  }
}

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, sql);
  }
  ~Stmt() { sqlite3_finalize(s); }
  void Done() {
    Check(sqlite3_step(s) == SQLITE_DONE, "step");
    sqlite3_reset(s);
  }
};

sqlite3* OpenSqlite(const char* path, Mode mode) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path, &db) == SQLITE_OK, "sqlite open");
  Exec(db, mode == Mode::Kept      ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
           : mode == Mode::Durable ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                                   : "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  Exec(db, "PRAGMA locking_mode=EXCLUSIVE;");
  const std::string cache = "PRAGMA cache_size=-" + std::to_string(KernelCacheKiB(mode)) + ";";
  Exec(db, cache.c_str());
  return db;
}

Times RunSqlite(int n, const std::vector<int>& order, Mode mode) {
  Times t;
  const bool kept = mode == Mode::Kept;
  const bool each = mode == Mode::Durable;
  const char* path = "bench.sqlite";
  for (const char* f : {"bench.sqlite", "bench.sqlite-wal", "bench.sqlite-shm"}) unlink(f);
  sqlite3* db = OpenSqlite(path, mode);
  Exec(db,
       "CREATE TABLE objects(id INTEGER PRIMARY KEY, name TEXT UNIQUE, class INT, parent INT,"
       " attrs BLOB, data BLOB);"
       "CREATE INDEX objects_class ON objects(class, id);"
       "CREATE INDEX objects_parent ON objects(parent, id);"
       "CREATE TABLE relations(seq INTEGER PRIMARY KEY, a INT, kind INT, b INT);"
       "CREATE INDEX relations_a ON relations(a, seq);");
  int attrs[10] = {};
  int data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto start = Clock::now();
  Exec(db, "BEGIN");
  {
    Stmt insert(
        db, "INSERT INTO objects(id, name, class, parent, attrs, data) VALUES(?, ?, ?, ?, ?, ?)");
    Stmt link(db, "INSERT INTO relations(a, kind, b) VALUES(?, ?, ?)");
    auto addLink = [&](int a, int kind, int b) {
      sqlite3_bind_int(link.s, 1, a);
      sqlite3_bind_int(link.s, 2, kind);
      sqlite3_bind_int(link.s, 3, b);
      link.Done();
    };
    for (int i = 0; i < n; ++i) {
      int id = i + 3;
      std::string nm = Name(i);
      attrs[0] = i;
      data[0] = i;
      sqlite3_bind_int(insert.s, 1, id);
      sqlite3_bind_text(insert.s, 2, nm.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert.s, 3, 1 + i % kClasses);
      if (i > 0)
        sqlite3_bind_int(insert.s, 4, (i - 1) / kFanOut + 3);
      else
        sqlite3_bind_null(insert.s, 4);
      sqlite3_bind_blob(insert.s, 5, attrs, sizeof attrs, SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert.s, 6, data, sizeof data, SQLITE_TRANSIENT);
      insert.Done();
      if (i > 0) {
        addLink(id - 1, 1, id);
        addLink(id, 1, id - 1);
      }
      if (i >= kHubs) {
        auto h0 = Clock::now();
        addLink(i % kHubs + 3, 2, id);
        addLink(id, 2, i % kHubs + 3);
        t.hub += Seconds(h0, Clock::now());
      }
      if (each || (kept && (i + 1) % kFlushEvery == 0)) Exec(db, "COMMIT; BEGIN");
    }
  }
  Exec(db, "COMMIT");
  t.create = Seconds(start, Clock::now());
  if (mode != Mode::Bounded) {
    start = Clock::now();
    sqlite3_close(db);
    const auto closed = Clock::now();
    t.close = Seconds(start, closed);
    db = OpenSqlite(path, mode);
    t.reopen = Seconds(closed, Clock::now());
  }
  // One read transaction for all reads: each statement in a transaction of its own would cost
  // SQLite a lock and, in WAL mode, a look at the log's index per read.
  Exec(db, "BEGIN");
  {
    Stmt find(db, "SELECT id FROM objects WHERE name = ?");
    start = Clock::now();
    for (int i : order) {
      std::string nm = Name(i);
      sqlite3_bind_text(find.s, 1, nm.c_str(), -1, SQLITE_TRANSIENT);
      Check(sqlite3_step(find.s) == SQLITE_ROW && sqlite3_column_int(find.s, 0) == i + 3,
            "sqlite find");
      sqlite3_reset(find.s);
    }
    t.find = Seconds(start, Clock::now());
    auto walk = [&](Stmt& q, int key) {
      sqlite3_bind_int(q.s, 1, key);
      long long rows = 0;
      while (sqlite3_step(q.s) == SQLITE_ROW) ++rows;
      sqlite3_reset(q.s);
      return rows;
    };
    Stmt children(db, "SELECT id FROM objects WHERE parent = ? ORDER BY id");
    start = Clock::now();
    long long seen = 0;
    for (int i = 0; i < n; ++i) seen += walk(children, i + 3);
    Check(seen == n - 1, "sqlite children");
    t.children = Seconds(start, Clock::now());
    Stmt rel(db, "SELECT kind, b FROM relations WHERE a = ? ORDER BY seq");
    start = Clock::now();
    for (int i = 0; i < n; ++i) walk(rel, i + 3);
    t.relations = Seconds(start, Clock::now());
    Stmt cls(db, "SELECT id FROM objects WHERE class = ? ORDER BY id");
    start = Clock::now();
    seen = 0;
    for (int c = 1; c <= kClasses; ++c) seen += walk(cls, c);
    Check(seen == n, "sqlite classes");
    t.classes = Seconds(start, Clock::now());
  }
  Exec(db, "COMMIT");
  sqlite3_close(db);
  for (const char* f : {"bench.sqlite", "bench.sqlite-wal", "bench.sqlite-shm"}) unlink(f);
  return t;
}

// Runs one side in a child process: in one process, the side that ran second found the heap
// that the first had grown and given back, and was spared the page faults the first paid for.
template <class Side>
Times InChild(Side side) {
  int fds[2];
  Check(pipe(fds) == 0, "pipe");
  std::fflush(stdout);
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    close(fds[0]);
    Times t = side();
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) t.peakKiB = usage.ru_maxrss;
    _exit(write(fds[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t) ? 0 : 1);
  }
  close(fds[1]);
  Times t;
  // Smaller than PIPE_BUF: written and read whole.
  const bool got = read(fds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
  close(fds[0]);
  int status = 0;
  Check(waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got,
        "child run");
  return t;
}

void Print(int n, Mode mode, int run, const Times& k, const Times& s) {
  const int hubLinks = std::max(1, n - kHubs);
  auto row = [&](const char* what, double a, double b, double count) {
    std::printf("%-10s %10.3f %10.3f %8.2f\n", what, a * 1e6 / count, b * 1e6 / count,
                b > 0 ? a / b : 0.0);
  };
  std::printf(
      "N = %d, %s base, run %d, caches %lld KiB (microseconds per operation: kernel, "
      "SQLite, ratio)\n",
      n, ModeName(mode), run, KernelCacheKiB(mode));
  row("create", k.create, s.create, n);
  row("hub link", k.hub, s.hub, hubLinks);
  row("find", k.find, s.find, n);
  row("children", k.children, s.children, n);
  row("relations", k.relations, s.relations, n);
  row("classes", k.classes, s.classes, n);
  auto ms = [&](const char* what, double a, double b) {
    std::printf("%-10s %10.2f %10.2f %8.2f  (milliseconds)\n", what, a * 1e3, b * 1e3,
                b > 0 ? a / b : 0.0);
  };
  if (mode != Mode::Bounded) {
    ms("close", k.close, s.close);
    ms("open", k.reopen, s.reopen);
    ms("both", k.close + k.reopen, s.close + s.reopen);
  }
  std::printf("%-10s %10ld %10ld  (KiB, peak resident size of the process)\n", "peak", k.peakKiB,
              s.peakKiB);
  std::fflush(stdout);
}

// "what min / median / max" of the ratios of three or more runs.
void PrintSpread(const std::string& what, std::vector<double> ratios) {
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  std::printf("%-44s %6.2f / %6.2f / %6.2f\n", what.c_str(), ratios.front(),
              ratios[ratios.size() / 2], ratios.back());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  std::vector<Mode> modes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "work" || a == "kept" || a == "bounded" || a == "durable") {
      modes.push_back(a == "kept"      ? Mode::Kept
                      : a == "bounded" ? Mode::Bounded
                      : a == "durable" ? Mode::Durable
                                       : Mode::Work);
    } else {
      const int n = std::atoi(argv[i]);
      if (n < 1) {
        std::fprintf(stderr, "usage: %s [work|kept|durable|bounded ...] [N ...]\n", argv[0]);
        return 2;
      }
      sizes.push_back(n);
    }
  }
  if (modes.empty()) modes = {Mode::Work, Mode::Kept};
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  for (int n : sizes) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    // Ratios (kernel / SQLite) by mode and row, and each run's bounded find over its unbounded
    // one.
    const char* rows[] = {"find", "children", "relations", "classes", "close+open"};
    std::vector<std::vector<std::vector<double>>> ratios(kModes,
                                                         std::vector<std::vector<double>>(5));
    std::vector<double> boundedOverWork;
    for (int run = 1; run <= 3; ++run) {
      double workFind = 0, boundedFind = 0;
      for (Mode mode : modes) {
        Times k = InChild([&] { return RunKernel(n, order, mode); });
        Times s = InChild([&] { return RunSqlite(n, order, mode); });
        Print(n, mode, run, k, s);
        const double pairs[][2] = {{k.find, s.find},
                                   {k.children, s.children},
                                   {k.relations, s.relations},
                                   {k.classes, s.classes},
                                   {k.close + k.reopen, s.close + s.reopen}};
        for (std::size_t r = 0; r < 5; ++r)
          if (pairs[r][1] > 0)
            ratios[static_cast<std::size_t>(mode)][r].push_back(pairs[r][0] / pairs[r][1]);
        if (mode == Mode::Work) workFind = k.find;
        if (mode == Mode::Bounded) boundedFind = k.find;
      }
      if (workFind > 0 && boundedFind > 0) boundedOverWork.push_back(boundedFind / workFind);
    }
    std::printf("N = %d, ratios over the runs (min / median / max):\n", n);
    for (Mode mode : modes)
      for (std::size_t r = 0; r < 5; ++r)
        PrintSpread(std::string("  kernel / SQLite, ") + ModeName(mode) + " base, " + rows[r],
                    ratios[static_cast<std::size_t>(mode)][r]);
    PrintSpread("  kernel bounded / kernel unbounded", boundedOverWork);
  }
  return 0;
}
