#include "objbase/page.h"

#include <algorithm>
#include <cstring>

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"

PageStore pageStore;

PageContext& PageCurrent() {
  return pageStore.contexts[static_cast<std::size_t>(pageStore.current - 1)];
}

std::int32_t PageMapOf(std::int32_t page) {
  return ((page - 3) / PageMapStride) * PageMapStride + 2;
}

int PageFreeCount() {
  PageContext& x = PageCurrent();
  if (x.mapEntry < 2 || x.mapEntry > PageWords) return 0;
  return std::clamp(x.a(x.mapEntry), 0, PageWords);
}

namespace {

void SetMapEntry(PageContext& x, int entry, int free) {
  x.a(entry) = free;
  if (free > PageRoomFloor && entry < x.roomFrom) x.roomFrom = entry;
  std::int32_t& group = x.roomGroups[static_cast<std::size_t>(entry / PageRoomGroup)];
  group = std::max(group, free);
}

}  // namespace

void PageRoomFor(PageContext& x) {
  if (x.roomGroupsKnown && x.roomMap > 0) x.roomOfMaps[x.roomMap] = {x.roomFrom, x.roomGroups};
  x.roomMap = x.mapPage;
  const auto known = x.roomOfMaps.find(x.mapPage);
  x.roomGroupsKnown = known != x.roomOfMaps.end();
  if (!x.roomGroupsKnown) {
    x.roomFrom = 2;
    return;
  }
  x.roomFrom = known->second.from;
  x.roomGroups = known->second.groups;
}

void PageForgetRoom(PageContext& x) {
  x.roomOfMaps.erase(x.mapPage);
  x.roomMap = x.mapPage;
  x.roomFrom = 2;
  x.roomGroupsKnown = false;
}

void PageAdjustFree(int delta) {
  PageContext& x = PageCurrent();
  if (x.mapEntry >= 2 && x.mapEntry <= PageWords)
    SetMapEntry(x, x.mapEntry, std::clamp(PageFreeCount() + delta, 0, PageWords));
}

void PageClearWriteCursor() { PageCurrent().write = PageCursor{}; }

void PageClearReadCursorOf(std::int32_t id) {
  PageContext& x = PageCurrent();
  if (x.read.id == id) x.read = PageCursor{};
}

int PageRead(PageBuffer& buffer, std::int32_t page, bool& exists) {
  PageContext& x = PageCurrent();
  int status = DaReadWords(x.unit, page, buffer.words);
  if (status == 0) {
    if (BaseSwapMode()) SwapI4Array(buffer.words.data(), PageWords);
    exists = true;
    return 0;
  }
  exists = false;
  if (status != DaEndOfFile) return 1;
  if (page < x.pageCount) x.pageCount = page;
  return 0;
}

int PageWrite(const PageBuffer& buffer, std::int32_t page) {
  PageContext& x = PageCurrent();
  if (page > x.pageCount) x.pageCount = page;
  int status;
  if (BaseSwapMode()) {
    PageBuffer copy = buffer;
    SwapI4Array(copy.words.data(), PageWords);
    status = DaWriteWords(x.unit, page, copy.words);
  } else {
    status = DaWriteWords(x.unit, page, buffer.words);
  }
  if (status != 0) return 1;
  if (x.readPage == page) {
    x.readPage = 0;
    x.read = PageCursor{};
  }
  return 0;
}

int PageFlushData() {
  PageContext& x = PageCurrent();
  if (x.dirtyB && x.dataPage > 0 && PageWrite(x.b, x.dataPage) != 0) return 1;
  x.dirtyB = false;
  return 0;
}

int PageFlushMap() {
  PageContext& x = PageCurrent();
  if (x.dirtyA && x.mapPage > 0 && PageWrite(x.a, x.mapPage) != 0) return 1;
  x.dirtyA = false;
  return 0;
}

int PageSaveBuffers() {
  int result = PageFlushData();
  if (PageFlushMap() != 0) result = 1;
  return result;
}

int PageEndChange() { return PageCurrent().holdBuffers ? 0 : PageSaveBuffers(); }

int PageLoadForWrite(std::int32_t page) {
  PageContext& x = PageCurrent();
  x.writePos = 1;
  if (page < 3) return 1;
  std::int32_t map = PageMapOf(page);
  if (page == map) return 1;
  if (PageFlushData() != 0) return 1;
  bool exists = false;
  if (PageRead(x.b, page, exists) != 0) {
    x.dataPage = 0;
    return 1;
  }
  // A page beyond the end is an empty page; it reaches the file with its first entry.
  if (!exists) x.b.Clear();
  x.dirtyB = false;
  x.dataPage = page;
  x.mapEntry = page - map + 1;
  if (x.mapPage != map) {
    if (PageFlushMap() != 0) return 1;
    x.mapPage = map;
    x.dirtyA = false;
    PageRoomFor(x);
    if (PageRead(x.a, map, exists) != 0 || !exists) {
      x.mapPage = 0;
      x.dataPage = 0;
      return 1;
    }
  }
  return 0;
}

