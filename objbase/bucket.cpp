#include "objbase/bucket.h"

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

NamesWork namesWork;

namespace {

// Bucket and overflow records as last read or written, per unit of the record file service.
// This module is the only writer of both files, so a kept record never goes stale; a search
// then walks its chain in memory instead of one transfer per record.
// A bucket's overflow chain as last walked, laid out in one piece: a walk of the kept records
// misses the processor cache at every step, this once per search.
struct ChainEntry {
  std::int32_t record, key, owner, next;
};

struct WalkedChain {
  std::uint64_t generation = 0;
  std::int32_t bucket = 0;
  std::vector<ChainEntry> entries;
};

// Records are kept by number, or, in an index bounded to keptBound of them, in the place of
// their number modulo the bound; known holds the record kept in each place, 0 for none.
struct UnitRecords {
  std::vector<NameBucket> buckets;
  std::vector<std::array<std::int32_t, 3>> overflow;
  std::vector<std::int32_t> bucketKnown;
  std::vector<std::int32_t> overflowKnown;
  // Records changed here and not yet handed to the record file service, each once: an insertion
  // or a split changes a record several times, and the hand-over costs more than the change.
  // BucketWriteBack hands them over at the index's flush, sync and close, before any reader
  // of the files (a kept base's journal at the end of each operation) can look. An index
  // bounded in memory marks the places whose record changed instead, and hands a record over
  // when another takes its place.
  std::vector<std::int32_t> pending;
  std::vector<bool> pendingMark;
  std::vector<bool> changedPlaces;
  // In the overflow unit's records: walked chains by bucket, valid while their generation is
  // the current one, which every write of a bucket or overflow record of the index moves on.
  std::uint64_t generation = 1;
  std::vector<WalkedChain> chains;
};

struct BucketState {
  std::array<UnitRecords, DaLastUnit - DaFirstUnit + 1> units;
};

BucketState bucketState;

UnitRecords* Records(int unit) {
  if (unit < DaFirstUnit || unit > DaLastUnit) return nullptr;
  return &bucketState.units[static_cast<std::size_t>(unit - DaFirstUnit)];
}

// An overflow record costs 16 bytes where a bucket costs some 200 with its walked chain: a
// bounded index keeps this many overflow places per bucket place, since a search that misses
// one reads it alone from the file, and a long chain is walked at every search of its bucket.
constexpr std::int64_t kOverflowPlaces = 8;

std::size_t PlaceOf(std::int32_t record, std::int64_t places = 1) {
  return static_cast<std::size_t>(namesWork.keptBound > 0 ? record % (places * namesWork.keptBound)
                                                          : record);
}

template <typename T>
constexpr std::int64_t PlacesOf() {
  return std::is_same_v<T, NameBucket> ? 1 : kOverflowPlaces;
}

int HandOver(std::int32_t record, const NameBucket& bucket);
int HandOver(std::int32_t record, const std::array<std::int32_t, 3>& words);
void MarkPending(UnitRecords& r, std::int32_t record);

// Keeps the record's value, changed here or as read; the changed record its place held before
// is handed over first.
template <typename T>
int Keep(UnitRecords& r, std::vector<T>& values, std::vector<std::int32_t>& known,
         std::int32_t record, const T& value, bool changed) {
  const std::size_t i = PlaceOf(record, PlacesOf<T>());
  if (i >= values.size()) {
    values.resize(i + 1);
    known.resize(i + 1, 0);
  }
  if (namesWork.keptBound > 0) {
    if (i >= r.changedPlaces.size()) r.changedPlaces.resize(values.size(), false);
    if (r.changedPlaces[i] && known[i] != record) {
      if (HandOver(known[i], values[i]) != 0) return 1;
      r.changedPlaces[i] = false;
    }
    if (changed) r.changedPlaces[i] = true;
  } else if (changed) {
    MarkPending(r, record);
  }
  values[i] = value;
  known[i] = record;
  return 0;
}

template <typename T>
bool Kept(const std::vector<T>& values, const std::vector<std::int32_t>& known, std::int32_t record,
          T& value) {
  const std::size_t i = PlaceOf(record, PlacesOf<T>());
  if (i >= values.size() || known[i] != record) return false;
  value = values[i];
  return true;
}

void MarkPending(UnitRecords& r, std::int32_t record) {
  auto i = static_cast<std::size_t>(record);
  if (i >= r.pendingMark.size()) r.pendingMark.resize(std::max(i + 1, 2 * r.pendingMark.size()));
  if (r.pendingMark[i]) return;
  r.pendingMark[i] = true;
  r.pending.push_back(record);
}

// Records read together when one is missing: a search in random order then costs one
// transfer per block of records rather than one per record. An index bounded in memory reads
// one: the others would only push out records it keeps.
constexpr std::int32_t kBucketBlock = 128;
constexpr std::int32_t kOverflowBlock = 1024;

std::int32_t BlockOf(std::int32_t records) { return namesWork.keptBound > 0 ? 1 : records; }

// Reads the block of records (of length bytes) around record, none below lowest; 1 for a
// record past the end of the file.
int ReadBlock(int unit, std::int32_t record, std::int32_t block, std::int32_t lowest, int length,
              std::vector<std::byte>& bytes, std::int32_t& first, std::int32_t& count) {
  const std::int64_t records = DaRecordCount(unit);
  if (record < lowest || record > records) return 1;
  const std::int64_t start = std::int64_t{record - 1} / block * block + 1;
  first = static_cast<std::int32_t>(std::max<std::int64_t>(lowest, start));
  count = static_cast<std::int32_t>(std::min<std::int64_t>(records, start + block - 1) - first + 1);
  bytes.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(length));
  return DaReadRecords(unit, first, count, bytes) != 0 ? 1 : 0;
}

