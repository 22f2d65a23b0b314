#include "objbase/recfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"

namespace {

constexpr int kHeaderBytes = 40;
constexpr std::int32_t kFreeMark = -1;

struct RecFileSlot {
  std::int32_t nextRecord = 0;
  std::int32_t freeHead = 0;
  int unit = 0;  // 0: slot free
  int words = 0;
  bool headerDirty = false;
};

struct RecFileState {
  std::array<RecFileSlot, 2> slots;
};

RecFileState recfile;

RecFileSlot* FindSlot(int unit) {
  if (unit <= 0) return nullptr;
  for (RecFileSlot& s : recfile.slots)
    if (s.unit == unit) return &s;
  return nullptr;
}

std::int32_t ToFile(std::int32_t w) { return BaseSwapMode() ? SwapI4(w) : w; }

void PutWord(std::byte* at, std::int32_t w) {
  w = ToFile(w);
  std::memcpy(at, &w, 4);
}

std::int32_t GetWord(const std::byte* at) {
  std::int32_t w;
  std::memcpy(&w, at, 4);
  return ToFile(w);
}

// Rebuilds the free list and the next record of a file that was not closed, from the free
// marks of its records below end (records past it are not the file's, whatever they hold;
// INT32_MAX: every record the file has). The list runs from the highest free record down;
// free records after the last record in use are dropped and left beyond the next record.
int Repair(int unit, RecFileSlot& slot, std::int32_t end) {
  std::int32_t r = 3, freeHead = 0, last = 2, link = 0;
  int status = 0;
  while (r < end && !DaAtEnd(unit)) {
    std::int32_t w1 = 0;
    if (DaRead1(unit, r, status, w1) != 0) {
      // A read error inside the file would put the next record over live records.
      if (status != DaEndOfFile) return 1;
      break;
    }
    if (w1 == kFreeMark) {
      if (freeHead != 0 && DaWrite3(unit, freeHead, kFreeMark, link, r) != 0) return 1;
      link = freeHead;
      freeHead = r;
    } else {
      last = r;
    }
    ++r;
  }
  if (freeHead != 0 && DaWrite3(unit, freeHead, kFreeMark, link, 0) != 0) return 1;
  if (last + 1 != r) {
    r = last + 1;
    std::int32_t w1 = 0;
    if (DaRead2(unit, r, status, w1, freeHead) != 0) return 1;
  }
  slot.nextRecord = r;
  slot.freeHead = freeHead;
  return 0;
}

}  // namespace

void RecFileResetSlots() { recfile = RecFileState{}; }

int RecFileReadHeader(int unit, std::int32_t record, int& status, RecFileHeader& header) {
  std::array<std::byte, kHeaderBytes> b;
  status = DaRead(unit, record, b);
  if (status != 0) return 1;
  header.nextRecord = GetWord(&b[0]);
  header.freeHead = GetWord(&b[4]);
  std::memcpy(header.date, &b[8], 16);
  header.openFlag = GetWord(&b[24]);
  for (int i = 0; i < 3; ++i) header.user[i] = GetWord(&b[28 + 4 * i]);
  return 0;
}

int RecFileWriteHeader(int unit, std::int32_t record, const RecFileHeader& header) {
  std::array<std::byte, kHeaderBytes> b;
  PutWord(&b[0], header.nextRecord);
  PutWord(&b[4], header.freeHead);
  std::memcpy(&b[8], header.date, 16);
  PutWord(&b[24], header.openFlag);
  for (int i = 0; i < 3; ++i) PutWord(&b[28 + 4 * i], header.user[i]);
  return DaWrite(unit, record, b) == 0 ? 0 : 1;
}

