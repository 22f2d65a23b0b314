#include "objbase/class.h"

#include "objbase/base.h"
#include "objbase/dir.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "objbase/recfile.h"

#include <algorithm>

namespace {

bool BlockHolds(std::int32_t position) {
  return kernel.blockPosition != 0 && position >= kernel.blockPosition &&
         position + 3 < kernel.blockPosition + kernel.blockWords;
}

std::int32_t* BlockWord(std::int32_t position) {
  return kernelBuffers.classBlock.data() + (position - kernel.blockPosition);
}

void ClearCursor() { kernel.classCursor = ClassCursor{}; }

// Scans the block in memory; found when the class has an entry there.
bool ScanBlock(std::int32_t classCode, std::int32_t& position, ClassRecord& record,
               std::int32_t& freePosition) {
  for (std::int32_t i = 1; i + 3 <= kernel.blockWords; i += 4) {
    const std::int32_t* e = kernelBuffers.classBlock.data() + (i - 1);
    std::int32_t at = kernel.blockPosition + i - 1;
    if (e[0] == classCode) {
      position = at;
      std::copy(e, e + 4, record.begin());
      return true;
    }
    if (e[0] == 0) freePosition = at;
  }
  return false;
}

int WriteTableHead() {
  const std::array<std::int32_t, 2> head{kernel.classCount, kernel.classLength};
  return PageFileWriteAt(kernel.relContext, kernel.classStart, 1, 1, 2, head.data());
}

// Fetches an object and gives its slot, or fails.
DirSlot* Fetch(std::int32_t object) {
  int slot = 0;
  if (DirFetch(object, slot) != 0) return nullptr;
  return &DirSlotAt(slot);
}

}  // namespace

int ClassFind(std::int32_t classCode, std::int32_t& position, ClassRecord& record,
              std::int32_t& freePosition) {
  position = 0;
  freePosition = 0;
  if (kernelCurrent == 0) return 1;
  const ClassCursor& cur = kernel.classCursor;
  if (cur.classCode != 0 && cur.classCode == classCode) {
    position = cur.position;
    if (BlockHolds(position)) {
      std::copy(BlockWord(position), BlockWord(position) + 4, record.begin());
      return 0;
    }
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, kernel.classStart, 1, position, 4, read, record.data()) !=
            0 ||
        read != 4)
      return 1;
    return 0;
  }
  if (ScanBlock(classCode, position, record, freePosition)) return 0;
  const std::int32_t held = kernel.blockPosition;
  for (std::int32_t start = 3; start <= kernel.classLength; start += ClassBlockWords) {
    if (start == held) continue;
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, kernel.classStart, 1, start, ClassBlockWords, read,
                       kernelBuffers.classBlock.data()) != 0) {
      kernel.blockPosition = 0;
      kernel.blockWords = 0;
      return 1;
    }
    kernel.blockPosition = start;
    kernel.blockWords = read;
    if (ScanBlock(classCode, position, record, freePosition)) return 0;
  }
  return 0;
}

int ClassWrite(std::int32_t position, const ClassRecord& record) {
  if (PageFileWriteAt(kernel.relContext, kernel.classStart, 1, position, 4, record.data()) != 0)
    return 1;
  if (BlockHolds(position)) std::copy(record.begin(), record.end(), BlockWord(position));
  return 0;
}

int ClassAppend(const ClassRecord& record) {
  std::int32_t start = 0;
  if (PageFileAppend(kernel.relContext, kernel.classStart, 1, 4, record.data(), start) != 0)
    return 1;
  if (start != kernel.classStart && BaseSetClassStart(start) != 0) return 1;
  if (kernel.blockPosition != 0 && kernel.blockPosition + kernel.blockWords > kernel.classLength &&
      kernel.blockWords + 4 <= ClassBlockWords) {
    std::copy(record.begin(), record.end(), kernelBuffers.classBlock.data() + kernel.blockWords);
    kernel.blockWords += 4;
  }
  kernel.classLength += 4;
  return 0;
}

int ObjSetClass(const std::int32_t& object, const std::int32_t& classCode) {
  auto fail = [] {
    ClearCursor();
    return 1;
  };
  if (classCode == 0 || object < 3) return fail();
  DirSlot* obj = Fetch(object);
  if (obj == nullptr || (*obj)(DirClass) != 0) return fail();
  (*obj)(DirClass) = classCode;
  obj->dirty = 1;
  std::int32_t position = 0, freePosition = 0;
  ClassRecord entry{};
  if (ClassFind(classCode, position, entry, freePosition) != 0) return fail();
  if (position == 0 || entry[1] < 1) {
    entry = {classCode, 1, object, object};
    if (position != 0) {
      if (ClassWrite(position, entry) != 0) return fail();
    } else {
      ++kernel.classCount;
      if (freePosition != 0 ? ClassWrite(freePosition, entry) : ClassAppend(entry)) return fail();
    }
    if (WriteTableHead() != 0) return fail();
  } else {
    std::int32_t formerLast = entry[3];
    (*obj)(DirPrevInClass) = formerLast;
    entry[3] = object;
    ++entry[1];
    if (ClassWrite(position, entry) != 0) return fail();
    DirSlot* last = Fetch(formerLast);
    if (last == nullptr) return fail();
    (*last)(DirNextInClass) = object;
    last->dirty = 1;
  }
  if (kernel.classCursor.classCode == classCode) ClearCursor();
  return 0;
}

