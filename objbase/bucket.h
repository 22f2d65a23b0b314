// Buckets of the name index: the hash and check value of a name, the working values of the
// current index, bucket and overflow records of NAME.NOM and NAME.NOM.DEB, the name texts in
// NAME.NOM.ZON, and the search, insertion, split and merge of the linear-hashing table.
// Works on the current index only (names.h selects it). Returns 0 or 1; never prints.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int NamesLength = 80;
constexpr int NamesSlots = 10;
constexpr int NamesFirstBucket = 4;
constexpr int NamesBaseBuckets = 20;
constexpr int NamesMaxTextWords = 20;
constexpr int NamesNomRecordBytes = 84;
constexpr int NamesDebRecordBytes = 12;
constexpr std::int32_t NamesPointerMask = (1 << 22) - 1;

// How an index hashes its names, as its format record says (a word of its own, 0 in the indexes
// made before the mixed hash). The additive hash sums the name's characters in groups of four,
// so that names differing only in a running number crowd into a few buckets and long overflow
// chains; every index made now mixes every character into every bit of the value. An index
// keeps the hash it was made with for good: its buckets are placed by it.
enum class NamesHashKind : std::int32_t { Additive = 0, Mixed = 1 };

// Working values of one index; the current one lives in namesWork.
struct NamesWork {
  int nomUnit = 0;  // 0: context free
  int debUnit = 0;
  int zonContext = 0;
  std::int32_t bucketCount = NamesBaseBuckets;
  std::int32_t primary = 0;
  std::int16_t level = 0;
  std::int32_t splitPointer = NamesFirstBucket;
  float loadFactor = 0.0f;
  std::int32_t freeHead = 3;
  std::int32_t overflowInUse = 0;
  std::int32_t highWater = 3;
  // The header values as last written, so that an unchanged header is not written again.
  std::array<std::int32_t, 7> written{};
  // Bucket places of an index bounded in memory, NamesBinBuckets to a bin (with
  // NamesOverflowPlacesOf(keptBound) overflow places); 0: every record met is kept.
  std::int32_t keptBound = 0;
  NamesHashKind hashKind = NamesHashKind::Mixed;
};

// The header values in the order of the written snapshot.
std::array<std::int32_t, 7> NamesHeaderValues();

extern NamesWork namesWork;

// The hash value of an entry's name, where known, travels with the entry, so that a search
// passes over an entry whose hash differs and a split places it without reading its text. It is
// never in the files: a record read from them knows none.
struct NameBucket {
  std::array<std::int32_t, NamesSlots> key{};
  std::array<std::int32_t, NamesSlots> owner{};
  std::int32_t link = 0;
  std::array<std::int32_t, NamesSlots> hash{};
  std::uint16_t hashKnown = 0;  // bit i: slot i

  void Set(int slot, std::int32_t key, std::int32_t owner, std::int32_t hash, bool known);
  void Clear(int slot) { Set(slot, 0, 0, 0, false); }
  // True when the slot's hash value is known.
  bool SlotHash(int slot, std::int32_t& hash) const;
};

struct NameOverflow {
  std::int32_t key = 0;
  std::int32_t owner = 0;
  std::int32_t next = 0;  // free record: minus the next free one
  std::int32_t hash = 0;
  bool hashKnown = false;
};

// A hash value reduced modulo the table size at NamesReducedLevels levels: it places an entry as
// the whole value does in a table of that many levels or fewer (ten million buckets), and it
// holds in three bytes. Hash values are never negative.
constexpr int NamesReducedLevels = 19;
constexpr std::int32_t NamesReducedHash(std::int32_t hash) {
  return hash % (NamesBaseBuckets << NamesReducedLevels);
}

// Buckets as a bounded index keeps them in memory: in bins of NamesBinBytes, each bucket with
// its used slots alone (12 bytes and 11 a slot, the entries' hash values reduced), where a place
// of every slot cost 116 bytes. A bucket of a large index has about six of its ten slots in use,
// so that about a third as many buckets again stay in memory, each of which saves a find a read;
// and a split still places the entries it knows without reading their texts. A bin holds
// the buckets of NamesBinBuckets consecutive records, those of a small index in full, and
// as many as it has room for of the records a whole turn of the bins later.
constexpr std::int64_t NamesBinBuckets = 4;
constexpr std::int64_t NamesBinEntryBytes = 12;
constexpr std::int64_t NamesBinSlotBytes = 11;
constexpr std::int64_t NamesBinBytes = 496;
static_assert(NamesBinBytes >=
              4 + NamesBinBuckets * (NamesBinEntryBytes + NamesSlots * NamesBinSlotBytes));
// Overflow records as a bounded index keeps them, one in each place, the hash value reduced.
struct NamesPackedOverflow {
  std::int32_t key = 0;
  std::int32_t owner = 0;
  std::int32_t next = 0;
  std::array<std::uint8_t, 3> hash{};
  bool hashKnown = false;
};

