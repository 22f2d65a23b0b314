// FED identifier table. Keys are FED record numbers: a number written the plain way (digits,
// no leading zero, below 2^24) has its entry in chunks of 1,024 entries indexed by the number,
// 32 bytes an object, where a string table costs about 100; lots are numbered densely from 1.
// A chunk is made only while chunks stay few for the entries held, so that scattered numbers
// cannot make the table grow past a bounded multiple of its entries: other keys, and numbers
// past that bound, live in the string table. The chunks are searched first. Entries in the
// string table live in a deque so that it can keep plain pointers to them while more are added.
//
// What memory holds (chunks, string table entries, face lists) is counted, and once the next
// entry or list would take it past the bound, new entries go to a hash table of fixed-size slots
// in a scratch file, their face lists to a second one, appended. An entry held in memory stays
// there while its list keeps fitting; a new list that does not fit takes the entry to the file.
// A key is found in one place only: memory first, then the file.
#include "translator/aeid.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "session/session.h"
#include "translator/aespill.h"

namespace {

constexpr int kBlockSize = 32000;
constexpr int kChunkBits = 10;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
constexpr long kNumberLimit = 1L << 24;
// Chunks allowed: one per 256 entries held, and this many more.
constexpr std::size_t kChunkAllowance = 64;
// What an entry of the string table costs beside the entry: the key's copy and the table's node.
constexpr std::size_t kStringEntryCost = 64;
// Face numbers of one block of face lists.
constexpr std::size_t kListBlock = 16384;
// Slots of the scratch hash table when it is made; it doubles when half full.
constexpr std::uint64_t kFirstSlots = std::uint64_t{1} << 14;
// Slots read at once when the table doubles.
constexpr std::size_t kRehashSlots = 1024;

struct Chunk {
  AeIdEntry entries[kChunkSize];
  std::bitset<kChunkSize> present;
};

// An entry in the scratch hash table; an empty key marks a free slot.
struct Slot {
  char key[24];
  int32_t subset;
  int32_t count;
  std::uint64_t listAt;  // offset of the face list in the list file
  char classCode[9];
  char done;
  char unused[6];
};
static_assert(sizeof(Slot) == 56);

struct AeIdState {
  bool open = false;
  std::size_t bound = kAeIdHeldBytes;
  std::size_t held = 0;  // bytes of memory taken, counted as allocated
  std::vector<std::unique_ptr<Chunk>> chunks;
  std::size_t chunkCount = 0;
  std::size_t entryCount = 0;
  std::deque<AeIdEntry> entries;
  // Face lists, end to end in blocks that never move.
  std::vector<std::unique_ptr<int32_t[]>> listBlocks;
  int32_t* nextList = nullptr;
  std::size_t listFree = 0;
  // The scratch table, made when memory is full.
  std::unique_ptr<AeScratchFile> slots, lists;
  std::uint64_t slotCount = 0;
  std::uint64_t slotsUsed = 0;
  std::vector<int32_t> readList;  // a face list read back from the list file
} g;

// Where a key's entry is: in memory, in a slot of the scratch table, or nowhere.
struct Place {
  AeIdEntry* memory = nullptr;
  bool inFile = false;
  std::uint64_t index = 0;  // the key's slot, or the free slot where it would go
  Slot slot{};
};

// The key as a number the chunks can hold, or -1.
long PlainNumber(const char* key) {
  if (key == nullptr || key[0] < '1' || key[0] > '9') return -1;
  long n = 0;
  for (const char* c = key; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return -1;
    n = n * 10 + (*c - '0');
    if (n >= kNumberLimit) return -1;
  }
  return n;
}

AeIdEntry* FindInChunk(long n) {
  const auto c = static_cast<std::size_t>(n) >> kChunkBits;
  if (c >= g.chunks.size() || g.chunks[c] == nullptr) return nullptr;
  Chunk& chunk = *g.chunks[c];
  const std::size_t i = static_cast<std::size_t>(n) & (kChunkSize - 1);
  return chunk.present[i] ? &chunk.entries[i] : nullptr;
}

bool Fits(std::size_t bytes) { return g.held <= g.bound && bytes <= g.bound - g.held; }

// Memory a list of count numbers would add.
std::size_t ListCost(int count) {
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  if (n == 0 || n <= g.listFree) return 0;
  return std::max(n, kListBlock) * sizeof(int32_t);
}

// A copy of the list in memory; ListCost said what it takes.
const int32_t* KeepList(int count, const int32_t* list) {
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  if (n == 0) return nullptr;
  if (n > g.listFree) {
    const std::size_t size = std::max(n, kListBlock);
    g.listBlocks.push_back(std::make_unique<int32_t[]>(size));
    g.held += size * sizeof(int32_t);
    g.nextList = g.listBlocks.back().get();
    g.listFree = size;
  }
  int32_t* kept = g.nextList;
  std::copy_n(list, n, kept);
  g.nextList += n;
  g.listFree -= n;
  return kept;
}

std::uint64_t Hash(const char* key) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char* c = key; *c != '\0'; ++c)
    h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
  return h;
}

