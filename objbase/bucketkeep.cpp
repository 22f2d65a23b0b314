// Bucket and overflow records of the name index as last read or written, per unit of the record
// file service, and their hand-over to it. This module is the only writer of both files, so a
// kept record never goes stale; a search then walks its chain in memory instead of one transfer
// per record.
#include "objbase/bucket.h"

#include "objbase/da.h"
#include "objbase/daword.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Records are kept by number, or, in an index bounded to keptBound places, its overflow records
// in the place of their number modulo the places and its buckets in bins; known holds the
// record kept in each place, 0 for none. A bounded index keeps its records packed, with its
// entries' hash values reduced.
struct UnitRecords {
  std::vector<NameBucket> buckets;
  std::vector<NameOverflow> overflow;
  // Bins of NamesBinBytes, each its length in use and then its buckets, oldest first; a bin is
  // touched when a record of it is first kept.
  std::vector<std::byte> bins;
  std::vector<NamesPackedOverflow> packedOverflow;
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
  // The buckets of a bounded index changed since their last hand-over, by record number: each
  // is in its bin, and is handed over when it leaves it.
  std::vector<bool> changedBuckets;
  // In the overflow unit's records: walked chains by bucket, valid while their generation is
  // the current one, which every write of a bucket or overflow record of the index moves on.
  // A bucket's chain as last walked is laid out in one piece: a walk of the kept records misses
  // the processor cache at every step, this once per search. An index bounded in memory keeps
  // only the last one: while it is loaded every chain is stale by the next search.
  std::uint64_t generation = 1;
  std::vector<std::pair<std::uint64_t, std::int32_t>> chainOf;  // generation, bucket
  std::vector<std::vector<NameChainEntry>> chains;
};

struct BucketState {
  std::array<UnitRecords, DaLastUnit - DaFirstUnit + 1> units;
};

BucketState bucketState;

UnitRecords* Records(int unit) {
  if (unit < DaFirstUnit || unit > DaLastUnit) return nullptr;
  return &bucketState.units[static_cast<std::size_t>(unit - DaFirstUnit)];
}

template <typename T>
constexpr bool IsBucket = std::is_same_v<T, NameBucket>;

// The places of a bounded index for records of type T.
template <typename T>
std::int64_t PlacesOf() {
  return IsBucket<T> ? namesWork.keptBound : NamesOverflowPlacesOf(namesWork.keptBound);
}

// A known hash value as packed: its reduced value in three bytes, or false for none.
bool PackHash(std::int32_t hash, bool known, std::uint8_t* at) {
  const std::int32_t reduced = known && hash >= 0 ? NamesReducedHash(hash) : 0;
  for (int k = 0; k < 3; ++k) at[k] = static_cast<std::uint8_t>(reduced >> (8 * k));
  return known && hash >= 0;
}

// The reduced value places an entry as its hash value does up to NamesReducedLevels levels of
// the table only: past them it is not known.
bool UnpackHash(const std::uint8_t* at, bool known, std::int32_t& hash) {
  hash = at[0] | at[1] << 8 | at[2] << 16;
  return known && namesWork.level <= NamesReducedLevels;
}

NamesPackedOverflow Pack(const NameOverflow& e) {
  NamesPackedOverflow p{e.key, e.owner, e.next, {}, false};
  p.hashKnown = PackHash(e.hash, e.hashKnown, p.hash.data());
  return p;
}
NameOverflow Unpack(const NamesPackedOverflow& p) {
  NameOverflow e{p.key, p.owner, p.next, 0, false};
  e.hashKnown = UnpackHash(p.hash.data(), p.hashKnown, e.hash);
  return e;
}

template <typename T>
std::size_t PlaceOf(std::int32_t record) {
  return static_cast<std::size_t>(namesWork.keptBound > 0 ? record % PlacesOf<T>() : record);
}

template <typename T>
requires IsBucket<T>
void Put(std::byte* b, const T& bucket) {
  for (int i = 0; i < NamesSlots; ++i) {
    DaPutWord(&b[8 * i], bucket.key[i]);
    DaPutWord(&b[8 * i + 4], bucket.owner[i]);
  }
  DaPutWord(&b[80], bucket.link);
}

