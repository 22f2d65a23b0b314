#include "objbase/dir.h"

#include "objbase/conv.h"
#include "objbase/da.h"

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

int kernelCurrent = 0;
KernelState kernel;
KernelBuffers kernelBuffers;

namespace {

struct ClassLinks {
  std::int32_t previous = 0;
  std::int32_t next = 0;
};
constexpr std::int32_t kLinksUnknown = INT32_MIN;
constexpr std::int32_t kLinksFree = INT32_MIN + 1;

struct DirState {
  std::uint64_t fetches = 0;
  // Blocks of NAME.DIR as stored (file byte order), kernel.keptBlocks places of them side by
  // side, a block in the place of its number modulo the places: consecutive blocks lie in
  // consecutive places, so that one transfer reads a run of them. Reserved whole and grown as
  // places are first used, so that a small base takes little memory and nothing moves.
  std::vector<std::int32_t> blocks;
  std::vector<std::int32_t> tags;  // block number kept in each place, -1 none
  // Misses on consecutive blocks read ahead (a class walk past the class links reads the
  // file through once per class): the block after those the last miss read.
  std::int32_t nextMiss = -1;
  std::int32_t readAhead = 1;  // the blocks the last miss meant to read
  // Class links of every record as last read or written, by record number, so that a class
  // walk reads eight bytes per object from one dense array rather than a word of a record
  // scattered across the kept blocks. Outlives the eviction of a block: every write of a
  // record goes through DirWriteRecord or is followed by DirForgetBlock.
  std::vector<ClassLinks> links;
  // The slot that last held each record, by the record's low bits: most fetches are of a
  // record fetched a moment before. Only a hint: a lookup takes it when that slot holds the
  // record now, and scans the slots otherwise.
  std::array<int, 256> hints{};
};

DirState dirState;

ClassLinks& LinksOf(std::int32_t object) {
  auto at = static_cast<std::size_t>(object);
  if (at >= dirState.links.size()) {
    // Within the room reserved (DirOpenBlocks) they grow by a few pages: they then take what
    // the records in use need, and never two copies at once.
    std::size_t size = at < dirState.links.capacity()
                           ? std::min(at + 4096, dirState.links.capacity())
                           : std::max(at + 1, dirState.links.size() * 2);
    if (kernel.linksBound > 0) size = std::min(size, static_cast<std::size_t>(kernel.linksBound));
    dirState.links.resize(size, ClassLinks{kLinksUnknown, 0});
  }
  return dirState.links[at];
}

// Takes the class links of a record from its words as stored (file byte order).
void MirrorLinks(std::int32_t object, const std::int32_t* stored) {
  if (kernel.nw < DirNextInClass) return;
  auto word = [&](int w) {
    std::int32_t v = stored[w - 1];
    return kernel.swap ? SwapInt32(v) : v;
  };
  if (kernel.linksBound > 0 && object >= kernel.linksBound) return;
  ClassLinks& l = LinksOf(object);
  if (word(DirData) < 0) {
    l = {kLinksFree, 0};
  } else {
    l = {word(DirPrevInClass), word(DirNextInClass)};
  }
}

void ForgetLinks(std::int32_t object) {
  auto at = static_cast<std::size_t>(object);
  if (at < dirState.links.size()) dirState.links[at] = {kLinksUnknown, 0};
}

std::size_t BlockWords() { return static_cast<std::size_t>(DirBlockRecords * kernel.nw); }

// Place of the record's block in the kept blocks, and the record's first word there.
std::size_t PlaceOf(std::int32_t object, std::int32_t& block, std::size_t& offset) {
  block = (object - 1) / DirBlockRecords;
  offset = static_cast<std::size_t>((object - 1) % DirBlockRecords) *
           static_cast<std::size_t>(kernel.nw);
  return static_cast<std::size_t>(block) % dirState.tags.size();
}

std::int32_t* PlaceWords(std::size_t place) {
  return dirState.blocks.data() + place * BlockWords();
}

// Blocks a run of misses reads at most in one transfer: a few dozen kilobytes, and never more
// than a quarter of the places, so that reading ahead does not push out everything kept.
constexpr std::int32_t kReadAheadBlocks = 16;

// Reads count blocks from block on into the places from place on, as Kept finds them.
bool ReadBlocks(std::int32_t block, std::size_t place, std::int32_t count) {
  const std::size_t words = static_cast<std::size_t>(count) * BlockWords();
  if (dirState.blocks.size() < place * BlockWords() + words)
    dirState.blocks.resize(place * BlockWords() + words);
  const std::int32_t first = block * DirBlockRecords + 1;
  auto bytes = std::as_writable_bytes(std::span<std::int32_t>(PlaceWords(place), words));
  if (DaRecordCount(kernel.blockUnit) >= std::int64_t{block} + count) {
    // The file behind the records of NAME.DIR that a kept base holds changed until its next
    // checkpoint.
    return DaReadRecords(kernel.blockUnit, block + 1, count, bytes) == 0 &&
           DaHeldOverlay(kernel.dirUnit, first, count * DirBlockRecords, bytes) == 0;
  }
  return DaReadRecords(kernel.dirUnit, first, count * DirBlockRecords, bytes) == 0;
}

// Blocks a miss on block reads, from the place it goes to on: window, more than one for a miss
// on the block after those the last miss read, bounded by the places left and by the blocks
// whole in the file as Kept reads them.
std::int32_t BlocksToRead(std::int32_t block, std::size_t place, std::int32_t window) {
  const std::int64_t viewed = DaRecordCount(kernel.blockUnit);
  const std::int64_t whole =
      block < viewed ? viewed : DaRecordCount(kernel.dirUnit) / DirBlockRecords;
  const std::int64_t count = std::min<std::int64_t>(
      {window, std::max(1, kernel.keptBlocks / 4),
       static_cast<std::int64_t>(dirState.tags.size() - place), whole - block});
  return static_cast<std::int32_t>(std::max<std::int64_t>(count, 1));
}

// The stored words of the record from a kept block, reading its block when needed (with the
// blocks after it, on a run of misses); null when the block cannot be read (the end of the file
// lies inside it).
const std::int32_t* Kept(std::int32_t object) {
  if (kernel.blockUnit == 0) return nullptr;
  std::int32_t block = 0;
  std::size_t offset = 0;
  const std::size_t place = PlaceOf(object, block, offset);
  if (dirState.tags[place] != block) {
    // Past the end of the view: records added since it was opened. In a base bounded in
    // memory, whose record file service holds few of them, a block of them is read once each
    // of its records exists, through their own unit (the file with the changes it holds laid
    // over it); a part of a block is not kept, or a new base would hold a block of zeros for
    // every 64 records. Other bases find such records held.
    const std::int32_t first = block * DirBlockRecords + 1;
    if (DaRecordCount(kernel.blockUnit) <= block &&
        (!kernel.bounded ||
         DaRecordCount(kernel.dirUnit) < std::int64_t{first} + DirBlockRecords - 1))
      return nullptr;
    const std::int32_t window =
        block == dirState.nextMiss ? std::min(2 * dirState.readAhead, kReadAheadBlocks) : 1;
    const std::int32_t count = BlocksToRead(block, place, window);
    for (std::int32_t k = 0; k < count; ++k)
      dirState.tags[place + static_cast<std::size_t>(k)] = -1;
    if (!ReadBlocks(block, place, count)) {
      dirState.nextMiss = -1;
      return nullptr;
    }
    dirState.readAhead = window;
    dirState.nextMiss = block + count;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t read = block + k;
      dirState.tags[place + static_cast<std::size_t>(k)] = read;
      // Past the bound on class links none are kept, and a class walk there reads each block
      // once per class: a call for each record of it was a tenth of the walk.
      std::int32_t records = DirBlockRecords;
      if (kernel.linksBound > 0)
        records = std::clamp(kernel.linksBound - read * DirBlockRecords - 1, 0, DirBlockRecords);
      const std::int32_t* words = PlaceWords(place + static_cast<std::size_t>(k));
      for (std::int32_t r = 0; r < records; ++r)
        MirrorLinks(read * DirBlockRecords + r + 1,
                    words + static_cast<std::size_t>(r) * static_cast<std::size_t>(kernel.nw));
    }
  }
  return PlaceWords(place) + offset;
}

