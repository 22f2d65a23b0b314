#include "objbase/rel.h"

#include "objbase/dir.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

int ReadHead(std::int32_t start, std::int32_t object, std::array<std::int32_t, 2>& head) {
  std::int32_t read = 0;
  if (PageFileReadAt(kernel.relContext, start, object, 1, 2, read, head.data()) != 0) return 1;
  return read == 2 ? 0 : 1;
}

int WriteHead(std::int32_t start, std::int32_t object, const std::array<std::int32_t, 2>& head) {
  return PageFileWriteAt(kernel.relContext, start, object, 1, 2, head.data());
}

RelationCursor& Cursor() { return kernel.relCursor; }

void Drop() { kernel.relCursor = RelationCursor{}; }

std::int32_t* Chunk() { return kernelBuffers.relChunk.data(); }

int ReadChunk(std::int32_t position) {
  RelationCursor& c = Cursor();
  std::int32_t read = 0;
  if (PageFileReadAt(kernel.relContext, c.start, c.object, position, RelChunkWords, read,
                     Chunk()) != 0)
    return 1;
  c.chunkPosition = position;
  c.chunkWords = read;
  c.position = 1;
  return 0;
}

// The head and the first chunk come in one read, which also gives the list's length when the
// list ends inside it (most lists are a few entries): each read finds the record in its page
// again, and a walk of the whole chain is needed only for a longer list.
int Reload(std::int32_t object, std::int32_t start, std::int32_t kind) {
  Drop();
  RelationCursor& c = Cursor();
  c.object = object;
  c.start = start;
  std::array<std::int32_t, 2 + RelChunkWords> first;
  std::int32_t read = 0;
  if (PageFileReadAt(kernel.relContext, start, object, 1, 2 + RelChunkWords, read, first.data()) !=
          0 ||
      read < 2 ||
      (read == 2 + RelChunkWords &&
       PageFileRecordLength(kernel.relContext, start, object, c.length) != 0)) {
    Drop();
    return 1;
  }
  if (read < 2 + RelChunkWords) c.length = read;
  std::copy(first.begin() + 2, first.begin() + read, Chunk());
  c.chunkPosition = 3;
  c.chunkWords = read - 2;
  c.position = 1;
  c.entryIndex = 1;
  c.kindIndex = 1;
  c.kind = kind;
  return 0;
}

// Moves to the next chunk when the position has left the one in memory. ended: the list has
// no further chunk.
int NextChunkIfNeeded(bool& ended) {
  RelationCursor& c = Cursor();
  ended = false;
  while (c.position + 1 > c.chunkWords) {
    if (c.chunkPosition + RelChunkWords > c.length) {
      ended = true;
      return 0;
    }
    if (ReadChunk(c.chunkPosition + RelChunkWords) != 0) return 1;
  }
  return 0;
}

bool LiveAt(std::int32_t position) { return Chunk()[position] > 0; }

// Moves the cursor from its position to the first live entry at or after it, reading the
// chunks it passes into. found false at the end of the list (the cursor then drops the list);
// 1 when a chunk cannot be read (dropped too).
int SkipToLive(bool& found) {
  RelationCursor& c = Cursor();
  found = false;
  for (;; c.position += 2) {
    bool ended = false;
    if (NextChunkIfNeeded(ended) != 0) {
      Drop();
      return 1;
    }
    if (ended) {
      Drop();
      return 0;
    }
    if (LiveAt(c.position)) {
      found = true;
      return 0;
    }
  }
}

// Loads the object's list into the cursor unless it holds it and may go on from where it is.
// list out: false when the object has no relations.
int Prepare(std::int32_t object, bool keep, std::int32_t kind, bool& list) {
  list = true;
  RelationCursor& c = Cursor();
  if (c.object == object) {
    if (keep) return 0;
    return Reload(object, c.start, kind);
  }
  int slot = 0;
  if (DirFetch(object, slot) != 0) {
    Drop();
    return 1;
  }
  std::int32_t start = DirSlotAt(slot)(DirRelations);
  if (start <= 0) {
    Drop();
    list = false;
    return 0;
  }
  return Reload(object, start, kind);
}

}  // namespace

void RelCursorDrop(std::int32_t object) {
  if (kernel.relCursor.object == object) Drop();
}

int RelAdd(std::int32_t a, std::int32_t kind, std::int32_t b) {
  if (a == b || a < 3 || b < 3 || kind == 0) return 1;
  int slot = 0;
  if (DirFetch(a, slot) != 0) return 1;
  DirSlot& s = DirSlotAt(slot);
  std::int32_t start = s(DirRelations);
  if (start == 0) {
    // A new list holds its first entry at once: one record write instead of three.
    const std::array<std::int32_t, 4> list{1, 0, kind, b};
    if (PageFileCreateRecord(kernel.relContext, a, 4, list.data(), start) != 0) return 1;
    s(DirRelations) = start;
    s.dirty = 1;
    RelCursorDrop(a);
    return 0;
  }
  std::array<std::int32_t, 2> head{0, 0};
  if (ReadHead(start, a, head) != 0) return 1;
  const std::array<std::int32_t, 2> entry{kind, b};
  if (head[1] == 0) {
    std::int32_t moved = 0;
    if (PageFileAppend(kernel.relContext, start, a, 2, entry.data(), moved) != 0) return 1;
    if (moved != start) {
      start = moved;
      s(DirRelations) = start;
      s.dirty = 1;
    }
  } else {
    std::int32_t next = 0, read = 0;
    if (PageFileReadAt(kernel.relContext, start, a, head[1], 1, read, &next) != 0 || read != 1 ||
        PageFileWriteAt(kernel.relContext, start, a, head[1], 2, entry.data()) != 0)
      return 1;
    head[1] = next;
  }
  ++head[0];
  if (WriteHead(start, a, head) != 0) return 1;
  RelCursorDrop(a);
  return 0;
}