template <typename T>
requires(!IsBucket<T>) void Put(std::byte* b, const T& e) {
  DaPutWord(b, e.key);
  DaPutWord(b + 4, e.owner);
  DaPutWord(b + 8, e.next);
}

template <typename T>
constexpr std::size_t BytesOf(const T&) {
  return IsBucket<T> ? NamesNomRecordBytes : NamesDebRecordBytes;
}
template <typename T>
int UnitOf(const T&) {
  return IsBucket<T> ? namesWork.nomUnit : namesWork.debUnit;
}

template <typename T>
int HandOver(std::int32_t record, const T& value) {
  std::array<std::byte, NamesNomRecordBytes> b;
  Put(b.data(), value);
  return DaWrite(UnitOf(value), record, std::span(b.data(), BytesOf(value)));
}

// Records of a run handed over in one transfer, at most: a close may find every record of the
// index waiting, and one transfer each would cost more than all the index's work.
constexpr std::size_t kRunRecords = 4096;

// Hands over the n records in ascending order (record(k) and value(k) give the k-th), in one
// transfer for each run of consecutive numbers; done: how many reached the file service.
template <typename RecordAt, typename ValueAt>
int HandOverInOrder(std::size_t n, RecordAt record, ValueAt value, std::size_t& done) {
  std::vector<std::byte> run;
  for (done = 0; done < n;) {
    std::size_t end = done + 1;
    while (end < n && end - done < kRunRecords && record(end) == record(end - 1) + 1) ++end;
    const std::size_t bytes = BytesOf(value(done));
    run.resize((end - done) * bytes);
    for (std::size_t k = done; k < end; ++k) Put(&run[(k - done) * bytes], value(k));
    if (DaWriteRecords(UnitOf(value(done)), record(done), static_cast<std::int32_t>(end - done),
                       run) != 0)
      return 1;
    done = end;
  }
  return 0;
}

void MarkPending(UnitRecords& r, std::int32_t record) {
  auto i = static_cast<std::size_t>(record);
  if (i >= r.pendingMark.size()) r.pendingMark.resize(std::max(i + 1, 2 * r.pendingMark.size()));
  if (r.pendingMark[i]) return;
  r.pendingMark[i] = true;
  r.pending.push_back(record);
}

