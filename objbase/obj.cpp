#include "objbase/obj.h"

#include "objbase/class.h"
#include "objbase/conv.h"
#include "objbase/data.h"
#include "objbase/dir.h"
#include "objbase/names.h"
#include "objbase/recfile.h"
#include "objbase/rel.h"

#include <array>
#include <cstring>

namespace {

constexpr int kNameRetries = 4;

// No walk over parents, children or siblings of sound files takes more steps than NAME.DIR has
// records; one that does runs round a cycle of damaged links and fails instead.
std::int64_t WalkBound() { return std::int64_t{RecFileNextRecord(kernel.dirUnit)} + 1; }

DirSlot* Fetch(std::int32_t object) {
  int slot = 0;
  if (DirFetch(object, slot) != 0) return nullptr;
  return &DirSlotAt(slot);
}

void ChildCursorForget(std::int32_t object) {
  if (kernel.childCursor.parent == object) kernel.childCursor = ChildCursor{};
}

// A child leaving its parent: the cursor on that parent moves on from it, or starts again when
// an earlier child left (the ranks after it have changed).
void ChildCursorStep(std::int32_t object, std::int32_t parent, std::int32_t next) {
  ChildCursor& c = kernel.childCursor;
  if (c.parent != parent) return;
  if (c.current == object)
    c.current = next;
  else
    c = ChildCursor{};
  if (c.current == 0) c = ChildCursor{};
}

// Detaches an object from its parent. Every record is fetched before any is changed, so a
// failed fetch leaves them all as they were.
int ObjUnlink(std::int32_t object) {
  DirSlot* o = Fetch(object);
  if (o == nullptr) return 1;
  std::int32_t parent = (*o)(DirParent);
  if (parent == 0) return 0;
  std::int32_t previous = (*o)(DirPrevSibling), next = (*o)(DirNextSibling);
  DirSlot* p = Fetch(parent);
  DirSlot* ps = previous != 0 ? Fetch(previous) : nullptr;
  DirSlot* ns = next != 0 ? Fetch(next) : nullptr;
  if (p == nullptr || (previous != 0 && ps == nullptr) || (next != 0 && ns == nullptr)) return 1;
  ChildCursorStep(object, parent, next);
  (*o)(DirParent) = 0;
  (*o)(DirPrevSibling) = 0;
  (*o)(DirNextSibling) = 0;
  o->dirty = 1;
  if (ps == nullptr) {
    (*p)(DirFirstChild) = next;
  } else {
    (*ps)(DirNextSibling) = next;
    ps->dirty = 1;
  }
  if (ns == nullptr) {
    (*p)(DirLastChild) = previous;
  } else {
    (*ns)(DirPrevSibling) = previous;
    ns->dirty = 1;
  }
  p->dirty = 1;
  return 0;
}

// True when candidate is object itself or one of its ancestors' chain reaches it.
int IsDescendantOrSelf(std::int32_t candidate, std::int32_t object, bool& result) {
  result = false;
  std::int32_t at = candidate;
  for (std::int64_t steps = 0; at != 0; ++steps) {
    if (steps > WalkBound()) return 1;
    if (at == object) {
      result = true;
      return 0;
    }
    DirSlot* s = Fetch(at);
    if (s == nullptr) return 1;
    at = (*s)(DirParent);
  }
  return 0;
}

}  // namespace

int ObjNew(std::int32_t& object) {
  object = 0;
  RecFileAllocRecord(kernel.dirUnit, object);
  std::array<std::int32_t, DirMaxWords> words{};
  std::int32_t now[4];
  DateNow(now);
  std::int32_t packed = 0;
  DatePack(now, packed);
  words[DirCreated - 1] = packed;
  words[DirWritten - 1] = packed;
  if (kernel.nb >= 9) {
    std::int32_t c = now[0] / 100;
    if (c == 0) c = 19;
    words[DirCenturyWord - 1] = c * 256 + c;
  }
  if (kernelCurrent == 0 || DirWriteRecord(kernel.dirUnit, object, words.data()) != 0) {
    object = 0;
    return 1;
  }
  return 0;
}