int ObjUnsetClass(const std::int32_t& object) {
  auto fail = [] {
    ClearCursor();
    return 1;
  };
  DirSlot* obj = Fetch(object);
  if (obj == nullptr) return fail();
  std::int32_t classCode = (*obj)(DirClass);
  if (classCode == 0) return 0;
  std::int32_t previous = (*obj)(DirPrevInClass), next = (*obj)(DirNextInClass);
  (*obj)(DirClass) = 0;
  (*obj)(DirPrevInClass) = 0;
  (*obj)(DirNextInClass) = 0;
  obj->dirty = 1;
  std::int32_t position = 0, freePosition = 0;
  ClassRecord entry{};
  if (ClassFind(classCode, position, entry, freePosition) != 0 || position == 0) return fail();
  entry[1] = std::max(entry[1] - 1, 0);
  if (previous == 0) {
    entry[2] = next;
  } else {
    DirSlot* p = Fetch(previous);
    if (p == nullptr) return fail();
    (*p)(DirNextInClass) = next;
    p->dirty = 1;
  }
  if (next == 0) {
    entry[3] = previous;
  } else {
    DirSlot* n = Fetch(next);
    if (n == nullptr) return fail();
    (*n)(DirPrevInClass) = previous;
    n->dirty = 1;
  }
  if (ClassWrite(position, entry) != 0) return fail();
  if (kernel.classCursor.classCode == classCode) ClearCursor();
  return 0;
}

int ObjGetClass(const std::int32_t& object, std::int32_t& classCode) {
  classCode = 0;
  DirSlot* obj = Fetch(object);
  if (obj == nullptr) return 1;
  classCode = (*obj)(DirClass);
  return 0;
}

int ClassNthObject(const std::int32_t& classCode, const std::int32_t& index, std::int32_t& object) {
  object = 0;
  ClassCursor& c = kernel.classCursor;
  auto fail = [] {
    ClearCursor();
    return 1;
  };
  auto none = [] {
    ClearCursor();
    return 0;
  };
  if (classCode == 0 || index < 1) return fail();
  // Moves the cursor onto an object and reads its links.
  auto land = [&](std::int32_t target, std::int32_t rank) {
    std::int32_t previous = 0, next = 0;
    if (DirPeekClassLinks(target, previous, next) != 0) return false;
    c.object = target;
    c.index = rank;
    c.previous = previous;
    c.next = next;
    return true;
  };
  if (c.classCode == classCode) {
    if (index > c.count) return none();
  } else {
    ClearCursor();
    std::int32_t position = 0, freePosition = 0;
    ClassRecord entry{};
    if (ClassFind(classCode, position, entry, freePosition) != 0) return fail();
    if (position == 0 || index > entry[1]) return none();
    c.classCode = classCode;
    c.position = position;
    c.count = entry[1];
    c.first = entry[2];
    c.last = entry[3];
    if (!land(c.first, 1)) return fail();
  }
  const std::int32_t n = index;
  if (n > c.index && n - c.index > c.count - n) {
    if (!land(c.last, c.count)) return fail();
  } else if (n < c.index && !(n - 1 > c.index - n)) {
    if (!land(c.first, 1)) return fail();
  }
  // A chain of sound files has fewer members than NAME.DIR has records.
  const std::int64_t bound = std::int64_t{RecFileNextRecord(kernel.dirUnit)} + 1;
  for (std::int64_t steps = 0; c.index < n; ++steps)
    if (steps > bound || c.next == 0 || !land(c.next, c.index + 1)) return fail();
  for (std::int64_t steps = 0; c.index > n; ++steps)
    if (steps > bound || c.previous == 0 || !land(c.previous, c.index - 1)) return fail();
  object = c.object;
  return 0;
}

int ClassStep(const std::int32_t& classCode, std::int32_t& object, const int& direction) {
  if (direction != 1 && direction != -1) {
    object = 0;
    return 1;
  }
  if (object == 0) {
    if (classCode == 0) return 1;
    std::int32_t position = 0, freePosition = 0;
    ClassRecord entry{};
    if (ClassFind(classCode, position, entry, freePosition) != 0) return 1;
    object = position == 0 ? 0 : (direction == 1 ? entry[2] : entry[3]);
    return 0;
  }
  DirSlot* s = Fetch(object);
  if (s == nullptr) {
    object = 0;
    return 1;
  }
  object = direction == 1 ? (*s)(DirNextInClass) : (*s)(DirPrevInClass);
  return 0;
}
