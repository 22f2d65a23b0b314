// The metafile stack and the moves of whole blocks in and out of metafiles. Ranks are stable:
// a destroyed metafile's slot is reused by the next creation, only the last slot is removed.
// A metafile whose writing failed is closed without its EOM record, so that a truncated file
// never reads as complete. Each call that writes hands its bytes to the kernel before it
// returns (the head at opening, a whole block, the EOM record at closing): a block is the unit
// a reader can use, so a crash never leaves one half in a buffer. A scratch metafile that the
// run reads back once it is closed may gather its blocks into larger writes (MtflBatchWrites).
#include "edigeo/mtfl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "edigeo/edisyntax.h"
#include "edigeo/feiv.h"
#include "edigeo/mtflmsg.h"
#include "edigeo/mtflrec.h"

namespace {

constexpr std::size_t MaxFileName = 15;

enum ReadState : int { ReadClosed = 0, ReadOn = 1, ReadEnded = 2 };
enum HeldState : int { HeldClosed = 0, HeldNone = 1, HeldRecord = 2 };

struct MtflSlot {
  bool freed = false;
  char name[MaxFileName + 1] = {};
  MtflFile file;
  int charset = 0;
  int mode = MtflModeClosed;
  int readState = ReadClosed;
  int held = HeldClosed;
  bool writeFailed = false;    // a record could not be written: no EOM at close
  bool batched = false;        // blocks handed to the kernel a batch at a time (MtflBatchWrites)
  std::size_t batchBytes = 0;  // what a batched metafile gathers before it hands the bytes over
  long lastWritten = 0;        // position of the last block written, 0 for none
  long position = 0;           // of the current record
  MtflRecord current{};
};

struct MtflState {
  std::vector<MtflSlot> stack;
  unsigned long live = 0;
  std::string failedFile;  // the first metafile whose write or close failed
  int failedErrno = 0;
  bool stopped = false;  // a read failed since the last creation: readStop says where
  MtflReadStop readStop;
};
MtflState state;

// Notes where reading the slot's file stopped on a failure; returns 0 for the caller's result.
int NoteReadStop(MtflSlot& slot, int openError = 0) {
  state.stopped = true;
  MtflReadStop& stop = state.readStop;
  stop = MtflReadStop{};
  stop.file = slot.name;
  stop.reason = MtflTakeFirstError();
  if (slot.file.fd < 0) {
    stop.error = openError;
    return 0;
  }
  stop.error = slot.file.readError;
  const off_t at = MtflFileTell(&slot.file);
  stop.line = MtflFileLineAt(&slot.file, at > 0 ? at - 1 : 0);
  stop.atEnd = slot.file.next == slot.file.filled && !MtflFileFill(&slot.file);
  if (MtflRecordIs(&slot.current, "BOM") && std::strcmp(slot.current.value, slot.name) != 0)
    stop.bomName.assign(slot.current.value, slot.current.length);
  return 0;
}

// Keeps the first write failure with the system's reason, for MtflWriteFailure.
void NoteWriteFailure(MtflSlot& slot) {
  slot.writeFailed = true;
  if (state.failedErrno != 0) return;
  state.failedErrno = errno != 0 ? errno : EIO;
  state.failedFile = slot.name;
}

MtflSlot* MtflGetSlot(MtflHandle rank) {
  if (rank < 1 || rank > state.stack.size() || state.stack[rank - 1].freed) return nullptr;
  return &state.stack[rank - 1];
}

MtflHandle MtflFindFreeSlot() {
  for (std::size_t i = 0; i < state.stack.size(); ++i)
    if (state.stack[i].freed) return i + 1;
  return 0;
}

void TearDown() {
  state.stack.clear();
  FeivDeleteHeader(MtflHeaderRank());
  MtflSetHeaderRank(0);
}

void CloseFile(MtflSlot& slot) {
  MtflFileClose(&slot.file);
  slot.mode = MtflModeClosed;
  slot.batched = false;
  slot.lastWritten = 0;
  slot.readState = ReadClosed;
  slot.held = HeldClosed;
  slot.position = 0;
  MtflRecordReset(&slot.current);
}

// The next record of a metafile open for reading: the held one, or one read from the file. A
// skim passes over the values that no check reads (MtflSkimRecord).
int NextRecord(MtflSlot& slot, bool skim = false) {
  if (slot.readState == ReadEnded) {
    MtflError(80, slot.name);
    return 0;
  }
  if (slot.held == HeldRecord) {
    slot.held = HeldNone;
    return 1;
  }
  if (!(skim ? MtflSkimRecord : MtflReadRecord)(&slot.file, slot.name, &slot.current,
                                                &slot.position))
    return 0;
  if (MtflRecordIs(&slot.current, "EOM")) slot.readState = ReadEnded;
  return 1;
}

int WriteControl(MtflSlot& slot, const char* name, const char* value) {
  MtflRecord record;
  MtflRecordCreate(name, &record);
  MtflRecordSetNature('T', &record);
  MtflRecordSetFormat(' ', &record);
  MtflRecordSetValue(std::strlen(value), value, &record);
  MtflFormatRecord(&record, &slot.file.buffer);
  std::size_t written = 0;
  if (MtflFileFlush(&slot.file, &written)) return 1;
  NoteWriteFailure(slot);
  MtflError(93, name, slot.name);
  return 0;
}

// The name of the record that a write of the first `written` of `bytes` cut: each record
// begins a line, after the empty line that may follow an RID record.
std::string CutRecordName(const std::string& bytes, std::size_t written) {
  std::size_t start = written == 0 ? 0 : bytes.rfind('\n', written - 1);
  start = start == std::string::npos ? 0 : start + 1;
  while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
  return bytes.substr(start, 3);
}

// The blocks a batched metafile gathered, handed to the kernel; a write that fails names the
// record it cut.
int FlushBatch(MtflSlot& slot) {
  if (slot.file.buffer.empty()) return 1;
  const std::string pending = slot.file.buffer;
  std::size_t written = 0;
  if (MtflFileFlush(&slot.file, &written)) return 1;
  NoteWriteFailure(slot);
  MtflError(93, CutRecordName(pending, written).c_str(), slot.name);
  return 0;
}

// How reading the head of a file (BOM, CSE, third record) ended.
enum class Head { Read, BomUnreadable, NoBom, BomNotName, CseUnreadable, NoCse, ThirdUnreadable };

// BOM, CSE and the third record, which stays held, from the start of an open file. On opening
// the BOM must name the file and the CSE gives the charset; a rewind keeps both as they are.
Head ReadHead(MtflSlot& slot, bool opening) {
  slot.readState = ReadOn;
  slot.held = HeldNone;
  if (!NextRecord(slot)) return Head::BomUnreadable;
  if (!MtflRecordIs(&slot.current, "BOM")) return Head::NoBom;
  if (opening && std::strcmp(slot.current.value, slot.name) != 0) return Head::BomNotName;
  if (!NextRecord(slot)) return Head::CseUnreadable;
  if (!MtflRecordIs(&slot.current, "CSE")) return Head::NoCse;
  if (opening) slot.charset = EdiCharsetByName(slot.current.value);
  if (!NextRecord(slot)) return Head::ThirdUnreadable;
  slot.held = HeldRecord;
  return Head::Read;
}

int OpenRead(MtflSlot& slot) {
  MtflClearFirstError();
  if (!MtflFileOpenRead(&slot.file, slot.name)) {
    const int error = errno;
    MtflError(9, slot.name);
    return NoteReadStop(slot, error);
  }
  slot.mode = MtflModeRead;
  switch (ReadHead(slot, true)) {
    case Head::Read: return 1;
    case Head::BomUnreadable: MtflError(10, slot.name); break;
    case Head::NoBom: MtflError(11, slot.name); break;
    case Head::BomNotName:
      MtflError(12, slot.name, MtflQuote(slot.current.value, slot.current.length).c_str());
      break;
    case Head::CseUnreadable: MtflError(13, slot.name); break;
    case Head::NoCse: MtflError(14, slot.name); break;
    case Head::ThirdUnreadable: MtflError(15, slot.name); break;
  }
  NoteReadStop(slot);
  CloseFile(slot);
  slot.charset = 0;
  return 0;
}

int OpenWrite(MtflSlot& slot) {
  if (!MtflFileOpenWrite(&slot.file, slot.name)) {
    NoteWriteFailure(slot);
    MtflError(16, slot.name);
    return 0;
  }
  slot.mode = MtflModeWrite;
  slot.writeFailed = false;
  int ok = 0;
  if (!WriteControl(slot, "BOM", slot.name))
    MtflError(18, slot.name);
  else if (!EdiCharsetIsValid(slot.charset))
    MtflError(19, slot.name);
  else if (!WriteControl(slot, "CSE", EdiCharsetName(slot.charset)))
    MtflError(21, slot.name);
  else
    ok = 1;
  if (!ok) CloseFile(slot);
  return ok;
}

// The bytes of one block, built whole in the file's buffer before anything is written, so that
// a refused identifier or field leaves the file as it was. Where each record ends is worked out
// only when a write fails, to name the first record it cut: the block is formatted once more.
enum class Part { Rty, Rid, Field };

struct RecordEnd {
  std::size_t end;  // offset just past its bytes among the block's
  Part part;
  unsigned long rank;  // within its field, for the diagnostics
  char field[4];       // name of its field
  char name[4];        // name of the record
};

struct BlockBuild {
  std::vector<MtflRecord> records;       // of the field being joined, reused
  std::vector<MtflRecordEnd> fieldEnds;  // of the field being formatted, reused
  std::vector<RecordEnd> ends;
};
BlockBuild build;

std::string QuoteId(const MtflBlock* block) {
  const char* id = block != nullptr && block->id != nullptr ? block->id : "";
  return MtflQuote(id, std::strlen(id));
}

// The records of one field; with `ends`, each one's end is noted there.
int FormatField(const MtflField& field, Part part, std::string* out, std::vector<RecordEnd>* ends) {
  if (ends == nullptr) return MtflSplitField(&field, out, nullptr);
  build.fieldEnds.clear();
  if (!MtflSplitField(&field, out, &build.fieldEnds)) return 0;
  for (std::size_t i = 0; i < build.fieldEnds.size(); ++i) {
    RecordEnd end{build.fieldEnds[i].end, part, i + 1, {}, {}};
    std::memcpy(end.field, field.name, sizeof end.field);
    std::memcpy(end.name, build.fieldEnds[i].name, sizeof end.name);
    ends->push_back(end);
  }
  return 1;
}

// The ends of the records of a block made to be written, as FormatField notes them, found from
// the records themselves (only for a write that failed): each is a line whose head gives its
// value's length; a TEX record opens the field of the record after it, NEX records continue one.
void NoteFormattedEnds(const std::string& records, std::size_t base, std::vector<RecordEnd>* ends) {
  const std::size_t first = ends->size();
  std::size_t at = 0;
  while (at < records.size()) {
    while (at < records.size() && (records[at] == '\r' || records[at] == '\n')) ++at;
    if (records.size() - at < 8) break;
    RecordEnd end{0, Part::Field, 1, {}, {}};
    std::memcpy(end.name, records.data() + at, 3);
    const char high = records[at + 5];
    const std::size_t length = static_cast<std::size_t>(high == ' ' ? 0 : high - '0') * 10 +
                               static_cast<std::size_t>(records[at + 6] - '0');
    at += 8 + length + 2;
    if (std::strcmp(end.name, "RID") == 0) at += 2;
    end.end = base + (at < records.size() ? at : records.size());
    ends->push_back(end);
  }
  for (std::size_t i = first; i < ends->size(); ++i) {
    RecordEnd& end = (*ends)[i];
    const RecordEnd* before = i > first ? &(*ends)[i - 1] : nullptr;
    const bool afterTex = before != nullptr && std::strcmp(before->name, "TEX") == 0;
    if (std::strcmp(end.name, "TEX") == 0 && i + 1 < ends->size())
      std::memcpy(end.field, (*ends)[i + 1].name, sizeof end.field);
    else if (before != nullptr && (afterTex || std::strcmp(end.name, "NEX") == 0)) {
      std::memcpy(end.field, before->field, sizeof end.field);
      end.rank = before->rank + 1;
    } else
      std::memcpy(end.field, end.name, sizeof end.field);
  }
}

int FormatBlock(MtflSlot& slot, const MtflBlock* block, std::string* out,
                std::vector<RecordEnd>* ends) {
  const char* type = EdiBlockTypeName(block->type);
  const char* id = block->id == nullptr ? "" : block->id;
  const std::size_t idLength = std::strlen(id);
  if (!EdiCheckA(id, idLength)) {
    MtflError(48, type, QuoteId(block).c_str(), slot.name, QuoteId(block).c_str());
    return 0;
  }
  // RTY is written as a field whose value is the type's name, RID as one whose value is the
  // identifier; their values are only read.
  const MtflField rty{"RTY", 'S', 'A', 0, std::strlen(type), const_cast<char*>(type)};
  const MtflField rid{"RID", 'S', 'A', 0, idLength, const_cast<char*>(id)};
  if (!FormatField(rty, Part::Rty, out, ends) || !FormatField(rid, Part::Rid, out, ends)) {
    MtflError(49, type, QuoteId(block).c_str(), slot.name);
    return 0;
  }
  if (block->records != nullptr) {
    if (ends != nullptr) NoteFormattedEnds(*block->records, out->size(), ends);
    out->append(*block->records);
  }
  unsigned long count = static_cast<unsigned long>(block->fields.count);
  for (unsigned long rank = 1; rank <= count; ++rank) {
    MtflField field;
    if (!MtflBlockField(rank, block, &field)) {
      MtflError(53, type, QuoteId(block).c_str(), slot.name, rank);
      return 0;
    }
    if (!FormatField(field, Part::Field, out, ends)) {
      MtflError(54, type, QuoteId(block).c_str(), slot.name, field.name);
      return 0;
    }
  }
  return 1;
}

// The first record of a block that a write of its first `written` bytes did not finish.
RecordEnd CutRecord(MtflSlot& slot, const MtflBlock* block, std::size_t written) {
  std::string bytes;
  build.ends.clear();
  // The block formatted without a fault a moment ago; it has not changed since.
  FormatBlock(slot, block, &bytes, &build.ends);
  std::size_t cut = 0;
  while (cut + 1 < build.ends.size() && build.ends[cut].end <= written) ++cut;
  return build.ends[cut];
}

// The block read ahead: fields up to the next RTY or EOM record, which stays held.
int ReadFields(MtflSlot& slot, MtflBlock* block, const char* type) {
  std::vector<MtflRecord>& records = build.records;
  while (true) {
    records.assign(1, slot.current);
    if (MtflRecordIs(&slot.current, "TEX")) {
      if (!NextRecord(slot)) {
        MtflError(69, type, slot.name);
        return 0;
      }
      records.push_back(slot.current);
    }
    while (true) {
      if (!NextRecord(slot)) {
        MtflError(70, type, slot.name);
        return 0;
      }
      if (!MtflRecordIs(&slot.current, "NEX")) break;
      records.push_back(slot.current);
    }
    MtflField field{};
    if (!MtflJoinRecords(records, &field)) {
      MtflError(71, type, slot.name);
      return 0;
    }
    if (std::memcmp(field.name, "RID", 4) == 0) {
      // A field's value is kept with a terminator: the identifier is taken where it lies.
      const char* id = field.value == nullptr ? "" : field.value;
      const std::size_t length = field.value == nullptr ? 0 : field.length;
      bool set = MtflBlockSetId(id, block) != 0;
      if (!set) MtflError(72, type, slot.name, MtflQuote(id, length).c_str());
      if (!MtflFieldDestroy(&field)) {
        MtflError(73, type, slot.name);
        return 0;
      }
      if (!set) return 0;
    } else if (!MtflBlockAddField(&field, block)) {
      MtflError(74, type, slot.name, field.name);
      MtflFieldDestroy(&field);
      return 0;
    }
    if (MtflRecordIs(&slot.current, "RTY") || MtflRecordIs(&slot.current, "EOM")) {
      slot.held = HeldRecord;
      return 1;
    }
  }
}

}  // namespace

