#include "objbase/pagefile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "objbase/page.h"

namespace {

constexpr int kCreationDateWord = 2;
struct PageFileOptions {
  int heldPages = PageFileHeldPages;
  bool holdBuffers = false;
};

PageFileOptions options;
constexpr int kCloseDateWord = 18;

// The date stamp in four header words; in swap mode packed so that it reads in text order
// once the page write has reversed every word.
void PutDate(PageBuffer& page, int word) {
  char stamp[16];
  FormatDateStamp(stamp, 16);
  if (BaseSwapMode()) {
    TextToWords(page.at(word), stamp, 16);
  } else {
    std::int16_t units[8];
    TextToWords2(units, stamp, 16);
    std::memcpy(page.at(word), units, sizeof units);
  }
}

void SaveCurrent() {
  if (pageStore.current == 0 || PageCurrent().holdBuffers) return;
  // A page that cannot be written stays dirty with its own context and is tried again.
  PageFlushMap();
  PageFlushData();
}

// Lays out page 1 and map page 2 of an empty file, with data page 3 started in B.
int LayOutNewFile(PageContext& x) {
  x.pageCount = 0;
  x.c.Clear();
  PutDate(x.c, kCreationDateWord);
  if (PageWrite(x.c, 1) != 0) return 1;
  x.mapPage = 2;
  return PageNewMapPage();
}

int OpenExisting(PageContext& x, bool existing) {
  bool exists = false;
  if (PageRead(x.c, 1, exists) != 0) return 1;
  if (!exists) return existing ? 1 : LayOutNewFile(x);
  // Closed, the count is the file's pages; open, the count it had then, negated.
  if (std::abs(std::int64_t{x.c(1)}) > DaRecordCount(x.unit)) return 1;
  if (x.c(1) > 0) {
    x.pageCount = x.c(1);
    x.c(1) = -x.c(1);
    if (PageWrite(x.c, 1) != 0) return 1;
  } else {
    // Not closed cleanly: the stored count says nothing, the file's length does.
    x.pageCount = static_cast<std::int32_t>(DaRecordCount(x.unit));
  }
  PageForgetRoom(x);
  if (PageRead(x.a, 2, exists) != 0) return 1;
  if (!exists) return PageNewMapPage();
  x.mapEntry = 2;
  if (PageRead(x.b, 3, exists) != 0) return 1;
  if (!exists) {
    bool found = false;
    return PageStartDataPage(found) != 0 || !found ? 1 : 0;
  }
  return PageFindRoom(0);
}

}  // namespace

void PageFileInitAll() {
  for (PageContext& x : pageStore.contexts) x = PageContext{};
  pageStore.current = 0;
  pageStore.openCount = 0;
}

int PageFileSelect(int context) {
  if (context < 1 || context > PageMaxContexts) return 1;
  if (!pageStore.contexts[static_cast<std::size_t>(context - 1)].inUse) return 1;
  if (pageStore.current != context) {
    SaveCurrent();
    pageStore.current = context;
  }
  return 0;
}

int PageFileOpen(std::string_view name, int& context, bool existing) {
  if (StrLenTrim(name.data(), static_cast<int>(name.size())) == 0) return 1;
  if (pageStore.openCount >= PageMaxContexts) return 1;
  int chosen = 0;
  for (int k = 1; k <= PageMaxContexts && chosen == 0; ++k)
    if (!pageStore.contexts[static_cast<std::size_t>(k - 1)].inUse) chosen = k;
  if (chosen == 0) return 1;
  SaveCurrent();
  PageContext& x = pageStore.contexts[static_cast<std::size_t>(chosen - 1)];
  x = PageContext{};
  pageStore.current = chosen;

  int unit = 0;
  FreeUnit(unit);
  bool exists = false;
  if (unit == 0 || DaInquireName(name, exists) != 0 || (existing && !exists)) {
    pageStore.current = 0;
    return 1;
  }
  x.unit = unit;
  x.mapPage = 2;
  x.dataPage = 3;
  int failed;
  if (!exists) {
    if (DaOpen(unit, name, PageWords * 4, DaOpenStatus::New) != 0) {
      x = PageContext{};
      pageStore.current = 0;
      return 1;
    }
    failed = LayOutNewFile(x);
  } else {
    if (DaOpen(unit, name, PageWords * 4, DaOpenStatus::Old) != 0) {
      x = PageContext{};
      pageStore.current = 0;
      return 1;
    }
    failed = OpenExisting(x, existing);
  }
  if (failed != 0) {
    DaClose(unit, !exists);
    x = PageContext{};
    pageStore.current = 0;
    return 1;
  }
  // Held only once open: the mark of an open file is already on disk.
  if (DaSetHeld(unit, options.heldPages) != 0) {
    DaClose(unit, !exists);
    x = PageContext{};
    pageStore.current = 0;
    return 1;
  }
  x.inUse = true;
  x.holdBuffers = options.holdBuffers;
  ++pageStore.openCount;
  context = chosen;
  return 0;
}