// A bounded index keeps one overflow place for every NamesBucketsPerOverflowPlace bucket
// places: a mixed hash leaves about one overflow record for every five buckets, and
// every byte an unused overflow place would take costs a bucket place, whose lack costs a find
// a read. Each bucket place with its share of the overflow places costs about NamesPlaceBytes.
constexpr std::int64_t NamesBucketsPerOverflowPlace = 2;
constexpr std::int64_t NamesOverflowPlacesOf(std::int64_t bucketPlaces) {
  return std::max<std::int64_t>(1, bucketPlaces / NamesBucketsPerOverflowPlace);
}
constexpr std::int64_t NamesBucketPlaceBytes = NamesBinBytes / NamesBinBuckets;
constexpr std::int64_t NamesOverflowPlaceBytes = sizeof(NamesPackedOverflow) + 4;
constexpr std::int64_t NamesPlaceBytes =
    NamesBucketPlaceBytes + NamesOverflowPlaceBytes / NamesBucketsPerOverflowPlace;

// Where a search found a name: in a bucket slot (1-10) or in an overflow record.
struct NameHit {
  std::int32_t hash = 0;   // of the name searched
  std::int32_t check = 0;  // its check value, 0 when the search did not need it
  std::int32_t owner = 0;  // 0: absent
  std::int32_t key = 0;
  std::int32_t bucket = 0;
  int slot = 0;
  std::int32_t record = 0;
  std::int32_t previous = 0;
  std::int32_t next = 0;
};

// The name without its trailing blanks.
std::string_view NamesTrim(std::string_view name);
std::int32_t NamesCheckSum(std::string_view trimmed);
std::int32_t NamesAdditiveHash(std::string_view trimmed);
std::int32_t NamesMixedHash(std::string_view trimmed);
// The hash value of the name in the current index, by the index's own hash.
std::int32_t NamesHashValue(std::string_view trimmed);
std::int32_t NamesHash(std::string_view trimmed);
void NamesLoadFactor();

// Forgets the records kept for a unit that is opened or closed.
void BucketForget(int unit);
// Bounds the records kept of the current index to places bucket places (0: every record met
// is kept); the records kept so far are handed over first and kept no more.
int BucketSetBound(std::int32_t places);
// Reads the bucket record where it is kept in memory, at no transfer; false when it is not.
bool BucketReadKept(std::int32_t record, NameBucket& bucket);
int BucketRead(std::int32_t record, NameBucket& bucket);
int BucketWrite(std::int32_t record, const NameBucket& bucket);
int OverflowRead(std::int32_t record, NameOverflow& entry);
int OverflowWrite(std::int32_t record, const NameOverflow& entry);
// The overflow chain of the bucket whose link is given, in chain order, as last walked.
struct NameChainEntry {
  std::int32_t record;
  NameOverflow entry;
};
int BucketChain(std::int32_t bucket, std::int32_t link, const std::vector<NameChainEntry>*& chain);
// A chain longer than every overflow record ever used loops.
inline bool NamesChainTooLong(std::int32_t steps) { return steps > namesWork.highWater; }
// Hands the bucket and overflow records changed since the last hand-over to the record file
// service; until then they live in this module alone.
int BucketWriteBack();
int NamesWriteHeaders();
// Writes the headers when their values changed since they were last written.
int NamesSyncHeaders();

// Text of a name record: 4 x words characters, blank-filled to 80.
int NamesReadText(std::int32_t pointer, std::int32_t owner, std::array<char, NamesLength>& text);
int NamesStoreText(std::string_view trimmed, std::int32_t owner, std::int32_t& pointer);
// True when the owner's text at pointer is the name, compared where its page is held.
bool NamesTextIs(std::int32_t pointer, std::int32_t owner, std::string_view trimmed);
int NamesFreeText(std::int32_t pointer, std::int32_t owner);

// The filter of the names given to the index of this NAME.NOM unit since it was created: it
// takes about bytes of memory; an index without one (opened from its files, or not started)
// proves no name absent.
void NamesFilterStart(int unit, std::int64_t bytes);
void NamesFilterForget(int unit);
void NamesFilterAdd(int unit, std::string_view trimmed);
// True only when the name was never given to the index since the filter started.
bool NamesFilterAbsent(int unit, std::string_view trimmed);

int BucketSearch(std::string_view trimmed, NameHit& hit);
// Counts the changes of the records of every index and of what is kept of them.
std::uint64_t BucketChanges();
// The answer of the last search, when it was of this name in the current index, found it
// absent, and no record has changed since: adding a name that a find has just missed then
// searches once, not twice.
bool BucketRecallAbsent(std::string_view trimmed, NameHit& hit);
int BucketInsert(std::int32_t bucket, std::int32_t key, std::int32_t owner, std::int32_t hash,
                 bool& overflowed);
int BucketSplit();
int BucketMerge();
// Gives an overflow record back to the free list.
int OverflowFree(std::int32_t record);