int ObjSetName(const std::int32_t& object, std::string_view name, int& given) {
  given = 0;
  for (int attempt = 0; attempt < kNameRetries; ++attempt) {
    DirSlot* s = Fetch(object);
    if (s == nullptr || (*s)(DirNamePointer) > 0) return 1;
    std::int32_t pointer = 0;
    std::int16_t status = 0;
    if (NamesAdd(kernel.namesContext, name, object, pointer, status) != 0) return 1;
    if (status == 1) {
      s = Fetch(object);
      if (s == nullptr) return 1;
      (*s)(DirNamePointer) = pointer;
      s->dirty = 1;
      given = 1;
      return 0;
    }
    std::int32_t owner = 0, bucket = 0;
    if (NamesFind(kernel.namesContext, name, pointer, owner, bucket) != 0) return 1;
    if (owner == 0 || Fetch(owner) != nullptr) return 0;
    // The name still belongs to a deleted object: free it and try again.
    std::int16_t removed = 0;
    if (NamesDelete(kernel.namesContext, name, removed) != 0) return 1;
    if (removed == 0) return 0;
  }
  return 1;
}

int ObjFindByName(std::string_view name, std::int32_t& object) {
  object = 0;
  std::int32_t pointer = 0, bucket = 0;
  return NamesFind(kernel.namesContext, name, pointer, object, bucket);
}

int ObjGetName(const std::int32_t& object, char* name) {
  std::memset(name, ' ', BaseNameLength);
  DirSlot* s = object >= 3 ? Fetch(object) : nullptr;
  if (s == nullptr) return 1;
  std::int32_t pointer = (*s)(DirNamePointer);
  if (pointer <= 0) return 0;
  return NamesGet(kernel.namesContext, pointer, object, name);
}

int ObjUnsetName(const std::int32_t& object) {
  DirSlot* s = Fetch(object);
  if (s == nullptr) return 1;
  if ((*s)(DirNamePointer) <= 0) return 0;
  std::array<char, BaseNameLength> name;
  if (ObjGetName(object, name.data()) != 0) return 1;
  std::int16_t status = 0;
  if (NamesDelete(kernel.namesContext, std::string_view(name.data(), name.size()), status) != 0)
    return 1;
  s = Fetch(object);
  if (s == nullptr) return 1;
  (*s)(DirNamePointer) = 0;
  s->dirty = 1;
  return 0;
}

int ObjPutAttrs(const std::int32_t& object, std::int32_t* words) {
  DirSlot* s = Fetch(object);
  if (s == nullptr) return 1;
  if (kernel.nb >= 9) words[8] = (*s)(DirCenturyWord);
  for (int i = 0; i < kernel.nb; ++i) (*s)(DirFirstUser + i) = words[i];
  s->dirty = 1;
  return 0;
}

int ObjGetAttrs(const std::int32_t& object, std::int32_t* words) {
  DirSlot* s = Fetch(object);
  if (s == nullptr) return 1;
  for (int i = 0; i < kernel.nb; ++i) words[i] = (*s)(DirFirstUser + i);
  return 0;
}

int ObjAttachChild(const std::int32_t& parent, const std::int32_t& child) {
  if (parent == child || parent < 3 || child < 3) return 1;
  DirSlot* c = Fetch(child);
  if (c == nullptr || (*c)(DirParent) != 0) return 1;
  bool cycle = false;
  if (IsDescendantOrSelf(parent, child, cycle) != 0 || cycle) return 1;
  DirSlot* p = Fetch(parent);
  c = Fetch(child);
  if (p == nullptr || c == nullptr) return 1;
  std::int32_t oldLast = (*p)(DirLastChild);
  DirSlot* last = oldLast != 0 ? Fetch(oldLast) : nullptr;
  if (oldLast != 0 && last == nullptr) return 1;
  (*c)(DirParent) = parent;
  (*c)(DirPrevSibling) = oldLast;
  c->dirty = 1;
  (*p)(DirLastChild) = child;
  if (oldLast == 0) (*p)(DirFirstChild) = child;
  p->dirty = 1;
  if (last != nullptr) {
    (*last)(DirNextSibling) = child;
    last->dirty = 1;
  }
  return 0;
}

int ObjSibling(const std::int32_t& object, const int& direction, std::int32_t& sibling) {
  sibling = 0;
  if (direction != 1 && direction != -1) return 1;
  DirSlot* s = Fetch(object);
  if (s == nullptr) return 1;
  sibling = direction == 1 ? (*s)(DirNextSibling) : (*s)(DirPrevSibling);
  return 0;
}

