// The image tool's conversion as its windows see it: the conversion of the first image of a TIFF
// file into the tool's tiled multi-resolution TIFF, why one failed, and the worker thread that
// runs it. The conversion streams the source, so memory follows the image width; it talks to the
// progress dialog only through ConvertDialog, and only when the bar would move; a failed or
// cancelled conversion leaves no temporary file behind and an existing destination as it was,
// and says why it failed. One worker at a time: started by the progress dialog on a copy of the
// job, with the cancel flag cleared; a new start is refused while a worker still runs, so an old
// worker can never report to a newer dialog. Uses no window system.
#pragma once

#include <cstdint>
#include <string>

// Why a conversion failed: the cause, the file it concerns and the system's error number when
// the system gave one. Plain values only; the texts shown for a cause belong to the windows,
// which take them from the language files.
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
  std::string tag{};    // a refused source's tag and its values ("SampleFormat 2"), when one is
};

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

// 0 when the file was written, and after an out-of-memory report; -1 when the source cannot
// be read, is damaged or is of a form the tool does not convert, or the destination or a
// temporary file cannot be created or written (error, when given, says which); -2 when
// cancelled.
int ConvertImage(const ConvertJob& job, ConvertError* error = nullptr);

// The worker.

// The job the main dialog fills before it opens the progress dialog.
ConvertJob& ConvertWorkerJob();

// Clears the cancel flag and starts the worker on a copy of job: true; false when the
// previous worker has not ended yet.
bool ConvertWorkerStart(const ConvertJob& job);
// Sets the cancel flag; the worker stops after the tile in progress.
void ConvertWorkerCancel();
bool ConvertWorkerRunning();
// Waits for the worker, if any, to end.
void ConvertWorkerWait();