// A chain longer than every overflow record ever used loops.
bool ChainTooLong(std::int32_t steps) { return steps > namesWork.highWater; }

std::int32_t ModuleOf(std::int32_t h, int level) {
  return h % (NamesBaseBuckets * (std::int32_t{1} << level));
}

// Bucket record of hash value h for a given split pointer and level.
std::int32_t Address(std::int32_t h, std::int32_t splitPointer, int level) {
  if (splitPointer == NamesFirstBucket) return ModuleOf(h, level) + NamesFirstBucket;
  std::int32_t b = ModuleOf(h, level - 1) + NamesFirstBucket;
  return b >= splitPointer ? b : ModuleOf(h, level) + NamesFirstBucket;
}

int PutBucket(std::int32_t record, const NameBucket& bucket) {
  std::array<std::byte, NamesNomRecordBytes> b;
  for (int i = 0; i < NamesSlots; ++i) {
    DaPutWord(&b[8 * i], bucket.key[i]);
    DaPutWord(&b[8 * i + 4], bucket.owner[i]);
  }
  DaPutWord(&b[80], bucket.link);
  return DaWrite(namesWork.nomUnit, record, b);
}

int HandOver(std::int32_t record, const NameBucket& bucket) { return PutBucket(record, bucket); }

int HandOver(std::int32_t record, const std::array<std::int32_t, 3>& words) {
  return DaWrite3(namesWork.debUnit, record, words[0], words[1], words[2]);
}

// Hands over the records of the changed places, in record order.
template <typename T>
int HandOverChanged(UnitRecords& r, const std::vector<T>& values,
                    const std::vector<std::int32_t>& known) {
  std::vector<std::pair<std::int32_t, std::size_t>> changed;
  for (std::size_t i = 0; i < r.changedPlaces.size(); ++i)
    if (r.changedPlaces[i]) changed.emplace_back(known[i], i);
  std::sort(changed.begin(), changed.end());
  for (const auto& [record, i] : changed) {
    if (HandOver(record, values[i]) != 0) return 1;
    r.changedPlaces[i] = false;
  }
  return 0;
}

bool TextMatches(const std::array<char, NamesLength>& text, std::string_view trimmed) {
  if (std::memcmp(text.data(), trimmed.data(), trimmed.size()) != 0) return false;
  for (std::size_t i = trimmed.size(); i < text.size(); ++i)
    if (text[i] != ' ') return false;
  return true;
}

bool CheckMatches(std::int32_t key, std::int32_t check) {
  std::int32_t stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(key) >> 22);
  return stored == 0 || stored == check;
}