MtflHandle MtflCreate(const char* fileName) {
  state.stopped = false;
  if (state.live == 0 && MtflHeaderRank() == 0) {
    FeivInit();
    unsigned header = FeivCreateHeader("MTFL_IO");
    if (header == 0) {
      std::printf("Impossible de creer le gestionnaire d'erreurs du module '%s'\n", "MTFL_IO");
      std::fflush(stdout);
      return 0;
    }
    MtflSetHeaderRank(header);
    FeivSetHandling(header, FeivWarning, FeivContinue, nullptr);
    FeivSetHandling(header, FeivFatal, FeivContinue, nullptr);
    MtflShowErrors();
  }
  const char* name = fileName == nullptr ? "" : fileName;
  if (!MtflCheckBomValue(name) || std::strlen(name) > MaxFileName) {
    MtflError(2, MtflQuote(name, std::strlen(name)).c_str());
    if (state.live == 0) TearDown();
    return 0;
  }
  MtflSlot slot;
  std::memcpy(slot.name, name, std::strlen(name) + 1);
  MtflHandle rank = MtflFindFreeSlot();
  if (rank != 0) {
    state.stack[rank - 1] = slot;
  } else {
    state.stack.push_back(slot);
    rank = state.stack.size();
  }
  ++state.live;
  return rank;
}

