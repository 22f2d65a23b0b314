// Descriptor-level I/O of a metafile, with positioned reads and writes so that the file
// offset is ours alone: reading back a block is a change of offset, not a system call.
#include "edigeo/mtflfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;
// After a seek away from the bytes held, as when blocks are read back in another order than the
// file's, a block is most often a few hundred bytes: a short read, which later fills lengthen.
constexpr std::size_t kSoughtPiece = 8 * 1024;

}  // namespace

int MtflFileOpenRead(MtflFile* file, const char* path) {
  *file = MtflFile{};
  file->fd = open(path, O_RDONLY | O_CLOEXEC);
  return file->fd >= 0 ? 1 : 0;
}

int MtflFileOpenWrite(MtflFile* file, const char* path) {
  *file = MtflFile{};
  file->fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return file->fd >= 0 ? 1 : 0;
}

int MtflFileClose(MtflFile* file) {
  int result = 1;
  if (file->fd >= 0 && close(file->fd) != 0) result = 0;
  *file = MtflFile{};
  return result;
}

int MtflFileFlush(MtflFile* file, std::size_t* written) {
  *written = 0;
  const char* bytes = file->buffer.data();
  std::size_t left = file->buffer.size();
  while (left > 0) {
    ssize_t n = pwrite(file->fd, bytes + *written, left, file->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->buffer.clear();
      return 0;
    }
    *written += static_cast<std::size_t>(n);
    file->offset += n;
    left -= static_cast<std::size_t>(n);
  }
  file->buffer.clear();
  return 1;
}

int MtflFileFill(MtflFile* file) {
  file->offset += static_cast<off_t>(file->next);
  file->next = 0;
  // Sized once: a fill only overwrites the bytes it reads.
  if (file->ahead.size() < kReadPiece) file->ahead.resize(kReadPiece);
  const std::size_t piece = file->sought ? kSoughtPiece : kReadPiece;
  file->sought = false;
  ssize_t n;
  do {
    n = pread(file->fd, file->ahead.data(), piece, file->offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) file->readError = errno;
  file->filled = n > 0 ? static_cast<std::size_t>(n) : 0;
  return n > 0 ? 1 : 0;
}

long MtflFileLineAt(const MtflFile* file, off_t offset) {
  std::string piece(kReadPiece, '\0');
  long line = 1;
  off_t at = 0;
  while (at < offset) {
    const std::size_t wanted = offset - at < static_cast<off_t>(kReadPiece)
                                   ? static_cast<std::size_t>(offset - at)
                                   : kReadPiece;
    ssize_t n = pread(file->fd, piece.data(), wanted, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) line += piece[static_cast<std::size_t>(i)] == '\n';
    at += n;
  }
  return line;
}

void MtflFileSeek(MtflFile* file, off_t offset) {
  if (offset >= file->offset && offset <= file->offset + static_cast<off_t>(file->filled)) {
    file->next = static_cast<std::size_t>(offset - file->offset);
    return;
  }
  file->offset = offset;
  file->filled = 0;
  file->next = 0;
  file->sought = true;
}