int ObjNextChild(const std::int32_t& parent, std::int32_t& current, const int& direction) {
  if (current != 0) {
    std::int32_t sibling = 0;
    if (ObjSibling(current, direction, sibling) != 0) return 1;
    current = sibling;
    return 0;
  }
  if (direction != 1 && direction != -1) return 1;
  DirSlot* p = Fetch(parent);
  if (p == nullptr) return 1;
  current = direction == 1 ? (*p)(DirFirstChild) : (*p)(DirLastChild);
  return 0;
}

int ObjNthChild(const std::int32_t& parent, const std::int32_t& index, std::int32_t& child) {
  child = 0;
  ChildCursor& c = kernel.childCursor;
  auto fail = [&] {
    c = ChildCursor{};
    return 1;
  };
  if (parent < 3) return fail();
  if (c.parent != parent) {
    c.parent = parent;
    DirSlot* p = Fetch(parent);
    if (p == nullptr) return fail();
    c.current = (*p)(DirFirstChild);
    c.index = 1;
  }
  const std::int64_t bound = WalkBound();
  for (std::int64_t steps = 0; c.index < index && c.current != 0; ++steps) {
    if (steps > bound) return fail();
    std::int32_t next = 0;
    if (ObjSibling(c.current, 1, next) != 0) return fail();
    c.current = next;
    ++c.index;
  }
  for (std::int64_t steps = 0; c.index > index && c.current != 0; ++steps) {
    if (steps > bound) return fail();
    std::int32_t previous = 0;
    if (ObjSibling(c.current, -1, previous) != 0) return fail();
    c.current = previous;
    --c.index;
  }
  child = c.index == index ? c.current : 0;
  if (child == 0) c = ChildCursor{};
  return 0;
}

void ObjScan(const int& direction, std::int32_t& object) {
  if (direction == 0) {
    object = 2;
    DirFlushAll();
  }
  std::array<std::int32_t, DirMaxWords> words{};
  for (;;) {
    if (direction == -1) {
      if (object <= 3) break;
      --object;
    } else {
      ++object;
      if (object < 3) break;
    }
    std::int16_t status = 0;
    RecFileReadRecord(kernel.dirUnit, object, words.data(), status);
    if (status == RecFileRead && words[0] != DirDeletedMark) return;
    if (status != RecFileFree && !(status == RecFileRead && words[0] == DirDeletedMark)) break;
  }
  object = 0;
}

int ObjGetParent(std::int32_t object, std::int32_t& parent) {
  parent = 0;
  DirSlot* s = Fetch(object);
  if (s == nullptr) return 1;
  parent = (*s)(DirParent);
  return 0;
}

int ObjDelete(const std::int32_t& object) {
  DirSlot* s = Fetch(object);
  if (s == nullptr || (*s)(DirFirstChild) > 0) return 1;
  std::array<std::int32_t, DirFixedWords> w{};
  std::copy(s->words.begin(), s->words.begin() + DirFixedWords, w.begin());
  int result = 0;
  if (w[DirNamePointer - 1] > 0 && ObjUnsetName(object) != 0) result = 1;
  if (w[DirData - 1] > 0 && DataDelete(object) != 0) result = 1;
  if (w[DirClass - 1] != 0 && ObjUnsetClass(object) != 0) result = 1;
  if (w[DirRelations - 1] > 0 && RelRemoveAll(object, w[DirRelations - 1]) != 0) result = 1;
  ChildCursorForget(object);
  if (w[DirParent - 1] > 0 && ObjUnlink(object) != 0) result = 1;
  if (Fetch(object) == nullptr) result = 1;
  DirForget(object);
  std::array<std::int32_t, DirMaxWords> record{};
  if (!kernel.reuse) record[0] = DirDeletedMark;
  if (DirWriteRecord(kernel.dirUnit, object, record.data()) != 0) result = 1;
  if (kernel.reuse) {
    RecFileFreeRecord(kernel.dirUnit, object);
    DirForgetBlock(object);
  }
  RelCursorDrop(object);
  return result;
}

int ObjDeleteTree(const std::int32_t& object) {
  if (object < 3) return 1;
  std::int32_t current = object;
  // Each object is stepped onto once going down and once coming back up.
  const std::int64_t bound = 2 * WalkBound();
  for (std::int64_t steps = 0;; ++steps) {
    if (steps > bound) return 1;
    DirSlot* s = Fetch(current);
    if (s == nullptr) return 1;
    std::int32_t first = (*s)(DirFirstChild);
    if (first > 0) {
      current = first;
      continue;
    }
    if (current == object) return ObjDelete(object);
    std::int32_t parent = (*s)(DirParent);
    ObjDelete(current);
    current = parent;
  }
}
