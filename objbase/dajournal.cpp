// The journal of a kept base (da.h): operations appended whole, checkpoints, and the replay
// at the next open.
#include "objbase/da.h"

#include "objbase/dastate.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace dastate {

void ChangedRuns(std::span<const std::byte> now, std::span<const std::byte> before,
                 std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  constexpr std::size_t kBlock = 64, kJoin = 32;
  const std::size_t n = now.size();
  for (std::size_t i = 0; i < n;) {
    while (i + kBlock <= n && std::memcmp(&now[i], &before[i], kBlock) == 0) i += kBlock;
    while (i + 8 <= n && std::memcmp(&now[i], &before[i], 8) == 0) i += 8;
    while (i < n && now[i] == before[i]) ++i;
    if (i == n) break;
    // Extended eight bytes a step: a run may take a few equal bytes at its end.
    std::size_t last = i + 1, k = i + 1;
    while (k < n && k - last < kJoin) {
      const std::size_t step = std::min<std::size_t>(8, n - k);
      if (std::memcmp(&now[k], &before[k], step) != 0) last = k + step;
      k += step;
    }
    runs.emplace_back(i, last);
    i = k;
  }
}

}  // namespace dastate

using namespace dastate;

namespace {

// One operation in the journal: this header, then count entries, each a DaJournalEntry and
// length bytes, the record's new content. The sum covers everything after the header, so an
// operation whose write was cut short is told from a whole one. Host byte order: a journal is
// read back only by the machine that wrote it.
struct DaJournalOperation {
  std::uint32_t magic;
  std::uint32_t count;
  std::uint64_t seq;
  std::uint64_t bytes;
  std::uint32_t sum;
  std::uint32_t tag;  // the base's identity folded to a word; 0 from a base made without one
};
struct DaJournalEntry {
  std::uint32_t file;
  std::uint32_t length;
  std::int64_t offset;
};
constexpr std::uint32_t kJournalMagic = 0x334A564E;
// A checkpoint comes when the journal passes this size. The pages of the mapped file that a
// run dirties are given back when the base closes, at a cost that grows with them.
constexpr std::int64_t kJournalLimit = 8 << 20;
// The journal's first bytes that are mapped, and the steps in which room is reserved in them.
constexpr std::size_t kJournalMapBytes = 12 << 20;
constexpr std::size_t kJournalStep = 4 << 20;

// Eight bytes a step: the sum covers every operation committed, so its cost is paid on every
// byte the journal takes.
std::uint32_t Sum(const std::byte* data, std::size_t n) {
  std::uint64_t h = 14695981039346656037ull ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < n; ++i) h = (h ^ static_cast<std::uint64_t>(data[i])) * 1099511628211ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The runs of an operation's writes to one record in order, overlapping or close ones joined;
// false when there is none.
bool MergedRuns(const std::vector<std::pair<std::size_t, std::size_t>>& written,
                std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  constexpr std::size_t kJoin = 32;
  runs.assign(written.begin(), written.end());
  std::sort(runs.begin(), runs.end());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (kept > 0 && runs[i].first <= runs[kept - 1].second + kJoin)
      runs[kept - 1].second = std::max(runs[kept - 1].second, runs[i].second);
    else
      runs[kept++] = runs[i];
  }
  runs.resize(kept);
  return kept > 0;
}

// The bytes of the mapping not yet in the journal file go there, without a sync.
int CopyMapped(DaJournal& j) {
  if (j.map == nullptr || j.mapEnd <= j.copied) return 0;
  if (int err = WriteAll(j.fd, j.path, j.map + j.copied, j.mapEnd - j.copied,
                         static_cast<std::int64_t>(j.copied)))
    return err;
  j.copied = j.mapEnd;
  return 0;
}

// Starts a run of operations at the start of both files with an operation that holds nothing.
// When the journal file does not take it, it still holds the run before, whose operations the
// files now hold: no operation is taken until the new run is there.
int StartRun(DaJournal& j) {
  DaJournalOperation h{kJournalMagic, 0, j.seq++, 0, 0, j.tag};
  h.sum = Sum(reinterpret_cast<const std::byte*>(&h), 0);
  const auto* bytes = reinterpret_cast<const std::byte*>(&h);
  j.end = sizeof h;
  j.synced = -1;
  j.direct = j.map == nullptr;
  if (j.map != nullptr) std::memcpy(j.map, bytes, sizeof h);
  j.mapEnd = j.copied = sizeof h;
  j.unstarted = true;
  if (int err = WriteAll(j.fd, j.path, bytes, sizeof h, 0)) return err;
  j.unstarted = false;
  return 0;
}