// Keeps the record's value, changed here or as read; the changed record its place held before
// is handed over first.
template <typename T>
int Keep(UnitRecords& r, std::vector<T>& values, std::vector<std::int32_t>& known,
         std::int32_t record, const T& value, bool changed) {
  const std::size_t i = PlaceOf<T>(record);
  if (i >= values.size()) {
    // A bounded index reserves its places at once: grown by doubling, they could take twice
    // the memory they use, which the bound does not count. Memory is touched as they fill.
    if (namesWork.keptBound > 0) {
      const auto places = static_cast<std::size_t>(PlacesOf<T>());
      values.reserve(places);
      known.reserve(places);
    }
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
  const std::size_t i = PlaceOf<T>(record);
  if (i >= values.size() || known[i] != record) return false;
  value = values[i];
  return true;
}

// The bins of a bounded index: a bin is its length in use (4 bytes) and then its buckets, each
// its record, its link, a word of the bits of its used slots and of its known hash values (10
// each) with its own length in the top byte, and then for each used slot its key, its owner and
// its reduced hash value, in native order.
std::int64_t BinCount() { return std::max<std::int64_t>(1, namesWork.keptBound / NamesBinBuckets); }
std::size_t BinOf(std::int32_t record) {
  return static_cast<std::size_t>(record / NamesBinBuckets % BinCount());
}

std::uint32_t BinWord(const std::byte* at) {
  std::uint32_t w;
  std::memcpy(&w, at, 4);
  return w;
}
void BinPutWord(std::byte* at, std::uint32_t w) { std::memcpy(at, &w, 4); }

std::size_t EntryBytes(const std::byte* entry) { return BinWord(entry + 8) >> 24; }

// The bin of the record where it is touched, or nullptr.
const std::byte* BinFor(const UnitRecords& r, std::int32_t record) {
  const std::size_t at = BinOf(record) * NamesBinBytes;
  return at < r.bins.size() ? &r.bins[at] : nullptr;
}

// Offset in its bin of the record's bucket, or 0 when the bin does not hold it.
std::size_t FindInBin(const std::byte* bin, std::int32_t record) {
  if (bin == nullptr) return 0;
  // Each step reads the length of the bucket before it knows where the next one is: with the
  // whole bin asked for at once, a search waits for memory once rather than at every step.
  for (std::size_t at = 0; at < NamesBinBytes; at += 64) __builtin_prefetch(bin + at);
  const std::size_t length = BinWord(bin);
  for (std::size_t at = 4; at < length; at += EntryBytes(bin + at))
    if (static_cast<std::int32_t>(BinWord(bin + at)) == record) return at;
  return 0;
}

NameBucket UnpackEntry(const std::byte* entry) {
  NameBucket b;
  b.link = static_cast<std::int32_t>(BinWord(entry + 4));
  const std::uint32_t bits = BinWord(entry + 8);
  const std::byte* slot = entry + NamesBinEntryBytes;
  for (int i = 0; i < NamesSlots; ++i) {
    if ((bits >> i & 1u) == 0) continue;
    std::int32_t h = 0;
    std::uint8_t reduced[3];
    std::memcpy(reduced, slot + 8, 3);
    const bool known = UnpackHash(reduced, (bits >> (NamesSlots + i) & 1u) != 0, h);
    b.Set(i, static_cast<std::int32_t>(BinWord(slot)), static_cast<std::int32_t>(BinWord(slot + 4)),
          h, known);
    slot += NamesBinSlotBytes;
  }
  return b;
}

// The packed bucket; size: its bytes. A slot whose key is 0 is free, whatever its owner says
// (a search and an insertion look at the key alone).
std::size_t PackEntry(
    std::int32_t record, const NameBucket& b,
    std::array<std::byte, NamesBinEntryBytes + NamesSlots * NamesBinSlotBytes>& e) {
  BinPutWord(&e[0], static_cast<std::uint32_t>(record));
  BinPutWord(&e[4], static_cast<std::uint32_t>(b.link));
  std::uint32_t bits = 0;
  std::size_t at = NamesBinEntryBytes;
  for (int i = 0; i < NamesSlots; ++i) {
    if (b.key[static_cast<std::size_t>(i)] == 0 && b.owner[static_cast<std::size_t>(i)] == 0)
      continue;
    bits |= 1u << i;
    std::int32_t h = 0;
    const bool known = b.SlotHash(i, h);
    BinPutWord(&e[at], static_cast<std::uint32_t>(b.key[static_cast<std::size_t>(i)]));
    BinPutWord(&e[at + 4], static_cast<std::uint32_t>(b.owner[static_cast<std::size_t>(i)]));
    std::uint8_t reduced[3];
    if (PackHash(h, known, reduced)) bits |= 1u << (NamesSlots + i);
    std::memcpy(&e[at + 8], reduced, 3);
    at += NamesBinSlotBytes;
  }
  BinPutWord(&e[8], bits | static_cast<std::uint32_t>(at) << 24);
  return at;
}

void RemoveFromBin(std::byte* bin, std::size_t at) {
  const std::size_t length = BinWord(bin);
  const std::size_t bytes = EntryBytes(bin + at);
  std::memmove(bin + at, bin + at + bytes, length - at - bytes);
  BinPutWord(bin, static_cast<std::uint32_t>(length - bytes));
}

bool BucketChanged(const UnitRecords& r, std::int32_t record) {
  const auto i = static_cast<std::size_t>(record);
  return i < r.changedBuckets.size() && r.changedBuckets[i];
}

// Keeps the bucket in its bin, which lets its oldest other buckets go to make room, handing
// over first those changed since their last hand-over.
int KeepInBin(UnitRecords& r, std::int32_t record, const NameBucket& value, bool changed) {
  const std::size_t binAt = BinOf(record) * NamesBinBytes;
  if (binAt >= r.bins.size()) {
    // Reserved at once: grown by doubling, the bins could take twice the memory they use,
    // which the bound does not count. Memory is touched as they fill.
    r.bins.reserve(static_cast<std::size_t>(BinCount() * NamesBinBytes));
    const std::size_t from = r.bins.size();
    r.bins.resize(binAt + NamesBinBytes);
    for (std::size_t at = from; at < r.bins.size(); at += NamesBinBytes) BinPutWord(&r.bins[at], 4);
  }
  std::byte* bin = &r.bins[binAt];
  std::array<std::byte, NamesBinEntryBytes + NamesSlots * NamesBinSlotBytes> packed;
  const std::size_t bytes = PackEntry(record, value, packed);
  std::size_t own = FindInBin(bin, record);
  const std::size_t ownBytes = own != 0 ? EntryBytes(bin + own) : 0;
  while (BinWord(bin) - ownBytes + bytes > NamesBinBytes) {
    const std::size_t oldest = own == 4 ? 4 + ownBytes : 4;
    const auto gone = static_cast<std::int32_t>(BinWord(bin + oldest));
    if (BucketChanged(r, gone)) {
      if (HandOver(gone, UnpackEntry(bin + oldest)) != 0) return 1;
      r.changedBuckets[static_cast<std::size_t>(gone)] = false;
    }
    RemoveFromBin(bin, oldest);
    own = FindInBin(bin, record);
  }
  if (own != 0) RemoveFromBin(bin, own);
  const std::size_t length = BinWord(bin);
  std::memcpy(bin + length, packed.data(), bytes);
  BinPutWord(bin, static_cast<std::uint32_t>(length + bytes));
  if (changed) {
    const auto i = static_cast<std::size_t>(record);
    if (i >= r.changedBuckets.size())
      r.changedBuckets.resize(std::max(i + 1, 2 * r.changedBuckets.size()), false);
    r.changedBuckets[i] = true;
  }
  return 0;
}

bool KeptInBin(const UnitRecords& r, std::int32_t record, NameBucket& value) {
  const std::byte* bin = BinFor(r, record);
  const std::size_t at = FindInBin(bin, record);
  if (at == 0) return false;
  value = UnpackEntry(bin + at);
  return true;
}

// Hands over the changed buckets of a bounded index in record order, a run of consecutive
// records in one transfer; a bucket that cannot be handed over stays changed with the ones
// after it.
int HandOverChangedBuckets(UnitRecords& r) {
  std::vector<std::byte> run;
  std::int32_t first = 0, count = 0;
  auto write = [&]() {
    if (count == 0) return 0;
    if (DaWriteRecords(namesWork.nomUnit, first, count, run) != 0) return 1;
    for (std::int32_t k = first; k < first + count; ++k)
      r.changedBuckets[static_cast<std::size_t>(k)] = false;
    count = 0;
    run.clear();
    return 0;
  };
  for (std::size_t i = 0; i < r.changedBuckets.size(); ++i) {
    if (!r.changedBuckets[i]) continue;
    const auto record = static_cast<std::int32_t>(i);
    NameBucket b;
    if (!KeptInBin(r, record, b)) return 1;
    if (count > 0 && (record != first + count || static_cast<std::size_t>(count) >= kRunRecords) &&
        write() != 0)
      return 1;
    if (count == 0) first = record;
    run.resize(run.size() + NamesNomRecordBytes);
    Put(&run[run.size() - NamesNomRecordBytes], b);
    ++count;
  }
  return write();
}

// A record's value where the index keeps it: packed in a bounded index, whole in another.
template <typename T>
int KeepValue(UnitRecords& r, std::int32_t record, const T& value, bool changed) {
  constexpr bool bucket = IsBucket<T>;
  std::vector<std::int32_t>& known = bucket ? r.bucketKnown : r.overflowKnown;
  if (namesWork.keptBound > 0) {
    if constexpr (bucket)
      return KeepInBin(r, record, value, changed);
    else
      return Keep(r, r.packedOverflow, known, record, Pack(value), changed);
  }
  if constexpr (bucket)
    return Keep(r, r.buckets, known, record, value, changed);
  else
    return Keep(r, r.overflow, known, record, value, changed);
}

template <typename T>
bool KeptValue(const UnitRecords& r, std::int32_t record, T& value) {
  constexpr bool bucket = IsBucket<T>;
  const std::vector<std::int32_t>& known = bucket ? r.bucketKnown : r.overflowKnown;
  if (namesWork.keptBound > 0) {
    if constexpr (bucket) {
      return KeptInBin(r, record, value);
    } else {
      NamesPackedOverflow p;
      if (!Kept(r.packedOverflow, known, record, p)) return false;
      value = Unpack(p);
    }
    return true;
  }
  if constexpr (bucket)
    return Kept(r.buckets, known, record, value);
  else
    return Kept(r.overflow, known, record, value);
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

// Hands over the records of the changed places, in record order.
template <typename T>
int HandOverChanged(UnitRecords& r, const std::vector<T>& values,
                    const std::vector<std::int32_t>& known) {
  // Places alone, four bytes each: the list is as long as the places at a flush after a load,
  // and the bound does not count it.
  std::vector<std::uint32_t> changed;
  for (std::size_t i = 0; i < r.changedPlaces.size(); ++i)
    if (r.changedPlaces[i]) changed.push_back(static_cast<std::uint32_t>(i));
  std::sort(changed.begin(), changed.end(),
            [&](std::uint32_t a, std::uint32_t b) { return known[a] < known[b]; });
  std::size_t done = 0;
  const int result = HandOverInOrder(
      changed.size(), [&](std::size_t k) { return known[changed[k]]; },
      [&](std::size_t k) -> const T& { return values[changed[k]]; }, done);
  for (std::size_t k = 0; k < done; ++k) r.changedPlaces[changed[k]] = false;
  return result;
}

// Changes of any record of any index, or of what is kept of one: a search's answer holds as
// long as this stays as it was.
std::uint64_t changes = 0;

}  // namespace

std::uint64_t BucketChanges() { return changes; }

void BucketForget(int unit) {
  ++changes;
  if (UnitRecords* r = Records(unit)) *r = UnitRecords{};
  NamesFilterForget(unit);
}

int BucketSetBound(std::int32_t places) {
  UnitRecords* nom = Records(namesWork.nomUnit);
  UnitRecords* deb = Records(namesWork.debUnit);
  if (nom == nullptr || deb == nullptr || places < 0 || BucketWriteBack() != 0) return 1;
  ++changes;
  *nom = UnitRecords{};
  *deb = UnitRecords{};
  namesWork.keptBound = places;
  return 0;
}

bool BucketReadKept(std::int32_t record, NameBucket& bucket) {
  const UnitRecords* kept = Records(namesWork.nomUnit);
  return kept != nullptr && record >= NamesFirstBucket && KeptValue(*kept, record, bucket);
}

int BucketRead(std::int32_t record, NameBucket& bucket) {
  UnitRecords* kept = Records(namesWork.nomUnit);
  if (kept == nullptr || record < NamesFirstBucket) return 1;
  if (KeptValue(*kept, record, bucket)) return 0;
  std::vector<std::byte> bytes;
  std::int32_t first = 0, count = 0;
  if (ReadBlock(namesWork.nomUnit, record, BlockOf(kBucketBlock), NamesFirstBucket,
                NamesNomRecordBytes, bytes, first, count) != 0)
    return 1;
  for (std::int32_t r = first; r < first + count; ++r) {
    NameBucket read;
    if (KeptValue(*kept, r, read)) continue;
    const std::byte* b = &bytes[static_cast<std::size_t>(r - first) * NamesNomRecordBytes];
    for (int i = 0; i < NamesSlots; ++i) {
      read.key[i] = DaGetWord(&b[8 * i]);
      read.owner[i] = DaGetWord(&b[8 * i + 4]);
    }
    read.link = DaGetWord(&b[80]);
    if (KeepValue(*kept, r, read, false) != 0) return 1;
  }
  return KeptValue(*kept, record, bucket) ? 0 : 1;
}

int BucketWrite(std::int32_t record, const NameBucket& bucket) {
  UnitRecords* kept = Records(namesWork.nomUnit);
  if (kept == nullptr || record < NamesFirstBucket) return 1;
  ++changes;
  if (UnitRecords* overflow = Records(namesWork.debUnit)) ++overflow->generation;
  return KeepValue(*kept, record, bucket, true);
}

int OverflowRead(std::int32_t record, NameOverflow& entry) {
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr || record < 3) return 1;
  if (KeptValue(*kept, record, entry)) return 0;
  std::vector<std::byte> bytes;
  std::int32_t first = 0, count = 0;
  if (ReadBlock(namesWork.debUnit, record, BlockOf(kOverflowBlock), 3, NamesDebRecordBytes, bytes,
                first, count) != 0)
    return 1;
  for (std::int32_t r = first; r < first + count; ++r) {
    NameOverflow read;
    if (KeptValue(*kept, r, read)) continue;
    const std::byte* b = &bytes[static_cast<std::size_t>(r - first) * NamesDebRecordBytes];
    read.key = DaGetWord(b);
    read.owner = DaGetWord(b + 4);
    read.next = DaGetWord(b + 8);
    if (KeepValue(*kept, r, read, false) != 0) return 1;
  }
  return KeptValue(*kept, record, entry) ? 0 : 1;
}

