#include "objbase/da.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A whole record held in memory; dirty until written to the file.
struct DaCached {
  std::vector<std::byte> bytes;
  bool dirty = false;
};

struct DaUnit {
  int fd = -1;
  std::int64_t recordLength = 0;
  std::int64_t size = 0;        // bytes, held records included; this process is the only writer
  std::int64_t diskSize = 0;    // bytes the file itself holds
  std::int64_t journalSize = 0;  // bytes it holds once the journal's operations are replayed
  std::int32_t lastRecord = 0;  // the last record transferred, for the end-of-file test
  std::size_t capacity = 0;     // records held at most; 0 reads and writes straight through
  std::unordered_map<std::int32_t, DaCached> held;
  std::string path;
};

// The journal of a kept base. The records that an operation changes stay held in memory; when
// the operation ends they are appended to the journal in one write, and only later, at a
// checkpoint, written to their files. The files therefore never hold part of an operation,
// and the journal holds every operation since the last checkpoint.
struct DaJournal {
  int fd = -1;
  // The journal's first bytes mapped into memory: an operation is committed by a copy that the
  // end of the process cannot undo, without a system call. Null when the room could not be
  // reserved; operations past it are written.
  std::byte* map = nullptr;
  std::int64_t end = 0;   // bytes of whole operations in the journal
  std::uint64_t seq = 1;  // operation number
  // Records changed by this operation, with their bytes before it: the journal then takes only
  // the bytes that changed.
  struct Touched {
    int unit;
    std::int32_t record;
    std::vector<std::byte> before;
  };
  std::vector<Touched> touched;
  std::unordered_set<std::int64_t> marked;  // the same records, as unit << 32 | record
  std::array<int, DaLastUnit - DaFirstUnit + 1> file{};  // enrolled file index + 1, 0 none
  std::vector<std::byte> op;  // the operation being committed
  std::vector<std::pair<std::size_t, std::size_t>> runs;
};

struct DaState {
  std::array<DaUnit, DaLastUnit - DaFirstUnit + 1> units;
  DaJournal journal;
};

DaState da;

std::string TrimName(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
  return std::string(name.substr(0, n));
}

DaUnit* OpenUnit(int unit) {
  if (unit < DaFirstUnit || unit > DaLastUnit) return nullptr;
  DaUnit& u = da.units[unit - DaFirstUnit];
  return u.fd >= 0 ? &u : nullptr;
}

int WriteAll(int fd, const std::byte* data, std::size_t n, std::int64_t offset) {
  while (n > 0) {
    ssize_t done = pwrite(fd, data, n, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    offset += done;
  }
  return 0;
}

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
  std::uint32_t unused;
};
struct DaJournalEntry {
  std::uint32_t file;
  std::uint32_t length;
  std::int64_t offset;
};
constexpr std::uint32_t kJournalMagic = 0x334A564E;
// A checkpoint comes when the journal passes this size.
constexpr std::int64_t kJournalLimit = 64 << 20;
// The journal's room reserved on the disk and mapped.
constexpr std::size_t kJournalMapBytes = (72 << 20);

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

// The runs of bytes that differ between the two copies, as [first, last) pairs; runs closer
// than kJoin equal bytes are taken as one, which costs less than another entry's header.
void ChangedRuns(const std::vector<std::byte>& now, const std::vector<std::byte>& before,
                 std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  constexpr std::size_t kBlock = 64, kJoin = 32;
  const std::size_t n = now.size();
  runs.clear();
  for (std::size_t i = 0; i < n;) {
    while (i + kBlock <= n && std::memcmp(&now[i], &before[i], kBlock) == 0) i += kBlock;
    while (i < n && now[i] == before[i]) ++i;
    if (i == n) break;
    std::size_t last = i + 1, k = i + 1;
    for (; k < n && k - last < kJoin; ++k)
      if (now[k] != before[k]) last = k + 1;
    runs.emplace_back(i, last);
    i = k;
  }
}

bool Enrolled(int unit) { return da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] != 0; }

// Notes a record about to be changed by the operation in progress.
void Touch(int unit, std::int32_t record, const std::vector<std::byte>& before) {
  DaJournal& j = da.journal;
  if (j.fd < 0 || !Enrolled(unit)) return;
  if (j.marked.insert((std::int64_t{unit} << 32) | static_cast<std::uint32_t>(record)).second)
    j.touched.push_back({unit, record, before});
}