bool ReadSlot(std::uint64_t index, Slot& slot) {
  return g.slots->Read(index * sizeof(Slot), &slot, sizeof slot);
}

bool WriteSlot(std::uint64_t index, const Slot& slot) {
  return g.slots->Write(index * sizeof(Slot), &slot, sizeof slot);
}

// The key's slot, or the free slot where it would go; false after a scratch failure.
bool Probe(const char* key, Place& place) {
  const std::uint64_t mask = g.slotCount - 1;
  for (std::uint64_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    if (!ReadSlot(i, place.slot)) return false;
    if (place.slot.key[0] == '\0' ||
        std::strncmp(place.slot.key, key, sizeof place.slot.key) == 0) {
      place.index = i;
      place.inFile = place.slot.key[0] != '\0';
      return true;
    }
  }
}

bool OpenFile() {
  if (g.slots) return true;
  g.slots = std::make_unique<AeScratchFile>();
  g.lists = std::make_unique<AeScratchFile>();
  g.slotCount = kFirstSlots;
  g.slotsUsed = 0;
  return g.slots->Extend(g.slotCount * sizeof(Slot));
}

// Moves the slots to a table twice the size.
bool Double() {
  auto old = std::move(g.slots);
  const std::uint64_t oldCount = g.slotCount;
  g.slots = std::make_unique<AeScratchFile>();
  g.slotCount = oldCount * 2;
  if (!g.slots->Extend(g.slotCount * sizeof(Slot))) return false;
  std::vector<Slot> block(kRehashSlots);
  for (std::uint64_t first = 0; first < oldCount; first += kRehashSlots) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kRehashSlots, oldCount - first));
    if (!old->Read(first * sizeof(Slot), block.data(), n * sizeof(Slot))) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (block[i].key[0] == '\0') continue;
      Place place;
      if (!Probe(block[i].key, place) || !WriteSlot(place.index, block[i])) return false;
    }
  }
  return true;
}

// Fills the slot from the entry; a new list is appended to the list file.
bool ToSlot(const AeIdEntry& entry, bool newList, Slot& slot) {
  slot.subset = entry.subset;
  slot.count = std::max(entry.count, 0);
  std::memcpy(slot.classCode, entry.classCode, sizeof slot.classCode);
  slot.done = entry.done;
  if (newList && slot.count > 0) {
    slot.listAt = g.lists->size();
    return g.lists->Append(entry.list, static_cast<std::size_t>(slot.count) * sizeof(int32_t));
  }
  return true;
}

// Stores the entry of a key that has no slot yet.
bool AddToFile(const char* key, const AeIdEntry& entry) {
  if (key[0] == '\0' || std::strlen(key) >= sizeof(Slot::key) || !OpenFile()) return false;
  if ((g.slotsUsed + 1) * 2 > g.slotCount && !Double()) return false;
  Place place;
  if (!Probe(key, place)) return false;
  Slot slot{};
  std::strncpy(slot.key, key, sizeof slot.key - 1);
  if (!ToSlot(entry, true, slot) || !WriteSlot(place.index, slot)) return false;
  ++g.slotsUsed;
  return true;
}