int OverflowWrite(std::int32_t record, const NameOverflow& entry) {
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr || record < 3) return 1;
  ++changes;
  ++kept->generation;
  return KeepValue(*kept, record, entry, true);
}

int BucketChain(std::int32_t bucket, std::int32_t link, const std::vector<NameChainEntry>*& chain) {
  UnitRecords* kept = Records(namesWork.debUnit);
  if (kept == nullptr) return 1;
  const std::size_t place = namesWork.keptBound > 0 ? 0 : static_cast<std::size_t>(bucket);
  if (place >= kept->chains.size()) {
    kept->chains.resize(place + 1);
    kept->chainOf.resize(place + 1);
  }
  std::vector<NameChainEntry>& entries = kept->chains[place];
  chain = &entries;
  if (kept->chainOf[place] == std::pair{kept->generation, bucket}) return 0;
  kept->chainOf[place] = {0, bucket};
  entries.clear();
  std::int32_t r = link, steps = 0;
  while (r != 0) {
    NameOverflow e;
    if (OverflowRead(r, e) != 0 || e.next < 0) return 1;
    entries.push_back({r, e});
    r = e.next;
    if (NamesChainTooLong(++steps)) return 1;
  }
  kept->chainOf[place] = {kept->generation, bucket};
  return 0;
}

