// Search, insertion, split and merge of the linear-hashing table of the current name index,
// over the kept records of bucketkeep.cpp.
#include "objbase/bucket.h"

#include "objbase/pagefile.h"
#include "objbase/pagerec.h"

#include <cstring>
#include <string>
#include <vector>

NamesWork namesWork;

namespace {

struct AbsentName {
  int nomUnit = 0;  // 0: none remembered
  std::uint64_t changes = 0;
  std::string name;
  NameHit hit;
} absentName;

// Returns 0 for a search that found the name absent, remembering it.
int Absent(std::string_view trimmed, const NameHit& hit) {
  absentName.nomUnit = namesWork.nomUnit;
  absentName.changes = BucketChanges();
  absentName.name.assign(trimmed);
  absentName.hit = hit;
  return 0;
}

std::int32_t ModuleOf(std::int32_t h, int level) {
  return h % (NamesBaseBuckets * (std::int32_t{1} << level));
}

// Bucket record of hash value h for a given split pointer and level.
std::int32_t Address(std::int32_t h, std::int32_t splitPointer, int level) {
  if (splitPointer == NamesFirstBucket) return ModuleOf(h, level) + NamesFirstBucket;
  std::int32_t b = ModuleOf(h, level - 1) + NamesFirstBucket;
  return b >= splitPointer ? b : ModuleOf(h, level) + NamesFirstBucket;
}

bool CheckMatches(std::int32_t key, std::int32_t check) {
  std::int32_t stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(key) >> 22);
  return stored == 0 || stored == check;
}

// Hash value of the owner's text at pointer; 1 when it cannot be read.
int ReadHash(std::int32_t pointer, std::int32_t owner, std::int32_t& h) {
  std::array<char, NamesLength> text;
  if (NamesReadText(pointer, owner, text) != 0) return 1;
  h = NamesHashValue(NamesTrim(std::string_view(text.data(), text.size())));
  return 0;
}

// Hash value of an entry's name whose hash is not known, read from its text. absent: the text
// provably no longer exists.
int TextHash(std::int32_t key, std::int32_t owner, std::int32_t& h, bool& absent) {
  absent = false;
  if (ReadHash(key & NamesPointerMask, owner, h) == 0) return 0;
  // Only a scan that finds no fragment at all proves the text gone; a read error must not drop
  // a live name.
  std::int32_t start = 0;
  if (PageFileFindStart(namesWork.zonContext, owner, start) != 0) return 1;
  if (start == 0) {
    absent = true;
    return 0;
  }
  return ReadHash(start, owner, h);
}

int OverflowTake(std::int32_t& record) {
  if (namesWork.freeHead == namesWork.highWater) {
    record = namesWork.highWater;
    ++namesWork.highWater;
    ++namesWork.freeHead;
    return 0;
  }
  NameOverflow e;
  if (OverflowRead(namesWork.freeHead, e) != 0 || e.next >= 0) return 1;
  record = namesWork.freeHead;
  namesWork.freeHead = -e.next;
  return 0;
}

// Appends record to the chain that starts at the bucket's link (the chain must not be empty).
int ChainAppend(std::int32_t head, std::int32_t record) {
  std::int32_t r = head, steps = 0;
  for (;;) {
    NameOverflow e;
    if (OverflowRead(r, e) != 0 || e.next < 0) return 1;
    if (e.next == 0) {
      e.next = record;
      return OverflowWrite(r, e);
    }
    r = e.next;
    if (NamesChainTooLong(++steps)) return 1;
  }
}

// Puts the entry in a new overflow record at the head of the chain whose head is link: a search
// reads the whole chain in any order, and names whose hash values are equal, which no split
// parts, would otherwise have each insertion walk all of theirs.
int ChainAdd(std::int32_t& link, NameOverflow entry) {
  std::int32_t record = 0;
  if (OverflowTake(record) != 0) return 1;
  entry.next = link;
  if (OverflowWrite(record, entry) != 0) return 1;
  ++namesWork.overflowInUse;
  link = record;
  return 0;
}

}  // namespace

void NameBucket::Set(int slot, std::int32_t k, std::int32_t o, std::int32_t h, bool known) {
  const auto i = static_cast<std::size_t>(slot);
  key[i] = k;
  owner[i] = o;
  hash[i] = known ? h : 0;
  const auto bit = static_cast<std::uint16_t>(1u << slot);
  hashKnown = static_cast<std::uint16_t>(known ? hashKnown | bit : hashKnown & ~bit);
}

bool NameBucket::SlotHash(int slot, std::int32_t& h) const {
  h = hash[static_cast<std::size_t>(slot)];
  return (hashKnown >> slot & 1u) != 0;
}

