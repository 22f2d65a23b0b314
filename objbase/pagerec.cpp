#include "objbase/pagerec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "objbase/da.h"
#include "objbase/page.h"
#include "objbase/pagefile.h"

namespace {

constexpr int kMaxFindFragments = 100;

// A record of n words: full fragments of 1021 words and a final one of 1 to 1022.
void PageSplitLength(std::int64_t n, std::int64_t& full, int& final) {
  full = n > PageMaxFinal ? (n - PageMaxFinal + PageFullPayload - 1) / PageFullPayload : 0;
  final = static_cast<int>(n - full * PageFullPayload);
}

// No chain can have more fragments than the file has pages; B may hold one page not yet written.
std::int64_t ChainBound() { return DaRecordCount(PageCurrent().unit) + 2; }

void Copy(std::int32_t* to, const std::int32_t* from, std::int64_t n) {
  std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(std::int32_t));
}

// Word i (1-based) of a page given as its bytes in memory order.
std::int32_t WordOf(const std::byte* page, int i) {
  std::int32_t w;
  std::memcpy(&w, page + 4 * (i - 1), 4);
  return w;
}

// Position of the entry of the id in a data page, or 0. Zero words between entries are
// stepped over; an entry that cannot be one ends the walk.
int WalkFind(const std::byte* page, std::int32_t id) {
  int pos = 1;
  while (pos <= PageWords) {
    std::int32_t length = WordOf(page, pos);
    if (length == 0) {
      pos = PageNextUsedWord(page, pos + 1);
      continue;
    }
    if (length < 3 || pos + static_cast<std::int64_t>(length) - 1 > PageWords) return 0;
    std::int32_t tag = WordOf(page, pos + 1);
    if (tag == id || tag == -id) return pos;
    pos += length;
  }
  return 0;
}

int WalkFind(const PageBuffer& page, std::int32_t id) {
  return WalkFind(reinterpret_cast<const std::byte*>(page.words.data()), id);
}

// Fills the cursor's view of the fragment at pos; false for a fragment without payload.
bool Describe(PageCursor& cursor, PageBuffer& page, int pos, std::int32_t pageNumber) {
  if (page(pos + 1) < 1) {
    cursor.header = 3;
    cursor.nextPage = page(pos + 2);
  } else {
    cursor.header = 2;
    cursor.nextPage = 0;
  }
  cursor.payload = page(pos) - cursor.header;
  cursor.last = cursor.first + cursor.payload - 1;
  cursor.page = pageNumber;
  return cursor.payload >= 1;
}

// Moves a cursor onto the fragment of the id in a page buffer holding page pageNumber; false,
// with the cursor cleared, when the page holds no fragment of it with a payload. A cursor
// already on the record steps to the next fragment when the page is the one its fragment
// names next, and starts again from the record's first word on any other page. Only the write
// cursor keeps the page of the fragment before (prevPage): moving and deleting fragments need
// it, reading never does; the read cursor's prevPage stays 0.
bool FindEntryIn(PageBuffer& page, std::int32_t pageNumber, PageCursor& c, int& at, std::int32_t id,
                 bool keepsPrevious) {
  int pos = WalkFind(page, id);
  if (pos > 0) {
    if (c.id == id) {
      if (c.nextPage == pageNumber) {
        if (keepsPrevious) c.prevPage = c.page;
        c.first = c.last + 1;
      } else if (pageNumber != c.page) {
        c.first = 1;
        c.prevPage = 0;
      }
    } else {
      c = PageCursor{};
      c.id = id;
      c.first = 1;
    }
    if (Describe(c, page, pos, pageNumber)) {
      at = pos;
      return true;
    }
  }
  c = PageCursor{};
  return false;
}

// Finds the fragment of the id in B and moves the write cursor onto it; when there is none,
// the read cursor lets the record go too, since B may have changed under it.
bool PageFindEntry(std::int32_t id) {
  PageContext& x = PageCurrent();
  if (FindEntryIn(x.b, x.dataPage, x.write, x.writePos, id, true)) return true;
  PageClearReadCursorOf(id);
  x.writePos = 1;
  return false;
}

// The same in C with the read cursor.
bool PageFindEntryRead(std::int32_t id) {
  PageContext& x = PageCurrent();
  return FindEntryIn(x.c, x.readPage, x.read, x.readPos, id, false);
}

