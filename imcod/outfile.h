// The files a conversion writes: the destination, built under a temporary name in the
// destination's own directory and renamed over it only when complete, and the levels' private
// temporary files. Owns their descriptors and removes every file it made that was not kept,
// so a failed or cancelled conversion leaves an existing destination exactly as it was.
// Reports each failure once, as a ConvertError; never prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imcod/converr.h"

// Writes all n bytes at pos; false with errno set otherwise.
bool OutWriteAt(int fd, std::uint64_t pos, const void* data, std::size_t n);

// A level's temporary file: created new, private, and deleted as soon as it is closed.
class OutTempFile {
 public:
  OutTempFile() = default;
  OutTempFile(const OutTempFile&) = delete;
  OutTempFile& operator=(const OutTempFile&) = delete;
  ~OutTempFile() { Close(); }

  // The file path, new; failures name dir, the temporary directory the user chose.
  bool Create(const std::string& dir, std::string path, ConvertError& error);
  // Appends bytes at the file's end.
  bool Append(std::span<const std::uint8_t> bytes, ConvertError& error);
  void Close();
  int fd() const { return fd_; }
  std::uint64_t length() const { return length_; }

 private:
  std::string dir_;
  std::string name_;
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

  bool Create(const std::string& destination, ConvertError& error);
  std::uint64_t length() const { return length_; }
  bool Append(std::span<const std::uint8_t> bytes, ConvertError& error);
  bool Patch32(std::uint32_t pos, std::uint32_t value, ConvertError& error);
  // Flushes the finished file (to the disk first when it replaces one) and renames it over the
  // destination; on failure the temporary file goes and the destination stays as it was.
  bool Keep(ConvertError& error);

 private:
  bool Fail(ConvertError& error);

  std::string destination_;
  std::string temp_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
  bool replaces_ = false;  // a destination exists already
};