int RecFileOpen(std::string_view name, int n, int& unit, int& clean, bool journaled) {
  if (n < RecFileMinWords || n > RecFileMaxWords) {
    unit = -2;
    return 1;
  }
  RecFileSlot* slot = nullptr;
  for (RecFileSlot& s : recfile.slots)
    if (s.unit == 0) {
      slot = &s;
      break;
    }
  if (slot == nullptr) {
    unit = -1;
    return 1;
  }
  FreeUnit(unit);
  if (unit == 0) return 1;
  *slot = RecFileSlot{0, 0, unit, n, false};

  auto fail = [&](bool opened) {
    if (opened) DaClose(unit, false);
    *slot = RecFileSlot{};
    unit = 0;
    return 1;
  };
  bool exists = false;
  if (DaInquireName(name, exists) != 0) return fail(false);
  if (DaOpen(unit, name, IntValue(4 * n), DaOpenStatus::Unknown) != 0) return fail(false);

  RecFileHeader header;
  if (!exists) {
    clean = -1;
    FormatDateStamp(header.date, 16);
  } else {
    int status = 0;
    if (RecFileReadHeader(unit, 1, status, header) != 0) return fail(true);
    // A file shorter than its header says has lost records: nothing can be rebuilt from it.
    // Record 2 is written at open.
    const bool ends = header.nextRecord >= 3 && header.nextRecord < INT32_MAX;
    if (ends && header.nextRecord > std::max<std::int64_t>(DaRecordCount(unit), 2) + 1)
      return fail(true);
    // A header whose next record or free head cannot be is rebuilt like an unclean one.
    bool sane = ends && (header.freeHead == 0 ||
                         (header.freeHead >= 3 && header.freeHead < header.nextRecord));
    if (header.openFlag == 0 && sane) {
      clean = -1;
    } else {
      if (Repair(unit, *slot, journaled && ends ? header.nextRecord : INT32_MAX) != 0)
        return fail(true);
      header.nextRecord = slot->nextRecord;
      header.freeHead = slot->freeHead;
      clean = 0;
    }
  }
  slot->nextRecord = header.nextRecord;
  slot->freeHead = header.freeHead;
  header.openFlag = -1;
  if (RecFileWriteHeader(unit, 1, header) != 0) return fail(true);
  if (DaWrite1(unit, 2, 2) != 0) return fail(true);
  slot->headerDirty = false;
  return 0;
}

int RecFileClose(int unit) {
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr) return 0;
  RecFileHeader header;
  int status = 0;
  int result = RecFileReadHeader(unit, 1, status, header);
  if (result == 0) {
    header.nextRecord = slot->nextRecord;
    header.freeHead = slot->freeHead;
    header.openFlag = 0;
    result = RecFileWriteHeader(unit, 1, header);
  }
  if (DaClose(unit, false) != 0) result = 1;
  *slot = RecFileSlot{};
  return result;
}

int RecFileDrop(int unit) {
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr) return 0;
  *slot = RecFileSlot{};
  return DaClose(unit, false) != 0 ? 1 : 0;
}

void RecFileAllocRecord(int unit, std::int32_t& record) {
  record = 0;
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr) return;
  if (slot->freeHead != 0) {
    int status = 0;
    std::int32_t w1 = 0, next = 0;
    if (DaRead2(unit, slot->freeHead, status, w1, next) != 0) return;
    // A next link outside the file means the list is damaged, as a missing free mark does.
    if (w1 == kFreeMark && (next == 0 || (next >= 3 && next < slot->nextRecord))) {
      record = slot->freeHead;
      slot->freeHead = next;
      slot->headerDirty = true;
      return;
    }
    slot->freeHead = 0;
  }
  if (slot->nextRecord == INT32_MAX) return;
  record = slot->nextRecord++;
  slot->headerDirty = true;
}

void RecFileFreeRecord(int unit, std::int32_t record) {
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr || record < 3 || record >= slot->nextRecord) return;
  int status = 0;
  if (record != slot->nextRecord - 1) {
    if (DaWrite2(unit, record, kFreeMark, slot->freeHead) != 0) return;
    if (slot->freeHead != 0) {
      std::int32_t w1 = 0, w2 = 0, w3 = 0;
      if (DaRead3(unit, slot->freeHead, status, w1, w2, w3) != 0) return;
      if (DaWrite3(unit, slot->freeHead, w1, w2, record) != 0) return;
    }
    slot->freeHead = record;
    slot->headerDirty = true;
    return;
  }
  // Freeing the last record also drops the free records just below it.
  auto inFile = [&](std::int32_t r) { return r >= 3 && r < slot->nextRecord; };
  std::int32_t n = record, freeHead = slot->freeHead;
  while (n >= 4) {
    std::int32_t w1 = 0, next = 0, prev = 0;
    if (DaRead3(unit, n - 1, status, w1, next, prev) != 0) return;
    if (w1 != kFreeMark) break;
    if (next != 0 && !inFile(next)) return;
    if (n - 1 == freeHead) {
      freeHead = next;
    } else {
      std::int32_t p1 = 0, p2 = 0, p3 = 0;
      if (!inFile(prev) || DaRead3(unit, prev, status, p1, p2, p3) != 0) return;
      if (DaWrite3(unit, prev, p1, next, p3) != 0) return;
      if (next != 0) {
        std::int32_t q1 = 0, q2 = 0, q3 = 0;
        if (DaRead3(unit, next, status, q1, q2, q3) != 0) return;
        if (DaWrite3(unit, next, q1, q2, prev) != 0) return;
      }
    }
    --n;
    if (next == 0) break;
  }
  if (DaWrite1(unit, record, kFreeMark) != 0) return;
  slot->freeHead = freeHead;
  slot->nextRecord = n;
  slot->headerDirty = true;
}

