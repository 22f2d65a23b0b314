#include "objbase/da.h"

#include <fcntl.h>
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
  std::int32_t lastRecord = 0;  // the last record transferred, for the end-of-file test
  std::size_t capacity = 0;     // records held at most; 0 reads and writes straight through
  std::unordered_map<std::int32_t, DaCached> held;
  std::string path;
};

// The undo journal of the operation in progress: former bytes of every record that the
// operation wrote for the first time, appended before the record itself is written.
struct DaJournal {
  int fd = -1;
  std::int64_t end = 0;     // bytes of the journal that belong to the operation in progress
  std::uint64_t seq = 1;    // operation number; entries of an earlier operation end a roll-back
  std::unordered_set<std::int64_t> saved;  // unit << 32 | record, saved in this operation
  std::array<int, DaLastUnit - DaFirstUnit + 1> file{};  // enrolled file index + 1, 0 none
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

// One journal entry: this header, then length bytes, the record's former content inside the
// file's former size. Host byte order: a journal is read back only by the machine that wrote it.
struct DaJournalEntry {
  std::uint32_t magic;
  std::uint32_t file;
  std::uint64_t seq;
  std::int64_t offset;
  std::int64_t oldSize;
  std::uint32_t length;
  std::uint32_t sum;
};
constexpr std::uint32_t kJournalMagic = 0x314A564E;

std::uint32_t EntrySum(DaJournalEntry header, const std::byte* data) {
  header.sum = 0;
  std::uint32_t h = 2166136261u;
  auto mix = [&h](const std::byte* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<std::uint32_t>(p[i])) * 16777619u;
  };
  mix(reinterpret_cast<const std::byte*>(&header), sizeof header);
  mix(data, header.length);
  return h;
}

int ReadAll(int fd, std::byte* data, std::size_t n, std::int64_t offset) {
  while (n > 0) {
    ssize_t done = pread(fd, data, n, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;
    data += done;
    n -= static_cast<std::size_t>(done);
    offset += done;
  }
  return 0;
}

// Saves the former bytes of a record before its first write in this operation.
int JournalSave(int unit, DaUnit& u, std::int32_t record) {
  DaJournal& j = da.journal;
  int file = j.file[static_cast<std::size_t>(unit - DaFirstUnit)];
  if (j.fd < 0 || file == 0) return 0;
  std::int64_t key = (std::int64_t{unit} << 32) | static_cast<std::uint32_t>(record);
  if (j.saved.count(key) != 0) return 0;
  DaJournalEntry e{};
  e.magic = kJournalMagic;
  e.file = static_cast<std::uint32_t>(file - 1);
  e.seq = j.seq;
  e.offset = (record - 1) * u.recordLength;
  e.oldSize = u.diskSize;
  e.length = static_cast<std::uint32_t>(std::clamp<std::int64_t>(u.diskSize - e.offset, 0, u.recordLength));
  std::vector<std::byte> bytes(sizeof e + e.length);
  if (int err = ReadAll(u.fd, bytes.data() + sizeof e, e.length, e.offset)) return err;
  e.sum = EntrySum(e, bytes.data() + sizeof e);
  std::memcpy(bytes.data(), &e, sizeof e);
  if (int err = WriteAll(j.fd, bytes.data(), bytes.size(), j.end)) return err;
  j.end += static_cast<std::int64_t>(bytes.size());
  j.saved.insert(key);
  return 0;
}

// Writes the dirty held records in file order, so that a file extended by them grows
// once; a record that fails stays dirty.
int WriteHeld(int unit, DaUnit& u) {
  std::vector<std::int32_t> dirty;
  for (const auto& [record, cached] : u.held)
    if (cached.dirty) dirty.push_back(record);
  std::sort(dirty.begin(), dirty.end());
  for (std::int32_t record : dirty) {
    DaCached& cached = u.held[record];
    std::int64_t offset = (record - 1) * u.recordLength;
    if (int err = JournalSave(unit, u, record)) return err;
    if (int err = WriteAll(u.fd, cached.bytes.data(), cached.bytes.size(), offset)) return err;
    cached.dirty = false;
    u.diskSize = std::max(u.diskSize, offset + u.recordLength);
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
    if (int err = WriteHeld(unit, u)) return err;
    u.held.clear();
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
    std::memcpy(cached->bytes.data(), data.data(), data.size());
    cached->dirty = true;
    if (end > u->size) u->size = end;
    u->lastRecord = record;
    return 0;
  }
  if (int err = JournalSave(unit, *u, record)) return err;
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
  if (int err = WriteHeld(unit, *u)) return err;
  u->held.clear();
  u->capacity = static_cast<std::size_t>(records);
  return 0;
}

int DaFlush(int unit) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr) return EBADF;
  return WriteHeld(unit, *u);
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
  int err = WriteHeld(unit, *u);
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

