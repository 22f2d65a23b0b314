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

struct DaState {
  std::array<DaUnit, DaLastUnit - DaFirstUnit + 1> units;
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

// Writes the dirty held records in file order, so that a file extended by them grows
// once; a record that fails stays dirty.
int WriteHeld(DaUnit& u) {
  std::vector<std::int32_t> dirty;
  for (const auto& [record, cached] : u.held)
    if (cached.dirty) dirty.push_back(record);
  std::sort(dirty.begin(), dirty.end());
  for (std::int32_t record : dirty) {
    DaCached& cached = u.held[record];
    std::int64_t offset = (record - 1) * u.recordLength;
    if (int err = WriteAll(u.fd, cached.bytes.data(), cached.bytes.size(), offset)) return err;
    cached.dirty = false;
    u.diskSize = std::max(u.diskSize, offset + u.recordLength);
  }
  return 0;
}

// The held copy of a record inside the file, read in on first use; a record that only the
// held ones have brought into being starts as zeros, as the file would give it.
int Hold(DaUnit& u, std::int32_t record, DaCached*& cached) {
  auto found = u.held.find(record);
  if (found != u.held.end()) {
    cached = &found->second;
    return 0;
  }
  if (u.held.size() >= u.capacity) {
    if (int err = WriteHeld(u)) return err;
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
    if (int err = Hold(*u, record, cached)) return err;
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
    if (int err = Hold(*u, record, cached)) return err;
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
  return WriteHeld(*u);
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
  if (close(u->fd) != 0 && err == 0) err = errno;
  if (remove && unlink(u->path.c_str()) != 0 && err == 0) err = errno;
  *u = DaUnit{};
  return err;
}

int DaReadWords(int unit, std::int32_t record, std::span<std::int32_t> words) {
  return DaRead(unit, record, std::as_writable_bytes(words));
}

int DaWriteWords(int unit, std::int32_t record, std::span<const std::int32_t> words) {
  return DaWrite(unit, record, std::as_bytes(words));
}