// The new run again, with the number it was given.
int RestartRun(DaJournal& j) {
  if (!j.unstarted) return 0;
  --j.seq;
  return StartRun(j);
}

// Bytes of the operations that follow each other whole from the start of a journal's image.
std::size_t WholeOperations(const std::vector<std::byte>& all, int& count) {
  count = 0;
  std::uint64_t seq = 0;
  std::size_t at = 0;
  while (at + sizeof(DaJournalOperation) <= all.size()) {
    DaJournalOperation h;
    std::memcpy(&h, all.data() + at, sizeof h);
    const std::size_t body = at + sizeof h;
    if (h.magic != kJournalMagic || h.bytes > all.size() - body ||
        (count > 0 && h.seq != seq + 1) || Sum(all.data() + body, h.bytes) != h.sum)
      break;
    seq = h.seq;
    ++count;
    at = body + h.bytes;
  }
  return at;
}

// Reads a file whole, or its first limit bytes.
int ReadWhole(const std::string& name, std::size_t limit, std::vector<std::byte>& all) {
  all.clear();
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : Failed(name, errno);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? Failed(name, errno) : 0;
  if (err == 0) {
    all.resize(std::min(limit, static_cast<std::size_t>(st.st_size)));
    for (std::size_t got = 0; err == 0 && got < all.size();) {
      ssize_t n = pread(fd, all.data() + got, all.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        err = Failed(name, n < 0 ? errno : EIO);
      else
        got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return err;
}

// An entry of the journal as the replay applies it.
struct Replayed {
  std::size_t file;
  std::int64_t offset;
  std::size_t length;
  const std::byte* data;
};

// A file the replay writes: its descriptor, and its length before and after the replay.
struct ReplayedFile {
  int fd = -1;
  std::int64_t size = 0;
  std::int64_t grown = 0;
};

int OpenTarget(const std::string& file, ReplayedFile& target) {
  if (target.fd >= 0) return 0;
  target.fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (target.fd < 0) return Failed(file, errno);
  struct stat st;
  if (fstat(target.fd, &st) != 0) return Failed(file, errno);
  target.size = target.grown = st.st_size;
  return 0;
}

// Reads the operations of the journal's image into entries, each checked against what an
// operation can write: inside the file as the operations before it leave it, or past its end as
// whole records. An operation extends a file by the whole records it brings to it and the
// records it skips between them (a record file's reserved record 2, say), never more than as
// many again: a file grows by at most twice what the journal holds.
// DaJournalDamaged for any other entry, or for an operation whose entries do not fill it.
int CheckEntries(const std::vector<std::byte>& all, std::size_t length,
                 std::span<const std::string> files, std::span<const int> recordLengths,
                 std::vector<ReplayedFile>& targets, std::vector<Replayed>& entries,
                 int& operations) {
  std::vector<std::int64_t> brought(files.size());
  std::vector<Replayed> op;
  for (std::size_t at = 0; at < length;) {
    DaJournalOperation h;
    std::memcpy(&h, all.data() + at, sizeof h);
    const std::size_t body = at + sizeof h, end = body + h.bytes;
    op.clear();
    for (std::size_t p = body; p < end || op.size() < h.count;) {
      DaJournalEntry e;
      if (op.size() == h.count || end - p < sizeof e) return DaJournalDamaged;
      std::memcpy(&e, all.data() + p, sizeof e);
      p += sizeof e;
      if (e.file >= files.size() || e.offset < 0 || e.length > end - p || e.offset > INT64_MAX / 2)
        return DaJournalDamaged;
      op.push_back({e.file, e.offset, e.length, all.data() + p});
      p += e.length;
    }
    std::fill(brought.begin(), brought.end(), 0);
    for (const Replayed& e : op) {
      if (int err = OpenTarget(files[e.file], targets[e.file])) return err;
      const std::int64_t record = recordLengths[e.file];
      if (record > 0 && e.offset % record == 0 && e.length % record == 0 &&
          e.offset + static_cast<std::int64_t>(e.length) > targets[e.file].grown)
        brought[e.file] += static_cast<std::int64_t>(e.length);
    }
    for (const Replayed& e : op) {
      ReplayedFile& t = targets[e.file];
      const std::int64_t last = e.offset + static_cast<std::int64_t>(e.length);
      if (last <= t.grown) continue;
      const std::int64_t record = recordLengths[e.file];
      const bool whole = record > 0 && e.offset % record == 0 && e.length % record == 0;
      if (!whole || last > t.grown + 2 * brought[e.file]) return DaJournalDamaged;
    }
    for (const Replayed& e : op) {
      ReplayedFile& t = targets[e.file];
      t.grown = std::max(t.grown, e.offset + static_cast<std::int64_t>(e.length));
    }
    entries.insert(entries.end(), op.begin(), op.end());
    if (h.count > 0) ++operations;
    at = end;
  }
  return 0;
}

// Room on the disk for what the replay adds, taken before any file is written: a disk without
// it fails the open with the files as they were.
int MakeRoom(std::vector<ReplayedFile>& targets, std::span<const std::string> files) {
  for (std::size_t file = 0; file < targets.size(); ++file) {
    ReplayedFile& t = targets[file];
    if (t.fd < 0 || t.grown <= t.size) continue;
    int err = Hooked(DaEvent::Size, files[file]);
    if (err == 0) err = posix_fallocate(t.fd, t.size, t.grown - t.size);
    if (err == 0) continue;
    for (std::size_t done = 0; done <= file; ++done)
      if (targets[done].fd >= 0 && ftruncate(targets[done].fd, targets[done].size) != 0) break;
    return Failed(files[file], err);
  }
  return 0;
}

// Each written file's first bytes as the entries leave them, shown to heads with the length of
// every file.
int CheckHeads(std::vector<ReplayedFile>& targets, const std::vector<Replayed>& entries,
               const DaJournalHeads& heads, std::size_t headBytes,
               std::span<const std::string> files) {
  std::vector<std::byte> head;
  std::vector<std::int64_t> lengths(targets.size());
  for (std::size_t file = 0; file < targets.size(); ++file) {
    if (int err = OpenTarget(files[file], targets[file])) return err;
    lengths[file] = targets[file].grown;
  }
  std::vector<bool> written(targets.size());
  for (const Replayed& e : entries) written[e.file] = true;
  for (std::size_t file = 0; file < targets.size(); ++file) {
    const ReplayedFile& t = targets[file];
    if (!written[file]) continue;
    head.assign(static_cast<std::size_t>(std::min<std::int64_t>(t.grown, headBytes)), std::byte{0});
    const std::size_t stored =
        static_cast<std::size_t>(std::min<std::int64_t>(t.size, head.size()));
    for (std::size_t got = 0; got < stored;) {
      ssize_t n = pread(t.fd, head.data() + got, stored - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failed(files[file], n < 0 ? errno : EIO);
      got += static_cast<std::size_t>(n);
    }
    for (const Replayed& e : entries) {
      if (e.file != file || e.offset >= static_cast<std::int64_t>(head.size())) continue;
      const std::size_t n = std::min(e.length, head.size() - static_cast<std::size_t>(e.offset));
      std::memcpy(head.data() + e.offset, e.data, n);
    }
    if (!heads(file, head, lengths)) return DaJournalDamaged;
  }
  return 0;
}

// Files synced together, each from a thread of its own started as soon as its writes are done,
// so that the disk takes them in one go rather than one file after another, while the next
// file is written. The hooks see each sync in turn, from this thread.
class Syncs {
 public:
  ~Syncs() { Wait(); }
  int Start(DaUnit& u) {
    if (int err = Hooked(DaEvent::Sync, u.path)) return Failed(u.path, err);
    if (count_ == started_.size()) return Failed(u.path, EINVAL);
    const std::size_t k = count_++;
    started_[k] = {&u, 0};
    try {
      threads_.emplace_back([this, k] { SyncOne(k); });
    } catch (const std::system_error&) {
      SyncOne(k);
    }
    return 0;
  }
  // 0 once every file started is on the disk, else the first failure.
  int Wait() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    const std::size_t count = std::exchange(count_, 0);
    for (std::size_t k = 0; k < count; ++k)
      if (started_[k].error != 0) return Failed(started_[k].unit->path, started_[k].error);
    for (std::size_t k = 0; k < count; ++k) started_[k].unit->unsynced = false;
    return 0;
  }

 private:
  struct Started {
    DaUnit* unit;
    int error;
  };
  // Each thread writes its own element only.
  void SyncOne(std::size_t k) { started_[k].error = fsync(started_[k].unit->fd) == 0 ? 0 : errno; }
  std::array<Started, DaLastUnit - DaFirstUnit + 1> started_{};
  std::size_t count_ = 0;
  std::vector<std::thread> threads_;
};

int GiveBackRoom(const std::string& mapped, std::size_t length) {
  if (int err = Hooked(DaEvent::Size, mapped)) return Failed(mapped, err);
  return truncate(mapped.c_str(), static_cast<off_t>(length)) == 0 ? 0 : Failed(mapped, errno);
}

// The journal's files, made at the first operation of a session: a session that changes
// nothing leaves no journal, reserves no room and syncs nothing. The files hold nothing the
// others need until an operation is in them, and the others are written only after the journal
// is on the disk, its name with it (DaJournalSync). A journal that cannot be made is not half
// kept: the next operation tries again.
int MakeJournal(DaJournal& j) {
  if (j.fd >= 0) return 0;
  if (int err = Hooked(DaEvent::Create, j.path)) return Failed(j.path, err);
  const int fd = open(j.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(j.path, errno);
  j.fd = fd;
  j.named = false;
  if (Hooked(DaEvent::Create, j.mappedPath) == 0)
    j.mapFd = open(j.mappedPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Stores into a mapping of a file without room on the disk would end the process, so the
  // room is reserved first; without it the journal file takes every operation.
  if (j.mapFd >= 0 && Hooked(DaEvent::Size, j.mappedPath) == 0 &&
      posix_fallocate(j.mapFd, 0, static_cast<off_t>(kJournalStep)) == 0) {
    void* map = mmap(nullptr, kJournalMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, j.mapFd, 0);
    if (map != MAP_FAILED) {
      j.map = static_cast<std::byte*>(map);
      j.mappedBytes = kJournalMapBytes;
      j.reserved = kJournalStep;
    }
  }
  // Not synced: until the first sync the files hold what a journal left on the disk by an
  // earlier run would put there again.
  if (int err = StartRun(j)) {
    if (j.map != nullptr) munmap(j.map, j.mappedBytes);
    if (j.mapFd >= 0) close(j.mapFd);
    close(j.fd);
    j.map = nullptr;
    j.mappedBytes = j.reserved = j.mapEnd = j.copied = 0;
    j.mapFd = j.fd = -1;
    j.end = 0;
    j.unstarted = false;
    return err;
  }
  return 0;
}

// The journal's removal at a close, each file from a thread of its own as soon as it is no
// longer needed: the mapped file once the journal file holds all it holds (giving back its
// pages, written through the mapping and never synced, waits on the file system's own journal,
// so it runs beside the files' writes and syncs), the journal file once every file holds all it
// holds, beside NAME.DIR's last write and sync.
struct Removal {
  std::thread thread;
  bool started = false;
  int error = 0;
  bool folderSynced = false;  // the removals are on the disk
};
std::array<Removal, 2> removals;  // the journal file, the mapped file

void RemoveFile(Removal& r, std::byte* map, std::size_t bytes, int fd, const std::string& name) {
  int err = map != nullptr && munmap(map, bytes) != 0 ? errno : 0;
  if (fd >= 0 && close(fd) != 0 && err == 0) err = errno;
  if (unlink(name.c_str()) != 0 && errno != ENOENT && err == 0) err = errno;
  r.error = err;
}

void StartRemoval(Removal& r, std::byte* map, std::size_t bytes, int fd, const std::string& name) {
  r.started = true;
  r.error = 0;
  try {
    r.thread = std::thread(RemoveFile, std::ref(r), map, bytes, fd, name);
  } catch (const std::system_error&) {
    RemoveFile(r, map, bytes, fd, name);
  }
}

// Called once the journal file is on the disk with every operation: from then on a replay
// never takes the mapped file, and a close that fails leaves the journal file alone to replay.
void StartMappedRemoval(DaJournal& j) {
  if (removals[1].started || j.mapFd < 0 || Hooked(DaEvent::Remove, j.mappedPath) != 0) return;
  std::byte* map = std::exchange(j.map, nullptr);
  const std::size_t bytes = std::exchange(j.mappedBytes, 0);
  const int fd = std::exchange(j.mapFd, -1);
  // Whatever comes after goes to the journal file.
  j.reserved = 0;
  j.direct = true;
  StartRemoval(removals[1], map, bytes, fd, j.mappedPath);
}

// The removed journal file's blocks are given back and the folder synced beside NAME.DIR's last
// write and sync, rather than one after the other once it is done: each waits on the file
// system's own journal, which then takes them together. The mapped file's removal is waited for
// first, so that the sync puts both removals on the disk.
void FinishJournalRemoval(Removal& r, int fd, const std::string& folder, bool sync) {
  // Nothing reads the removed file: a failure to free its blocks now leaves that to its close.
  if (fd >= 0) (void)!ftruncate(fd, 0);
  if (removals[1].thread.joinable()) removals[1].thread.join();
  if (!sync) return;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  r.folderSynced = fsync(dir) == 0;
  close(dir);
}

// Called once every file holds, on the disk, all that the journal holds: what is left of the
// close (NAME.DIR's header that says so) needs no journal, a base whose header still says it
// is open being repaired and checked at its next open with every change in its files.
void StartJournalRemoval(DaJournal& j) {
  if (removals[0].started || Hooked(DaEvent::Remove, j.path) != 0) return;
  Removal& r = removals[0];
  r.started = true;
  r.error = unlink(j.path.c_str()) != 0 && errno != ENOENT ? errno : 0;
  if (r.error != 0) return;
  // A folder sync that the hook refuses, or that fails here, is done again by the close, which
  // says why it failed.
  const std::string folder = FolderOf(j.path);
  const bool sync = Hooked(DaEvent::DirectorySync, folder) == 0;
  try {
    r.thread = std::thread(FinishJournalRemoval, std::ref(r), j.fd, folder, sync);
  } catch (const std::system_error&) {
    FinishJournalRemoval(r, j.fd, folder, sync);
  }
}

}  // namespace

namespace dastate {

bool JoinRemovals(int errors[2]) {
  // The journal file's first: its thread waits for the mapped file's.
  const bool folderSynced = removals[0].thread.joinable() && (removals[0].thread.join(), true) &&
                            removals[0].folderSynced;
  for (std::size_t k = 0; k < removals.size(); ++k) {
    if (removals[k].thread.joinable()) removals[k].thread.join();
    if (errors != nullptr) errors[k] = removals[k].started ? removals[k].error : 0;
    removals[k] = Removal{};
  }
  return folderSynced;
}

}  // namespace dastate

int DaJournalStart(std::string_view path, std::string_view mapped, std::uint32_t tag) {
  DaJournal& j = da.journal;
  if (j.on) return EBUSY;
  j = DaJournal{};
  j.on = true;
  j.path = TrimName(path);
  j.mappedPath = TrimName(mapped);
  j.tag = tag;
  // Numbers that no earlier run of this base used, so that a mapped file left from before is
  // never taken for this run's.
  j.seq = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
          << 8;
  return 0;
}

int DaJournalEnrol(int unit, int file, int records) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || file < 0 || records < 1 || !da.journal.on) return EINVAL;
  if (int err = WriteHeld(*u)) return err;
  u->held.clear();
  u->capacity = static_cast<std::size_t>(records);
  u->journalSize = u->diskSize;
  da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] = file + 1;
  return 0;
}

int DaJournalCheckpoint(bool sync, bool last) {
  DaJournal& j = da.journal;
  if (!j.on) return 0;
  // Without its files no operation was taken: the files are put on the disk with what they
  // hold (a create's, written before their journal started).
  const bool made = j.fd >= 0;
  if (made) {
    if (int err = RestartRun(j)) return err;
  }
  // The journal is on the disk before any file takes its records, so that a file write cut
  // short by a power loss is done again from it.
  if (sync && made) {
    if (int err = DaJournalSync()) return err;
    if (last) StartMappedRemoval(j);
  }
  Syncs syncs;
  for (int unit = DaFirstUnit; unit <= DaLastUnit; ++unit) {
    DaUnit* u = OpenUnit(unit);
    if (u == nullptr || !Enrolled(unit)) continue;
    if (int err = WriteHeld(*u)) return err;
    if (sync && u->unsynced) {
      if (int err = syncs.Start(*u)) return err;
    }
  }
  if (int err = syncs.Wait()) return err;
  for (int unit = DaFirstUnit; unit <= DaLastUnit; ++unit)
    if (DaUnit* u = OpenUnit(unit); u != nullptr && Enrolled(unit)) {
      u->held.clear();
      u->journalSize = u->diskSize;
    }
  if (last && sync && made) StartJournalRemoval(j);
  if (last || !made) return 0;
  // Emptied only once every file holds what it says: a new run starts, and the operations
  // after its first, from before, are not taken at a replay since their numbers do not follow.
  if (j.end > static_cast<std::int64_t>(kJournalMapBytes)) {
    if (int err = Hooked(DaEvent::Size, j.path)) return Failed(j.path, err);
    if (ftruncate(j.fd, 0) != 0) return Failed(j.path, errno);
  }
  if (int err = StartRun(j)) return err;
  return sync ? DaJournalSync() : 0;
}

int DaJournalSync() {
  DaJournal& j = da.journal;
  if (j.fd < 0 || DaJournalOnDisk()) return 0;
  if (int err = RestartRun(j)) return err;
  if (int err = CopyMapped(j)) return err;
  if (int err = Hooked(DaEvent::Sync, j.path)) return Failed(j.path, err);
  if (fdatasync(j.fd) != 0) return Failed(j.path, errno);
  j.synced = j.end;
  // The names too, once: a journal whose entry a power loss took away would leave the files
  // that a checkpoint writes next without the operations they are taking.
  if (j.named) return 0;
  if (int err = DaSyncDirectory(j.path)) return err;
  j.named = true;
  return 0;
}

int DaJournalCommit() {
  DaJournal& j = da.journal;
  if (!j.on || j.touchedCount == 0) return 0;
  // Once its removal has begun, or when it is left out, the journal takes nothing more: what
  // the files' closes write then goes straight to them, each synced as it closes.
  if (removals[0].started || j.leftOut) {
    j.touchedCount = 0;
    j.marked.clear();
    return 0;
  }
  if (int err = MakeJournal(j)) return err;
  if (int err = RestartRun(j)) return err;
  std::vector<std::byte>& op = j.op;
  op.assign(sizeof(DaJournalOperation), std::byte{0});
  std::uint32_t count = 0;
  bool full = j.end > kJournalLimit;
  for (std::size_t i = 0; i < j.touchedCount; ++i) {
    const DaJournal::Touched& t = j.touched[i];
    DaUnit* u = OpenUnit(t.unit);
    if (u == nullptr || !Enrolled(t.unit)) continue;
    auto found = u->held.find(t.record);
    if (found == u->held.end()) continue;
    full = full || u->held.size() > u->capacity;
    const std::vector<std::byte>& now = found->second.bytes;
    // A record past the end of the file as the journal leaves it goes whole, so that the file
    // grows by whole records, and goes even when it holds only zeros: the reopened file must be
    // as long as the operation left it (the name index checks its length against its header).
    const std::int64_t end = std::int64_t{t.record} * u->recordLength;
    if (end > u->journalSize) {
      j.runs.assign(1, {0, now.size()});
      u->journalSize = end;
    } else if (!MergedRuns(t.runs, j.runs)) {
      continue;
    }
    for (auto [first, last] : j.runs) {
      DaJournalEntry e{
          static_cast<std::uint32_t>(j.file[static_cast<std::size_t>(t.unit - DaFirstUnit)] - 1),
          static_cast<std::uint32_t>(last - first),
          (t.record - 1) * u->recordLength + static_cast<std::int64_t>(first)};
      const auto* head = reinterpret_cast<const std::byte*>(&e);
      op.insert(op.end(), head, head + sizeof e);
      op.insert(op.end(), now.begin() + static_cast<std::ptrdiff_t>(first),
                now.begin() + static_cast<std::ptrdiff_t>(last));
      ++count;
    }
  }
  DaJournalOperation h{kJournalMagic, count, j.seq, op.size() - sizeof h, 0, j.tag};
  h.sum = Sum(op.data() + sizeof h, op.size() - sizeof h);
  std::memcpy(op.data(), &h, sizeof h);
  const std::size_t need = static_cast<std::size_t>(j.end) + op.size();
  if (j.map != nullptr && !j.direct && need > j.reserved && need <= kJournalMapBytes) {
    const std::size_t more =
        std::min(kJournalMapBytes, (need + kJournalStep - 1) / kJournalStep * kJournalStep);
    if (Hooked(DaEvent::Size, j.mappedPath) == 0 &&
        posix_fallocate(j.mapFd, static_cast<off_t>(j.reserved),
                        static_cast<off_t>(more - j.reserved)) == 0)
      j.reserved = more;
  }
  if (!j.direct && need <= j.reserved) {
    std::memcpy(j.map + j.end, op.data(), op.size());
    j.mapEnd = need;
  } else {
    // The journal file then holds every operation, in order, without a gap.
    if (int err = CopyMapped(j)) return err;
    j.direct = true;
    if (int err = WriteAll(j.fd, j.path, op.data(), op.size(), j.end)) return err;
  }
  j.end += static_cast<std::int64_t>(op.size());
  ++j.seq;
  j.touchedCount = 0;
  j.marked.clear();
  // The operation is taken whatever becomes of the checkpoint: one that fails leaves the files
  // as the journal describes them, and the next operation tries it again.
  if (full && DaJournalCheckpoint(true) != 0) DaClearError();
  return 0;
}

bool DaJournalOnDisk() {
  const DaJournal& j = da.journal;
  return j.fd < 0 || (!j.unstarted && j.named && j.synced == j.end && j.copied == j.mapEnd);
}

void DaJournalLeaveOut() {
  DaJournal& j = da.journal;
  j.leftOut = true;
  j.touchedCount = 0;
  j.marked.clear();
}

int DaJournalStop(std::string_view path, std::string_view mapped, bool remove) {
  DaJournal& j = da.journal;
  if (j.fd < 0) {
    const bool leftOut = j.leftOut;
    j = DaJournal{};
    if (!remove || !leftOut) return 0;
    // What a replay at the open left: an emptied journal file, synced so, and a mapped file that
    // no replay takes without it. Taken away with no folder sync: brought back, they hold
    // nothing a replay would apply.
    int err = 0;
    for (const std::string& name : {TrimName(path), TrimName(mapped)}) {
      if (access(name.c_str(), F_OK) != 0) continue;
      if (int refused = Hooked(DaEvent::Remove, name); refused != 0 && err == 0)
        err = Failed(name, refused);
      else if (refused == 0 && unlink(name.c_str()) != 0 && errno != ENOENT && err == 0)
        err = Failed(name, errno);
    }
    return err;
  }
  const std::string names[2] = {TrimName(path), TrimName(mapped)};
  const bool gone[2] = {removals[0].started, removals[1].started};
  int removed[2] = {0, 0};
  const bool folderSynced = JoinRemovals(removed);
  int err = 0;
  if (j.map != nullptr && munmap(j.map, kJournalMapBytes) != 0) err = errno;
  if (j.mapFd >= 0 && close(j.mapFd) != 0 && err == 0) err = Failed(j.mappedPath, errno);
  if (close(j.fd) != 0 && err == 0) err = Failed(j.path, errno);
  j = DaJournal{};
  // A journal file removed already is gone for good before anything more happens to the files.
  if (!remove) {
    if (int synced = gone[0] && !folderSynced ? DaSyncDirectory(path) : 0; synced != 0 && err == 0)
      err = synced;
    return err;
  }
  // Both at once: each waits on the file system's own journal, which then takes them together.
  for (int k = 0; k < 2; ++k)
    if (!gone[k]) removed[k] = Hooked(DaEvent::Remove, names[k]);
  const auto removeOne = [&](int k) {
    if (!gone[k] && removed[k] == 0 && unlink(names[k].c_str()) != 0 && errno != ENOENT)
      removed[k] = errno;
  };
  std::thread other;
  if (!gone[1]) {
    try {
      other = std::thread(removeOne, 1);
    } catch (const std::system_error&) {
      removeOne(1);
    }
  }
  removeOne(0);
  if (other.joinable()) other.join();
  for (int k = 0; k < 2; ++k)
    if (removed[k] != 0 && err == 0) err = Failed(names[k], removed[k]);
  // Gone for good: a journal that a power loss brought back would be replayed over files that
  // the next open has moved on (it marks them open, outside any journal). The journal file's
  // removal synced the folder once both were gone.
  if (folderSynced && gone[0] && gone[1]) return err;
  if (int synced = DaSyncDirectory(path); synced != 0 && err == 0) err = synced;
  return err;
}

int DaJournalReplay(std::string_view path, std::string_view mapped,
                    std::span<const std::string> files, std::span<const int> recordLengths,
                    int& replayed, const DaJournalHeads& heads, std::size_t headBytes,
                    std::optional<std::uint32_t> tag) {
  replayed = 0;
  if (recordLengths.size() != files.size()) return EINVAL;
  std::string name = TrimName(path);
  int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : Failed(name, errno);
  std::vector<std::byte> all, other;
  int err = ReadWhole(name, SIZE_MAX, all);
  // No more than the mapping ever holds, whatever the file's size.
  if (err == 0) err = ReadWhole(TrimName(mapped), kJournalMapBytes, other);
  int count = 0, otherCount = 0;
  std::size_t length = WholeOperations(all, count);
  const std::size_t otherLength = WholeOperations(other, otherCount);
  std::string taken = name;
  // The mapped file holds the operations since the last sync too, when the process was killed;
  // after a power loss it may hold any mix of what it held, so it is taken only when it starts
  // with this run's first operation and holds more of it.
  const std::size_t first = sizeof(DaJournalOperation);
  if (count > 0 && otherCount > count && std::memcmp(all.data(), other.data(), first) == 0) {
    all.swap(other);
    length = otherLength;
    taken = TrimName(mapped);
  }
  // Another base's journal is refused before it changes anything.
  for (std::size_t at = 0; err == 0 && tag && at < length;) {
    DaJournalOperation h;
    std::memcpy(&h, all.data() + at, sizeof h);
    if (h.tag != *tag) {
      DaSetLastError(DaError{0, taken, DaNotOurs});
      err = DaJournalDamaged;
    }
    at += sizeof h + h.bytes;
  }
  std::vector<Replayed> entries;
  std::vector<ReplayedFile> targets(files.size());
  if (err == 0) err = CheckEntries(all, length, files, recordLengths, targets, entries, replayed);
  if (err == 0 && heads) err = CheckHeads(targets, entries, heads, headBytes, files);
  // Past its whole operations the mapped file holds only room reserved for more: given back,
  // it makes room for what the replay adds on a full disk.
  if (err == 0 && otherLength < other.size()) err = GiveBackRoom(TrimName(mapped), otherLength);
  if (err == 0) err = MakeRoom(targets, files);
  for (std::size_t i = 0; err == 0 && i < entries.size(); ++i) {
    const Replayed& e = entries[i];
    err = WriteAll(targets[e.file].fd, files[e.file], e.data, e.length, e.offset);
  }
  for (std::size_t file = 0; file < targets.size(); ++file) {
    const int f = targets[file].fd;
    if (f < 0) continue;
    if (err == 0 && !entries.empty()) err = SyncFd(f, files[file]);
    close(f);
  }
  // Emptied only once every file holds what the journal held: a replay cut short is done again.
  // Without a first operation in the journal file, the mapped file is never taken.
  if (err == 0 && length > 0) {
    if ((err = Hooked(DaEvent::Size, name)) != 0 || ftruncate(fd, 0) != 0) {
      err = Failed(name, err != 0 ? err : errno);
    } else if ((err = Hooked(DaEvent::Sync, name)) != 0 || fdatasync(fd) != 0) {
      // Emptied on the disk: the open goes on to mark the files open, outside any journal, and
      // operations that a power loss brought back would be laid over those marks.
      err = Failed(name, err != 0 ? err : errno);
    }
  }
  close(fd);
  if (err != 0) replayed = 0;
  return err;
}
