#include "cache/qcfilelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A directory of this user that no one else may write into or read.
bool IsPrivateDirectory(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

}  // namespace

std::string QCFileLogDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    if (IsPrivateDirectory(runtime)) return runtime;
  const char* temporary = std::getenv("TMPDIR");
  std::string directory = temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp";
  if (directory.back() != '/') directory += '/';
  directory += "tv_cache-" + std::to_string(geteuid());
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IsPrivateDirectory(directory) ? directory : std::string();
}

QCFileLog::QCFileLog(std::size_t limit) : limit_(limit) {}

QCFileLog::~QCFileLog() { Close(); }

int QCFileLog::Open(const std::string& directory) {
  Close();
  path_ = directory + (directory.empty() || directory.back() != '/' ? "/" : "") + kQCFileLogName;
  return OpenFile() == 0 ? 0 : errno;
}

int QCFileLog::OpenFile() {
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  int failure = 0;
  if (fstat(fd, &st) != 0)
    failure = errno;
  else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid())
    failure = EPERM;
  else if ((st.st_mode & 077) != 0 && fchmod(fd, 0600) != 0)
    failure = errno;
  if (failure != 0) {
    close(fd);
    errno = failure;
    return -1;
  }
  fd_ = fd;
  size_ = static_cast<std::size_t>(st.st_size);
  return 0;
}

int QCFileLog::Reopen() {
  if (path_.empty()) return EBADF;
  sync();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return OpenFile() == 0 ? 0 : errno;
}

void QCFileLog::Close() {
  sync();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pending_.clear();
}

QCFileLog::int_type QCFileLog::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize QCFileLog::xsputn(const char* text, std::streamsize n) {
  pending_.append(text, static_cast<std::size_t>(n));
  return n;
}

int QCFileLog::sync() {
  if (pending_.empty()) return 0;
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t r = write(fd_, pending_.data() + done, pending_.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      pending_.erase(0, done);
      return -1;
    }
    done += static_cast<std::size_t>(r);
  }
  size_ += pending_.size();
  pending_.clear();
  return size_ >= limit_ ? Rotate() : 0;
}

int QCFileLog::Rotate() {
  if (rename(path_.c_str(), (path_ + ".1").c_str()) != 0) return -1;
  close(fd_);
  fd_ = -1;
  return OpenFile();
}