// Writes the dirty held records in file order, consecutive ones in one transfer of at most
// kRunBytes, so that a file extended by them grows once; records that fail stay dirty.
int WriteHeld(DaUnit& u) {
  constexpr std::size_t kRunBytes = 1 << 20;
  std::vector<std::pair<std::int32_t, DaCached*>> dirty;
  for (auto& [record, cached] : u.held)
    if (cached.dirty) dirty.emplace_back(record, &cached);
  std::sort(dirty.begin(), dirty.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::byte> run;
  for (std::size_t i = 0; i < dirty.size();) {
    std::size_t end = i + 1;
    while (end < dirty.size() && dirty[end].first == dirty[end - 1].first + 1 &&
           static_cast<std::int64_t>(end - i + 1) * u.recordLength <= std::int64_t{kRunBytes})
      ++end;
    std::int64_t offset = (dirty[i].first - 1) * u.recordLength;
    if (end == i + 1) {
      const std::vector<std::byte>& bytes = dirty[i].second->bytes;
      if (int err = WriteAll(u.fd, bytes.data(), bytes.size(), offset)) return err;
    } else {
      run.clear();
      for (std::size_t k = i; k < end; ++k)
        run.insert(run.end(), dirty[k].second->bytes.begin(), dirty[k].second->bytes.end());
      if (int err = WriteAll(u.fd, run.data(), run.size(), offset)) return err;
    }
    for (std::size_t k = i; k < end; ++k) dirty[k].second->dirty = false;
    u.diskSize = std::max(u.diskSize, offset + static_cast<std::int64_t>(end - i) * u.recordLength);
    i = end;
  }
  return 0;
}

// The held copy of a record inside the file, read in on first use; a record that only the
// held ones have brought into being starts as zeros, as the file would give it.
int Hold(int unit, DaUnit& u, std::int32_t record, DaCached*& cached) {
  auto found = u.held.find(record);
  if (found != u.held.end()) {
    cached = &found->second;
    return 0;
  }
  if (u.held.size() >= u.capacity) {
    if (Enrolled(unit)) {
      // A kept base's changed records wait for the checkpoint after the operation, never
      // written before the journal holds them; only the unchanged ones make room.
      std::erase_if(u.held, [](const auto& entry) { return !entry.second.dirty; });
    } else {
      if (int err = WriteHeld(u)) return err;
      u.held.clear();
    }
  }
  std::vector<std::byte> bytes(static_cast<std::size_t>(u.recordLength));
  std::int64_t offset = (record - 1) * u.recordLength;
  std::size_t got = 0;
  while (offset + static_cast<std::int64_t>(got) < u.diskSize && got < bytes.size()) {
    ssize_t n = pread(u.fd, bytes.data() + got, bytes.size() - got, offset + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  cached = &u.held.emplace(record, DaCached{std::move(bytes), false}).first->second;
  return 0;
}

}  // namespace

int DaInquireName(std::string_view name, bool& exists) {
  std::string path = TrimName(name);
  exists = false;
  if (path.empty()) return EINVAL;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    exists = true;
    return 0;
  }
  return errno == ENOENT ? 0 : errno;
}

bool DaIsOpen(int unit) { return OpenUnit(unit) != nullptr; }

int DaOpen(int unit, std::string_view name, int recordLength, DaOpenStatus status) {
  if (unit < DaFirstUnit || unit > DaLastUnit || recordLength <= 0) return EINVAL;
  DaUnit& u = da.units[unit - DaFirstUnit];
  if (u.fd >= 0) return EBUSY;
  std::string path = TrimName(name);
  if (path.empty()) return EINVAL;
  int flags = O_RDWR | O_CLOEXEC;
  if (status == DaOpenStatus::Unknown) flags |= O_CREAT;
  if (status == DaOpenStatus::New) flags |= O_CREAT | O_EXCL;
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return err;
  }
  u.fd = fd;
  u.recordLength = recordLength;
  u.size = st.st_size;
  u.diskSize = st.st_size;
  u.lastRecord = 0;
  u.path = std::move(path);
  return 0;
}

