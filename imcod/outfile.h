// The files a conversion writes: the destination, built as a file without a name in the
// destination's own directory (or, where the file system cannot, under a hidden temporary name)
// and renamed over it only when complete, and the levels' private temporary files, which have
// no name once open. Owns their descriptors and removes every file it made that was not kept,
// so a failed, cancelled or killed conversion leaves an existing destination exactly as it was
// and nothing else behind (a named twin of a killed one goes with the next conversion into its
// directory). Reports each failure once, as a ConvertError; never prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imcod/converr.h"

// The destination's directory can take its twin and destination is not a directory; else the
// error, naming destination.
bool OutDestinationWritable(const std::string& destination, ConvertError& error);

// Writes all n bytes at pos; false with errno set otherwise.
bool OutWriteAt(int fd, std::uint64_t pos, const void* data, std::size_t n);

// Writes the pieces one after the other from pos, a few hundred to a call; false with errno
// set otherwise.
bool OutWritePiecesAt(int fd, std::uint64_t pos,
                      std::span<const std::span<const std::uint8_t>> pieces);

// A level's temporary file: private, and without a name from the moment it is open, so that it
// goes with its descriptor however the process ends.
class OutTempFile {
 public:
  OutTempFile() = default;
  OutTempFile(const OutTempFile&) = delete;
  OutTempFile& operator=(const OutTempFile&) = delete;
  ~OutTempFile() { Close(); }

  // A new file in dir, the temporary directory the user chose (a prefix of the names, ending
  // with its separator), which failures name.
  bool Create(const std::string& dir, ConvertError& error);
  // Appends bytes, or pieces one after the other, at the file's end.
  bool Append(std::span<const std::uint8_t> bytes, ConvertError& error);
  bool Append(std::span<const std::span<const std::uint8_t>> pieces, ConvertError& error);
  void Close();
  int fd() const { return fd_; }
  std::uint64_t length() const { return length_; }

 private:
  std::string dir_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

// The destination, written to a fresh file beside it and renamed over it by Keep.
class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile();

  // Refuses a destination that is a directory before anything is written. A file it replaces
  // lends the new one its permissions.
  bool Create(const std::string& destination, ConvertError& error);
  std::uint64_t length() const { return length_; }
  bool Append(std::span<const std::uint8_t> bytes, ConvertError& error);
  bool Append(std::span<const std::span<const std::uint8_t>> pieces, ConvertError& error);
  bool Patch32(std::uint32_t pos, std::uint32_t value, ConvertError& error);
  // Flushes the finished file (to the disk first when it replaces one) and renames it over the
  // destination; on failure the temporary file goes and the destination stays as it was.
  bool Keep(ConvertError& error);

 private:
  bool Fail(ConvertError& error);
  bool CreateNamed(const std::string& dir, const std::string& base, ConvertError& error);
  bool Name(ConvertError& error);

  std::string destination_;
  std::string dir_;   // the destination's directory, with its separator; empty for the current one
  std::string base_;  // the destination's own name
  std::string temp_;  // the twin's name, empty while it has none
  int fd_ = -1;
  std::uint64_t length_ = 0;
  bool replaces_ = false;  // a destination exists already
};