// Position in B of record word offset, 0 when the record ends before it.
int PageLocateWrite(std::int32_t hint, std::int32_t id, std::int64_t offset, int& pos) {
  PageContext& x = PageCurrent();
  std::int32_t page = x.write.id == id && x.write.first <= offset ? x.write.page : hint;
  for (std::int64_t step = 0, bound = ChainBound(); step <= bound; ++step) {
    if (page == 0) {
      pos = 0;
      return 0;
    }
    if ((page != x.dataPage && PageLoadForWrite(page) != 0) || !PageFindEntry(id)) break;
    // A chain that comes back to a fragment it passed (damaged) leaves the cursor past the word.
    if (offset < x.write.first) break;
    page = x.write.nextPage;
    if (offset <= x.write.last) {
      pos = x.writePos + x.write.header + static_cast<int>(offset - x.write.first);
      return 0;
    }
  }
  x.write = PageCursor{};
  PageClearReadCursorOf(id);
  return 1;
}

int PageLocateRead(std::int32_t hint, std::int32_t id, std::int64_t offset, int& pos) {
  PageContext& x = PageCurrent();
  std::int32_t page = x.read.id == id && x.read.first <= offset ? x.read.page : hint;
  for (std::int64_t step = 0, bound = ChainBound(); step <= bound; ++step) {
    if (page == 0) {
      pos = 0;
      return 0;
    }
    if (PageLoadForRead(page) != 0 || !PageFindEntryRead(id)) break;
    if (offset < x.read.first) break;
    page = x.read.nextPage;
    if (offset <= x.read.last) {
      pos = x.readPos + x.read.header + static_cast<int>(offset - x.read.first);
      return 0;
    }
  }
  x.read = PageCursor{};
  return 1;
}

// Length of the chain that starts at page, read through C.
int ChainLength(std::int32_t page, std::int32_t id, std::int64_t& length) {
  PageContext& x = PageCurrent();
  x.read = PageCursor{};
  for (std::int64_t step = 0, bound = ChainBound(); step <= bound; ++step) {
    if (PageLoadForRead(page) != 0 || !PageFindEntryRead(id)) return 1;
    if (x.read.nextPage == 0) {
      length = x.read.last;
      return 0;
    }
    page = x.read.nextPage;
  }
  x.read = PageCursor{};
  return 1;
}

// Writes n words as a new chain, final fragment first, each fragment knowing the page of the
// next; start is the page of the first fragment. The current write page is used while it has
// room only when current is set (a new record); an append always searches for room, and puts
// the final fragment on an empty page when ownTail is set.
int WriteChain(std::int32_t id, const std::int32_t* words, std::int64_t n, bool current,
               bool ownTail, std::int32_t& start, PageTail& tail) {
  PageContext& x = PageCurrent();
  std::int64_t full = 0;
  int final = 0;
  PageSplitLength(n, full, final);
  start = 0;
  for (std::int64_t k = full; k >= 0; --k) {
    int header = start == 0 ? 2 : 3;
    int payload = k == full ? final : PageFullPayload;
    int size = header + payload;
    int free = PageFreeCount();
    if (current && x.dataPage != 0 && free >= PageRoomFloor && free >= size &&
        !PageOwnedByTail(x.dataPage)) {
      x.writePos = PageWords - free + 1;
    } else if (PageFindRoom(ownTail && k == full ? PageWords : size) != 0) {
      return 1;
    }
    int pos = x.writePos;
    if (pos < 1 || pos + size - 1 > PageWords) return 1;
    x.b(pos) = size;
    x.b(pos + 1) = start == 0 ? id : -id;
    if (start > 0) x.b(pos + 2) = start;
    Copy(x.b.at(pos + header), words + k * PageFullPayload, payload);
    PageAdjustFree(-size);
    x.dirtyA = true;
    x.dirtyB = true;
    if (k == full) tail = PageTail{x.dataPage, 0};
    if (k == full - 1) tail.prevPage = x.dataPage;
    start = x.dataPage;
  }
  return 0;
}

int WriteChain(std::int32_t id, const std::int32_t* words, std::int64_t n, bool current,
               std::int32_t& start) {
  PageTail tail;
  return WriteChain(id, words, n, current, false, start, tail);
}

// Forgets the remembered tail of the id; a page it owned takes new records again.
void ForgetTail(std::int32_t id) {
  PageContext& x = PageCurrent();
  auto found = x.tails.find(id);
  if (found == x.tails.end()) return;
  if (found->second.owned) x.ownedPages.erase(found->second.page);
  x.tails.erase(found);
}