int DaRead(int unit, std::int32_t record, std::span<std::byte> out) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || record < 1 || static_cast<std::int64_t>(out.size()) > u->recordLength)
    return EINVAL;
  std::int64_t offset = (record - 1) * u->recordLength;
  if (offset + static_cast<std::int64_t>(out.size()) > u->size) return DaEndOfFile;
  if (u->capacity > 0) {
    DaCached* cached = nullptr;
    if (int err = Hold(unit, *u, record, cached)) return err;
    std::memcpy(out.data(), cached->bytes.data(), out.size());
    u->lastRecord = record;
    return 0;
  }
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = pread(u->fd, out.data() + got, out.size() - got, offset + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return DaEndOfFile;
    got += static_cast<std::size_t>(n);
  }
  u->lastRecord = record;
  return 0;
}

int DaWrite(int unit, std::int32_t record, std::span<const std::byte> data) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || record < 1 || static_cast<std::int64_t>(data.size()) > u->recordLength)
    return EINVAL;
  std::int64_t offset = (record - 1) * u->recordLength;
  std::int64_t end = offset + u->recordLength;
  if (u->capacity > 0) {
    DaCached* cached = nullptr;
    if (int err = Hold(unit, *u, record, cached)) return err;
    Touch(unit, record, cached->bytes);
    std::memcpy(cached->bytes.data(), data.data(), data.size());
    cached->dirty = true;
    if (end > u->size) u->size = end;
    u->lastRecord = record;
    return 0;
  }
  // A short record that extends the file is padded to its full length, so that the file
  // always holds whole records and the end-of-file status stays exact.
  if (end > u->size && static_cast<std::int64_t>(data.size()) < u->recordLength) {
    std::vector<std::byte> full(static_cast<std::size_t>(u->recordLength));
    std::memcpy(full.data(), data.data(), data.size());
    if (int err = WriteAll(u->fd, full.data(), full.size(), offset)) return err;
  } else if (int err = WriteAll(u->fd, data.data(), data.size(), offset)) {
    return err;
  }
  if (end > u->size) u->size = end;
  if (end > u->diskSize) u->diskSize = end;
  u->lastRecord = record;
  return 0;
}

int DaSetHeld(int unit, int records) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || records < 0) return EINVAL;
  if (int err = WriteHeld(*u)) return err;
  u->held.clear();
  u->capacity = static_cast<std::size_t>(records);
  return 0;
}

int DaFlush(int unit) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr) return EBADF;
  // A kept base's files take their records at checkpoints only.
  return Enrolled(unit) ? 0 : WriteHeld(*u);
}

bool DaAtEnd(int unit) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr) return true;
  return static_cast<std::int64_t>(u->lastRecord + 1) * u->recordLength > u->size;
}

std::int64_t DaRecordCount(int unit) {
  DaUnit* u = OpenUnit(unit);
  return u == nullptr ? 0 : u->size / u->recordLength;
}

int DaClose(int unit, bool remove) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr) return EBADF;
  int err = WriteHeld(*u);
  // A file of a kept base is on the disk before the next one says it was closed.
  if (da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] != 0 && fsync(u->fd) != 0 &&
      err == 0)
    err = errno;
  if (close(u->fd) != 0 && err == 0) err = errno;
  if (remove && unlink(u->path.c_str()) != 0 && err == 0) err = errno;
  *u = DaUnit{};
  da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] = 0;
  return err;
}

int DaReadWords(int unit, std::int32_t record, std::span<std::int32_t> words) {
  return DaRead(unit, record, std::as_writable_bytes(words));
}

int DaWriteWords(int unit, std::int32_t record, std::span<const std::int32_t> words) {
  return DaWrite(unit, record, std::as_bytes(words));
}

int DaReadRecords(int unit, std::int32_t first, std::int32_t count, std::span<std::byte> out) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || first < 1 || count < 0 ||
      static_cast<std::int64_t>(out.size()) < count * u->recordLength)
    return EINVAL;
  const std::int64_t offset = (first - 1) * u->recordLength;
  const std::int64_t bytes = count * u->recordLength;
  std::fill(out.begin(), out.begin() + bytes, std::byte{0});
  const std::int64_t stored = std::clamp<std::int64_t>(u->diskSize - offset, 0, bytes);
  for (std::int64_t got = 0; got < stored;) {
    ssize_t n = pread(u->fd, out.data() + got, static_cast<std::size_t>(stored - got), offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += n;
  }
  return DaHeldOverlay(unit, first, count, out);
}

