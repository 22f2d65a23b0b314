// FED identifier table. The entries live in a deque so that the string table can keep plain
// pointers to them while more are added; entries are never reused, so a key entered again
// leaves its earlier entry in place and unreachable.
#include "translator/aeid.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

#include "session/session.h"

namespace {

constexpr int kBlockSize = 32000;

struct AeIdState {
  std::deque<AeIdEntry> entries;
} g;

AeIdEntry* Find(const char* key) {
  UtTableEntry* found = UtTableSearch(key, nullptr, kUtFind);
  return found == nullptr ? nullptr : static_cast<AeIdEntry*>(found->data);
}

void SetCode(AeIdEntry& entry, const char* classCode) {
  std::size_t n = classCode == nullptr ? 0 : strnlen(classCode, sizeof entry.classCode - 1);
  std::memcpy(entry.classCode, classCode == nullptr ? "" : classCode, n);
  entry.classCode[n] = '\0';
}

// Appends entry and maps key to it; null when the key is refused or memory runs out.
AeIdEntry* Enter(const char* key, const AeIdEntry& entry) {
  if (key == nullptr) return nullptr;
  try {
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

}  // namespace

int AeIdTableCreate(int size) {
  g.entries.clear();
  return UtTableCreate(std::min(size, kBlockSize)) ? 1 : 0;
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
  g.entries.clear();
}
