// Working state of the current object base and its directory cache: the base's geometry (NB,
// NW), units and store contexts, the class block, the class, child and relation cursors, and
// 64 cached NAME.DIR records written back when evicted or flushed. Every object operation
// changes directory records only through DirFetch; walks that only read may use DirPeekClassLinks.
// Returns 0 or 1; never prints.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int BaseNameLength = 80;
constexpr int BaseMaxNameLength = 72;
constexpr int BaseMaxUserWords = 20;
constexpr int DirFixedWords = 13;
constexpr int DirMaxWords = DirFixedWords + BaseMaxUserWords;
constexpr int DirSlotCount = 64;
constexpr int ClassBlockWords = 4096;
constexpr int RelChunkWords = 1024;
constexpr std::int32_t DirDeletedMark = -3;
constexpr int DirBlockRecords = 64;
constexpr int DirKeptBlocks = 4096;

// Words of ObjDirRecord, numbered from 1.
enum DirWord : int {
  DirData = 1,
  DirRelations,
  DirFirstChild,
  DirLastChild,
  DirPrevSibling,
  DirNextSibling,
  DirParent,
  DirClass,
  DirNamePointer,
  DirPrevInClass,
  DirNextInClass,
  DirCreated,
  DirWritten,
  DirFirstUser,
};
// User word 9 keeps the centuries of the two dates when NB is 9 or more.
constexpr int DirCenturyWord = 22;

struct ChildCursor {
  std::int32_t parent = 0;  // 0: no cursor
  std::int32_t current = 0;
  std::int32_t index = 0;
};

struct ClassCursor {
  std::int32_t classCode = 0;  // 0: no cursor
  std::int32_t position = 0;   // word of the entry in NAME.REL record 1
  std::int32_t count = 0, first = 0, last = 0;
  std::int32_t index = 0, object = 0, previous = 0, next = 0;
};

struct RelationCursor {
  std::int32_t object = 0;  // 0: no list loaded
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::int32_t chunkPosition = 3;
  std::int32_t chunkWords = 0;
  std::int32_t position = 1;
  std::int32_t entryIndex = 1;
  std::int32_t kind = 0;
  std::int32_t kindIndex = 1;
};

struct KernelState {
  std::array<char, BaseNameLength> name{};  // blank-padded; all blanks in a free table entry
  int nb = 0;
  int nw = 0;
  int dirUnit = 0;
  int blockUnit = 0;  // NAME.DIR seen as blocks of records, for reading ahead
  int namesContext = 0;
  int datContext = 0;
  int relContext = 0;
  bool swap = false;
  int firstSlot = 1, lastSlot = DirSlotCount;
  std::int32_t classStart = 0;     // start page of NAME.REL record 1
  std::int32_t blockPosition = 0;  // first word of the class block in the table, 0 = none
  std::int32_t blockWords = 0;
  std::int32_t classCount = 0;   // class table word 1
  std::int32_t classLength = 2;  // class table word 2
  ClassCursor classCursor;
  ChildCursor childCursor;
  RelationCursor relCursor;
  bool reuse = true;
  bool kept = true;        // a kept base journals its writes (base.h)
  bool untrusted = false;  // an existing base whose open failed: closed without a clean mark
  bool existing = false;   // opened, not created
  // A kept base whose files could not be read again after a failed change: nothing of it is
  // open but its lock, and each call tries again.
  bool unloaded = false;
  int lockFd = -1;  // holds the base's lock while it is open
  // Made at the base's creation and kept in a header of each file; a base made without it
  // has one made at its open, which its files take at its next clean close (gainIdentity).
  std::array<std::byte, 8> identity{};
  bool gainIdentity = false;
  // What a work base created within a memory bound keeps of NAME.DIR: blocks, and the class
  // links of the records below linksBound (0: of every record).
  int keptBlocks = DirKeptBlocks;
  std::int32_t linksBound = 0;
  // Created within a memory bound: the record file service holds few of NAME.DIR's records.
  bool bounded = false;
  // The bound's share of the name index's places (bytes), the pages held of each page file by
  // their own share, and what the index's places were last planned for (base.cpp).
  std::int64_t nameBytes = 0;
  int pagesHeld = 0;
  std::int64_t bucketsPlanned = 0, overflowPlanned = 0;
  int textPagesHeld = 0;
};

struct DirSlot {
  std::int16_t dirty = 0;
  std::array<std::int32_t, DirMaxWords> words{};
  std::int32_t& operator()(int word) { return words[static_cast<std::size_t>(word - 1)]; }
};

struct KernelBuffers {
  std::array<DirSlot, DirSlotCount> slots;
  // Record held by each slot, 0 for a free one; kept apart from the slots so that a lookup
  // scans one short array rather than a word in each slot.
  std::array<std::int32_t, DirSlotCount> slotRecords{};
  // Fetch count at the last fetch of each slot's record, apart for the same reason.
  std::array<std::uint64_t, DirSlotCount> slotUsed{};
  std::array<std::int32_t, ClassBlockWords> classBlock{};
  std::array<std::int32_t, RelChunkWords> relChunk{};
};

// The current base (0 = none) and its working state; the process-wide buffers.
extern int kernelCurrent;
extern KernelState kernel;
extern KernelBuffers kernelBuffers;

DirSlot& DirSlotAt(int slot);
void DirClearSlots();
int DirFetch(const std::int32_t& object, int& slot);
void DirLookup(const std::int32_t& object, int& slot, bool& found);
// The record's current class links without taking a slot: a long walk then does not push the
// records in use out of the cache. Only the words needed are read from a kept block, so a step
// costs no copy of the whole record. 1 for a free record or a failed read.
int DirPeekClassLinks(const std::int32_t& object, std::int32_t& previous, std::int32_t& next);
// Drops the object's slot without writing it.
void DirForget(const std::int32_t& object);
// NAME.DIR opened a second time as blocks of DirBlockRecords records, through which records
// are read ahead and kept; every write of a record goes to the file and to the kept copy.
int DirOpenBlocks(std::string_view dirFile);
int DirCloseBlocks();
// Forgets the kept copy of a record that another layer changed (a record given back).
void DirForgetBlock(const std::int32_t& object);
int DirReadRecord(const std::int32_t& object, std::int32_t* words);
int DirWriteRecord(const int& unit, const std::int32_t& object, const std::int32_t* words);
int DirFlushAll();
// Date stamp and century byte of a record about to be written from the cache.
void DirStamp(std::int32_t* words, const std::int32_t now[4]);