int DaHeldOverlay(int unit, std::int32_t first, std::int32_t count, std::span<std::byte> out) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || count < 0 || static_cast<std::int64_t>(out.size()) < count * u->recordLength)
    return EINVAL;
  if (u->held.empty()) return 0;
  for (std::int32_t r = first; r < first + count; ++r) {
    auto found = u->held.find(r);
    if (found != u->held.end() && found->second.dirty)
      std::memcpy(out.data() + (r - first) * u->recordLength, found->second.bytes.data(),
                  found->second.bytes.size());
  }
  return 0;
}

int DaJournalStart(std::string_view path) {
  DaJournal& j = da.journal;
  if (j.fd >= 0) return EBUSY;
  std::string name = TrimName(path);
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  j = DaJournal{};
  j.fd = fd;
  // Stores into a mapping of a file without room on the disk would end the process, so the
  // room is reserved first; without it the journal is written.
  if (posix_fallocate(fd, 0, static_cast<off_t>(kJournalMapBytes)) == 0) {
    void* map = mmap(nullptr, kJournalMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) j.map = static_cast<std::byte*>(map);
  }
  return 0;
}

int DaJournalEnrol(int unit, int file, int records) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || file < 0 || records < 1 || da.journal.fd < 0) return EINVAL;
  if (int err = WriteHeld(*u)) return err;
  u->held.clear();
  u->capacity = static_cast<std::size_t>(records);
  u->journalSize = u->diskSize;
  da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] = file + 1;
  return 0;
}

int DaJournalCheckpoint(bool sync) {
  DaJournal& j = da.journal;
  if (j.fd < 0) return 0;
  // The journal is on the disk before any file takes its records, so that a file write cut
  // short by a power loss is done again from it.
  if (sync) {
    if (int err = DaJournalSync()) return err;
  }
  int lastFile = -1;
  for (int unit = DaFirstUnit; unit <= DaLastUnit; ++unit) {
    DaUnit* u = OpenUnit(unit);
    if (u == nullptr || !Enrolled(unit)) continue;
    if (int err = WriteHeld(*u)) return err;
    lastFile = std::max(lastFile, j.file[static_cast<std::size_t>(unit - DaFirstUnit)] - 1);
  }
  for (int file = lastFile; sync && file >= 0; --file)
    for (int unit = DaFirstUnit; unit <= DaLastUnit; ++unit)
      if (j.file[static_cast<std::size_t>(unit - DaFirstUnit)] == file + 1 && OpenUnit(unit) &&
          fsync(OpenUnit(unit)->fd) != 0)
        return errno;
  for (int unit = DaFirstUnit; unit <= DaLastUnit; ++unit)
    if (DaUnit* u = OpenUnit(unit); u != nullptr && Enrolled(unit)) {
      u->held.clear();
      u->journalSize = u->diskSize;
    }
  // Emptied only once every file holds what it says: a journal whose first operation is not
  // whole holds nothing, and the operations after it, from before, are not taken at a replay
  // since their numbers do not follow.
  if (j.map != nullptr) {
    std::memset(j.map, 0, sizeof(DaJournalOperation));
    if (j.end > static_cast<std::int64_t>(kJournalMapBytes) &&
        ftruncate(j.fd, static_cast<off_t>(kJournalMapBytes)) != 0)
      return errno;
  } else if (ftruncate(j.fd, 0) != 0) {
    return errno;
  }
  j.end = 0;
  return sync ? DaJournalSync() : 0;
}

int DaJournalSync() {
  DaJournal& j = da.journal;
  if (j.fd < 0) return 0;
  if (j.map != nullptr && msync(j.map, kJournalMapBytes, MS_SYNC) != 0) return errno;
  return fdatasync(j.fd) == 0 ? 0 : errno;
}

