#include "objbase/da.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct DaUnit {
  int fd = -1;
  std::int64_t recordLength = 0;
  std::int64_t size = 0;        // bytes; this process is the file's only writer
  std::int32_t lastRecord = 0;  // the last record transferred, for the end-of-file test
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
  u->lastRecord = record;
  return 0;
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
  int err = close(u->fd) == 0 ? 0 : errno;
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