// The least recently fetched slot. A cyclic choice would evict a record that was just fetched
// by a hit on the oldest slot while its caller still holds the slot; with this choice every
// record fetched stays in its slot during the next 63 fetches of other records.
std::int32_t& RecordOf(int slot) {
  return kernelBuffers.slotRecords[static_cast<std::size_t>(slot - 1)];
}

std::uint64_t& UsedOf(int slot) {
  return kernelBuffers.slotUsed[static_cast<std::size_t>(slot - 1)];
}

int Victim() {
  // Locals only in the loop, so that the compiler keeps them in registers.
  const std::uint64_t* used = &UsedOf(kernel.firstSlot);
  const int count = kernel.lastSlot - kernel.firstSlot + 1;
  int victim = 0;
  std::uint64_t least = used[0];
  for (int i = 1; i < count; ++i)
    if (used[i] < least) {
      least = used[i];
      victim = i;
    }
  return kernel.firstSlot + victim;
}

}  // namespace

DirSlot& DirSlotAt(int slot) { return kernelBuffers.slots[static_cast<std::size_t>(slot - 1)]; }

void DirClearSlots() {
  for (int s = kernel.firstSlot; s <= kernel.lastSlot; ++s) {
    DirSlotAt(s) = DirSlot{};
    RecordOf(s) = 0;
    UsedOf(s) = 0;
  }
}