int RelDelete(std::int32_t a, std::int32_t kind, std::int32_t b, bool all) {
  if (a < 3 || b < 3) return 1;
  int slot = 0;
  if (DirFetch(a, slot) != 0) return 1;
  std::int32_t start = DirSlotAt(slot)(DirRelations);
  if (start <= 0) return 0;
  std::array<std::int32_t, 2> head{};
  if (ReadHead(start, a, head) != 0) return 1;
  std::int32_t length = 0;
  if (kernel.relCursor.object == a) {
    length = kernel.relCursor.length;
    Drop();
  } else if (PageFileRecordLength(kernel.relContext, start, a, length) != 0) {
    return 1;
  }
  std::vector<std::int32_t> chunk(RelChunkWords);
  bool matched = false;
  for (std::int32_t at = 3; at <= length; at += RelChunkWords) {
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, start, a, at, RelChunkWords, read, chunk.data()) != 0)
      return 1;
    bool done = false;
    for (std::int32_t i = 0; i + 1 < read; i += 2) {
      std::int32_t k = chunk[static_cast<std::size_t>(i)];
      std::int32_t other = chunk[static_cast<std::size_t>(i) + 1];
      if (other <= 0 || other != b || (kind != 0 && k != kind)) continue;
      const std::array<std::int32_t, 2> freed{head[1], 0};
      if (PageFileWriteAt(kernel.relContext, start, a, at + i, 2, freed.data()) != 0) return 1;
      chunk[static_cast<std::size_t>(i)] = freed[0];
      chunk[static_cast<std::size_t>(i) + 1] = 0;
      head[1] = at + i;
      --head[0];
      matched = true;
      if (!all) {
        done = true;
        break;
      }
    }
    if (done) break;
  }
  if (!matched) return 0;
  if (head[0] <= 0) {
    if (PageFileDeleteRecord(kernel.relContext, start, a) != 0) return 1;
    if (DirFetch(a, slot) != 0) return 1;
    DirSlotAt(slot)(DirRelations) = 0;
    DirSlotAt(slot).dirty = 1;
    return 0;
  }
  return WriteHead(start, a, head);
}

int RelRemoveAll(std::int32_t object, std::int32_t pointer) {
  std::vector<std::int32_t> chunk(RelChunkWords);
  for (std::int32_t at = 3;; at += RelChunkWords) {
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, pointer, object, at, RelChunkWords, read, chunk.data()) !=
            0 ||
        read == 0)
      break;
    for (std::int32_t i = 0; i + 1 < read; i += 2) {
      std::int32_t other = chunk[static_cast<std::size_t>(i) + 1];
      if (other > 0) RelDelete(other, chunk[static_cast<std::size_t>(i)], object, false);
    }
  }
  RelCursorDrop(object);
  return PageFileDeleteRecord(kernel.relContext, pointer, object);
}

int ObjLink(const std::int32_t& a, const std::int32_t& kind, const std::int32_t& b) {
  if (RelAdd(b, kind, a) != 0) return 1;
  return RelAdd(a, kind, b);
}

int ObjRelatedList(const std::int32_t& object, const std::int32_t& first,
                   const std::int32_t& maximum, std::int32_t& count, std::int32_t* others,
                   std::int32_t* kinds) {
  count = 0;
  if (first < 1 || object < 3 || maximum < 1) {
    Drop();
    return 1;
  }
  RelationCursor& c = Cursor();
  bool keep = c.object == object && c.entryIndex < first;
  bool list = true;
  if (Prepare(object, keep, 0, list) != 0) return 1;
  if (!list) return 0;
  bool found = false;
  for (;; c.position += 2) {
    if (SkipToLive(found) != 0) return 1;
    if (!found) return 0;
    if (c.entryIndex == first) break;
    ++c.entryIndex;
  }
  for (;;) {
    kinds[count] = Chunk()[c.position - 1];
    others[count] = Chunk()[c.position];
    if (++count == maximum) break;
    c.position += 2;
    if (SkipToLive(found) != 0) return 1;
    if (!found) return 0;
  }
  c.entryIndex += count - 1;
  // The kind index no longer matches the position; a walk by kind must start again.
  c.kind = 0;
  return 0;
}

int ObjNthRelated(const std::int32_t& object, const std::int32_t& index, std::int32_t& kind,
                  std::int32_t& related) {
  related = 0;
  if (object < 3) {
    Drop();
    return 1;
  }
  RelationCursor& c = Cursor();
  bool keep = false;
  if (c.object == object)
    keep = kind == 0 ? index >= c.entryIndex : (index >= c.kindIndex && c.kind == kind);
  bool list = true;
  if (Prepare(object, keep, kind, list) != 0) return 1;
  if (!list) return 0;
  // A walk of any kind does not keep the kind index.
  if (kind == 0) c.kind = 0;
  bool found = false;
  for (;; c.position += 2) {
    if (SkipToLive(found) != 0) return 1;
    if (!found) return 0;
    std::int32_t k = Chunk()[c.position - 1];
    if (kind == 0) {
      if (c.entryIndex == index) {
        kind = k;
        related = Chunk()[c.position];
        return 0;
      }
    } else if (k == kind) {
      if (c.kindIndex == index) {
        related = Chunk()[c.position];
        return 0;
      }
      ++c.kindIndex;
    }
    ++c.entryIndex;
  }
}