int DaJournalCommit() {
  DaJournal& j = da.journal;
  if (j.fd < 0 || j.touched.empty()) return 0;
  std::vector<std::byte>& op = j.op;
  op.assign(sizeof(DaJournalOperation), std::byte{0});
  std::uint32_t count = 0;
  bool full = j.end > kJournalLimit;
  for (const DaJournal::Touched& t : j.touched) {
    DaUnit* u = OpenUnit(t.unit);
    if (u == nullptr || !Enrolled(t.unit)) continue;
    auto found = u->held.find(t.record);
    if (found == u->held.end()) continue;
    full = full || u->held.size() > u->capacity;
    const std::vector<std::byte>& now = found->second.bytes;
    ChangedRuns(now, t.before, j.runs);
    if (j.runs.empty()) continue;
    // A record past the end of the file as the journal leaves it goes whole, so that the file
    // grows by whole records.
    const std::int64_t end = std::int64_t{t.record} * u->recordLength;
    if (end > u->journalSize) {
      j.runs.assign(1, {0, now.size()});
      u->journalSize = end;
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
  DaJournalOperation h{kJournalMagic, count, j.seq, op.size() - sizeof h, 0, 0};
  h.sum = Sum(op.data() + sizeof h, op.size() - sizeof h);
  std::memcpy(op.data(), &h, sizeof h);
  if (j.map != nullptr && static_cast<std::size_t>(j.end) + op.size() <= kJournalMapBytes)
    std::memcpy(j.map + j.end, op.data(), op.size());
  else if (int err = WriteAll(j.fd, op.data(), op.size(), j.end))
    return err;
  j.end += static_cast<std::int64_t>(op.size());
  ++j.seq;
  j.touched.clear();
  j.marked.clear();
  return full ? DaJournalCheckpoint(true) : 0;
}

int DaJournalStop(std::string_view path, bool remove) {
  DaJournal& j = da.journal;
  if (j.fd < 0) return 0;
  int err = j.map != nullptr && munmap(j.map, kJournalMapBytes) != 0 ? errno : 0;
  if (close(j.fd) != 0 && err == 0) err = errno;
  j = DaJournal{};
  std::string name = TrimName(path);
  if (remove && unlink(name.c_str()) != 0 && err == 0) err = errno;
  return err;
}

int DaJournalReplay(std::string_view path, std::span<const std::string> files, int& replayed) {
  replayed = 0;
  std::string name = TrimName(path);
  int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat st;
  std::vector<std::byte> all;
  int err = fstat(fd, &st) != 0 ? errno : 0;
  if (err == 0) {
    all.resize(static_cast<std::size_t>(st.st_size));
    for (std::size_t got = 0; err == 0 && got < all.size();) {
      ssize_t n = pread(fd, all.data() + got, all.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) err = n < 0 ? errno : EIO;
      else got += static_cast<std::size_t>(n);
    }
  }
  std::vector<int> fds(files.size(), -1);
  std::uint64_t seq = 0;
  // Every whole operation in order, up to the first that was cut short or is damaged.
  for (std::size_t at = 0; err == 0 && at + sizeof(DaJournalOperation) <= all.size();) {
    DaJournalOperation h;
    std::memcpy(&h, all.data() + at, sizeof h);
    const std::size_t body = at + sizeof h;
    if (h.magic != kJournalMagic || h.bytes > all.size() - body ||
        (replayed > 0 && h.seq != seq + 1) || Sum(all.data() + body, h.bytes) != h.sum)
      break;
    seq = h.seq;
    std::size_t p = body;
    for (std::uint32_t i = 0; err == 0 && i < h.count; ++i) {
      DaJournalEntry e;
      if (p + sizeof e > body + h.bytes) break;
      std::memcpy(&e, all.data() + p, sizeof e);
      p += sizeof e;
      if (e.file >= files.size() || e.offset < 0 || e.length > body + h.bytes - p) break;
      int& f = fds[e.file];
      if (f < 0) f = open(files[e.file].c_str(), O_RDWR | O_CLOEXEC);
      err = f < 0 ? errno : WriteAll(f, all.data() + p, e.length, e.offset);
      p += e.length;
    }
    ++replayed;
    at = body + h.bytes;
  }
  for (int f : fds) {
    if (f < 0) continue;
    if (err == 0 && fsync(f) != 0) err = errno;
    close(f);
  }
  // Emptied only once every file holds what the journal held: a replay cut short is done again.
  if (err == 0 && ftruncate(fd, 0) != 0) err = errno;
  close(fd);
  if (err != 0) replayed = 0;
  return err;
}
