// Object base against SQLite on the translator's work-base pattern: per object a new object,
// a name "EXT01;FEA;Objet_<i>", a class, a parent (fan-out 10), user words, an 8-word data
// block, a link to the previous object and one to one of 50 hubs; then close, reopen, find
// every name in random order and walk children, relations and classes.
// Usage: bench_objbase_kernel [N ...] (default 10000 100000 1000000); run in a scratch dir.
#include "objbase/db.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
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

struct Times {
  double create = 0, hub = 0, reopen = 0, find = 0, children = 0, relations = 0, classes = 0;
};

std::string Name(int i) { return "EXT01;FEA;Objet_" + std::to_string(i); }

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

void RemoveBase(const std::string& base) {
  for (const char* s : {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"})
    unlink((base + s).c_str());
}

Times RunKernel(int n, const std::vector<int>& order) {
  Times t;
  const std::string base = "benchbase";
  RemoveBase(base);
  DbInit();
  int nb = 10, index = 0;
  Check(DbCreateBase(base.c_str(), &nb, &index) == 0, "create base");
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
    if (i > 0) Check(DbAttachChild(ids[static_cast<std::size_t>((i - 1) / kFanOut)], obj) == 0, "attach");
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
  }
  t.create = Seconds(start, Clock::now());
  start = Clock::now();
  Check(DbCloseBase() == 0, "close");
  int option = 0;
  Check(DbOpenBase(base.c_str(), &option, &nb, &index) == 0, "open");
  t.reopen = Seconds(start, Clock::now());

  start = Clock::now();
  for (int i : order) {
    int obj = 0;
    Check(DbFindByName(Name(i).c_str(), &obj) == 0 && obj == ids[static_cast<std::size_t>(i)], "find");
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
      Check(DbRelatedList(ids[static_cast<std::size_t>(i)], first, 2000, &count, others.data(), kinds.data()) == 0, "relations");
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
  Stmt(sqlite3* db, const char* sql) { Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, sql); }
  ~Stmt() { sqlite3_finalize(s); }
  void Done() {
    Check(sqlite3_step(s) == SQLITE_DONE, "step");
    sqlite3_reset(s);
  }
};

sqlite3* OpenSqlite(const char* path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path, &db) == SQLITE_OK, "sqlite open");
  Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
  return db;
}

Times RunSqlite(int n, const std::vector<int>& order) {
  Times t;
  const char* path = "bench.sqlite";
  unlink(path);
  sqlite3* db = OpenSqlite(path);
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
    Stmt insert(db, "INSERT INTO objects(id, name) VALUES(?, NULL)");
    Stmt name(db, "UPDATE objects SET name = ? WHERE id = ?");
    Stmt cls(db, "UPDATE objects SET class = ? WHERE id = ?");
    Stmt parent(db, "UPDATE objects SET parent = ? WHERE id = ?");
    Stmt attr(db, "UPDATE objects SET attrs = ? WHERE id = ?");
    Stmt dat(db, "UPDATE objects SET data = ? WHERE id = ?");
    Stmt link(db, "INSERT INTO relations(a, kind, b) VALUES(?, ?, ?)");
    auto addLink = [&](int a, int kind, int b) {
      sqlite3_bind_int(link.s, 1, a);
      sqlite3_bind_int(link.s, 2, kind);
      sqlite3_bind_int(link.s, 3, b);
      link.Done();
    };
    for (int i = 0; i < n; ++i) {
      int id = i + 3;
      sqlite3_bind_int(insert.s, 1, id);
      insert.Done();
      std::string nm = Name(i);
      sqlite3_bind_text(name.s, 1, nm.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(name.s, 2, id);
      name.Done();
      sqlite3_bind_int(cls.s, 1, 1 + i % kClasses);
      sqlite3_bind_int(cls.s, 2, id);
      cls.Done();
      if (i > 0) {
        sqlite3_bind_int(parent.s, 1, (i - 1) / kFanOut + 3);
        sqlite3_bind_int(parent.s, 2, id);
        parent.Done();
      }
      attrs[0] = i;
      sqlite3_bind_blob(attr.s, 1, attrs, sizeof attrs, SQLITE_TRANSIENT);
      sqlite3_bind_int(attr.s, 2, id);
      attr.Done();
      data[0] = i;
      sqlite3_bind_blob(dat.s, 1, data, sizeof data, SQLITE_TRANSIENT);
      sqlite3_bind_int(dat.s, 2, id);
      dat.Done();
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
    }
  }
  Exec(db, "COMMIT");
  t.create = Seconds(start, Clock::now());
  start = Clock::now();
  sqlite3_close(db);
  db = OpenSqlite(path);
  t.reopen = Seconds(start, Clock::now());
  {
    Stmt find(db, "SELECT id FROM objects WHERE name = ?");
    start = Clock::now();
    for (int i : order) {
      std::string nm = Name(i);
      sqlite3_bind_text(find.s, 1, nm.c_str(), -1, SQLITE_TRANSIENT);
      Check(sqlite3_step(find.s) == SQLITE_ROW && sqlite3_column_int(find.s, 0) == i + 3, "sqlite find");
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
  sqlite3_close(db);
  unlink(path);
  return t;
}

void Print(int n, const Times& k, const Times& s) {
  const int hubLinks = std::max(1, n - kHubs);
  auto row = [&](const char* what, double a, double b, double count) {
    std::printf("%-10s %10.3f %10.3f %8.2f\n", what, a * 1e6 / count, b * 1e6 / count, b > 0 ? a / b : 0.0);
  };
  std::printf("N = %d (microseconds per operation: kernel, SQLite, ratio)\n", n);
  row("create", k.create, s.create, n);
  row("hub link", k.hub, s.hub, hubLinks);
  row("find", k.find, s.find, n);
  row("children", k.children, s.children, n);
  row("relations", k.relations, s.relations, n);
  row("classes", k.classes, s.classes, n);
  std::printf("%-10s %10.2f %10.2f  (milliseconds, close and reopen)\n", "reopen", k.reopen * 1e3,
              s.reopen * 1e3);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  for (int n : sizes) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    Times k = RunKernel(n, order);
    Times s = RunSqlite(n, order);
    Print(n, k, s);
  }
  return 0;
}