bool Locate(const char* key, Place& place) {
  place = Place{};
  if (const long n = PlainNumber(key); n >= 0) {
    if ((place.memory = FindInChunk(n)) != nullptr) return true;
  }
  if (UtTableEntry* found = UtTableSearch(key, nullptr, kUtFind)) {
    place.memory = static_cast<AeIdEntry*>(found->data);
    return true;
  }
  if (!g.slots) return true;
  if (key[0] == '\0' || std::strlen(key) >= sizeof(Slot::key)) return true;
  return Probe(key, place);
}

// The entry in memory, when it fits there; null otherwise (or when memory runs out).
AeIdEntry* EnterInMemory(const char* key, const AeIdEntry& entry) {
  const std::size_t listCost = ListCost(entry.count);
  const long n = PlainNumber(key);
  if (n >= 0) {
    const auto c = static_cast<std::size_t>(n) >> kChunkBits;
    const bool made = c < g.chunks.size() && g.chunks[c] != nullptr;
    if (made || g.chunkCount < g.entryCount / 256 + kChunkAllowance) {
      if (!Fits(listCost + (made ? 0 : sizeof(Chunk)))) return nullptr;
      if (!made) {
        if (c >= g.chunks.size()) g.chunks.resize(c + 1);
        g.chunks[c] = std::make_unique<Chunk>();
        g.held += sizeof(Chunk);
        ++g.chunkCount;
      }
      Chunk& chunk = *g.chunks[c];
      const std::size_t i = static_cast<std::size_t>(n) & (kChunkSize - 1);
      chunk.present[i] = true;
      ++g.entryCount;
      chunk.entries[i] = entry;
      chunk.entries[i].list = KeepList(entry.count, entry.list);
      return &chunk.entries[i];
    }
  }
  if (!Fits(listCost + sizeof(AeIdEntry) + kStringEntryCost)) return nullptr;
  g.entries.push_back(entry);
  AeIdEntry* stored = &g.entries.back();
  if (UtTableSearch(key, stored, kUtEnter) == nullptr) {
    g.entries.pop_back();
    throw std::bad_alloc();
  }
  g.held += sizeof(AeIdEntry) + kStringEntryCost;
  stored->list = KeepList(entry.count, entry.list);
  return stored;
}

// Takes a key's entry out of memory; what it held stays counted.
void Forget(const char* key, AeIdEntry* memory) {
  if (const long n = PlainNumber(key); n >= 0 && FindInChunk(n) == memory) {
    const auto c = static_cast<std::size_t>(n) >> kChunkBits;
    g.chunks[c]->present[static_cast<std::size_t>(n) & (kChunkSize - 1)] = false;
    --g.entryCount;
    return;
  }
  UtTableSearch(key, nullptr, kUtEnter);
}