int DaSync(int unit) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr) return EBADF;
  if (int err = WriteHeld(unit, *u)) return err;
  return fsync(u->fd) == 0 ? 0 : errno;
}

int DaJournalStart(std::string_view path) {
  DaJournal& j = da.journal;
  if (j.fd >= 0) return EBUSY;
  std::string name = TrimName(path);
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  j = DaJournal{};
  j.fd = fd;
  return 0;
}

int DaJournalEnrol(int unit, int file) {
  if (OpenUnit(unit) == nullptr || file < 0 || da.journal.fd < 0) return EINVAL;
  da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] = file + 1;
  return 0;
}

int DaJournalCommit() {
  DaJournal& j = da.journal;
  if (j.fd < 0 || j.end == 0) return 0;
  // A zero word where the first entry starts: the next operation's entries overwrite the rest,
  // and a roll-back stops at the first entry of another operation.
  const std::uint32_t none = 0;
  if (int err = WriteAll(j.fd, reinterpret_cast<const std::byte*>(&none), sizeof none, 0))
    return err;
  j.end = 0;
  ++j.seq;
  j.saved.clear();
  return 0;
}

int DaJournalSync() {
  return da.journal.fd < 0 || fsync(da.journal.fd) == 0 ? 0 : errno;
}

int DaJournalStop(std::string_view path) {
  DaJournal& j = da.journal;
  if (j.fd < 0) return 0;
  int err = close(j.fd) == 0 ? 0 : errno;
  j = DaJournal{};
  std::string name = TrimName(path);
  if (unlink(name.c_str()) != 0 && err == 0) err = errno;
  return err;
}

int DaJournalRollBack(std::string_view path, std::span<const std::string> files, int& restored) {
  restored = 0;
  std::string name = TrimName(path);
  int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat st;
  std::vector<std::byte> all;
  int err = fstat(fd, &st) != 0 ? errno : 0;
  if (err == 0) {
    all.resize(static_cast<std::size_t>(st.st_size));
    err = ReadAll(fd, all.data(), all.size(), 0);
  }
  // The entries of one operation, from the start of the journal to the first that is cut
  // short, damaged or of another operation.
  std::vector<std::pair<DaJournalEntry, std::size_t>> entries;
  for (std::size_t at = 0; err == 0 && at + sizeof(DaJournalEntry) <= all.size();) {
    DaJournalEntry e;
    std::memcpy(&e, all.data() + at, sizeof e);
    if (e.magic != kJournalMagic || e.file >= files.size() || e.offset < 0 ||
        e.oldSize < 0 || e.length > all.size() - at - sizeof e ||
        (!entries.empty() && e.seq != entries.front().first.seq) ||
        EntrySum(e, all.data() + at + sizeof e) != e.sum)
      break;
    entries.emplace_back(e, at + sizeof e);
    at += sizeof e + e.length;
  }
  std::vector<int> fds(files.size(), -1);
  std::vector<std::int64_t> sizes(files.size(), -1);
  for (auto it = entries.rbegin(); err == 0 && it != entries.rend(); ++it) {
    const DaJournalEntry& e = it->first;
    int& f = fds[e.file];
    if (f < 0) {
      f = open(files[e.file].c_str(), O_RDWR | O_CLOEXEC);
      if (f < 0) {
        err = errno;
        break;
      }
    }
    err = WriteAll(f, all.data() + it->second, e.length, e.offset);
    std::int64_t& size = sizes[e.file];
    size = size < 0 ? e.oldSize : std::min(size, e.oldSize);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (fds[i] < 0) continue;
    if (err == 0 && sizes[i] >= 0) {
      struct stat fs;
      if (fstat(fds[i], &fs) != 0)
        err = errno;
      else if (fs.st_size > sizes[i] && ftruncate(fds[i], sizes[i]) != 0)
        err = errno;
    }
    if (err == 0 && fsync(fds[i]) != 0) err = errno;
    close(fds[i]);
  }
  // Emptied only once every file holds its former bytes: a roll-back cut short is done again.
  if (err == 0 && ftruncate(fd, 0) != 0) err = errno;
  close(fd);
  if (err == 0) restored = static_cast<int>(entries.size());
  return err;
}