namespace {

int MarkClosed(PageContext& x) {
  int result = 0;
  if (PageSaveBuffers() != 0) result = 1;
  // Every page is in the file before page 1 says that it was closed.
  if (DaFlush(x.unit) != 0) result = 1;
  if (x.closedWith == x.pageCount && x.closedWith >= 0) return result;
  bool exists = false;
  if (PageRead(x.c, 1, exists) != 0 || !exists) return 1;
  PutDate(x.c, kCloseDateWord);
  x.c(1) = x.pageCount;
  if (PageWrite(x.c, 1) != 0) return 1;
  if (result == 0) x.closedWith = x.pageCount;
  return result;
}

}  // namespace

int PageFileMarkClosed(int context) {
  if (PageFileSelect(context) != 0) return 1;
  return MarkClosed(PageCurrent());
}

int PageFileClose(int context) {
  if (PageFileSelect(context) != 0) return 1;
  PageContext& x = PageCurrent();
  int result = MarkClosed(x);
  int unit = x.unit;
  x = PageContext{};
  pageStore.current = 0;
  --pageStore.openCount;
  if (DaClose(unit, false) != 0) result = 1;
  return result;
}

int PageFileFlush(int context) {
  if (PageFileSelect(context) != 0) return 1;
  PageContext& x = PageCurrent();
  int result = PageSaveBuffers();
  if (DaFlush(x.unit) != 0) result = 1;
  return result;
}

void PageFileHoldPages(int pages) { options.heldPages = pages; }

void PageFileHoldBuffers(bool hold) { options.holdBuffers = hold; }

int PageFileUnit(int context) {
  if (context < 1 || context > PageMaxContexts) return 0;
  const PageContext& x = pageStore.contexts[static_cast<std::size_t>(context - 1)];
  return x.inUse ? x.unit : 0;
}

int PageFileCheck(int context, int& faults) {
  faults = 0;
  if (PageFileFlush(context) != 0) return 1;
  PageBuffer map, data;
  bool exists = false;
  for (std::int64_t m = 2; m <= INT32_MAX; m += PageMapStride) {
    if (PageRead(map, static_cast<std::int32_t>(m), exists) != 0) return 1;
    if (!exists) return 0;
    const int used = map(1);
    if (used < 1 || used > PageWords) {
      ++faults;
      continue;
    }
    for (int entry = 2; entry <= used; ++entry) {
      const auto page = static_cast<std::int32_t>(m + entry - 1);
      if (PageRead(data, page, exists) != 0) return 1;
      const int free = map(entry);
      if (!exists) {
        faults += free != PageWords;
        continue;
      }
      // Entries, with zero words between them, end where the count says the free words begin.
      int end = 1;
      for (int pos = 1; pos <= PageWords;) {
        const std::int32_t length = data(pos);
        if (length == 0) {
          ++pos;
          continue;
        }
        if (length < 3 || pos + static_cast<std::int64_t>(length) - 1 > PageWords) {
          end = PageWords + 2;
          break;
        }
        pos += length;
        end = pos;
      }
      if (free < 0 || free > PageWords || end > PageWords - free + 1) ++faults;
    }
  }
  return 0;
}
