// Conversion of the first image of a TIFF file into the tool's tiled multi-resolution TIFF.
// Owns the conversion (source bands, one band and one temporary file per level, the output)
// and the process-wide cancel flag. Streams the source, so memory follows the image width.
// Talks to the progress dialog only through ConvertDialog, and only when the bar would move; a
// failed or cancelled conversion leaves no temporary file behind and an existing destination as
// it was, and says why it failed.
#pragma once

#include <cstdint>
#include <string>

#include "imcod/converr.h"

// What the progress dialog is told; called on the converting thread, synchronously.
class ConvertDialog {
 public:
  virtual ~ConvertDialog() = default;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPosition(int position) = 0;
  // The source band of that many kilobytes could not be allocated.
  virtual void ShowOutOfMemory(std::uint64_t kilobytes) = 0;
  // The conversion ended with that result (ConvertImage's) and, when it failed, that error.
  virtual void Complete(int result, const ConvertError& error) = 0;
};

struct ConvertJob {
  ConvertDialog* dialog = nullptr;  // may be null: nothing is reported
  std::string source;
  std::string destination;
  std::string tempDir;  // a prefix of the temporary names: it ends with a separator
  int lzw = 1;
};

// Whether a conversion could write destination, asked before it starts: false (and error, when
// given, says why) for a directory, and for a destination whose directory does not exist or
// takes no new file.
bool ConvertDestinationWritable(const std::string& destination, ConvertError* error = nullptr);

// Cancel flag, read after every tile written.
void ConvertSetCancel(int value);
int ConvertCancelled();

// 0 when the file was written, and after an out-of-memory report; -1 when the source cannot
// be read, is damaged or is of a form the tool does not convert, or the destination or a
// temporary file cannot be created or written (error, when given, says which); -2 when
// cancelled.
int ConvertImage(const ConvertJob& job, ConvertError* error = nullptr);
