// Why a conversion failed: the cause, the file it concerns and the system's error number when
// the system gave one. Plain values only; the texts shown for a cause belong to the windows,
// which take them from the language files.
#pragma once

#include <string>

// In this order the language files hold their texts, from string 6 on.
enum class ConvertCause {
  kNone,
  kUnsupportedSource,       // a TIFF of a form the tool does not convert
  kUnreadableSource,        // cannot be opened or read, or damaged
  kDestinationNotWritable,  // the destination or its temporary twin cannot be made or written
  kTempNotWritable,         // a level's temporary file cannot be made or written
  kDiskFull,
  kDestinationIsSource,
};

struct ConvertError {
  ConvertCause cause = ConvertCause::kNone;
  std::string file;     // the file or directory concerned
  int systemError = 0;  // errno, 0 when the system reported nothing
};

// A failed creation or write of file: disk full when the system says so, else cause.
ConvertError ConvertWriteError(ConvertCause cause, const std::string& file, int systemError);