// Hash value of an entry's name for a split. absent: the text provably no longer exists.
int EntryHash(std::int32_t key, std::int32_t owner, std::int32_t& h, bool& absent) {
  absent = false;
  if (NamesKnownHash(owner, key & NamesPointerMask, h)) return 0;
  std::array<char, NamesLength> text;
  if (NamesReadText(key & NamesPointerMask, owner, text) != 0) {
    // Only a scan that finds no fragment at all proves the text gone; a read error must not
    // drop a live name.
    std::int32_t start = 0;
    if (PageFileFindStart(namesWork.zonContext, owner, start) != 0) return 1;
    if (start == 0) {
      absent = true;
      return 0;
    }
    if (NamesReadText(start, owner, text) != 0) return 1;
  }
  std::string_view t(text.data(), text.size());
  h = NamesHashValue(NamesTrim(t));
  return 0;
}

int OverflowTake(std::int32_t& record) {
  if (namesWork.freeHead == namesWork.highWater) {
    record = namesWork.highWater;
    ++namesWork.highWater;
    ++namesWork.freeHead;
    return 0;
  }
  std::int32_t k = 0, o = 0, next = 0;
  if (OverflowRead(namesWork.freeHead, k, o, next) != 0 || next >= 0) return 1;
  record = namesWork.freeHead;
  namesWork.freeHead = -next;
  return 0;
}

// Appends record to the chain that starts at the bucket's link (the chain must not be empty).
int ChainAppend(std::int32_t head, std::int32_t record) {
  std::int32_t r = head, steps = 0;
  for (;;) {
    std::int32_t k = 0, o = 0, next = 0;
    if (OverflowRead(r, k, o, next) != 0 || next < 0) return 1;
    if (next == 0) return OverflowWrite(r, k, o, record);
    r = next;
    if (ChainTooLong(++steps)) return 1;
  }
}

// Puts a new overflow record (key, owner) at the end of the chain whose head is link.
int ChainAdd(std::int32_t& link, std::int32_t key, std::int32_t owner) {
  std::int32_t record = 0;
  if (OverflowTake(record) != 0) return 1;
  if (OverflowWrite(record, key, owner, 0) != 0) return 1;
  ++namesWork.overflowInUse;
  if (link == 0) {
    link = record;
    return 0;
  }
  return ChainAppend(link, record);
}

}  // namespace

std::int32_t NamesHash(std::string_view trimmed) {
  return Address(NamesHashValue(trimmed), namesWork.splitPointer, namesWork.level);
}

void BucketForget(int unit) {
  if (UnitRecords* r = Records(unit)) *r = UnitRecords{};
  NamesForgetTexts(unit);
  NamesFilterForget(unit);
}

int BucketRead(std::int32_t record, NameBucket& bucket) {
  UnitRecords* kept = Records(namesWork.nomUnit);
  if (kept == nullptr || record < NamesFirstBucket) return 1;
  if (Kept(kept->buckets, kept->bucketKnown, record, bucket)) return 0;
  std::vector<std::byte> bytes;
  std::int32_t first = 0, count = 0;
  if (ReadBlock(namesWork.nomUnit, record, BlockOf(kBucketBlock), NamesFirstBucket,
                NamesNomRecordBytes, bytes, first, count) != 0)
    return 1;
  NameBucket read;
  for (std::int32_t r = first; r < first + count; ++r) {
    if (Kept(kept->buckets, kept->bucketKnown, r, read)) continue;
    const std::byte* b = &bytes[static_cast<std::size_t>(r - first) * NamesNomRecordBytes];
    for (int i = 0; i < NamesSlots; ++i) {
      read.key[i] = DaGetWord(&b[8 * i]);
      read.owner[i] = DaGetWord(&b[8 * i + 4]);
    }
    read.link = DaGetWord(&b[80]);
    if (Keep(*kept, kept->buckets, kept->bucketKnown, r, read, false) != 0) return 1;
  }
  return Kept(kept->buckets, kept->bucketKnown, record, bucket) ? 0 : 1;
}

int BucketWrite(std::int32_t record, const NameBucket& bucket) {
  UnitRecords* kept = Records(namesWork.nomUnit);
  if (kept == nullptr || record < NamesFirstBucket) return 1;
  if (UnitRecords* overflow = Records(namesWork.debUnit)) ++overflow->generation;
  return Keep(*kept, kept->buckets, kept->bucketKnown, record, bucket, true);
}