int MtflOpen(MtflHandle rank, int mode) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(6, rank);
    return 0;
  }
  if (mode != MtflModeRead && mode != MtflModeWrite) {
    MtflError(7, slot->name);
    return 0;
  }
  if (slot->mode != MtflModeClosed) {
    MtflError(8, slot->name, slot->mode == MtflModeRead ? "lecture" : "ecriture");
    return 0;
  }
  return mode == MtflModeRead ? OpenRead(*slot) : OpenWrite(*slot);
}

int MtflClose(MtflHandle rank) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(23, rank);
    return 0;
  }
  if (slot->mode == MtflModeClosed) {
    MtflError(24, slot->name);
    return 0;
  }
  int ok = 1;
  if (slot->mode == MtflModeWrite) {
    if (slot->writeFailed || !FlushBatch(*slot) || !WriteControl(*slot, "EOM", "")) {
      MtflError(26, slot->name);
      ok = 0;
    }
    if (!MtflFileClose(&slot->file) && ok) {
      NoteWriteFailure(*slot);
      MtflError(26, slot->name);
      ok = 0;
    }
  }
  CloseFile(*slot);
  slot->charset = 0;
  slot->writeFailed = false;
  return ok;
}

int MtflRewind(MtflHandle rank) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(28, rank);
    return 0;
  }
  if (slot->mode != MtflModeRead) {
    MtflError(29, slot->name);
    return 0;
  }
  MtflFileSeek(&slot->file, 0);
  const Head head = ReadHead(*slot, false);
  if (head != Head::Read) NoteReadStop(*slot);
  switch (head) {
    case Head::Read: return 1;
    case Head::BomUnreadable:
    case Head::NoBom:
    case Head::BomNotName: MtflError(30, slot->name); return 0;
    case Head::CseUnreadable:
    case Head::NoCse: MtflError(31, slot->name); return 0;
    case Head::ThirdUnreadable: MtflError(32, slot->name); return 0;
  }
  return 0;
}