void DirLookup(const std::int32_t& object, int& slot, bool& found) {
  // A record is held by one slot at most, so a full pass without an early exit finds the same
  // slot, and the compiler can compare several record numbers at once (with locals only in the
  // loop: a store through a reference there kept it to one at a time). Free slots hold 0 and
  // records below 3 are never fetched, so those are never found.
  slot = 0;
  found = false;
  const std::int32_t wanted = object;
  if (wanted < 3) return;
  int& hint = dirState.hints[static_cast<std::size_t>(wanted) % dirState.hints.size()];
  if (hint >= kernel.firstSlot && hint <= kernel.lastSlot && RecordOf(hint) == wanted) {
    slot = hint;
    found = true;
    return;
  }
  const std::int32_t* records = &RecordOf(kernel.firstSlot);
  const int count = kernel.lastSlot - kernel.firstSlot + 1;
  int at = 0;
  for (int i = 0; i < count; ++i) at |= records[i] == wanted ? i + 1 : 0;
  if (at != 0) {
    slot = kernel.firstSlot + at - 1;
    found = true;
    hint = slot;
  }
}

void DirForget(const std::int32_t& object) {
  int slot = 0;
  bool found = false;
  DirLookup(object, slot, found);
  if (found) {
    DirSlot& s = DirSlotAt(slot);
    RecordOf(slot) = 0;
    s.dirty = 0;
    UsedOf(slot) = 0;
  }
}

void DirStamp(std::int32_t* words, const std::int32_t now[4]) {
  std::int32_t packed = 0;
  DatePack(now, packed);
  words[DirWritten - 1] = packed;
  if (kernel.nb >= 9) {
    std::int32_t& c = words[DirCenturyWord - 1];
    c = (c & ~0xFF) | ((now[0] / 100) & 0xFF);
  }
}

int DirFetch(const std::int32_t& object, int& slot) {
  if (object < 3 || kernelCurrent == 0) return 1;
  bool found = false;
  DirLookup(object, slot, found);
  ++dirState.fetches;
  if (found) {
    UsedOf(slot) = dirState.fetches;
    return 0;
  }
  int victim = Victim();
  DirSlot& s = DirSlotAt(victim);
  std::int32_t old = RecordOf(victim);
  bool dirty = s.dirty != 0;
  RecordOf(victim) = 0;
  s.dirty = 0;
  UsedOf(victim) = 0;
  if (dirty && old >= 3) {
    std::int32_t now[4];
    DateNow(now);
    DirStamp(s.words.data(), now);
    if (DirWriteRecord(kernel.dirUnit, old, s.words.data()) != 0) {
      // The change stays in the cache rather than being lost.
      RecordOf(victim) = old;
      s.dirty = 1;
      return 1;
    }
  }
  if (DirReadRecord(object, s.words.data()) != 0) return 1;
  RecordOf(victim) = object;
  UsedOf(victim) = dirState.fetches;
  slot = victim;
  dirState.hints[static_cast<std::size_t>(object) % dirState.hints.size()] = victim;
  return 0;
}

