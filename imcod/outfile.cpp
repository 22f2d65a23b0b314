#include "imcod/outfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>

namespace {

constexpr int kNameTries = 100;
constexpr int kNoUnnamedFiles = -2;  // in place of a descriptor

// A directory given as a prefix of names: the current one when empty.
std::string DirectoryOf(const std::string& prefix) { return prefix.empty() ? "." : prefix; }

// A new file without a name in dir, flags and mode as for open; kNoUnnamedFiles where the
// system or the file system cannot make one.
int OpenUnnamed(const std::string& dir, int flags, mode_t mode) {
  const int fd = open(dir.c_str(), O_TMPFILE | flags | O_CLOEXEC, mode);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return kNoUnnamedFiles;
  return fd;
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A level file's name where it must have one, for as long as it takes to open it: try i of the
// process makes it new.
std::string LevelName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, ".NvImCod.%ld.%d.tmp", static_cast<long>(getpid()), i);
  return name;
}

std::string TwinName(const std::string& base, pid_t pid, int i) {
  return "." + base + "." + std::to_string(pid) + "." + std::to_string(i) + ".tmp";
}

// The process id in a twin's name ".NAME.PID.N.tmp", or 0 for any other name.
pid_t TwinOwner(const std::string& name) {
  const std::string tail = ".tmp";
  if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - 4, 4, tail) != 0) return 0;
  std::size_t end = name.size() - 4;
  std::size_t at = end;
  while (at > 0 && std::isdigit(static_cast<unsigned char>(name[at - 1]))) --at;
  if (at == end || at < 2 || name[at - 1] != '.') return 0;
  end = at - 1;
  at = end;
  while (at > 0 && std::isdigit(static_cast<unsigned char>(name[at - 1]))) --at;
  if (at == end || at < 2 || name[at - 1] != '.' || end - at > 9) return 0;
  return static_cast<pid_t>(std::stol(name.substr(at, end - at)));
}