std::int32_t NamesHash(std::string_view trimmed) {
  return Address(NamesHashValue(trimmed), namesWork.splitPointer, namesWork.level);
}

int OverflowFree(std::int32_t record) {
  if (OverflowWrite(record, NameOverflow{0, 0, -namesWork.freeHead, 0, false}) != 0) return 1;
  namesWork.freeHead = record;
  --namesWork.overflowInUse;
  return 0;
}

bool BucketRecallAbsent(std::string_view trimmed, NameHit& hit) {
  if (absentName.nomUnit == 0 || absentName.nomUnit != namesWork.nomUnit ||
      absentName.changes != BucketChanges() || absentName.name != trimmed)
    return false;
  hit = absentName.hit;
  return true;
}

int BucketSearch(std::string_view trimmed, NameHit& hit) {
  absentName.nomUnit = 0;
  hit = NameHit{};
  const std::int32_t hash = NamesHashValue(trimmed);
  hit.hash = hash;
  hit.bucket = Address(hash, namesWork.splitPointer, namesWork.level);
  // The filter saves a transfer only where the bucket is not kept; elsewhere it would cost a
  // miss of the processor cache on every name found.
  NameBucket b;
  if (!BucketReadKept(hit.bucket, b)) {
    if (NamesFilterAbsent(namesWork.nomUnit, trimmed)) return Absent(trimmed, hit);
    if (BucketRead(hit.bucket, b) != 0) return 1;
  }
  const std::int32_t check = NamesCheckSum(trimmed);
  hit.check = check;
  // An entry whose check value matches the name's is passed over unread when its known hash
  // value differs (reduced, as a bounded index keeps it).
  auto matches = [&](std::int32_t key, std::int32_t owner, bool known, std::int32_t entryHash) {
    if (key == 0 || !CheckMatches(key, check) ||
        (known && NamesReducedHash(entryHash) != NamesReducedHash(hash)))
      return false;
    return NamesTextIs(key & NamesPointerMask, owner, trimmed);
  };
  for (int i = 0; i < NamesSlots; ++i) {
    std::int32_t h = 0;
    const bool known = b.SlotHash(i, h);
    if (matches(b.key[i], b.owner[i], known, h)) {
      hit.owner = b.owner[i];
      hit.key = b.key[i];
      hit.slot = i + 1;
      return 0;
    }
  }
  const std::vector<NameChainEntry>* chain = nullptr;
  if (BucketChain(hit.bucket, b.link, chain) != 0) return 1;
  std::int32_t previous = 0;
  for (const auto& [record, e] : *chain) {
    if (matches(e.key, e.owner, e.hashKnown, e.hash)) {
      hit.owner = e.owner;
      hit.key = e.key;
      hit.record = record;
      hit.previous = previous;
      hit.next = e.next;
      return 0;
    }
    previous = record;
  }
  return Absent(trimmed, hit);
}

int BucketInsert(std::int32_t bucket, std::int32_t key, std::int32_t owner, std::int32_t hash,
                 bool& overflowed) {
  overflowed = false;
  NameBucket b;
  if (BucketRead(bucket, b) != 0) return 1;
  for (int i = 0; i < NamesSlots; ++i)
    if (b.key[i] == 0) {
      b.Set(i, key, owner, hash, true);
      if (BucketWrite(bucket, b) != 0) return 1;
      ++namesWork.primary;
      NamesLoadFactor();
      return 0;
    }
  std::int32_t link = b.link;
  if (ChainAdd(link, NameOverflow{key, owner, 0, hash, true}) != 0) return 1;
  overflowed = true;
  b.link = link;
  return BucketWrite(bucket, b);
}