void RecFileReadRecord(int unit, std::int32_t record, std::int32_t* words, std::int16_t& status) {
  words[0] = 0;
  RecFileSlot* slot = FindSlot(unit);
  if (record < 3) {
    status = RecFileBadNumber;
    return;
  }
  if (slot == nullptr || record >= slot->nextRecord ||
      DaReadWords(unit, record, {words, static_cast<std::size_t>(slot->words)}) != 0) {
    status = RecFileNotReadable;
    return;
  }
  if (BaseSwapMode()) SwapI4Array(words, slot->words);
  status = words[0] == kFreeMark ? RecFileFree : RecFileRead;
}

int RecFileGetUserWords(int unit, std::int32_t words[3]) {
  if (FindSlot(unit) == nullptr) return 1;
  RecFileHeader header;
  int status = 0;
  if (RecFileReadHeader(unit, 1, status, header) != 0) return 1;
  std::memcpy(words, header.user, sizeof header.user);
  return 0;
}

int RecFileSetUserWords(int unit, const std::int32_t words[3]) {
  if (FindSlot(unit) == nullptr) return 1;
  RecFileHeader header;
  int status = 0;
  if (RecFileReadHeader(unit, 1, status, header) != 0) return 1;
  std::memcpy(header.user, words, sizeof header.user);
  return RecFileWriteHeader(unit, 1, header);
}

int RecFileFlushHeader(int unit) {
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr || !slot->headerDirty) return 0;
  RecFileHeader header;
  int status = 0;
  if (RecFileReadHeader(unit, 1, status, header) != 0) return 1;
  header.nextRecord = slot->nextRecord;
  header.freeHead = slot->freeHead;
  if (RecFileWriteHeader(unit, 1, header) != 0) return 1;
  slot->headerDirty = false;
  return 0;
}

std::int32_t RecFileNextRecord(int unit) {
  RecFileSlot* slot = FindSlot(unit);
  return slot == nullptr ? 0 : slot->nextRecord;
}

int RecFileCountFree(int unit, std::int32_t& listed, std::int32_t& marked) {
  listed = 0;
  marked = 0;
  RecFileSlot* slot = FindSlot(unit);
  if (slot == nullptr) return 1;
  int status = 0;
  for (std::int32_t r = 3; r < slot->nextRecord; ++r) {
    std::int32_t w1 = 0;
    if (DaRead1(unit, r, status, w1) != 0) return 1;
    marked += w1 == kFreeMark;
  }
  for (std::int32_t r = slot->freeHead; r != 0; ++listed) {
    std::int32_t w1 = 0, next = 0;
    if (r < 3 || r >= slot->nextRecord || listed >= slot->nextRecord ||
        DaRead2(unit, r, status, w1, next) != 0 || w1 != kFreeMark)
      return 1;
    r = next;
  }
  return 0;
}

int RecFilePeekHeader(std::string_view name, std::int32_t words[3]) {
  int n = std::min(StrLenTrim(name.data(), static_cast<int>(name.size())), 259);
  if (n == 0) return 1;
  std::ifstream in(std::string(name.substr(0, static_cast<std::size_t>(n))), std::ios::binary);
  char b[kHeaderBytes];
  if (!in.read(b, kHeaderBytes)) return 1;
  std::memcpy(words, b + 28, 12);
  return 0;
}