int MtflDestroy(MtflHandle rank) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(34, rank);
    return 0;
  }
  if (slot->mode != MtflModeClosed) {
    MtflError(35, slot->name);
    return 0;
  }
  if (rank == state.stack.size()) {
    state.stack.pop_back();
  } else {
    *slot = MtflSlot{};
    slot->freed = true;
  }
  if (--state.live == 0) TearDown();
  return 1;
}

int MtflAtEnd(MtflHandle rank) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(38, rank);
    return 1;
  }
  if (slot->mode != MtflModeRead) {
    MtflError(39, slot->name);
    return 1;
  }
  return slot->readState == ReadEnded ? 1 : 0;
}

int MtflSetCharset(MtflHandle rank, int charset) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(125, rank);
    return 0;
  }
  if (!EdiCharsetIsValid(charset)) {
    MtflError(126, slot->name);
    return 0;
  }
  slot->charset = charset;
  return 1;
}

int MtflCharset(MtflHandle rank, int* charset) {
  *charset = 0;
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(124, rank);
    return 0;
  }
  *charset = slot->charset;
  return 1;
}

int MtflBatchWrites(MtflHandle rank, std::size_t bytes) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr || slot->mode != MtflModeWrite || bytes == 0) return 0;
  slot->batched = true;
  slot->batchBytes = bytes;
  return 1;
}

