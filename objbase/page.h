// Pages of the paged store, for its own modules only: the three open-file contexts with their
// buffers (A the current map page, B the data page being written, C the data page being read),
// page transfers in the base's byte order, map pages counting the free words of each data
// page, the search for room and the moves of entries inside B. Works on the current context;
// returns 0 or 1 (or a found flag) and never prints.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

constexpr int PageWords = 1024;
constexpr int PageMapStride = 1024;  // a map page every 1024 pages from page 2
constexpr int PageRoomFloor = 153;   // a page with fewer free words takes no new record
constexpr int PageRoomGroup = 32;
constexpr int PageFullPayload = 1021;  // payload of a fragment that fills a page
constexpr int PageMaxFinal = 1022;     // largest payload of a final fragment
constexpr int PageMaxContexts = 3;

// A page with 1-based word access, as the file format numbers its words. Each page is a heap
// block of its own, so that the sanitizers catch any step past its end.
struct PageBuffer {
  std::vector<std::int32_t> words = std::vector<std::int32_t>(PageWords, 0);
  std::int32_t& operator()(int i) { return words[static_cast<std::size_t>(i - 1)]; }
  std::int32_t* at(int i) { return words.data() + (i - 1); }
  void Clear() { std::fill(words.begin(), words.end(), 0); }
};

// Where a record operation stands in a record: the fragment it last found.
struct PageCursor {
  std::int32_t id = 0;        // 0: follows no record
  std::int32_t nextPage = 0;  // 0 for a final fragment
  std::int32_t prevPage = 0;  // page of the fragment before (write cursor only; 0 unknown)
  int header = 2;             // 2 in a final fragment, 3 otherwise
  int payload = 0;
  std::int64_t first = 0;  // record word numbers of the first and last payload words
  std::int64_t last = 0;
  std::int32_t page = 0;
};

// The last fragment of a record of several fragments and the page of the one before it, so
// that appends to a long record need not walk its chain. Kept by the appends themselves and
// forgotten by every other change of the record's shape. A tail that owns its page keeps it
// from new records while it is remembered.
struct PageTail {
  std::int32_t page = 0;
  std::int32_t prevPage = 0;
  bool owned = false;
};

// A record that grows past this many words and must move gets a page of its own to grow into:
// appends to it then add words at the end of the page's used words and move nothing else.
constexpr int PageOwnedTailWords = PageWords / 8;
// Pages given to growing tails at most, per file: the room they leave unused is bounded.
constexpr std::size_t PageMaxOwnedTails = 256;

struct PageContext {
  PageBuffer a, b, c;
  std::int32_t mapPage = 0, dataPage = 0, readPage = 0;
  int unit = 0;
  int mapEntry = 0;
  // The entries of the map page in A below this one give no page more than PageRoomFloor free
  // words, so that a search for room in a long file passes over its full pages once.
  int roomFrom = 2;
  // Per group of PageRoomGroup map entries, at least the most free words an entry of the group
  // gives; valid while roomGroupsKnown. A record larger than that passes over the group
  // unread: pages left with a little room above the floor otherwise cost every new record a
  // look at each of them.
  std::array<std::int32_t, PageWords / PageRoomGroup + 1> roomGroups{};
  bool roomGroupsKnown = false;
  // The map page the room above describes, and what is known of the room of the other map
  // pages, as they were when A last held them: a file of many map pages has its writes moving
  // A from one to another all the time, and each move would otherwise cost a look at every entry.
  std::int32_t roomMap = 0;
  struct Room {
    int from = 2;
    std::array<std::int32_t, PageWords / PageRoomGroup + 1> groups{};
  };
  std::unordered_map<std::int32_t, Room> roomOfMaps;
  int writePos = 1, readPos = 1;
  std::int32_t pageCount = 0;
  PageCursor write, read;
  std::unordered_map<std::int32_t, PageTail> tails;
  std::unordered_set<std::int32_t> ownedPages;  // the pages of the owned tails
  bool inUse = false;
  bool dirtyA = false, dirtyB = false;
  // A and B stay dirty after a change, written when they move to another page, on a flush and
  // on the close (a file of a work base, which no reader shares): not after each change.
  bool holdBuffers = false;
  // Page 1 already says that the file was closed with this many pages (PageFileMarkClosed); -1
  // when it does not.
  std::int32_t closedWith = -1;
};

struct PageStore {
  std::array<PageContext, PageMaxContexts> contexts;
  int current = 0;  // 1-3, 0 none
  int openCount = 0;
};

extern PageStore pageStore;

PageContext& PageCurrent();
std::int32_t PageMapOf(std::int32_t page);
// The free words of DATAPAGE as its map entry says, kept within a page.
int PageFreeCount();
void PageAdjustFree(int delta);
// A is about to hold map page x.mapPage as the file has it: what is known of its room comes back.
void PageRoomFor(PageContext& x);
// A's entries were replaced by others: nothing is known of their room.
void PageForgetRoom(PageContext& x);
void PageClearWriteCursor();
void PageClearReadCursorOf(std::int32_t id);

int PageRead(PageBuffer& buffer, std::int32_t page, bool& exists);
int PageWrite(const PageBuffer& buffer, std::int32_t page);
int PageFlushData();
int PageFlushMap();
// Hands the dirty pages of B and A to the file service (which may hold them).
int PageSaveBuffers();
// The end of a change: PageSaveBuffers, unless the file holds its buffers.
int PageEndChange();
int PageLoadForWrite(std::int32_t page);
int PageLoadForRead(std::int32_t page);
// The data page's words in memory order where they are held (B, C, or the record file
// service's copy), read into C only when none shows them: no copy of a held page. Valid until
// the next page transfer; null when the page cannot be read.
const std::byte* PageHeldForRead(std::int32_t page);
int PageNewMapPage();
int PageStartDataPage(bool& found);
// Chooses a page with room for size words, never one that a growing tail owns.
int PageFindRoom(int size);
bool PageOwnedByTail(std::int32_t page);
// Entry moves inside B; they keep the map entry of DATAPAGE in step and mark A and B dirty.
void PageRemoveEntry(int position);
void PageShiftUp(int from, int count, int n);
void PageShiftDown(int from, int count, int n);
// The first word from pos (1-based) on that is not zero, PageWords + 1 when none is, in a page
// given as its bytes in either byte order. Free words lie in runs, a page's tail the longest,
// which compactions and searches for a record cross: they are looked at eight at a time.
int PageNextUsedWord(const std::byte* page, int pos);
void PageCompact(int& firstFree, int& status);
