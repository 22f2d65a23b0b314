// One metafile read block by block by a reading stage of the EDIGeO to FED direction, with the
// failures of opening and reading reported with the file, its line and the reason (below),
// those of releasing and closing as "ER" 503 and 504, and its fields fetched with "ER" 505. Used by
// translator/eadesc.cpp and translator/eascd.cpp only.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "edigeo/edigeo.h"
#include "session/session.h"

// The current block of an EaReader.
struct EaBlock {
  MtflBlock block{};
  int type = 0;
  std::string id;
  unsigned long fieldCount = 0;
  unsigned long number = 0;  // its place in the file, from 1
  EaBlock() = default;
  EaBlock(const EaBlock&) = delete;
  EaBlock& operator=(const EaBlock&) = delete;
  // A block given up on a failure path is released without a report.
  ~EaBlock();
  std::string_view TypeName() const;
};

class EaReader {
 public:
  // Opens name for reading; Open() reports -500 [name] and fails when it cannot.
  explicit EaReader(std::string name) : name_(std::move(name)) {}
  ~EaReader();
  EaReader(const EaReader&) = delete;
  EaReader& operator=(const EaReader&) = delete;

  int Open();
  // Calls visit(block) for every block up to the end: 0, or the first nonzero result of visit
  // or -9999 after a read (-501) or release (-503) failure.
  template <typename Visit>
  int ForEach(Visit visit);
  // Back to the first block: a failure is reported as a read failure.
  int Rewind();
  // Closes the metafile: result when it closed, else -9999 after -504 [name].
  int Close(int result);

  // Field i (from 1) of the current block; -9999 after -505 [file, block id, block type].
  int Field(const EaBlock& b, unsigned long i, std::string* value, int* charset = nullptr);
  // The same field as a decimal number (0 when it begins with none).
  int Number(const EaBlock& b, unsigned long i, long* value);

  const std::string& name() const { return name_; }
  int charset() const { return charset_; }

 private:
  int Next(EaBlock* b);
  int Release(EaBlock* b);

  std::string name_;
  MtflHandle handle_ = 0;
  int charset_ = 0;
  unsigned long blocksRead_ = 0;
};

// The failure to open (EaReportOpenFailure) or to read a block of (EaReportReadFailure) the
// metafile name, reported with what the metafile layer says of it: the system's reason, the
// file that names it (the THF for the lot's files, the command line for the THF), the line where
// reading stopped, a BOM naming another file, an end before EOM ("ER" 380 to 385); "ER" 500 or
// 501 when the layer said nothing of it. Both return kSesReported.
int EaReportOpenFailure(const std::string& name);
int EaReportReadFailure(const std::string& name);
// Why the last open or read of the metafile name failed, in words, for a notice.
std::string EaReadStopReason(const std::string& name);

// Leading decimal number of a text, 0 when it begins with none.
long EaDecimal(std::string_view text);

// "NT" 41: the count field of a block announces another number of items than follow it; the
// items that follow are the ones read.
void EaNoteCount(std::string_view file, std::string_view id, std::string_view type,
                 std::string_view counter, long announced, long found);
// "NT" 42: a block of the same type and identifier as an earlier one of the file is left out.
void EaNoteDuplicate(std::string_view file, const EaBlock& later);

template <typename Visit>
int EaReader::ForEach(Visit visit) {
  while (MtflAtEnd(handle_) == 0) {
    EaBlock b;
    if (int r = Next(&b); r != 0) return r;
    if (int result = visit(b); result != 0) return result;
    if (int r = Release(&b); r != 0) return r;
  }
  return 0;
}

// Opens the file, runs body(reader) on it and closes it: body's result, or the first failure
// reported. Memory exhaustion inside body is reported as -998.
template <typename Body>
int EaReadFile(const std::string& name, Body body) {
  EaReader file(name);
  if (int r = file.Open(); r != 0) return r;
  int result = 0;
  try {
    result = body(file);
  } catch (const std::bad_alloc&) {
    SesReportError(kSesNoMemory);
    result = kSesReported;
  } catch (const std::length_error&) {
    SesReportError(kSesNoMemory);
    result = kSesReported;
  }
  return file.Close(result);
}