int MtflWrittenPosition(MtflHandle rank, long* position) {
  *position = 0;
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr || slot->mode != MtflModeWrite || slot->lastWritten == 0) return 0;
  *position = slot->lastWritten;
  return 1;
}

int MtflWriteBlock(MtflHandle rank, const MtflBlock* block) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(40, QuoteId(block).c_str(), rank);
    return 0;
  }
  if (slot->mode != MtflModeWrite) {
    MtflError(41, QuoteId(block).c_str(), slot->name);
    return 0;
  }
  if (block == nullptr || block->type < 1 || block->type > 29) {
    MtflError(42, QuoteId(block).c_str(), slot->name);
    return 0;
  }
  // The block's bytes begin with the line end before its RTY record; its position is the
  // offset just after that R, as a reader gives it.
  const long start =
      static_cast<long>(slot->file.offset) + static_cast<long>(slot->file.buffer.size());
  if (!FormatBlock(*slot, block, &slot->file.buffer, nullptr)) {
    slot->file.buffer.clear();
    return 0;
  }
  slot->lastWritten = start + 3;
  if (slot->batched) {
    return slot->file.buffer.size() < slot->batchBytes ? 1 : FlushBatch(*slot);
  }
  // The whole block in one write.
  std::size_t written = 0;
  if (MtflFileFlush(&slot->file, &written)) return 1;
  NoteWriteFailure(*slot);
  const RecordEnd cut = CutRecord(*slot, block, written);
  const char* type = EdiBlockTypeName(block->type);
  MtflError(93, cut.name, slot->name);
  if (cut.part == Part::Rty)
    MtflError(44, type, QuoteId(block).c_str(), slot->name);
  else if (cut.part == Part::Rid)
    MtflError(51, type, QuoteId(block).c_str(), slot->name, cut.rank);
  else
    MtflError(56, type, QuoteId(block).c_str(), slot->name, cut.rank, cut.field);
  return 0;
}

