// The cache server's file log, "oci_error.txt", kept where no other user can plant or read it:
// in $XDG_RUNTIME_DIR when that is a directory of this user closed to others, else in the
// directory "tv_cache-<uid>" under $TMPDIR (else /tmp), made with mode 0700 and refused when it
// is a link, another user's or open to others. The file is opened without following a link,
// created with mode 0600 and appended to; once a write takes it past its size limit it becomes
// "oci_error.txt.1" (replacing the previous one) and a new file begins. Every write is checked;
// the stream buffer does its own I/O and leaves locking to its one writer (QCMes, under QCLock).
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

inline constexpr const char* kQCFileLogName = "oci_error.txt";
inline constexpr std::size_t kQCFileLogLimit = std::size_t{4} << 20;

// The private directory of the file log, made when missing: its path, or "" with errno set.
std::string QCFileLogDirectory();

class QCFileLog : public std::streambuf {
 public:
  explicit QCFileLog(std::size_t limit = kQCFileLogLimit);
  ~QCFileLog() override;
  QCFileLog(const QCFileLog&) = delete;
  QCFileLog& operator=(const QCFileLog&) = delete;

  // Opens the log in the directory (appending, created when missing): 0, or the errno of the
  // failure (ELOOP for a link, EPERM for a file that is not this user's regular file).
  int Open(const std::string& directory);
  void Close();
  // Closes the file and opens it again by its name (after it was moved aside by hand, as log
  // rotation does): 0, or the errno of the failure (the log is then closed).
  int Reopen();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 protected:
  // Writes what was gathered; -1 when the write failed (the stream then turns bad).
  int sync() override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize n) override;

 private:
  int OpenFile();
  // Renames the full file aside and opens a new one: 0, or -1.
  int Rotate();

  const std::size_t limit_;
  std::string path_;
  std::string pending_;
  std::size_t size_ = 0;
  int fd_ = -1;
};