// Twins whose process has ended: its id names no process here, and no process (here or on
// another machine sharing the directory) holds the twin's lock.
void RemoveDeadTwins(const std::string& dir) {
  struct Closer {
    void operator()(DIR* d) const { closedir(d); }
  };
  const std::unique_ptr<DIR, Closer> d(opendir(DirectoryOf(dir).c_str()));
  if (!d) return;
  while (const dirent* e = readdir(d.get())) {
    const std::string name = e->d_name;
    const pid_t owner = TwinOwner(name);
    if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string path = dir + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
}

// A link names the file the user means: the new file replaces the file, not the link.
std::string Resolved(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

}  // namespace

ConvertError ConvertWriteError(ConvertCause cause, const std::string& file, int systemError) {
  const bool full = systemError == ENOSPC || systemError == EDQUOT;
  return {full ? ConvertCause::kDiskFull : cause, file, systemError};
}

bool OutDestinationWritable(const std::string& destination, ConvertError& error) {
  const std::string path = Resolved(destination);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = {ConvertCause::kDestinationNotWritable, destination, EISDIR};
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (access(DirectoryOf(dir).c_str(), W_OK | X_OK) != 0) {
    error = ConvertWriteError(ConvertCause::kDestinationNotWritable, destination, errno);
    return false;
  }
  return true;
}

bool OutWriteAt(int fd, std::uint64_t pos, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = pwrite(fd, p, n, static_cast<off_t>(pos));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    p += put;
    pos += static_cast<std::uint64_t>(put);
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool OutWritePiecesAt(int fd, std::uint64_t pos,
                      std::span<const std::span<const std::uint8_t>> pieces) {
  constexpr std::size_t kVectors = 256;  // well under any system's IOV_MAX
  iovec vectors[kVectors];
  std::size_t next = 0;  // the first piece not yet written whole
  std::size_t skip = 0;  // bytes of it already written
  while (next < pieces.size()) {
    std::size_t n = 0;
    for (std::size_t i = next; i < pieces.size() && n < kVectors; ++i) {
      const std::size_t from = i == next ? skip : 0;
      if (pieces[i].size() == from) continue;
      vectors[n].iov_base = const_cast<std::uint8_t*>(pieces[i].data() + from);
      vectors[n++].iov_len = pieces[i].size() - from;
    }
    if (n == 0) return true;
    const ssize_t put = pwritev(fd, vectors, static_cast<int>(n), static_cast<off_t>(pos));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    pos += static_cast<std::uint64_t>(put);
    // Past the pieces written whole, to the first one cut short.
    std::size_t left = static_cast<std::size_t>(put);
    while (next < pieces.size() && left >= pieces[next].size() - skip) {
      left -= pieces[next].size() - skip;
      skip = 0;
      ++next;
    }
    skip += left;
  }
  return true;
}

namespace {

std::uint64_t TotalSize(std::span<const std::span<const std::uint8_t>> pieces) {
  return std::accumulate(
      pieces.begin(), pieces.end(), std::uint64_t{0},
      [](std::uint64_t n, std::span<const std::uint8_t> p) { return n + p.size(); });
}

}  // namespace

bool OutTempFile::Create(const std::string& dir, ConvertError& error) {
  dir_ = dir;
  fd_ = OpenUnnamed(DirectoryOf(dir), O_RDWR, 0600);
  // Where the file system cannot make a file without a name, the name goes at once.
  for (int i = 0; fd_ == kNoUnnamedFiles && i < kNameTries; ++i) {
    const std::string name = dir + LevelName(i);
    fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      unlink(name.c_str());
    } else if (errno == EEXIST) {
      fd_ = kNoUnnamedFiles;
    }
  }
  if (fd_ == kNoUnnamedFiles) errno = EEXIST;
  if (fd_ < 0) {
    error = ConvertWriteError(ConvertCause::kTempNotWritable, dir_, errno);
    fd_ = -1;
  }
  return fd_ >= 0;
}

bool OutTempFile::Append(std::span<const std::uint8_t> bytes, ConvertError& error) {
  if (!OutWriteAt(fd_, length_, bytes.data(), bytes.size())) {
    error = ConvertWriteError(ConvertCause::kTempNotWritable, dir_, errno);
    return false;
  }
  length_ += bytes.size();
  return true;
}

bool OutTempFile::Append(std::span<const std::span<const std::uint8_t>> pieces,
                         ConvertError& error) {
  if (!OutWritePiecesAt(fd_, length_, pieces)) {
    error = ConvertWriteError(ConvertCause::kTempNotWritable, dir_, errno);
    return false;
  }
  length_ += TotalSize(pieces);
  return true;
}

void OutTempFile::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

OutFile::~OutFile() {
  if (fd_ < 0) return;
  close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool OutFile::Create(const std::string& destination, ConvertError& error) {
  destination_ = Resolved(destination);
  struct stat st {};
  replaces_ = stat(destination_.c_str(), &st) == 0;
  if (replaces_ && S_ISDIR(st.st_mode)) {
    error = {ConvertCause::kDestinationNotWritable, destination, EISDIR};
    return false;
  }
  const std::size_t slash = destination_.rfind('/');
  dir_ = slash == std::string::npos ? std::string() : destination_.substr(0, slash + 1);
  base_ = destination_.substr(dir_.size());
  RemoveDeadTwins(dir_);
  fd_ = OpenUnnamed(DirectoryOf(dir_), O_WRONLY, 0666);
  // The twin is given a name from /proc when whole: without it, it is named from the start.
  if (fd_ >= 0 && access(ProcFdPath(fd_).c_str(), F_OK) != 0) {
    close(fd_);
    fd_ = kNoUnnamedFiles;
  }
  if (fd_ == kNoUnnamedFiles && !CreateNamed(dir_, base_, error)) return false;
  if (fd_ < 0) {
    error = ConvertWriteError(ConvertCause::kDestinationNotWritable, destination, errno);
    fd_ = -1;
    return false;
  }
  // The user's file keeps what others may do with it; the new one is the user's own, so only
  // the permission bits are carried over.
  if (replaces_ && fchmod(fd_, st.st_mode & 07777) != 0) return Fail(error);
  return true;
}

// Hidden, named after the destination and the process, and held locked while the process
// lives: a file left by a crash explains itself, and the next conversion knows it is dead.
bool OutFile::CreateNamed(const std::string& dir, const std::string& base, ConvertError& error) {
  fd_ = -1;
  for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
    temp_ = dir + TwinName(base, getpid(), i);
    fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error = ConvertWriteError(ConvertCause::kDestinationNotWritable, destination_, errno);
    temp_.clear();
    return false;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return Fail(error);
  return true;
}

// The unnamed twin gets a hidden name beside the destination, then is renamed over it.
bool OutFile::Name(ConvertError& error) {
  if (!temp_.empty()) return true;
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = dir_ + TwinName(base_, getpid(), i);
    if (linkat(AT_FDCWD, ProcFdPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Fail(error);
}

bool OutFile::Fail(ConvertError& error) {
  error = ConvertWriteError(ConvertCause::kDestinationNotWritable, destination_, errno);
  return false;
}

bool OutFile::Append(std::span<const std::uint8_t> bytes, ConvertError& error) {
  if (!OutWriteAt(fd_, length_, bytes.data(), bytes.size())) return Fail(error);
  length_ += bytes.size();
  return true;
}

bool OutFile::Append(std::span<const std::span<const std::uint8_t>> pieces, ConvertError& error) {
  if (!OutWritePiecesAt(fd_, length_, pieces)) return Fail(error);
  length_ += TotalSize(pieces);
  return true;
}

bool OutFile::Patch32(std::uint32_t pos, std::uint32_t value, ConvertError& error) {
  const std::uint8_t le[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return OutWriteAt(fd_, pos, le, sizeof le) || Fail(error);
}

bool OutFile::Keep(ConvertError& error) {
  // An old destination is only given up for a new file that is on the disk.
  if (replaces_ && fsync(fd_) != 0) return Fail(error);
  if (!Name(error)) return false;
  const int rc = close(fd_);
  fd_ = -1;
  if (rc != 0 || rename(temp_.c_str(), destination_.c_str()) != 0) {
    Fail(error);
    unlink(temp_.c_str());
    return false;
  }
  return true;
}