int DirPeekClassLinks(const std::int32_t& object, std::int32_t& previous, std::int32_t& next) {
  if (object < 3 || kernelCurrent == 0) return 1;
  int slot = 0;
  bool found = false;
  DirLookup(object, slot, found);
  if (found) {
    DirSlot& s = DirSlotAt(slot);
    previous = s(DirPrevInClass);
    next = s(DirNextInClass);
    return 0;
  }
  if (kernel.nw < DirNextInClass) return 1;
  if (static_cast<std::size_t>(object) < dirState.links.size()) {
    const ClassLinks& l = dirState.links[static_cast<std::size_t>(object)];
    if (l.previous == kLinksFree) return 1;
    if (l.previous != kLinksUnknown) {
      previous = l.previous;
      next = l.next;
      return 0;
    }
  }
  if (const std::int32_t* kept = Kept(object)) {
    auto word = [&](int w) {
      std::int32_t v = kept[w - 1];
      return kernel.swap ? SwapInt32(v) : v;
    };
    if (word(DirData) < 0) return 1;
    previous = word(DirPrevInClass);
    next = word(DirNextInClass);
    return 0;
  }
  std::array<std::int32_t, DirMaxWords> words;
  if (DirReadRecord(object, words.data()) != 0) return 1;
  previous = words[DirPrevInClass - 1];
  next = words[DirNextInClass - 1];
  return 0;
}

int DirOpenBlocks(std::string_view dirFile) {
  int unit = 0;
  FreeUnit(unit);
  if (unit == 0 ||
      DaOpen(unit, dirFile, IntValue(4 * DirBlockRecords * kernel.nw), DaOpenStatus::Old) != 0)
    return 1;
  kernel.blockUnit = unit;
  dirState.blocks.clear();
  dirState.blocks.reserve(static_cast<std::size_t>(kernel.keptBlocks) * BlockWords());
  dirState.tags.assign(static_cast<std::size_t>(kernel.keptBlocks), -1);
  dirState.nextMiss = -1;
  dirState.readAhead = 1;
  // The class links of a bounded base are reserved up to their bound (a few million records at
  // most: room to address, not memory, until they are used).
  dirState.links = {};
  if (kernel.linksBound > 0)
    dirState.links.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(kernel.linksBound), std::size_t{1} << 22));
  return 0;
}

int DirCloseBlocks() {
  int result = kernel.blockUnit != 0 && DaClose(kernel.blockUnit, false) != 0 ? 1 : 0;
  kernel.blockUnit = 0;
  dirState.blocks = {};
  dirState.tags = {};
  dirState.links = {};
  return result;
}

void DirForgetBlock(const std::int32_t& object) {
  if (kernel.blockUnit == 0 || object < 1) return;
  ForgetLinks(object);
  std::int32_t block = 0;
  std::size_t offset = 0;
  std::size_t place = PlaceOf(object, block, offset);
  if (dirState.tags[place] == block) dirState.tags[place] = -1;
}

int DirReadRecord(const std::int32_t& object, std::int32_t* words) {
  if (object < 3 || kernel.nw <= 0) return 1;
  if (const std::int32_t* kept = Kept(object)) {
    std::copy(kept, kept + kernel.nw, words);
  } else {
    std::span<std::int32_t> record(words, static_cast<std::size_t>(kernel.nw));
    if (DaReadWords(kernel.dirUnit, object, record) != 0) return 1;
  }
  if (kernel.swap) SwapInt32Array(words, kernel.nw);
  return words[DirData - 1] < 0 ? 1 : 0;
}

int DirWriteRecord(const int& unit, const std::int32_t& object, const std::int32_t* words) {
  if (object < 3 || kernel.nw <= 0) return 1;
  std::array<std::int32_t, DirMaxWords> copy{};
  std::copy(words, words + kernel.nw, copy.begin());
  if (kernel.swap) SwapInt32Array(copy.data(), kernel.nw);
  std::span<const std::int32_t> record(copy.data(), static_cast<std::size_t>(kernel.nw));
  bool written = DaWriteWords(unit, object, record) == 0;
  if (kernel.blockUnit != 0) {
    if (written)
      MirrorLinks(object, copy.data());
    else
      ForgetLinks(object);
    std::int32_t block = 0;
    std::size_t offset = 0;
    std::size_t place = PlaceOf(object, block, offset);
    if (dirState.tags[place] == block) {
      if (written)
        std::copy(copy.begin(), copy.begin() + kernel.nw, PlaceWords(place) + offset);
      else
        dirState.tags[place] = -1;
    }
  }
  return written ? 0 : 1;
}

int DirFlushAll() {
  if (kernelCurrent == 0) return 1;
  std::int32_t now[4];
  DateNow(now);
  for (int i = kernel.firstSlot; i <= kernel.lastSlot; ++i) {
    DirSlot& s = DirSlotAt(i);
    if (RecordOf(i) == 0 || s.dirty == 0) continue;
    DirStamp(s.words.data(), now);
    if (DirWriteRecord(kernel.dirUnit, RecordOf(i), s.words.data()) != 0) return 1;
    s.dirty = 0;
  }
  return 0;
}
