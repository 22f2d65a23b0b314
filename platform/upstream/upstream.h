// The upstream stand-in as its callers see it: the SQLite base (UpStore), the server that serves
// it to the cache server (UpServer) and the word-message wire that both ends speak (UpWire*; the
// request codes are in platform/upstream/wirecodes.h). Used by nv_upstream and by the cache
// server's tests and benchmarks, never by a subsystem. The wire's calls return 0 on success and
// never throw; the base's throw UpStoreError; the server's start returns 0, or 1 with its reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The word-message wire: the 60-word login read and answered in network order in one piece,
// framed messages in host order with their length in word 1, texts packed four characters a
// word, and the look-up of a named TCP service in a services file.

constexpr int UpBufferWords = 16384;

// One read of at most the 60 login words, each turned to host order. Bytes past the last whole
// word are dropped. 0, or 1 when the read fails or brings nothing.
int UpWireReadLogin(int fd, std::vector<std::int32_t>& words);
// The words in network order, in one write loop. 0, or 1 on failure.
int UpWireWriteLogin(int fd, const std::vector<std::int32_t>& words);

// One framed message into words (resized to its length, at least 2). 0; 1 when the peer closed
// or a read failed; 2 when the length word is above the capacity (the rest is not read).
int UpWireRecv(int fd, std::vector<std::int32_t>& words, int capacity = UpBufferWords);
// The first n words as they are. 0, or 1 on failure.
int UpWireSend(int fd, const std::int32_t* words, int n);

// Packs the text into ceil(size / 4) blank-padded words, first character in the top byte.
std::vector<std::int32_t> UpPack(const std::string& text);
// The name as the 8-character field of two words: cut, or padded with blanks.
void UpPackName8(const std::string& name, std::int32_t* words);

struct UpService {
  int port = 0;
  std::string host;  // the first alias of the entry
};
// Finds "name port/tcp alias..." in a services file. 0, or 1 when the file cannot be read or has
// no tcp entry of that name.
int UpServiceLookup(const std::string& file, const std::string& name, UpService& out);

// The SQLite base: objects, their relations, the base settings, the class ranges and slots, the
// name slots, the accounts allowed to log in, and the per-session bookkeeping. One UpStore per
// connection; a base is created (with its tables) only when asked, and opening one that is
// missing fails. Failures throw UpStoreError; nothing prints.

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

  // Sessions, locks and the change log. Session numbers are handed out from blocks reserved
  // durably, so that a number is never given twice, a crash included, and a login costs no
  // write: n numbers from the first one returned, never given before.
  std::int32_t ReserveSessions(std::int32_t n);
  // The newest change's number (0 when none): a session sees the changes after it.
  std::int64_t LastChange();
  bool LockedByOther(UpId id, std::int32_t sid);
  bool TakeLock(UpId id, std::int32_t sid);  // false when another session holds it
  void ReleaseLocks(std::int32_t sid);
  void LogChange(UpId id, std::int32_t sid, std::int32_t value);
  // The changes of other sessions after seen.
  std::vector<UpChange> PendingChanges(std::int32_t sid, std::int64_t seen, int offset,
                                       int maximum);

  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction();

  // Puts the base in WAL mode, where readers never wait for a writer: true when it was in
  // another mode (and now is not).
  bool SwitchToWal();
  // Releases every lock: at the start of the one server of the base (which holds its claim), no
  // session that took one exists any more. The number of locks released.
  std::int64_t ReleaseAllLocks();

 private:
  void Exec(const char* sql);
  sqlite3* db_ = nullptr;
};

// The server: a listening TCP socket on a given address and port (0 = any free port), an accept
// thread and one thread per connection, each serving the SQLite base (which must exist). It owns
// its base while it runs: an exclusive advisory lock that the system drops when the process
// dies, so that a second server of the same base refuses to start. It keeps nothing but its live
// connections: ended ones are joined and forgotten, a failed accept is retried after a pause, and
// every refused or failed connection is told to the log hook (standard error by default). Stop
// closes every socket, joins every thread it started and gives the base up.

struct UpServerHooks {
  // Told of every framed request code as it is served (tests check what a client sent).
  std::function<void(int code)> observer;
  // One line per refused or failed connection and per failed request; standard error when
  // empty.
  std::function<void(const std::string& line)> log;
  // How long a statement retries a base held by another connection (milliseconds).
  int busyMs = UpStore::DefaultBusyMs;
};

class UpServer {
 public:
  explicit UpServer(std::string basePath, UpServerHooks hooks = {});
  ~UpServer();
  UpServer(const UpServer&) = delete;
  UpServer& operator=(const UpServer&) = delete;

  // Takes the base for this server alone (creating an empty file first when create is set and
  // it is missing): 0, or 1 with a reason in Error() when another server holds it or it cannot
  // be opened. Start claims it when this was not done.
  int Claim(bool create = false);
  // Claims the base, checks that it opens, puts it in WAL mode (saying so when it was not),
  // releases the locks left by sessions of an earlier run (saying how many), binds and starts
  // accepting. 0, or 1 with a reason in Error().
  int Start(const std::string& host, int port);
  void Stop();
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // Connections whose threads have not been joined yet.
  std::size_t ConnectionCount();

 private:
  struct Connection {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Run(int fd, std::string peer, Connection* connection);
  // Joins the threads of connections that have ended (under mutex_).
  void Reap();
  void Log(const std::string& line);
  // A session number never given before: from the block reserved in the base, a new block
  // reserved (one durable write) when it is used up.
  std::int32_t NewSessionNumber();
  // Closes the keeping connection, then the claimed file, which ends the claim.
  void GiveUpBase();

  std::string basePath_;
  UpServerHooks hooks_;
  // The base's own file, flock'ed while the server runs. Closing a descriptor of the base drops
  // the process's SQLite locks on it: it is closed only once no connection of ours is open.
  int claimFd_ = -1;
  // A connection held for the server's life: the base is never left by its last connection, whose
  // close would checkpoint and sync the log at the end of every lone session.
  std::unique_ptr<UpStore> keeper_;
  std::mutex sessionMutex_;  // the block of session numbers, and keeper_ after the start
  std::int64_t nextSession_ = 0;
  std::int64_t sessionsReserved_ = 0;  // the first number past the block
  std::string error_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::list<Connection> connections_;
};