int BucketWriteBack() {
  UnitRecords* nom = Records(namesWork.nomUnit);
  UnitRecords* deb = Records(namesWork.debUnit);
  if (nom == nullptr || deb == nullptr) return 1;
  if (namesWork.keptBound > 0) {
    const int result = HandOverChangedBuckets(*nom);
    return HandOverChanged(*deb, deb->packedOverflow, deb->overflowKnown) != 0 ? 1 : result;
  }
  // In record order, so that the service's held records fill and leave in file order; a record
  // that cannot be handed over stays pending with the ones after it.
  auto handOver = [](UnitRecords& r, const auto& values) {
    std::sort(r.pending.begin(), r.pending.end());
    std::size_t done = 0;
    const int result = HandOverInOrder(
        r.pending.size(), [&](std::size_t k) { return r.pending[k]; },
        [&](std::size_t k) -> const auto& {
          return values[static_cast<std::size_t>(r.pending[k])];
        },
        done);
    for (std::size_t k = 0; k < done; ++k)
      r.pendingMark[static_cast<std::size_t>(r.pending[k])] = false;
    r.pending.erase(r.pending.begin(), r.pending.begin() + static_cast<std::ptrdiff_t>(done));
    return result;
  };
  const int result = handOver(*nom, nom->buckets);
  return handOver(*deb, deb->overflow) != 0 ? 1 : result;
}