void RememberTail(std::int32_t id, const PageTail& tail) {
  ForgetTail(id);
  PageContext& x = PageCurrent();
  if (tail.owned) x.ownedPages.insert(tail.page);
  x.tails[id] = tail;
}

// Puts the write cursor on the final fragment of the id as remembered, true when B then holds
// it; a memory the page belies is dropped.
bool FindRememberedTail(std::int32_t id) {
  PageContext& x = PageCurrent();
  auto found = x.tails.find(id);
  if (found == x.tails.end()) return false;
  PageTail tail = found->second;
  if ((tail.page == x.dataPage || PageLoadForWrite(tail.page) == 0) && PageFindEntry(id) &&
      x.write.nextPage == 0) {
    x.write.prevPage = tail.prevPage;
    return true;
  }
  ForgetTail(id);
  x.write = PageCursor{};
  return false;
}

// Removes every fragment of the chain from page on.
int DeleteChain(std::int32_t page, std::int32_t id) {
  PageContext& x = PageCurrent();
  ForgetTail(id);
  for (std::int64_t step = 0, bound = ChainBound(); step <= bound; ++step) {
    if ((page != x.dataPage && PageLoadForWrite(page) != 0) || !PageFindEntry(id)) return 1;
    std::int32_t next = x.write.nextPage;
    x.dirtyB = true;
    PageRemoveEntry(x.writePos);
    if (next == 0) return 0;
    page = next;
  }
  return 1;
}

int AppendWords(std::int32_t hint, std::int32_t id, std::int64_t count, const std::int32_t* words,
                std::int32_t& start) {
  PageContext& x = PageCurrent();
  std::int32_t page = x.write.id == id ? x.write.page : hint;
  if (x.write.id == id || !FindRememberedTail(id)) {
    std::int64_t step = 0, bound = ChainBound();
    for (;; ++step) {
      if (step > bound) return 1;
      if ((page != x.dataPage && PageLoadForWrite(page) != 0) || !PageFindEntry(id)) return 1;
      if (x.write.nextPage == 0) break;
      page = x.write.nextPage;
    }
  }
  int pos = x.writePos;
  int length = x.b(pos);
  std::int32_t before = x.write.prevPage;
  int free = PageFreeCount();
  if (free >= count) {
    int end = pos + length;
    int usedEnd = PageWords - free;
    if (end + count - 1 > PageWords) return 1;  // a map count that the page belies
    PageShiftUp(end, std::max(0, usedEnd - end + 1), static_cast<int>(count));
    Copy(x.b.at(end), words, count);
    x.b(pos) += static_cast<std::int32_t>(count);
    auto known = x.tails.find(id);
    const bool owned =
        known != x.tails.end() && known->second.owned && known->second.page == x.dataPage;
    if (before != 0 || owned) RememberTail(id, PageTail{x.dataPage, before, owned});
    start = hint;
    return 0;
  }
  std::vector<std::int32_t> all(x.b.at(pos + x.write.header), x.b.at(pos + length));
  all.insert(all.end(), words, words + count);
  PageRemoveEntry(pos);
  ForgetTail(id);
  // A record that keeps growing is given a page of its own for its tail, so that the appends
  // to come move no other record's words.
  const bool own =
      (all.size() >= PageOwnedTailWords || before != 0) && x.ownedPages.size() < PageMaxOwnedTails;
  std::int32_t first = 0;
  PageTail tail;
  if (WriteChain(id, all.data(), static_cast<std::int64_t>(all.size()), false, own, first, tail) !=
      0)
    return 1;
  if (tail.prevPage == 0) tail.prevPage = before;
  tail.owned = own;
  if (tail.prevPage != 0 || own) RememberTail(id, tail);
  if (before == 0) {
    start = first;
    return 0;
  }
  if (PageLoadForWrite(before) != 0 || !PageFindEntry(id) || x.write.header != 3) return 1;
  x.b(x.writePos + 2) = first;
  x.dirtyB = true;
  start = hint;
  return 0;
}