// Stores the key's entry wherever it is found, or as a new one. A new list is copied; else the
// list the entry has stays. False when refused or failed.
bool Store(const char* key, const Place& place, const AeIdEntry& entry, bool newList) {
  try {
    if (place.memory != nullptr) {
      if (!newList) {
        *place.memory = entry;
        return true;
      }
      if (Fits(ListCost(entry.count))) {
        *place.memory = entry;
        place.memory->list = KeepList(entry.count, entry.list);
        return true;
      }
      Forget(key, place.memory);
      return AddToFile(key, entry);
    }
    if (place.inFile) {
      Slot slot = place.slot;
      return ToSlot(entry, newList, slot) && WriteSlot(place.index, slot);
    }
    if (EnterInMemory(key, entry) != nullptr) return true;
    return AddToFile(key, entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The entry found at place, its list read back when it is in the file.
bool Load(const Place& place, AeIdEntry& entry) {
  if (place.memory != nullptr) {
    entry = *place.memory;
    return true;
  }
  entry = AeIdEntry{};
  entry.subset = place.slot.subset;
  entry.count = place.slot.count;
  std::memcpy(entry.classCode, place.slot.classCode, sizeof entry.classCode);
  entry.classCode[sizeof entry.classCode - 1] = '\0';
  entry.done = place.slot.done;
  if (entry.count > 0) {
    try {
      g.readList.resize(static_cast<std::size_t>(entry.count));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!g.lists->Read(place.slot.listAt, g.readList.data(), g.readList.size() * sizeof(int32_t)))
      return false;
    entry.list = g.readList.data();
  }
  return true;
}

// The key's entry, copied out; false when it has none or on failure.
bool Found(const char* key, Place& place, AeIdEntry& entry) {
  if (key == nullptr || !g.open || !Locate(key, place)) return false;
  if (place.memory == nullptr && !place.inFile) return false;
  return Load(place, entry);
}

void SetCode(AeIdEntry& entry, const char* classCode) {
  std::size_t n = classCode == nullptr ? 0 : strnlen(classCode, sizeof entry.classCode - 1);
  std::memcpy(entry.classCode, classCode == nullptr ? "" : classCode, n);
  entry.classCode[n] = '\0';
}

// Enters a new entry for the key, replacing any earlier one.
int Replace(const char* key, const AeIdEntry& entry) {
  Place place;
  if (key == nullptr || !g.open || !Locate(key, place)) return -1;
  return Store(key, place, entry, true) ? 0 : -1;
}

std::size_t BoundFromEnvironment() {
  const char* text = std::getenv("NORVA_AE_ID_BOUND");
  if (text == nullptr || *text < '0' || *text > '9') return kAeIdHeldBytes;
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(text, &end, 10);
  return *end == '\0' ? static_cast<std::size_t>(bytes) : kAeIdHeldBytes;
}

// Everything the table held is given back, the scratch files with it.
void Clear() { g = AeIdState{}; }

}  // namespace

int AeIdTableCreate(int size) {
  Clear();
  g.bound = BoundFromEnvironment();
  g.open = UtTableCreate(std::min(size, kBlockSize)) != 0;
  return g.open ? 1 : 0;
}

int AeIdTableAdd(const char* key, int subset, int count, const int32_t* list) {
  AeIdEntry entry;
  entry.subset = subset;
  entry.count = count;
  entry.list = list;
  return Replace(key, entry);
}

int AeIdTableSetList(const char* key, int count, const int32_t* list) {
  Place place;
  AeIdEntry entry;
  if (!Found(key, place, entry)) return -1;
  entry.count = count;
  entry.list = list;
  return Store(key, place, entry, true) ? 0 : -1;
}

int AeIdTableSetCode(const char* key, const char* classCode, AeIdEntry* out) {
  Place place;
  AeIdEntry entry;
  if (Found(key, place, entry)) {
    SetCode(entry, classCode);
    if (!Store(key, place, entry, false)) return -1;
  } else {
    if (key == nullptr || !g.open || AeScratchFailed()) return -1;
    SetCode(entry, classCode);
    if (Replace(key, entry) != 0) return -1;
  }
  if (out != nullptr && !Found(key, place, *out)) return -1;
  return 0;
}

int AeIdTableMarkDone(const char* key) {
  Place place;
  AeIdEntry entry;
  if (!Found(key, place, entry)) return -1;
  entry.done = '1';
  return Store(key, place, entry, false) ? 0 : -1;
}

int AeIdTableAddDone(const char* key, const char* classCode) {
  AeIdEntry entry;
  SetCode(entry, classCode);
  entry.done = '1';
  return Replace(key, entry);
}

int AeIdTableGet(const char* key, AeIdEntry* out) {
  Place place;
  AeIdEntry entry;
  if (!Found(key, place, entry)) return -1;
  if (out != nullptr) *out = entry;
  return 0;
}

void AeIdTableDestroy() {
  UtTableDestroy();
  Clear();
}
