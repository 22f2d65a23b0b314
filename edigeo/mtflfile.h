// The open file behind a metafile: a descriptor and one buffer. Writing gathers bytes in the
// buffer and MtflFileFlush hands them to the kernel, so the metafile layer makes one write per
// block and flushes before it returns; reading scans the buffer, filled a large piece at a
// time, where reading went to the C library byte by byte. Offsets are raw file offsets.
// Internal to the metafile layer; it reports nothing, failures are results for the caller.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

struct MtflFile {
  int fd = -1;
  off_t offset = 0;        // of the first byte read ahead (reading) or of the next write
  std::string buffer;      // writing: bytes to write
  std::string ahead;       // reading: its first `filled` bytes are those read ahead
  std::size_t filled = 0;  // reading: bytes of `ahead` that hold the file's
  std::size_t next = 0;    // reading: index of the next byte in `ahead`
  bool sought = false;     // reading: the next fill follows a seek away from the bytes held
  int readError = 0;       // the system's error number of a read that failed, else 0
};

// 1 when the file opened (reading, or writing into a new empty file), else 0 with errno set.
int MtflFileOpenRead(MtflFile* file, const char* path);
int MtflFileOpenWrite(MtflFile* file, const char* path);
// Closes the descriptor (unwritten bytes are dropped): 1, or 0 when the close failed.
int MtflFileClose(MtflFile* file);

// Writes the bytes gathered in the buffer and empties it. Returns 1, or 0 when a write failed;
// `written` then receives how many of them reached the file.
int MtflFileFlush(MtflFile* file, std::size_t* written);

// Refills the buffer from the file: 1 when at least one byte more is there, 0 at its end (or
// when a read fails, which ends the reading like the end of the file would).
int MtflFileFill(MtflFile* file);

// The next byte, or EOF at the end of the file.
inline int MtflFileGet(MtflFile* file) {
  if (file->next == file->filled && !MtflFileFill(file)) return EOF;
  return static_cast<unsigned char>(file->ahead[file->next++]);
}

// Offset of the next byte to read.
inline off_t MtflFileTell(const MtflFile* file) {
  return file->offset + static_cast<off_t>(file->next);
}

// The line (from 1) that holds the byte at offset, counted by reading the file again from its
// start: for a diagnostic only. 0 when the file cannot be read back.
long MtflFileLineAt(const MtflFile* file, off_t offset);

// Reading goes on at the offset; the bytes read ahead are kept when it falls among them.
void MtflFileSeek(MtflFile* file, off_t offset);