// Cuts the record before word offset; an offset beyond its end leaves it as it is.
int TruncateFrom(std::int32_t hint, std::int32_t id, std::int64_t offset) {
  PageContext& x = PageCurrent();
  ForgetTail(id);
  int pos = 0;
  if (PageLocateWrite(hint, id, offset, pos) != 0) return 1;
  if (pos == 0) return 0;
  PageCursor fragment = x.write;
  int entry = x.writePos;
  if (offset == fragment.first) {
    // The whole fragment goes: the one before it becomes the final fragment.
    if (fragment.prevPage == 0 || DeleteChain(x.dataPage, id) != 0) return 1;
    if (PageLoadForWrite(fragment.prevPage) != 0 || !PageFindEntry(id) || x.write.header != 3)
      return 1;
    entry = x.writePos;
    int usedEnd = PageWords - PageFreeCount();
    PageShiftDown(entry + 3, std::max(0, usedEnd - (entry + 3) + 1), 1);
    x.b(entry) -= 1;
    x.b(entry + 1) = id;
  } else {
    int fragmentEnd = entry + x.b(entry) - 1;
    int cut = fragmentEnd - pos + 1;
    int usedEnd = PageWords - PageFreeCount();
    PageShiftDown(fragmentEnd + 1, std::max(0, usedEnd - fragmentEnd), cut);
    x.b(entry) -= cut;
    if (fragment.nextPage == 0) return 0;
    x.b(entry + 1) = id;
    usedEnd = PageWords - PageFreeCount();
    PageShiftDown(entry + 3, std::max(0, usedEnd - (entry + 3) + 1), 1);
    x.b(entry) -= 1;
    if (DeleteChain(fragment.nextPage, id) != 0) return 1;
  }
  x.write = PageCursor{};
  PageClearReadCursorOf(id);
  return 0;
}

// After a failed change: drop the cursors and write what B holds, so that the store stays
// usable and the changes made so far reach the file.
int Failed(std::int32_t id) {
  PageContext& x = PageCurrent();
  ForgetTail(id);
  x.write = PageCursor{};
  PageClearReadCursorOf(id);
  PageLoadForWrite(3);
  return 1;
}

int Finish(int context, std::int32_t id) {
  PageContext& x = PageCurrent();
  x.write = PageCursor{};
  PageClearReadCursorOf(id);
  return PageFileSelect(context) != 0 || PageEndChange() != 0 ? Failed(id) : 0;
}

}  // namespace

int PageFileCreateRecord(int context, std::int32_t id, std::int32_t length,
                         const std::int32_t* words, std::int32_t& start) {
  if (id < 1 || length < 1 || PageFileSelect(context) != 0) return 1;
  ForgetTail(id);
  if (WriteChain(id, words, length, true, start) != 0) return Failed(id);
  return Finish(context, id);
}

int PageFileAppend(int context, std::int32_t hint, std::int32_t id, std::int32_t count,
                   const std::int32_t* words, std::int32_t& start) {
  if (hint < 3 || id < 1 || count < 1 || PageFileSelect(context) != 0) return 1;
  if (AppendWords(hint, id, count, words, start) != 0) return Failed(id);
  return Finish(context, id);
}

int PageFileWriteAt(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                    std::int32_t count, const std::int32_t* words) {
  if (hint < 3 || id < 1 || offset < 1 || count < 1 || PageFileSelect(context) != 0) return 1;
  PageContext& x = PageCurrent();
  int pos = 0;
  if (PageLocateWrite(hint, id, offset, pos) != 0 || pos == 0) return Failed(id);
  std::int64_t available = x.write.last - offset + 1;
  if (available < count) {
    std::int64_t rest = 0;
    if (x.write.nextPage == 0 || ChainLength(x.write.nextPage, id, rest) != 0) return Failed(id);
    x.read = PageCursor{};
    if (available + rest < count) return Failed(id);
  }
  std::int64_t done = std::min<std::int64_t>(available, count);
  Copy(x.b.at(pos), words, done);
  x.dirtyB = true;
  while (done < count) {
    std::int32_t next = x.write.nextPage;
    if (next == 0 || PageLoadForWrite(next) != 0 || !PageFindEntry(id)) return Failed(id);
    std::int64_t n = std::min<std::int64_t>(x.write.payload, count - done);
    Copy(x.b.at(x.writePos + x.write.header), words + done, n);
    x.dirtyB = true;
    done += n;
  }
  return PageEndChange() != 0 ? Failed(id) : 0;
}

