// FED identifier table. Keys are FED record numbers: a number written the plain way (digits,
// no leading zero, below 2^24) has its entry in chunks of 1,024 entries indexed by the number,
// 32 bytes an object, where a string table costs about 100; lots are numbered densely from 1.
// A chunk is made only while chunks stay few for the entries held, so that scattered numbers
// cannot make the table grow past a bounded multiple of its entries: other keys, and numbers
// past that bound, live in the string table. The chunks are searched first, so a key entered
// again where it now fits a chunk is found there. Entries in the string table live in a deque
// so that it can keep plain pointers to them while more are added; they are never reused, so a
// key entered again there leaves its earlier entry in place and unreachable.
#include "translator/aeid.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "session/session.h"

namespace {

constexpr int kBlockSize = 32000;
constexpr int kChunkBits = 10;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
constexpr long kNumberLimit = 1L << 24;
// Chunks allowed: one per 256 entries held, and this many more.
constexpr std::size_t kChunkAllowance = 64;

struct Chunk {
  AeIdEntry entries[kChunkSize];
  std::bitset<kChunkSize> present;
};

struct AeIdState {
  bool open = false;
  std::vector<std::unique_ptr<Chunk>> chunks;
  std::size_t chunkCount = 0;
  std::size_t entryCount = 0;
  std::deque<AeIdEntry> entries;
} g;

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

// The chunk slot of the number, made when the bound allows; null otherwise.
AeIdEntry* ChunkSlot(long n) {
  const auto c = static_cast<std::size_t>(n) >> kChunkBits;
  if (c >= g.chunks.size() || g.chunks[c] == nullptr) {
    if (g.chunkCount >= g.entryCount / 256 + kChunkAllowance) return nullptr;
    if (c >= g.chunks.size()) g.chunks.resize(c + 1);
    g.chunks[c] = std::make_unique<Chunk>();
    ++g.chunkCount;
  }
  Chunk& chunk = *g.chunks[c];
  const std::size_t i = static_cast<std::size_t>(n) & (kChunkSize - 1);
  if (!chunk.present[i]) {
    chunk.present[i] = true;
    ++g.entryCount;
  }
  return &chunk.entries[i];
}

AeIdEntry* Find(const char* key) {
  if (const long n = PlainNumber(key); n >= 0) {
    if (AeIdEntry* found = FindInChunk(n)) return found;
  }
  UtTableEntry* found = UtTableSearch(key, nullptr, kUtFind);
  return found == nullptr ? nullptr : static_cast<AeIdEntry*>(found->data);
}

void SetCode(AeIdEntry& entry, const char* classCode) {
  std::size_t n = classCode == nullptr ? 0 : strnlen(classCode, sizeof entry.classCode - 1);
  std::memcpy(entry.classCode, classCode == nullptr ? "" : classCode, n);
  entry.classCode[n] = '\0';
}

// Stores entry under key; null when the key is refused or memory runs out.
AeIdEntry* Enter(const char* key, const AeIdEntry& entry) {
  if (key == nullptr || !g.open) return nullptr;
  try {
    if (const long n = PlainNumber(key); n >= 0) {
      if (AeIdEntry* slot = ChunkSlot(n)) {
        *slot = entry;
        return slot;
      }
    }
    g.entries.push_back(entry);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  AeIdEntry* stored = &g.entries.back();
  if (UtTableSearch(key, stored, kUtEnter) == nullptr) {
    g.entries.pop_back();
    return nullptr;
  }
  return stored;
}

void Forget() {
  g.open = false;
  g.chunks.clear();
  g.chunks.shrink_to_fit();
  g.chunkCount = 0;
  g.entryCount = 0;
  g.entries.clear();
}

}  // namespace

int AeIdTableCreate(int size) {
  Forget();
  g.open = UtTableCreate(std::min(size, kBlockSize)) != 0;
  return g.open ? 1 : 0;
}

int AeIdTableAdd(const char* key, int subset, int count, const int32_t* list) {
  AeIdEntry entry;
  entry.subset = subset;
  entry.count = count;
  entry.list = list;
  return Enter(key, entry) == nullptr ? -1 : 0;
}

int AeIdTableSetList(const char* key, int count, const int32_t* list) {
  AeIdEntry* found = Find(key);
  if (found == nullptr) return -1;
  found->count = count;
  found->list = list;
  return 0;
}

int AeIdTableSetCode(const char* key, const char* classCode, AeIdEntry* entry) {
  AeIdEntry* found = Find(key);
  if (found == nullptr) found = Enter(key, AeIdEntry{});
  if (found == nullptr) return -1;
  SetCode(*found, classCode);
  if (entry != nullptr) *entry = *found;
  return 0;
}

int AeIdTableMarkDone(const char* key) {
  AeIdEntry* found = Find(key);
  if (found == nullptr) return -1;
  found->done = '1';
  return 0;
}

int AeIdTableAddDone(const char* key, const char* classCode) {
  AeIdEntry entry;
  SetCode(entry, classCode);
  entry.done = '1';
  return Enter(key, entry) == nullptr ? -1 : 0;
}

int AeIdTableGet(const char* key, AeIdEntry* entry) {
  AeIdEntry* found = Find(key);
  if (found == nullptr) return -1;
  if (entry != nullptr) *entry = *found;
  return 0;
}

void AeIdTableDestroy() {
  UtTableDestroy();
  Forget();
}
