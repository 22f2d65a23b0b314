// The direct-access service's calls on whole files (da.h): locks, syncs of files and of their
// directory, creation and removal, and the record of the last error the system gave.
#include "objbase/da.h"

#include "objbase/dastate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace dastate {

int Hooked(DaEvent event, const std::string& path) {
  return da.hook == nullptr ? 0 : da.hook(event, path);
}

int Failed(const std::string& path, int err) {
  da.error = DaError{err, path, {}};
  return err;
}

int WriteAll(int fd, const std::string& path, const std::byte* data, std::size_t n,
             std::int64_t offset) {
  if (int err = Hooked(DaEvent::Write, path)) return Failed(path, err);
  while (n > 0) {
    ssize_t done = pwrite(fd, data, n, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return Failed(path, errno);
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    offset += done;
  }
  return 0;
}

int SyncFd(int fd, const std::string& path) {
  if (int err = Hooked(DaEvent::Sync, path)) return Failed(path, err);
  return fsync(fd) == 0 ? 0 : Failed(path, errno);
}

std::string FolderOf(std::string_view name) {
  const std::string path = TrimName(name);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace dastate

using namespace dastate;

void DaReset() {
  JoinRemovals();
  for (DaUnit& u : da.units)
    if (u.fd >= 0) close(u.fd);
  DaJournal& j = da.journal;
  if (j.map != nullptr) munmap(j.map, j.mappedBytes);
  if (j.mapFd >= 0) close(j.mapFd);
  if (j.fd >= 0) close(j.fd);
  da.units = {};
  j = DaJournal{};
}

const DaError& DaLastError() { return da.error; }

void DaClearError() { da.error = DaError{}; }

void DaSetLastError(const DaError& error) { da.error = error; }

void DaSetHook(DaHook hook) { da.hook = hook; }

void DaSetLookHook(DaLookHook hook) { da.lookHook = hook; }

bool DaLockedFile(int fd, std::string_view name) {
  struct stat held, named;
  return fd >= 0 && fstat(fd, &held) == 0 && stat(TrimName(name).c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int DaLock(std::string_view name, int& fd) {
  fd = -1;
  const std::string path = TrimName(name);
  const int opened = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that is not there is the callers' answer.
  if (opened < 0) return errno == ENOENT ? ENOENT : Failed(path, errno);
  if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(opened);
    // Held elsewhere is an answer, not a failure of the system.
    return err == EWOULDBLOCK ? err : Failed(path, err);
  }
  // A file removed since it was opened names nothing: whoever removed it had the lock.
  struct stat st;
  if (fstat(opened, &st) != 0 || st.st_nlink == 0) {
    close(opened);
    return ENOENT;
  }
  fd = opened;
  // A lock taken is a look that found the file.
  if (da.lookHook != nullptr) da.lookHook(path, true);
  return 0;
}

void DaUnlock(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int DaSyncDirectory(std::string_view name) {
  const std::string dir = FolderOf(name);
  if (int err = Hooked(DaEvent::DirectorySync, dir)) return Failed(dir, err);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failed(dir, errno);
  const int err = fsync(fd) == 0 ? 0 : Failed(dir, errno);
  close(fd);
  return err;
}

int DaRemove(std::string_view name) {
  const std::string path = TrimName(name);
  if (int err = Hooked(DaEvent::Remove, path)) return Failed(path, err);
  return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : Failed(path, errno);
}

int DaCreateEmpty(std::string_view name) {
  const std::string path = TrimName(name);
  if (int err = Hooked(DaEvent::Create, path)) return Failed(path, err);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? EEXIST : Failed(path, errno);
  return close(fd) == 0 ? 0 : Failed(path, errno);
}