int PageFileReadAt(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                   std::int32_t count, std::int32_t& read, std::int32_t* words) {
  read = 0;
  if (hint < 3 || id < 1 || offset < 1 || count < 1 || PageFileSelect(context) != 0) return 1;
  PageContext& x = PageCurrent();
  int pos = 0;
  if (PageLocateRead(hint, id, offset, pos) != 0) return 1;
  if (pos == 0) return 0;
  std::int64_t n = std::min<std::int64_t>(x.read.last - offset + 1, count);
  Copy(words, x.c.at(pos), n);
  read = static_cast<std::int32_t>(n);
  std::int64_t bound = ChainBound();
  for (std::int64_t step = 0; read < count && x.read.nextPage != 0; ++step) {
    if (step > bound || PageLoadForRead(x.read.nextPage) != 0 || !PageFindEntryRead(id)) {
      x.read = PageCursor{};
      return 1;
    }
    n = std::min<std::int64_t>(x.read.payload, count - read);
    Copy(words + read, x.c.at(x.readPos + x.read.header), n);
    read += static_cast<std::int32_t>(n);
  }
  return 0;
}

int PageFileView(int context, std::int32_t start, std::int32_t id,
                 std::span<const std::byte>& words) {
  words = {};
  if (start < 3 || id < 1 || PageFileSelect(context) != 0) return 1;
  const std::byte* page = PageHeldForRead(start);
  if (page == nullptr) return 1;
  // The walk reads each entry's length before it knows where the next one is: with the page
  // asked for at once, it waits for memory once rather than at every step.
  for (std::size_t at = 0; at < 4 * PageWords; at += 64) __builtin_prefetch(page + at);
  const int pos = WalkFind(page, id);
  if (pos == 0 || WordOf(page, pos + 1) != id) return 1;
  words = std::span(page + 4 * (pos + 1), 4 * static_cast<std::size_t>(WordOf(page, pos) - 2));
  return 0;
}

int PageFileRecordLength(int context, std::int32_t hint, std::int32_t id, std::int32_t& length) {
  if (hint < 3 || id < 1 || PageFileSelect(context) != 0) return 1;
  std::int64_t n = 0;
  if (ChainLength(hint, id, n) != 0 || n > INT32_MAX) return 1;
  length = static_cast<std::int32_t>(n);
  return 0;
}

int PageFileRewriteFrom(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                        std::int32_t length, const std::int32_t* words, std::int32_t& start) {
  if (hint < 3 || id < 1 || offset < 1 || length < 1 || PageFileSelect(context) != 0) return 1;
  if (offset == 1) {
    if (DeleteChain(hint, id) != 0) return Failed(id);
    PageCurrent().write = PageCursor{};
    PageClearReadCursorOf(id);
    if (WriteChain(id, words, length, true, start) != 0) return Failed(id);
    return Finish(context, id);
  }
  if (TruncateFrom(hint, id, offset) != 0) return Failed(id);
  if (AppendWords(hint, id, length, words, start) != 0) return Failed(id);
  return Finish(context, id);
}

int PageFileDeleteRecord(int context, std::int32_t hint, std::int32_t id) {
  if (hint < 3 || id < 1 || PageFileSelect(context) != 0) return 1;
  if (DeleteChain(hint, id) != 0) return Failed(id);
  return Finish(context, id);
}

int PageFileFindStart(int context, std::int32_t id, std::int32_t& start) {
  start = 0;
  if (id < 1 || PageFileSelect(context) != 0) return 1;
  struct Fragment {
    std::int32_t page, next;
    bool placed;
  };
  std::vector<Fragment> found;
  // The pages are read from the file service: it must have what held buffers hold (others
  // reached it at the end of the change that made them dirty).
  if (PageCurrent().holdBuffers && PageSaveBuffers() != 0) return 1;
  PageBuffer map, data;
  bool exists = false;
  for (std::int64_t m = 2; m <= INT32_MAX; m += PageMapStride) {
    if (PageRead(map, static_cast<std::int32_t>(m), exists) != 0) return 1;
    if (!exists) break;
    for (std::int64_t d = m + 1; d < m + PageMapStride && exists; ++d) {
      if (PageRead(data, static_cast<std::int32_t>(d), exists) != 0) return 1;
      if (!exists) break;
      int pos = WalkFind(data, id);
      if (pos == 0) continue;
      if (found.size() == kMaxFindFragments) return 1;
      found.push_back({static_cast<std::int32_t>(d), data(pos + 1) < 1 ? data(pos + 2) : 0, false});
    }
    if (!exists) break;
  }
  // From the final fragment back to the first, each step must be the only one that leads on.
  std::int32_t x = 0;
  for (std::size_t placed = 0; placed < found.size(); ++placed) {
    Fragment* only = nullptr;
    for (Fragment& f : found) {
      if (f.placed || f.next != x) continue;
      if (only != nullptr) return 0;
      only = &f;
    }
    if (only == nullptr) return 0;
    only->placed = true;
    x = only->page;
  }
  start = x;
  return 0;
}
