#include "objbase/da.h"

#include "objbase/dastate.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace dastate {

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

bool Enrolled(int unit) {
  return da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] != 0;
}

}  // namespace dastate

using namespace dastate;

namespace {

// Notes the bytes that a write of data is about to change in a held record.
void Touch(int unit, std::int32_t record, const std::vector<std::byte>& held,
           std::span<const std::byte> data) {
  DaJournal& j = da.journal;
  if (!j.on || !Enrolled(unit)) return;
  auto [at, added] = j.marked.try_emplace(
      (std::int64_t{unit} << 32) | static_cast<std::uint32_t>(record), j.touchedCount);
  if (added) {
    if (j.touchedCount == j.touched.size()) j.touched.emplace_back();
    DaJournal::Touched& t = j.touched[j.touchedCount++];
    t.unit = unit;
    t.record = record;
    t.runs.clear();
  }
  ChangedRuns(data, std::span<const std::byte>(held.data(), data.size()),
              j.touched[at->second].runs);
}

}  // namespace

namespace dastate {

namespace {

// Records of a run go in one transfer, gathered from where they are held.
constexpr std::size_t kRunRecords = 1024;  // within IOV_MAX
constexpr std::int64_t kRunBytes = 1 << 20;
// Dirty records closer than a disk block are written in one transfer with the held records
// between them, which hold what the file holds: scattered small records, such as the buckets
// of a name index, then cost a few system calls rather than one each, and no more blocks.
constexpr std::int64_t kGapBytes = 4096;
// A run whose gaps are read from the file goes through a buffer of at most this size, given
// back after each write-back so that it stays out of a bounded base's memory.
constexpr std::int64_t kFillBytes = 64 << 10;

using DirtyRecord = std::pair<std::int32_t, DaCached*>;

// Kept from one write-back to the next: asking the system for a large block at each
// write-back and giving it back made it fault its pages in every time.
std::vector<DirtyRecord> dirtyScratch;
std::vector<const DaCached*> runScratch;

int WriteRun(int fd, const std::string& path, const std::vector<const DaCached*>& run,
             std::int64_t offset) {
  if (int err = Hooked(DaEvent::Write, path)) return Failed(path, err);
  std::array<iovec, kRunRecords> io;
  std::size_t total = 0;
  for (std::size_t k = 0; k < run.size(); ++k) {
    io[k] = {const_cast<std::byte*>(run[k]->bytes.data()), run[k]->bytes.size()};
    total += io[k].iov_len;
  }
  ssize_t done = pwritev(fd, io.data(), static_cast<int>(run.size()), offset);
  if (done == static_cast<ssize_t>(total)) return 0;
  if (done < 0 && errno != EINTR) return Failed(path, errno);
  // Cut short: the rest one record at a time.
  std::size_t skip = done > 0 ? static_cast<std::size_t>(done) : 0;
  for (const DaCached* r : run) {
    const std::size_t n = r->bytes.size();
    if (skip >= n) {
      skip -= n;
    } else if (int err = WriteAll(fd, path, r->bytes.data() + skip, n - skip,
                                  offset + static_cast<std::int64_t>(skip))) {
      return err;
    } else {
      skip = 0;
    }
    offset += static_cast<std::int64_t>(n);
  }
  return 0;
}

// Dirty records with records between them that are not held (the buckets a name index's
// changes scatter over it) go in one transfer with the bytes between them as the file holds
// them, read first: two system calls for a run rather than one a record. The bytes between are
// written back unchanged, so that a write cut short leaves them as they were, and they lie in
// blocks that the run's own records make dirty already.
int WriteFilled(DaUnit& u, std::span<const DirtyRecord> run, std::int64_t offset,
                std::int64_t bytes, std::vector<std::byte>& buffer) {
  buffer.assign(static_cast<std::size_t>(bytes), std::byte{0});
  const std::size_t stored =
      static_cast<std::size_t>(std::clamp<std::int64_t>(u.diskSize - offset, 0, bytes));
  for (std::size_t got = 0; got < stored;) {
    const ssize_t n = pread(u.fd, buffer.data() + got, stored - got, offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(u.path, errno);
    // Past the file's end: zeros, as the file would give them.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  for (const auto& [record, held] : run)
    std::memcpy(buffer.data() + ((record - 1) * u.recordLength - offset), held->bytes.data(),
                held->bytes.size());
  return WriteAll(u.fd, u.path, buffer.data(), buffer.size(), offset);
}

}  // namespace

int WriteHeld(DaUnit& u) {
  std::vector<DirtyRecord>& dirty = dirtyScratch;
  dirty.clear();
  for (std::int32_t record : u.dirtyRecords)
    if (auto found = u.held.find(record); found != u.held.end() && found->second.dirty)
      dirty.emplace_back(record, &found->second);
  std::sort(dirty.begin(), dirty.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t maxRecords =
      std::clamp<std::size_t>(static_cast<std::size_t>(kRunBytes / u.recordLength), 1, kRunRecords);
  std::vector<const DaCached*>& records = runScratch;
  std::vector<std::byte> buffer;
  for (std::size_t i = 0; i < dirty.size();) {
    records.assign(1, dirty[i].second);
    bool filled = false;
    std::size_t end = i + 1;
    for (; end < dirty.size(); ++end) {
      const std::int32_t last = dirty[end - 1].first, next = dirty[end].first;
      if ((next - last - 1) * u.recordLength >= kGapBytes) break;
      if (filled) {
        if ((next - dirty[i].first + 1) * u.recordLength > kFillBytes) break;
        continue;
      }
      if (records.size() + static_cast<std::size_t>(next - last) > maxRecords) break;
      const std::size_t kept = records.size();
      for (std::int32_t r = last + 1; r < next; ++r) {
        auto found = u.held.find(r);
        if (found == u.held.end()) break;
        records.push_back(&found->second);
      }
      if (records.size() != kept + static_cast<std::size_t>(next - last - 1)) {
        records.resize(kept);
        if ((next - dirty[i].first + 1) * u.recordLength > kFillBytes) break;
        filled = true;
      } else {
        records.push_back(dirty[end].second);
      }
    }
    const std::int64_t offset = (dirty[i].first - 1) * u.recordLength;
    const std::int64_t bytes = (dirty[end - 1].first - dirty[i].first + 1) * u.recordLength;
    u.unsynced = true;
    if (int err = filled
                      ? WriteFilled(u, std::span(dirty).subspan(i, end - i), offset, bytes, buffer)
                      : WriteRun(u.fd, u.path, records, offset)) {
      u.dirtyRecords.clear();
      for (std::size_t k = i; k < dirty.size(); ++k) u.dirtyRecords.push_back(dirty[k].first);
      return err;
    }
    for (std::size_t k = i; k < end; ++k) dirty[k].second->dirty = false;
    u.diskSize = std::max(
        u.diskSize,
        offset + (filled ? bytes : static_cast<std::int64_t>(records.size()) * u.recordLength));
    i = end;
  }
  u.dirtyRecords.clear();
  return 0;
}

}  // namespace dastate

namespace {

// The held copy of a record inside the file, read in on first use; a record that only the
// held ones have brought into being starts as zeros, as the file would give it. A record about
// to be written whole outside a journal is not read: nothing of what the file holds is kept.
int Hold(int unit, DaUnit& u, std::int32_t record, DaCached*& cached, bool read = true) {
  auto found = u.held.find(record);
  if (found != u.held.end()) {
    cached = &found->second;
    return 0;
  }
  if (u.held.size() >= std::max(u.capacity, u.evictAt)) {
    // A kept base's changed records wait for the checkpoint after the operation, never written
    // before the journal holds them; other files write theirs first. An eighth of the unchanged
    // records then make room, picked by a scramble of their numbers that turns at each eviction:
    // a random walk over a file a little larger than the bound still finds most of its records
    // held, where letting half go found only two in three. When too few are unchanged to make
    // room, the next eviction waits for as many again, so that a long operation of a kept base
    // does not pass over all it holds at each new record.
    if (!Enrolled(unit)) {
      if (int err = WriteHeld(u)) return err;
    }
    const std::uint32_t turn = u.evictions++ & 7;
    const std::size_t removed = u.held.EraseIf([turn](const DaHeldRecords::Entry& entry) {
      return !entry.second.dirty &&
             (static_cast<std::uint32_t>(entry.first) * 2654435761u) >> 29 == turn;
    });
    u.evictAt = removed < u.capacity / 16 ? u.held.size() + u.capacity / 8 : 0;
  }
  // Filled below: a record read whole from the file is not zeroed first.
  DaCached& added = u.held.Add(record, static_cast<std::size_t>(u.recordLength), false).second;
  std::vector<std::byte>& bytes = added.bytes;
  std::int64_t offset = (record - 1) * u.recordLength;
  std::size_t got = 0;
  while (read && offset + static_cast<std::int64_t>(got) < u.diskSize && got < bytes.size()) {
    ssize_t n = pread(u.fd, bytes.data() + got, bytes.size() - got, offset + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Zeros must not stand for a record that could not be read.
      const int err = Failed(u.path, errno);
      u.held.EraseIf([record](const DaHeldRecords::Entry& entry) { return entry.first == record; });
      return err;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), std::byte{0});
  cached = &added;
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
  } else if (errno != ENOENT) {
    return Failed(path, errno);
  }
  if (da.lookHook != nullptr) da.lookHook(path, exists);
  return 0;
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
  if (status != DaOpenStatus::Old) {
    if (int err = Hooked(DaEvent::Create, path)) return Failed(path, err);
  }
  int fd = open(path.c_str(), flags, 0666);
  // An existing file refused to a creation, or a missing one to an open, is the callers' answer.
  if (fd < 0) return errno == EEXIST || errno == ENOENT ? errno : Failed(path, errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = Failed(path, errno);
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
      return Failed(u->path, errno);
    }
    if (n == 0) return DaEndOfFile;
    got += static_cast<std::size_t>(n);
  }
  u->lastRecord = record;
  return 0;
}

int DaHeldView(int unit, std::int32_t record, std::span<const std::byte>& view) {
  view = {};
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || record < 1 || u->capacity == 0) return EINVAL;
  if (record * u->recordLength > u->size) return DaEndOfFile;
  DaCached* cached = nullptr;
  if (int err = Hold(unit, *u, record, cached)) return err;
  view = cached->bytes;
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
    const bool whole = static_cast<std::int64_t>(data.size()) == u->recordLength;
    if (int err = Hold(unit, *u, record, cached, !whole || Enrolled(unit))) return err;
    // A header written again as it stands (at a flush, at a close) changes nothing that a
    // checkpoint would have to write and sync.
    if (Enrolled(unit) && end <= u->size &&
        std::memcmp(cached->bytes.data(), data.data(), data.size()) == 0) {
      u->lastRecord = record;
      return 0;
    }
    Touch(unit, record, cached->bytes, data);
    std::memcpy(cached->bytes.data(), data.data(), data.size());
    if (!cached->dirty) u->dirtyRecords.push_back(record);
    cached->dirty = true;
    if (end > u->size) u->size = end;
    u->lastRecord = record;
    return 0;
  }
  // A short record that extends the file is padded to its full length, so that the file
  // always holds whole records and the end-of-file status stays exact.
  u->unsynced = true;
  if (end > u->size && static_cast<std::int64_t>(data.size()) < u->recordLength) {
    std::vector<std::byte> full(static_cast<std::size_t>(u->recordLength));
    std::memcpy(full.data(), data.data(), data.size());
    if (int err = WriteAll(u->fd, u->path, full.data(), full.size(), offset)) return err;
  } else if (int err = WriteAll(u->fd, u->path, data.data(), data.size(), offset)) {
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
  const bool shrinks = static_cast<std::size_t>(records) < u->held.size();
  u->held.clear();
  u->capacity = static_cast<std::size_t>(records);
#ifdef __GLIBC__
  // Records held one by one are small blocks of the allocator, which keeps them in its free
  // lists when they go: a bound that gives some of its memory to another share (a name index
  // that grew into the room its texts' pages had) would then hold both.
  if (shrinks) malloc_trim(0);
#endif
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
  if (da.journal.file[static_cast<std::size_t>(unit - DaFirstUnit)] != 0 && u->unsynced) {
    if (int synced = SyncFd(u->fd, u->path); synced != 0 && err == 0) err = synced;
  }
  if (close(u->fd) != 0 && err == 0) err = Failed(u->path, errno);
  if (remove) {
    if (int removed = DaRemove(u->path); removed != 0 && err == 0) err = removed;
  }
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
  const std::int64_t stored = std::clamp<std::int64_t>(u->diskSize - offset, 0, bytes);
  std::int64_t got = 0;
  while (got < stored) {
    ssize_t n =
        pread(u->fd, out.data() + got, static_cast<std::size_t>(stored - got), offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(u->path, errno);
    if (n == 0) break;
    got += n;
  }
  // Only what the file did not give is zeroed: a class walk of a base larger than its bound
  // reads every block of NAME.DIR once per class, and zeroing each block first cost it a
  // twelfth of its time.
  std::fill(out.begin() + got, out.begin() + bytes, std::byte{0});
  return DaHeldOverlay(unit, first, count, out);
}

int DaWriteRecords(int unit, std::int32_t first, std::int32_t count,
                   std::span<const std::byte> data) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || first < 1 || count < 0 ||
      static_cast<std::int64_t>(data.size()) != count * u->recordLength)
    return EINVAL;
  if (count == 0) return 0;
  if (u->capacity > 0) {
    const auto length = static_cast<std::size_t>(u->recordLength);
    for (std::int32_t k = 0; k < count; ++k)
      if (int err =
              DaWrite(unit, first + k, data.subspan(static_cast<std::size_t>(k) * length, length)))
        return err;
    return 0;
  }
  const std::int64_t offset = (first - 1) * u->recordLength;
  const std::int64_t end = offset + static_cast<std::int64_t>(data.size());
  u->unsynced = true;
  if (int err = WriteAll(u->fd, u->path, data.data(), data.size(), offset)) return err;
  if (end > u->size) u->size = end;
  if (end > u->diskSize) u->diskSize = end;
  u->lastRecord = first + count - 1;
  return 0;
}

int DaHeldOverlay(int unit, std::int32_t first, std::int32_t count, std::span<std::byte> out) {
  DaUnit* u = OpenUnit(unit);
  if (u == nullptr || count < 0 || static_cast<std::int64_t>(out.size()) < count * u->recordLength)
    return EINVAL;
  if (u->held.empty()) return 0;
  auto lay = [&](std::int32_t r) {
    auto found = u->held.find(r);
    if (found != u->held.end() && found->second.dirty)
      std::memcpy(out.data() + (r - first) * u->recordLength, found->second.bytes.data(),
                  found->second.bytes.size());
  };
  // Every changed record is on the dirty list: a short list is walked rather than the range.
  if (u->dirtyRecords.size() < static_cast<std::size_t>(count)) {
    for (std::int32_t r : u->dirtyRecords)
      if (r >= first && r < first + count) lay(r);
  } else {
    for (std::int32_t r = first; r < first + count; ++r) lay(r);
  }
  return 0;
}
