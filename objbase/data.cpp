#include "objbase/data.h"

#include "objbase/conv.h"
#include "objbase/dir.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"

int DataPointer(std::int32_t object, std::int32_t& pointer) {
  pointer = 0;
  int slot = 0;
  if (DirFetch(object, slot) != 0) return 1;
  std::int32_t w = DirSlotAt(slot)(DirData);
  pointer = w > 0 ? w : 0;
  return 0;
}

int DataRead(std::int32_t object, std::int32_t pointer, std::int32_t first, std::int32_t count,
             std::int32_t& read, std::int32_t* words) {
  read = 0;
  if (pointer == 0) return 0;
  return PageFileReadAt(kernel.datContext, pointer, object, first, count, read, words);
}

int DataDelete(std::int32_t object) {
  int slot = 0;
  if (DirFetch(object, slot) != 0) return 1;
  DirSlot& s = DirSlotAt(slot);
  std::int32_t pointer = s(DirData);
  if (pointer < 1) return 0;
  s(DirData) = 0;
  s.dirty = 1;
  return PageFileDeleteRecord(kernel.datContext, pointer, object);
}

int ObjPutData(const std::int32_t& object, const std::int32_t& count, const std::int32_t* words) {
  int slot = 0;
  if (count < 1 || DirFetch(object, slot) != 0) return 1;
  DirSlot& s = DirSlotAt(slot);
  std::int32_t start = 0;
  if (s(DirData) == 0) {
    if (PageFileCreateRecord(kernel.datContext, object, count, words, start) != 0) return 1;
  } else if (PageFileRewriteFrom(kernel.datContext, s(DirData), object, 1, count, words, start) !=
             0) {
    return 1;
  }
  s(DirData) = start;
  s.dirty = 1;
  return 0;
}

int ObjGetData(const std::int32_t& object, const std::int32_t& first, const std::int32_t& count,
               std::int32_t& read, std::int32_t* words) {
  read = 0;
  std::int32_t pointer = 0;
  if (DataPointer(object, pointer) != 0) return 1;
  if (DataRead(object, pointer, first, count, read, words) != 0) return 1;
  return read == 0 ? 1 : 0;
}

int ObjGetDate(const std::int32_t& object, const int& which, std::int32_t date[4]) {
  int slot = 0;
  if (DirFetch(object, slot) != 0) return 1;
  DirSlot& s = DirSlotAt(slot);
  std::int32_t packed = which == 1 ? s(DirCreated) : s(DirWritten);
  std::int32_t century = 0;
  if (kernel.nb >= 9) {
    std::int32_t c = s(DirCenturyWord);
    century = which == 1 ? (c >> 8) & 0xFF : c & 0xFF;
  }
  if (century == 0) century = 19;
  if (DateUnpack(packed, date) != 0) return 1;
  date[0] = century * 100 + date[0];
  return 0;
}