namespace {

// The start every block read shares: the slot, read mode, every record up to the next RTY
// passed over, and a known block type. The slot is null when one of them failed, said.
MtflSlot* StartOfBlock(MtflHandle rank, int* type, const char** typeName) {
  MtflClearFirstError();
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(61, rank);
    return nullptr;
  }
  if (slot->mode != MtflModeRead) {
    MtflError(62, slot->name);
    return nullptr;
  }
  do {
    if (!NextRecord(*slot)) {
      MtflError(94, slot->name);
      MtflError(63, slot->name);
      NoteReadStop(*slot);
      return nullptr;
    }
  } while (!MtflRecordIs(&slot->current, "RTY"));
  *type = EdiBlockTypeByName(slot->current.value);
  if (*type == 0) {
    MtflError(64, slot->name, MtflQuote(slot->current.value, slot->current.length).c_str());
    NoteReadStop(*slot);
    return nullptr;
  }
  // The RTY value is the name of the type found, which the diagnostics quote.
  *typeName = EdiBlockTypeName(*type);
  return slot;
}

}  // namespace

int MtflReadBlock(MtflHandle rank, MtflBlock* block) {
  int type = 0;
  const char* typeName = "";
  MtflSlot* slot = StartOfBlock(rank, &type, &typeName);
  if (slot == nullptr) return 0;
  if (!MtflBlockCreate(type, block)) {
    MtflError(65, slot->name, typeName);
    return 0;
  }
  block->position = slot->position;
  int ok = 0;
  if (!NextRecord(*slot))
    MtflError(66, slot->name, typeName);
  else if (!MtflRecordIs(&slot->current, "RID"))
    MtflError(67, typeName, slot->name);
  else
    ok = ReadFields(*slot, block, typeName);
  if (!ok) {
    NoteReadStop(*slot);
    MtflBlockDestroy(block);
  }
  return ok;
}

