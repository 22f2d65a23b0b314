#include "imcod/outfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

constexpr int kNameTries = 100;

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

bool OutTempFile::Create(const std::string& dir, std::string path, ConvertError& error) {
  dir_ = dir;
  name_ = std::move(path);
  fd_ = open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) error = ConvertWriteError(ConvertCause::kTempNotWritable, dir_, errno);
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

void OutTempFile::Close() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(name_.c_str());
  fd_ = -1;
}

OutFile::~OutFile() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
}

bool OutFile::Create(const std::string& destination, ConvertError& error) {
  destination_ = Resolved(destination);
  struct stat st {};
  replaces_ = stat(destination_.c_str(), &st) == 0;
  const std::size_t slash = destination_.rfind('/');
  const std::string dir =
      slash == std::string::npos ? std::string() : destination_.substr(0, slash + 1);
  const std::string base = destination_.substr(dir.size());
  // Hidden, and named after the destination so that a file left by a crash explains itself.
  for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%ld.%d.tmp", static_cast<long>(getpid()), i);
    temp_ = dir + "." + base + tail;
    fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) error = ConvertWriteError(ConvertCause::kDestinationNotWritable, destination, errno);
  return fd_ >= 0;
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

bool OutFile::Patch32(std::uint32_t pos, std::uint32_t value, ConvertError& error) {
  const std::uint8_t le[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return OutWriteAt(fd_, pos, le, sizeof le) || Fail(error);
}

bool OutFile::Keep(ConvertError& error) {
  // An old destination is only given up for a new file that is on the disk.
  if (replaces_ && fsync(fd_) != 0) return Fail(error);
  const int rc = close(fd_);
  fd_ = -1;
  if (rc != 0 || rename(temp_.c_str(), destination_.c_str()) != 0) {
    Fail(error);
    unlink(temp_.c_str());
    return false;
  }
  return true;
}