int BucketSplit() {
  if (namesWork.splitPointer == NamesFirstBucket) ++namesWork.level;
  const std::int32_t half = NamesBaseBuckets * (std::int32_t{1} << (namesWork.level - 1));
  const std::int32_t oldRecord = namesWork.splitPointer;
  const std::int32_t newRecord = oldRecord + half;
  ++namesWork.splitPointer;
  const std::int32_t sp = namesWork.splitPointer;
  const int level = namesWork.level;

  NameBucket oldB, newB;
  if (BucketRead(oldRecord, oldB) != 0) return 1;
  std::vector<int> oldFree, newFree;
  int newNext = 0;
  std::int32_t moved = 0;
  for (int i = 0; i < NamesSlots; ++i) {
    if (oldB.key[i] == 0) {
      oldFree.push_back(i);
      continue;
    }
    std::int32_t h = 0;
    bool absent = false;
    if (!oldB.SlotHash(i, h) && TextHash(oldB.key[i], oldB.owner[i], h, absent) != 0) return 1;
    if (absent) {
      oldB.Clear(i);
      --namesWork.primary;
      oldFree.push_back(i);
    } else if (Address(h, sp, level) == newRecord) {
      newB.Set(newNext++, oldB.key[i], oldB.owner[i], h, true);
      oldB.Clear(i);
      oldFree.push_back(i);
    } else {
      oldB.Set(i, oldB.key[i], oldB.owner[i], h, true);
    }
  }
  for (int i = newNext; i < NamesSlots; ++i) newFree.push_back(i);

  std::int32_t r = oldB.link, previous = 0, steps = 0;
  while (r != 0) {
    NameOverflow e;
    if (OverflowRead(r, e) != 0 || e.key == 0 || e.next < 0) return 1;
    if (NamesChainTooLong(++steps)) return 1;
    const std::int32_t next = e.next;
    if (!e.hashKnown) {
      if (ReadHash(e.key & NamesPointerMask, e.owner, e.hash) != 0) {
        // An overflow record keeps its place while its text cannot be read.
        previous = r;
        r = next;
        continue;
      }
      e.hashKnown = true;
    }
    bool toNew = Address(e.hash, sp, level) == newRecord;
    std::vector<int>& free = toNew ? newFree : oldFree;
    NameBucket& target = toNew ? newB : oldB;
    // Unlink r from the old chain.
    auto unlink = [&]() -> int {
      if (previous == 0) {
        oldB.link = next;
        return 0;
      }
      NameOverflow p;
      if (OverflowRead(previous, p) != 0) return 1;
      p.next = next;
      return OverflowWrite(previous, p);
    };
    if (!free.empty()) {
      int slot = free.back();
      free.pop_back();
      target.Set(slot, e.key, e.owner, e.hash, true);
      if (unlink() != 0 || OverflowFree(r) != 0) return 1;
      ++moved;
    } else if (toNew) {
      e.next = newB.link;
      if (unlink() != 0 || OverflowWrite(r, e) != 0) return 1;
      newB.link = r;
    } else {
      previous = r;
    }
    r = next;
  }

  if (BucketWrite(oldRecord, oldB) != 0 || BucketWrite(newRecord, newB) != 0) return 1;
  ++namesWork.bucketCount;
  namesWork.primary += moved;
  NamesLoadFactor();
  if (namesWork.splitPointer == half + NamesFirstBucket) namesWork.splitPointer = NamesFirstBucket;
  // The headers follow at the next sync, flush or close, with the records.
  return 0;
}

int BucketMerge() {
  if (namesWork.splitPointer == NamesFirstBucket) {
    if (namesWork.level == 0) return 0;
    namesWork.splitPointer =
        NamesBaseBuckets * (std::int32_t{1} << (namesWork.level - 1)) + NamesFirstBucket;
  }
  const std::int32_t half = NamesBaseBuckets * (std::int32_t{1} << (namesWork.level - 1));
  --namesWork.splitPointer;
  const std::int32_t p = namesWork.splitPointer;
  const std::int32_t image = p + half;
  NameBucket pb, ib;
  if (BucketRead(p, pb) != 0 || BucketRead(image, ib) != 0) return 1;

  int from = NamesSlots - 1;
  auto nextOccupied = [&]() {
    while (from >= 0 && ib.key[from] == 0) --from;
    return from;
  };
  for (int i = 0; i < NamesSlots; ++i) {
    if (pb.key[i] != 0) continue;
    if (nextOccupied() < 0) break;
    std::int32_t h = 0;
    const bool known = ib.SlotHash(from, h);
    pb.Set(i, ib.key[from], ib.owner[from], h, known);
    ib.Clear(from);
  }
  std::int32_t placed = 0;
  if (ib.link != 0) {
    if (pb.link == 0) {
      pb.link = ib.link;
    } else if (ChainAppend(pb.link, ib.link) != 0) {
      return 1;
    }
  }
  for (int i = 0; i < NamesSlots; ++i) {
    if (ib.key[i] == 0) continue;
    std::int32_t h = 0;
    const bool known = ib.SlotHash(i, h);
    if (ChainAdd(pb.link, NameOverflow{ib.key[i], ib.owner[i], 0, h, known}) != 0) return 1;
    ++placed;
  }
  if (BucketWrite(p, pb) != 0) return 1;
  namesWork.primary -= placed;
  --namesWork.bucketCount;
  NamesLoadFactor();
  if (namesWork.splitPointer == NamesFirstBucket) --namesWork.level;
  return 0;
}