int PageLoadForRead(std::int32_t page) {
  PageContext& x = PageCurrent();
  if (page >= 3 && x.dataPage == page) {
    x.c = x.b;
    x.readPos = x.writePos;
  } else if (x.readPage != page || page < 3) {
    bool exists = false;
    if (page < 3 || page == PageMapOf(page) || PageRead(x.c, page, exists) != 0 || !exists) {
      x.read = PageCursor{};
      x.readPage = 0;
      return 1;
    }
    x.readPos = 1;
  }
  x.readPage = page;
  return 0;
}

const std::byte* PageHeldForRead(std::int32_t page) {
  PageContext& x = PageCurrent();
  if (page >= 3 && page == x.dataPage) return reinterpret_cast<const std::byte*>(x.b.words.data());
  if (page >= 3 && page == x.readPage) return reinterpret_cast<const std::byte*>(x.c.words.data());
  std::span<const std::byte> held;
  // The service's copy is in the file's byte order: the other one goes through C.
  if (page >= 3 && page != PageMapOf(page) && !BaseSwapMode() &&
      DaHeldView(x.unit, page, held) == 0 && held.size() == 4 * PageWords)
    return held.data();
  if (PageLoadForRead(page) != 0) return nullptr;
  return reinterpret_cast<const std::byte*>(x.c.words.data());
}

int PageNewMapPage() {
  PageContext& x = PageCurrent();
  std::fill(x.a.words.begin(), x.a.words.end(), PageWords);
  x.a(1) = 1;
  PageForgetRoom(x);
  x.dirtyA = true;
  if (PageFlushMap() != 0) return 1;
  bool found = false;
  if (PageStartDataPage(found) != 0) return 1;
  return found ? 0 : 1;
}

int PageStartDataPage(bool& found) {
  PageContext& x = PageCurrent();
  PageClearWriteCursor();
  found = false;
  int used = std::clamp(x.a(1), 1, PageWords);
  if (used >= PageWords) return 0;
  if (PageFlushData() != 0) return 1;
  int entry = used + 1;
  x.mapEntry = entry;
  x.a(1) = entry;
  SetMapEntry(x, entry, PageWords);
  x.dirtyA = true;
  x.dataPage = x.mapPage + entry - 1;
  x.b.Clear();
  x.dirtyB = true;
  x.writePos = 1;
  found = true;
  return 0;
}

bool PageOwnedByTail(std::int32_t page) {
  const PageContext& x = PageCurrent();
  return !x.ownedPages.empty() && x.ownedPages.contains(page);
}

namespace {

// Chooses the highest page of the current map page with more than the floor of free words and
// room for size; a page found with gaps is compacted first and its count made exact.
void KnowRoomGroups(PageContext& x) {
  if (x.roomGroupsKnown) return;
  x.roomGroups.fill(0);
  for (int i = 2; i <= PageWords; ++i) {
    std::int32_t& group = x.roomGroups[static_cast<std::size_t>(i / PageRoomGroup)];
    group = std::max(group, x.a(i));
  }
  x.roomGroupsKnown = true;
}

int PageSearchMap(int size, bool& found) {
  PageContext& x = PageCurrent();
  found = false;
  KnowRoomGroups(x);
  for (;;) {
    int used = std::clamp(x.a(1), 1, PageWords);
    int entry = 0, roomy = used + 1;
    const int lowest = std::max(2, x.roomFrom);
    int i = used;
    while (i >= lowest && entry == 0) {
      const int groupStart = std::max(lowest, i / PageRoomGroup * PageRoomGroup);
      std::int32_t& group = x.roomGroups[static_cast<std::size_t>(i / PageRoomGroup)];
      if (group < size || group <= PageRoomFloor) {
        // Lower than the group's first entry with room, as the next search needs no more.
        if (group > PageRoomFloor) roomy = groupStart;
        i = groupStart - 1;
        continue;
      }
      const bool whole = i == (i / PageRoomGroup + 1) * PageRoomGroup - 1 &&
                         groupStart == i / PageRoomGroup * PageRoomGroup;
      std::int32_t most = 0;
      for (; i >= groupStart; --i) {
        int free = x.a(i);
        most = std::max(most, free);
        if (free <= PageRoomFloor) continue;
        roomy = i;
        if (free >= size && free <= PageWords && !PageOwnedByTail(x.mapPage + i - 1)) {
          entry = i;
          break;
        }
      }
      if (entry == 0 && whole) group = most;
    }
    if (entry == 0) {
      x.roomFrom = roomy;
      return PageStartDataPage(found);
    }
    x.mapEntry = entry;
    std::int32_t page = x.mapPage + entry - 1;
    if (page != x.dataPage) {
      if (PageLoadForWrite(page) != 0) return 1;
      int firstFree = 0, status = 0;
      PageCompact(firstFree, status);
      if (status != 0) {
        // Written back with the count, so that the file and its map agree.
        SetMapEntry(x, x.mapEntry, PageWords - firstFree + 1);
        x.dirtyA = true;
        x.dirtyB = true;
        if (x.a(x.mapEntry) < PageRoomFloor || x.a(x.mapEntry) < size) continue;
      }
    }
    x.writePos = PageWords - PageFreeCount() + 1;
    found = true;
    return 0;
  }
}

}  // namespace