int OverflowRead(std::int32_t record, std::int32_t& key, std::int32_t& owner, std::int32_t& next) {
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr || record < 3) return 1;
  std::array<std::int32_t, 3> w;
  if (!Kept(kept->overflow, kept->overflowKnown, record, w)) {
    std::vector<std::byte> bytes;
    std::int32_t first = 0, count = 0;
    if (ReadBlock(namesWork.debUnit, record, BlockOf(kOverflowBlock), 3, NamesDebRecordBytes, bytes,
                  first, count) != 0)
      return 1;
    for (std::int32_t r = first; r < first + count; ++r) {
      std::array<std::int32_t, 3> read;
      if (Kept(kept->overflow, kept->overflowKnown, r, read)) continue;
      const std::byte* b = &bytes[static_cast<std::size_t>(r - first) * NamesDebRecordBytes];
      if (Keep(*kept, kept->overflow, kept->overflowKnown, r,
               {DaGetWord(b), DaGetWord(b + 4), DaGetWord(b + 8)}, false) != 0)
        return 1;
    }
    if (!Kept(kept->overflow, kept->overflowKnown, record, w)) return 1;
  }
  key = w[0];
  owner = w[1];
  next = w[2];
  return 0;
}

int OverflowWrite(std::int32_t record, std::int32_t key, std::int32_t owner, std::int32_t next) {
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr || record < 3) return 1;
  ++kept->generation;
  return Keep(*kept, kept->overflow, kept->overflowKnown, record,
              std::array<std::int32_t, 3>{key, owner, next}, true);
}

int BucketWriteBack() {
  UnitRecords* nom = Records(namesWork.nomUnit);
  UnitRecords* deb = Records(namesWork.debUnit);
  if (nom == nullptr || deb == nullptr) return 1;
  if (namesWork.keptBound > 0) {
    const int result = HandOverChanged(*nom, nom->buckets, nom->bucketKnown);
    return HandOverChanged(*deb, deb->overflow, deb->overflowKnown) != 0 ? 1 : result;
  }
  // In record order, so that the service's held records fill and leave in file order; a record
  // that cannot be handed over stays pending with the ones after it.
  auto handOver = [](UnitRecords& r, const auto& values) {
    std::sort(r.pending.begin(), r.pending.end());
    for (std::size_t k = 0; k < r.pending.size(); ++k) {
      const std::int32_t record = r.pending[k];
      if (HandOver(record, values[static_cast<std::size_t>(record)]) != 0) {
        r.pending.erase(r.pending.begin(), r.pending.begin() + static_cast<std::ptrdiff_t>(k));
        return 1;
      }
      r.pendingMark[static_cast<std::size_t>(record)] = false;
    }
    r.pending.clear();
    return 0;
  };
  const int result = handOver(*nom, nom->buckets);
  return handOver(*deb, deb->overflow) != 0 ? 1 : result;
}

int OverflowFree(std::int32_t record) {
  if (OverflowWrite(record, 0, 0, -namesWork.freeHead) != 0) return 1;
  namesWork.freeHead = record;
  --namesWork.overflowInUse;
  return 0;
}

int BucketSearch(std::string_view trimmed, NameHit& hit) {
  hit = NameHit{};
  const std::int32_t hash = NamesHashValue(trimmed);
  hit.bucket = Address(hash, namesWork.splitPointer, namesWork.level);
  if (NamesFilterAbsent(namesWork.nomUnit, trimmed)) return 0;
  std::int32_t check = NamesCheckSum(trimmed);
  NameBucket b;
  if (BucketRead(hit.bucket, b) != 0) return 1;
  std::array<char, NamesLength> text;
  auto matches = [&](std::int32_t key, std::int32_t owner) {
    std::int32_t pointer = key & NamesPointerMask;
    if (key == 0 || !CheckMatches(key, check) || NamesKnownToDiffer(owner, pointer, hash))
      return false;
    if (NamesReadText(pointer, owner, text) != 0) return false;
    NamesLearnText(owner, pointer, NamesTrim(std::string_view(text.data(), text.size())));
    return TextMatches(text, trimmed);
  };
  for (int i = 0; i < NamesSlots; ++i)
    if (matches(b.key[i], b.owner[i])) {
      hit.owner = b.owner[i];
      hit.key = b.key[i];
      hit.slot = i + 1;
      return 0;
    }
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr) return 1;
  const std::size_t place = PlaceOf(hit.bucket);
  if (place >= kept->chains.size()) kept->chains.resize(place + 1);
  WalkedChain& chain = kept->chains[place];
  if (chain.generation != kept->generation || chain.bucket != hit.bucket) {
    chain.generation = 0;
    chain.bucket = hit.bucket;
    chain.entries.clear();
    std::int32_t r = b.link, steps = 0;
    while (r != 0) {
      std::int32_t k = 0, o = 0, next = 0;
      if (OverflowRead(r, k, o, next) != 0 || next < 0) return 1;
      chain.entries.push_back({r, k, o, next});
      r = next;
      if (ChainTooLong(++steps)) return 1;
    }
    chain.generation = kept->generation;
  }
  std::int32_t previous = 0;
  for (const ChainEntry& e : chain.entries) {
    if (matches(e.key, e.owner)) {
      hit.owner = e.owner;
      hit.key = e.key;
      hit.record = e.record;
      hit.previous = previous;
      hit.next = e.next;
      return 0;
    }
    previous = e.record;
  }
  return 0;
}