int MtflSkimBlock(MtflHandle rank, int* type, std::string* id, long* position) {
  const char* typeName = "";
  MtflSlot* slot = StartOfBlock(rank, type, &typeName);
  if (slot == nullptr) return 0;
  *position = slot->position;
  if (!NextRecord(*slot)) {
    MtflError(66, slot->name, typeName);
    return NoteReadStop(*slot);
  }
  if (!MtflRecordIs(&slot->current, "RID")) {
    MtflError(67, typeName, slot->name);
    return NoteReadStop(*slot);
  }
  id->assign(slot->current.value, slot->current.length);
  bool continued = true;
  while (true) {
    // Past the identifier, only the record that ends the block is wanted.
    if (!continued) MtflPassRecords(&slot->file);
    if (!NextRecord(*slot, true)) {
      MtflError(70, typeName, slot->name);
      return NoteReadStop(*slot);
    }
    if (MtflRecordIs(&slot->current, "RTY") || MtflRecordIs(&slot->current, "EOM")) {
      slot->held = HeldRecord;
      return 1;
    }
    // The identifier goes on in the NEX records right after it.
    continued = continued && MtflRecordIs(&slot->current, "NEX");
    if (continued) id->append(slot->current.value, slot->current.length);
  }
}

int MtflSeekBlock(MtflHandle rank, long offset) {
  MtflSlot* slot = MtflGetSlot(rank);
  if (slot == nullptr) {
    MtflError(76, rank);
    return 0;
  }
  if (slot->mode != MtflModeRead) {
    MtflError(77, slot->name);
    return 0;
  }
  if (offset < 0) {
    MtflError(78, slot->name, offset);
    return 0;
  }
  MtflFileSeek(&slot->file, static_cast<off_t>(offset));
  slot->held = HeldNone;
  return 1;
}

void MtflShowErrors() { FeivSetDisplay(MtflHeaderRank(), 0); }

int MtflLastReadStop(MtflReadStop* stop) {
  if (!state.stopped) return 0;
  *stop = state.readStop;
  return 1;
}

int MtflWriteFailure(std::string* fileName, int* error) {
  if (state.failedErrno == 0) return 0;
  *fileName = state.failedFile;
  *error = state.failedErrno;
  return 1;
}