int PageFindRoom(int size) {
  PageContext& x = PageCurrent();
  bool found = false;
  if (PageSearchMap(size, found) != 0) return 1;
  if (found) return 0;
  if (PageFlushMap() != 0) return 1;
  std::int32_t searched = x.mapPage;
  for (std::int64_t map = 2; map <= INT32_MAX; map += PageMapStride) {
    if (map == searched) continue;
    x.mapPage = static_cast<std::int32_t>(map);
    x.dirtyA = false;
    PageRoomFor(x);
    bool exists = false;
    if (PageRead(x.a, x.mapPage, exists) != 0) {
      x.mapPage = 0;
      return 1;
    }
    if (!exists) return PageNewMapPage();
    if (PageSearchMap(size, found) != 0) return 1;
    if (found) return 0;
    if (PageFlushMap() != 0) return 1;
  }
  return 1;
}

void PageRemoveEntry(int position) {
  PageContext& x = PageCurrent();
  int length = x.b(position);
  int end = position + length;
  int usedEnd = PageWords - PageFreeCount();
  // Also when nothing follows, so that the page's count gets the words back.
  PageShiftDown(end, std::max(0, usedEnd - end + 1), length);
}

void PageShiftDown(int from, int count, int n) {
  PageContext& x = PageCurrent();
  if (n < 1 || from - n < 1 || from > PageWords + 1) return;
  count = std::clamp(count, 0, PageWords + 1 - from);
  // 0-based: the words at from-1 onwards move to from-1-n; the n words vacated end at
  // from-1+count.
  auto to = static_cast<std::size_t>(from - 1 - n);
  auto vacated = to + static_cast<std::size_t>(count);
  std::int32_t* w = x.b.words.data();
  std::memmove(w + to, w + to + n, static_cast<std::size_t>(count) * 4);
  std::memset(w + vacated, 0, static_cast<std::size_t>(n) * 4);
  PageAdjustFree(n);
  x.dirtyA = true;
  x.dirtyB = true;
}

void PageShiftUp(int from, int count, int n) {
  PageContext& x = PageCurrent();
  if (n < 1 || from < 1 || from + n > PageWords + 1) return;
  count = std::clamp(count, 0, PageWords + 1 - from - n);
  std::memmove(x.b.at(from + n), x.b.at(from), static_cast<std::size_t>(count) * 4);
  PageAdjustFree(-n);
  x.dirtyA = true;
  x.dirtyB = true;
}

int PageNextUsedWord(const std::byte* page, int pos) {
  constexpr int kRun = 8;
  for (; pos + kRun - 1 <= PageWords; pos += kRun) {
    std::uint32_t run[kRun];
    std::memcpy(run, page + 4 * (pos - 1), sizeof run);
    std::uint32_t any = 0;
    for (std::uint32_t w : run) any |= w;
    if (any != 0) break;
  }
  for (; pos <= PageWords; ++pos) {
    std::uint32_t w;
    std::memcpy(&w, page + 4 * (pos - 1), 4);
    if (w != 0) break;
  }
  return pos;
}

void PageCompact(int& firstFree, int& status) {
  PageContext& x = PageCurrent();
  int pos = 1, dest = 1;
  bool moved = false;
  status = 0;
  while (pos <= PageWords) {
    std::int32_t length = x.b(pos);
    if (length == 0) {
      pos = PageNextUsedWord(reinterpret_cast<const std::byte*>(x.b.words.data()), pos + 1);
      continue;
    }
    if (length < 0 || pos + static_cast<std::int64_t>(length) - 1 > PageWords) {
      status = 2;
      break;
    }
    if (dest != pos) {
      std::memmove(x.b.at(dest), x.b.at(pos), static_cast<std::size_t>(length) * 4);
      moved = true;
    }
    dest += length;
    pos += length;
  }
  std::fill(x.b.at(dest), x.b.words.data() + PageWords, 0);
  if (status == 0 && moved) status = 1;
  firstFree = dest;
}