int BucketInsert(std::int32_t bucket, std::int32_t key, std::int32_t owner, bool& overflowed) {
  overflowed = false;
  NameBucket b;
  if (BucketRead(bucket, b) != 0) return 1;
  for (int i = 0; i < NamesSlots; ++i)
    if (b.key[i] == 0) {
      b.key[i] = key;
      b.owner[i] = owner;
      if (BucketWrite(bucket, b) != 0) return 1;
      ++namesWork.primary;
      NamesLoadFactor();
      return 0;
    }
  std::int32_t link = b.link;
  if (ChainAdd(link, key, owner) != 0) return 1;
  overflowed = true;
  if (link != b.link) {
    b.link = link;
    return BucketWrite(bucket, b);
  }
  return 0;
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
    if (EntryHash(oldB.key[i], oldB.owner[i], h, absent) != 0) return 1;
    if (absent) {
      oldB.key[i] = 0;
      oldB.owner[i] = 0;
      --namesWork.primary;
      oldFree.push_back(i);
    } else if (Address(h, sp, level) == newRecord) {
      newB.key[newNext] = oldB.key[i];
      newB.owner[newNext] = oldB.owner[i];
      ++newNext;
      oldB.key[i] = 0;
      oldB.owner[i] = 0;
      oldFree.push_back(i);
    }
  }
  for (int i = newNext; i < NamesSlots; ++i) newFree.push_back(i);

  std::int32_t r = oldB.link, previous = 0, steps = 0;
  while (r != 0) {
    std::int32_t k = 0, o = 0, next = 0;
    if (OverflowRead(r, k, o, next) != 0 || k == 0 || next < 0) return 1;
    if (ChainTooLong(++steps)) return 1;
    std::array<char, NamesLength> text;
    std::int32_t h = 0;
    if (!NamesKnownHash(o, k & NamesPointerMask, h)) {
      if (NamesReadText(k & NamesPointerMask, o, text) != 0) {
        // An overflow record keeps its place while its text cannot be read.
        previous = r;
        r = next;
        continue;
      }
      h = NamesHashValue(NamesTrim(std::string_view(text.data(), text.size())));
    }
    bool toNew = Address(h, sp, level) == newRecord;
    std::vector<int>& free = toNew ? newFree : oldFree;
    NameBucket& target = toNew ? newB : oldB;
    // Unlink r from the old chain.
    auto unlink = [&]() -> int {
      if (previous == 0) {
        oldB.link = next;
        return 0;
      }
      std::int32_t pk = 0, po = 0, pn = 0;
      if (OverflowRead(previous, pk, po, pn) != 0) return 1;
      return OverflowWrite(previous, pk, po, next);
    };
    if (!free.empty()) {
      int slot = free.back();
      free.pop_back();
      target.key[slot] = k;
      target.owner[slot] = o;
      if (unlink() != 0 || OverflowFree(r) != 0) return 1;
      ++moved;
    } else if (toNew) {
      if (unlink() != 0 || OverflowWrite(r, k, o, 0) != 0) return 1;
      if (newB.link == 0) {
        newB.link = r;
      } else if (ChainAppend(newB.link, r) != 0) {
        return 1;
      }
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
    pb.key[i] = ib.key[from];
    pb.owner[i] = ib.owner[from];
    ib.key[from] = 0;
    ib.owner[from] = 0;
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
    if (ChainAdd(pb.link, ib.key[i], ib.owner[i]) != 0) return 1;
    ++placed;
  }
  if (BucketWrite(p, pb) != 0) return 1;
  namesWork.primary -= placed;
  --namesWork.bucketCount;
  NamesLoadFactor();
  if (namesWork.splitPointer == NamesFirstBucket) --namesWork.level;
  return 0;
}
