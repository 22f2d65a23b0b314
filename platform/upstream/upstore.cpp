#include "platform/upstream/upstore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

const char* const Schema = R"(
CREATE TABLE IF NOT EXISTS setting(key TEXT PRIMARY KEY, value INTEGER, text TEXT);
CREATE TABLE IF NOT EXISTS account(name TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS object(id INTEGER PRIMARY KEY, type INTEGER NOT NULL, name TEXT,
  father INTEGER NOT NULL DEFAULT 0, son_rank INTEGER NOT NULL DEFAULT 0, vals BLOB, data BLOB,
  date1 BLOB, date2 BLOB, classno INTEGER);
CREATE INDEX IF NOT EXISTS object_name ON object(name);
CREATE INDEX IF NOT EXISTS object_father ON object(father, son_rank);
CREATE INDEX IF NOT EXISTS object_type ON object(type, id);
CREATE TABLE IF NOT EXISTS relation(rank INTEGER PRIMARY KEY, id INTEGER NOT NULL,
  kind INTEGER NOT NULL, other INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS relation_id ON relation(id, rank);
CREATE TABLE IF NOT EXISTS classrange(rank INTEGER PRIMARY KEY, first_slot INTEGER, size INTEGER);
CREATE TABLE IF NOT EXISTS classslot(slot INTEGER PRIMARY KEY, id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS nameslot(slot INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE IF NOT EXISTS session(sid INTEGER PRIMARY KEY, seen INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS lock(id INTEGER PRIMARY KEY, sid INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS change(seq INTEGER PRIMARY KEY, id INTEGER NOT NULL,
  sid INTEGER NOT NULL, value INTEGER);
)";

// One prepared statement with bound arguments; finalized when it goes.
class Query {
 public:
  Query(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Fail();
  }
  ~Query() { sqlite3_finalize(st_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  template <typename... Args>
  Query& Bind(Args... args) {
    int i = 0;
    (BindOne(++i, args), ...);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(st_, col); }
  bool Null(int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  std::string Text(int col) {
    const auto* t = sqlite3_column_text(st_, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
             : std::string();
  }
  UpWords Words(int col) {
    const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st_, col));
    const int n = sqlite3_column_bytes(st_, col) / 4;
    UpWords w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const unsigned char* p = b + 4 * i;
      w[static_cast<std::size_t>(i)] =
          static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                    std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    }
    return w;
  }

 private:
  [[noreturn]] void Fail() { throw UpStoreError(sqlite3_errmsg(db_)); }
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail();
  }
  void BindOne(int i, std::int64_t v) { Check(sqlite3_bind_int64(st_, i, v)); }
  void BindOne(int i, std::int32_t v) { Check(sqlite3_bind_int64(st_, i, v)); }
  void BindOne(int i, UpId v) { Check(sqlite3_bind_int64(st_, i, v)); }
  void BindOne(int i, const std::string& v) {
    Check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void BindOne(int i, const UpWords& w) {
    std::string bytes;
    bytes.reserve(w.size() * 4);
    for (std::int32_t v : w) {
      const auto u = static_cast<std::uint32_t>(v);
      for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<char>((u >> s) & 0xFF));
    }
    Check(
        sqlite3_bind_blob(st_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
  }

  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

UpWords Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
          (tm.tm_sec + (tm.tm_min + tm.tm_hour * 60) * 60) / 4};
}

UpId ToId(std::int64_t v) { return static_cast<UpId>(v); }

// Debian's SQLite reads a name starting "file:" as a URI, which may point at another file or
// carry options, and takes "" and ":memory:" for bases that live nowhere: a base path is always
// the name of a file.
std::string PlainFileName(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return "./" + path;
  return path;
}

}  // namespace

UpStore::UpStore(const std::string& path, UpOpen mode, int busyMs) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                    (mode == UpOpen::kCreate ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(PlainFileName(path).c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "cannot open";
    sqlite3_close(db_);
    throw UpStoreError(path + ": " + why);
  }
  sqlite3_busy_timeout(db_, busyMs);
  try {
    if (mode == UpOpen::kCreate) {
      Query(db_, "PRAGMA journal_mode=WAL").Run();
      Exec(Schema);
    } else {
      // Any other SQLite file, or one without the tables, is not a base.
      Query(db_, "SELECT 1 FROM object, setting, session LIMIT 0").Run();
    }
  } catch (const UpStoreError& e) {
    sqlite3_close(db_);
    throw UpStoreError(path + ": " + e.what());
  }
}

UpStore::~UpStore() { sqlite3_close(db_); }

void UpStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string why = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw UpStoreError(why);
  }
}

std::int64_t UpStore::Setting(const std::string& key, std::int64_t fallback) {
  Query q(db_, "SELECT value FROM setting WHERE key = ? AND value IS NOT NULL");
  return q.Bind(key).Step() ? q.Int(0) : fallback;
}

std::string UpStore::SettingText(const std::string& key) {
  Query q(db_, "SELECT text FROM setting WHERE key = ?");
  return q.Bind(key).Step() ? q.Text(0) : std::string();
}

void UpStore::SetSetting(const std::string& key, std::int64_t value) {
  Query(db_,
        "INSERT INTO setting(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value")
      .Bind(key, value)
      .Run();
}

void UpStore::SetSettingText(const std::string& key, const std::string& text) {
  Query(db_,
        "INSERT INTO setting(key, text) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET text = "
        "excluded.text")
      .Bind(key, text)
      .Run();
}

void UpStore::AddAccount(const std::string& name) {
  Query(db_, "INSERT OR IGNORE INTO account(name) VALUES(?)").Bind(name).Run();
}

bool UpStore::HasAccount(const std::string& name) {
  return Query(db_, "SELECT 1 FROM account WHERE name = ?").Bind(name).Step();
}

void UpStore::AddObject(UpId id, std::int32_t type, const std::string& name, const UpWords& vals) {
  const UpWords now = Now();
  Query(db_, "INSERT INTO object(id, type, vals, date1, date2) VALUES(?, ?, ?, ?, ?)")
      .Bind(id, type, vals, now, now)
      .Run();
  SetName(id, name);
}

void UpStore::SetClassNumber(UpId id, std::int32_t number) {
  Query(db_, "UPDATE object SET classno = ? WHERE id = ?").Bind(number, id).Run();
}

void UpStore::AddClassRange(int rank, std::int32_t firstSlot, std::int32_t size) {
  Query(db_, "INSERT OR REPLACE INTO classrange(rank, first_slot, size) VALUES(?, ?, ?)")
      .Bind(std::int32_t{rank}, firstSlot, size)
      .Run();
}

void UpStore::SetClassSlot(int slot, UpId id) {
  Query(db_, "INSERT OR REPLACE INTO classslot(slot, id) VALUES(?, ?)")
      .Bind(std::int32_t{slot}, id)
      .Run();
}

bool UpStore::Exists(UpId id) {
  return Query(db_, "SELECT 1 FROM object WHERE id = ?").Bind(id).Step();
}

std::int32_t UpStore::TypeOf(UpId id) {
  Query q(db_, "SELECT type FROM object WHERE id = ?");
  return q.Bind(id).Step() ? static_cast<std::int32_t>(q.Int(0)) : -1;
}

std::string UpStore::NameOf(UpId id) {
  Query q(db_, "SELECT name FROM object WHERE id = ?");
  return q.Bind(id).Step() ? q.Text(0) : std::string();
}

std::optional<UpId> UpStore::IdByName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  Query q(db_, "SELECT id FROM object WHERE name = ? ORDER BY id LIMIT 1");
  if (!q.Bind(name).Step()) return std::nullopt;
  return ToId(q.Int(0));
}

UpId UpStore::FatherOf(UpId id) {
  Query q(db_, "SELECT father FROM object WHERE id = ?");
  return q.Bind(id).Step() ? ToId(q.Int(0)) : 0;
}

UpWords UpStore::ValuesOf(UpId id) {
  Query q(db_, "SELECT vals FROM object WHERE id = ?");
  return q.Bind(id).Step() ? q.Words(0) : UpWords();
}

UpWords UpStore::DataOf(UpId id) {
  Query q(db_, "SELECT data FROM object WHERE id = ?");
  return q.Bind(id).Step() ? q.Words(0) : UpWords();
}

UpWords UpStore::DateOf(UpId id, int which) {
  Query q(db_, which == 1 ? "SELECT date1 FROM object WHERE id = ?"
                          : "SELECT date2 FROM object WHERE id = ?");
  UpWords d = q.Bind(id).Step() ? q.Words(0) : UpWords();
  d.resize(4, 0);
  return d;
}

UpId UpStore::NthSon(UpId id, int n) {
  if (n < 1) return 0;
  Query q(db_, "SELECT id FROM object WHERE father = ? ORDER BY son_rank, id LIMIT 1 OFFSET ?");
  return q.Bind(id, std::int32_t{n - 1}).Step() ? ToId(q.Int(0)) : 0;
}

std::optional<UpRelation> UpStore::NthRelation(UpId id, int n) {
  const std::vector<UpRelation> r = Relations(id, n, 1);
  if (r.empty()) return std::nullopt;
  return r.front();
}

std::vector<UpRelation> UpStore::Relations(UpId id, int first, int maximum) {
  std::vector<UpRelation> out;
  if (first < 1 || maximum < 1) return out;
  Query q(db_, "SELECT kind, other FROM relation WHERE id = ? ORDER BY rank LIMIT ? OFFSET ?");
  q.Bind(id, std::int32_t{maximum}, std::int32_t{first - 1});
  while (q.Step()) out.push_back({static_cast<std::int32_t>(q.Int(0)), ToId(q.Int(1))});
  return out;
}

UpId UpStore::NthOfType(std::int32_t type, int n) {
  if (n < 1) return 0;
  Query q(db_, "SELECT id FROM object WHERE type = ? ORDER BY id LIMIT 1 OFFSET ?");
  return q.Bind(type, std::int32_t{n - 1}).Step() ? ToId(q.Int(0)) : 0;
}

UpId UpStore::NextId(UpId after, bool fromStart) {
  Query q(db_, "SELECT id FROM object WHERE id > ? AND type <> ? ORDER BY id LIMIT 1");
  q.Bind(fromStart ? std::int64_t{-1} : std::int64_t{after}, UpTypeReserved);
  return q.Step() ? ToId(q.Int(0)) : 0;
}

UpId UpStore::Neighbour(std::int32_t type, UpId id, int direction) {
  const char* sql =
      direction == 1    ? "SELECT id FROM object WHERE type = ? AND id > ? ORDER BY id LIMIT 1"
      : direction == -1 ? "SELECT id FROM object WHERE type = ? AND id < ? ORDER BY id DESC LIMIT 1"
                        : nullptr;
  if (!sql) return 0;
  Query q(db_, sql);
  return q.Bind(type, id).Step() ? ToId(q.Int(0)) : 0;
}

std::int64_t UpStore::CountOfType(std::int32_t type) {
  Query q(db_, "SELECT count(*) FROM object WHERE type = ?");
  return q.Bind(type).Step() ? q.Int(0) : 0;
}

std::vector<std::pair<std::string, std::int32_t>> UpStore::ClassNames() {
  std::vector<std::pair<std::string, std::int32_t>> out;
  Query q(db_, "SELECT name, classno FROM object WHERE type = ? ORDER BY id");
  q.Bind(UpTypeClass);
  while (q.Step()) out.emplace_back(q.Text(0), q.Null(1) ? 0 : static_cast<std::int32_t>(q.Int(1)));
  return out;
}

UpId UpStore::NewId() {
  // A read and a write that no other connection may split.
  const bool own = !InTransaction();
  if (own) Begin();
  try {
    Query q(db_, "SELECT max(id) FROM object WHERE id < 4026531840");
    std::int64_t next = q.Step() && !q.Null(0) ? q.Int(0) + 1 : 0x00100000;
    next = std::max(next, Setting("next_id", 0x00100000));
    SetSetting("next_id", next + 1);
    if (own) Commit();
    return ToId(next);
  } catch (...) {
    if (own) Rollback();
    throw;
  }
}

void UpStore::CreateObject(UpId id, std::int32_t type) {
  const UpWords now = Now();
  Query(db_,
        "INSERT INTO object(id, type, date1, date2) VALUES(?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET type = excluded.type, date2 = excluded.date2")
      .Bind(id, type, now, now)
      .Run();
}

namespace {
void Touch(sqlite3* db, UpId id) {
  Query(db, "UPDATE object SET date2 = ? WHERE id = ?").Bind(Now(), id).Run();
}
}  // namespace

void UpStore::SetValues(UpId id, const UpWords& vals) {
  Query(db_, "UPDATE object SET vals = ? WHERE id = ?").Bind(vals, id).Run();
  Touch(db_, id);
}

void UpStore::SetData(UpId id, const UpWords& data) {
  Query(db_, "UPDATE object SET data = ? WHERE id = ?").Bind(data, id).Run();
  Touch(db_, id);
}

void UpStore::SetName(UpId id, const std::string& name) {
  if (name.empty())
    Query(db_, "UPDATE object SET name = NULL WHERE id = ?").Bind(id).Run();
  else
    Query(db_, "UPDATE object SET name = ? WHERE id = ?").Bind(name, id).Run();
}

void UpStore::AddSon(UpId father, UpId son) {
  Query(db_,
        "UPDATE object SET father = ?, son_rank = "
        "(SELECT coalesce(max(son_rank), 0) + 1 FROM object WHERE father = ?) WHERE id = ?")
      .Bind(father, father, son)
      .Run();
}

void UpStore::Detach(UpId id) {
  Query(db_, "UPDATE object SET father = 0, son_rank = 0 WHERE id = ?").Bind(id).Run();
}

void UpStore::DeleteObject(UpId id) {
  Query(db_, "DELETE FROM relation WHERE id = ? OR other = ?").Bind(id, id).Run();
  Query(db_, "UPDATE object SET father = 0, son_rank = 0 WHERE father = ?").Bind(id).Run();
  Query(db_, "DELETE FROM object WHERE id = ?").Bind(id).Run();
}

void UpStore::AddRelation(UpId id, std::int32_t kind, UpId other) {
  Query(db_, "INSERT INTO relation(id, kind, other) VALUES(?, ?, ?)").Bind(id, kind, other).Run();
  if (other != id)
    Query(db_, "INSERT INTO relation(id, kind, other) VALUES(?, ?, ?)").Bind(other, kind, id).Run();
}

void UpStore::RemoveRelation(UpId id, std::int32_t kind, UpId other) {
  const char* sql =
      "DELETE FROM relation WHERE rank = (SELECT rank FROM relation "
      "WHERE id = ? AND kind = ? AND other = ? ORDER BY rank LIMIT 1)";
  Query(db_, sql).Bind(id, kind, other).Run();
  if (other != id) Query(db_, sql).Bind(other, kind, id).Run();
}

std::vector<std::pair<std::int32_t, std::int32_t>> UpStore::ClassRanges() {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  Query q(db_, "SELECT first_slot, size FROM classrange ORDER BY rank");
  while (q.Step())
    out.emplace_back(static_cast<std::int32_t>(q.Int(0)), static_cast<std::int32_t>(q.Int(1)));
  return out;
}

std::vector<std::pair<int, UpId>> UpStore::ClassSlots(int from, int maximum) {
  std::vector<std::pair<int, UpId>> out;
  Query q(db_, "SELECT slot, id FROM classslot WHERE slot >= ? ORDER BY slot LIMIT ?");
  q.Bind(std::int32_t{from}, std::int32_t{maximum});
  while (q.Step()) out.emplace_back(static_cast<int>(q.Int(0)), ToId(q.Int(1)));
  return out;
}

std::int64_t UpStore::ClassSlotCount(int from) {
  Query q(db_, "SELECT count(*) FROM classslot WHERE slot >= ?");
  return q.Bind(std::int32_t{from}).Step() ? q.Int(0) : 0;
}

UpId UpStore::ClassSlotAt(int slot) {
  Query q(db_, "SELECT id FROM classslot WHERE slot = ?");
  return q.Bind(std::int32_t{slot}).Step() ? ToId(q.Int(0)) : 0;
}

std::vector<std::string> UpStore::NameSlots() {
  std::vector<std::string> out;
  Query q(db_, "SELECT slot, name FROM nameslot WHERE slot BETWEEN 0 AND 31 ORDER BY slot");
  while (q.Step()) {
    out.resize(32);
    out[static_cast<std::size_t>(q.Int(0))] = q.Text(1);
  }
  return out;
}

void UpStore::SetNameSlots(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size() && i < 32; ++i)
    Query(db_, "INSERT OR REPLACE INTO nameslot(slot, name) VALUES(?, ?)")
        .Bind(static_cast<std::int32_t>(i), names[i])
        .Run();
}

std::int32_t UpStore::ReserveSessions(std::int32_t n) {
  const bool own = !InTransaction();
  if (own) Begin();
  try {
    // Above every number a base of an earlier run holds: reserved, or written beside a lock, a
    // change or a session row of the bases that kept one per session.
    Query q(db_,
            "SELECT max(coalesce((SELECT value FROM setting WHERE key = 'next_session'), 1), "
            "coalesce((SELECT max(sid) FROM session), 0) + 1, "
            "coalesce((SELECT max(sid) FROM lock), 0) + 1, "
            "coalesce((SELECT max(sid) FROM change), 0) + 1)");
    const std::int64_t first = q.Step() ? std::max<std::int64_t>(q.Int(0), 1) : 1;
    if (n < 1 || first + n - 1 > INT32_MAX) throw UpStoreError("no session number left");
    SetSetting("next_session", first + n);
    if (own) Commit();
    return static_cast<std::int32_t>(first);
  } catch (const UpStoreError&) {
    if (own) Rollback();
    throw;
  }
}

std::int64_t UpStore::LastChange() {
  Query q(db_, "SELECT coalesce(max(seq), 0) FROM change");
  return q.Step() ? q.Int(0) : 0;
}

bool UpStore::LockedByOther(UpId id, std::int32_t sid) {
  return Query(db_, "SELECT 1 FROM lock WHERE id = ? AND sid <> ?").Bind(id, sid).Step();
}

bool UpStore::TakeLock(UpId id, std::int32_t sid) {
  Query(db_, "INSERT OR IGNORE INTO lock(id, sid) VALUES(?, ?)").Bind(id, sid).Run();
  return !LockedByOther(id, sid);
}

void UpStore::ReleaseLocks(std::int32_t sid) {
  Query(db_, "DELETE FROM lock WHERE sid = ?").Bind(sid).Run();
}

void UpStore::LogChange(UpId id, std::int32_t sid, std::int32_t value) {
  Query(db_, "INSERT INTO change(id, sid, value) VALUES(?, ?, ?)").Bind(id, sid, value).Run();
}

std::vector<UpChange> UpStore::PendingChanges(std::int32_t sid, std::int64_t seen, int offset,
                                              int maximum) {
  std::vector<UpChange> out;
  Query q(db_,
          "SELECT seq, id, sid FROM change WHERE sid <> ? AND seq > ? ORDER BY seq LIMIT ? OFFSET "
          "?");
  q.Bind(sid, seen, std::int32_t{maximum}, std::int32_t{offset});
  while (q.Step()) out.push_back({q.Int(0), ToId(q.Int(1)), static_cast<std::int32_t>(q.Int(2))});
  return out;
}

void UpStore::Begin() { Exec("BEGIN IMMEDIATE"); }
void UpStore::Commit() { Exec("COMMIT"); }
void UpStore::Rollback() {
  if (InTransaction()) Exec("ROLLBACK");
}
bool UpStore::InTransaction() { return sqlite3_get_autocommit(db_) == 0; }

bool UpStore::SwitchToWal() {
  std::string before;
  {
    // Finished before the switch, which no open statement may watch.
    Query q(db_, "PRAGMA journal_mode");
    if (q.Step()) before = q.Text(0);
  }
  if (before == "wal") return false;
  Query to(db_, "PRAGMA journal_mode=WAL");
  const std::string after = to.Step() ? to.Text(0) : std::string();
  if (after != "wal") throw UpStoreError("the base cannot be put in WAL mode (" + after + ")");
  return true;
}

std::int64_t UpStore::ReleaseAllLocks() {
  Query(db_, "DELETE FROM lock").Run();
  return sqlite3_changes64(db_);
}
