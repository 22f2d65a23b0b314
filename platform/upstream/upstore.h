// The SQLite base behind the upstream stand-in server: objects (type, name, father and son rank,
// values, data, two dates), their symmetric relations, the base settings, the class ranges and
// class slots, the name slots, the accounts allowed to log in, and the per-session bookkeeping
// (sessions, writability locks, the log of written objects). One UpStore per connection; every
// statement binds its arguments, no SQL is ever built from a client's words. A base is created
// (with its tables) only when asked; opening one that is missing fails. Bookkeeping rows
// (sessions) are written without waiting for the disk; a commit of the base's data still is. A
// base held by another connection is retried for the busy time given at opening. Failures throw
// UpStoreError; nothing prints.
//
// Tables (created when missing):
//   setting(key TEXT PRIMARY KEY, value INTEGER, text TEXT)  base_name, scale100, window_x0,
//       window_y0, window_x1, window_y1, value70, value15, next_id
//   account(name TEXT PRIMARY KEY)
//   object(id INTEGER PRIMARY KEY, type, name, father, son_rank, vals BLOB, data BLOB,
//       date1 BLOB, date2 BLOB, classno)     words as little-endian 32-bit BLOBs
//   relation(rank INTEGER PRIMARY KEY, id, kind, other)
//   classrange(rank INTEGER PRIMARY KEY, first_slot, size)   first_slot counts from 1
//   classslot(slot INTEGER PRIMARY KEY, id)                  slot counts from 0
//   nameslot(slot INTEGER PRIMARY KEY, name TEXT)
//   session(sid INTEGER PRIMARY KEY, seen)   lock(id INTEGER PRIMARY KEY, sid)
//   change(seq INTEGER PRIMARY KEY, id, sid, value)
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

struct UpStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using UpWords = std::vector<std::int32_t>;
using UpId = std::uint32_t;

constexpr std::int32_t UpTypePave = 1027;
constexpr std::int32_t UpTypeSchema = 1032;
constexpr std::int32_t UpTypeClass = 1040;
constexpr std::int32_t UpTypeMark = 1041;
constexpr std::int32_t UpTypeReserved = 1042;

struct UpRelation {
  std::int32_t kind = 0;
  UpId other = 0;
};

struct UpChange {
  std::int64_t seq = 0;
  UpId id = 0;
  std::int32_t sid = 0;
};

// How a base is opened: only when it exists (and holds the tables), or created when missing.
enum class UpOpen { kExisting, kCreate };

class UpStore {
 public:
  // How long a statement waits for a base that another connection holds, by default: less than
  // the cache server's wait for an answer (30 s), so that a failure is answered before it.
  static constexpr int DefaultBusyMs = 20000;

  // busyMs: how long a statement keeps retrying a base that another connection holds before it
  // fails with "database is locked".
  UpStore(const std::string& path, UpOpen mode, int busyMs = DefaultBusyMs);
  ~UpStore();
  UpStore(const UpStore&) = delete;
  UpStore& operator=(const UpStore&) = delete;

  // Settings.
  std::int64_t Setting(const std::string& key, std::int64_t fallback = 0);
  std::string SettingText(const std::string& key);
  void SetSetting(const std::string& key, std::int64_t value);
  void SetSettingText(const std::string& key, const std::string& text);

  // Filling a base (tests and the operator).
  void AddAccount(const std::string& name);
  bool HasAccount(const std::string& name);
  void AddObject(UpId id, std::int32_t type, const std::string& name = {},
                 const UpWords& vals = {});
  void SetClassNumber(UpId id, std::int32_t number);
  void AddClassRange(int rank, std::int32_t firstSlot, std::int32_t size);
  void SetClassSlot(int slot, UpId id);

  // Objects.
  bool Exists(UpId id);
  std::int32_t TypeOf(UpId id);  // -1 when unknown
  std::string NameOf(UpId id);
  std::optional<UpId> IdByName(const std::string& name);
  UpId FatherOf(UpId id);
  UpWords ValuesOf(UpId id);
  UpWords DataOf(UpId id);
  UpWords DateOf(UpId id, int which);  // 4 words, zeros when none
  UpId NthSon(UpId id, int n);         // 0 past the last
  std::optional<UpRelation> NthRelation(UpId id, int n);
  std::vector<UpRelation> Relations(UpId id, int first, int maximum);
  UpId NthOfType(std::int32_t type, int n);  // ascending ids, n from 1; 0 past the last
  UpId NextId(UpId after, bool fromStart);   // 0 at the end
  UpId Neighbour(std::int32_t type, UpId id, int direction);
  std::int64_t CountOfType(std::int32_t type);
  std::vector<std::pair<std::string, std::int32_t>> ClassNames();  // (name, class number) by id

  UpId NewId();
  void CreateObject(UpId id, std::int32_t type);
  void SetValues(UpId id, const UpWords& vals);
  void SetData(UpId id, const UpWords& data);
  void SetName(UpId id, const std::string& name);  // "" clears
  void AddSon(UpId father, UpId son);
  void Detach(UpId id);
  void DeleteObject(UpId id);
  void AddRelation(UpId id, std::int32_t kind, UpId other);
  void RemoveRelation(UpId id, std::int32_t kind, UpId other);

  // Directory and name slots.
  std::vector<std::pair<std::int32_t, std::int32_t>> ClassRanges();  // (first slot, size) by rank
  std::vector<std::pair<int, UpId>> ClassSlots(int from, int maximum);
  std::int64_t ClassSlotCount(int from = 0);  // slots numbered from on
  UpId ClassSlotAt(int slot);                 // 0 when empty
  std::vector<std::string> NameSlots();       // empty when none were ever stored
  void SetNameSlots(const std::vector<std::string>& names);

  // Sessions, locks and the change log.
  std::int32_t NewSession();
  bool LockedByOther(UpId id, std::int32_t sid);
  bool TakeLock(UpId id, std::int32_t sid);  // false when another session holds it
  void ReleaseLocks(std::int32_t sid);
  void LogChange(UpId id, std::int32_t sid, std::int32_t value);
  std::vector<UpChange> PendingChanges(std::int32_t sid, int offset, int maximum);
  // Notes that the session has seen the changes up to seq, unless another connection is writing
  // (false): a reader never waits for a writer, and changes not marked are only listed again.
  bool MarkSeen(std::int32_t sid, std::int64_t seq);

  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction();

  // Puts the base in WAL mode, where readers never wait for a writer: true when it was in
  // another mode (and now is not).
  bool SwitchToWal();
  // Releases every lock: at the start of the only server of the base, no session that took one
  // exists any more. The number of locks released.
  std::int64_t ReleaseAllLocks();

 private:
  void Exec(const char* sql);
  sqlite3* db_ = nullptr;
  int busyMs_ = DefaultBusyMs;
};
