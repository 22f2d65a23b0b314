#include "objbase/names.h"

#include "objbase/bucket.h"
#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxFileName = 76;
// The deepest level whose table size, 20 x 2^level buckets, still fits in 32 bits.
constexpr int kMaxLevel = 26;

struct NamesState {
  std::array<NamesWork, NamesMaxContexts> contexts;
  int current = 0;  // 1-5, 0 none
};

NamesState names;

void NamesSaveState() {
  if (names.current != 0) names.contexts[static_cast<std::size_t>(names.current - 1)] = namesWork;
}

int NamesSelect(int context) {
  // An open context's entry keeps its units even while its values live in namesWork.
  if (context < 1 || context > NamesMaxContexts ||
      names.contexts[static_cast<std::size_t>(context - 1)].nomUnit == 0)
    return 1;
  if (context == names.current) return 0;
  NamesSaveState();
  namesWork = names.contexts[static_cast<std::size_t>(context - 1)];
  names.current = context;
  return 0;
}

void PutI2(std::byte* at, std::int16_t w) {
  if (BaseSwapMode()) SwapI2(w);
  std::memcpy(at, &w, 2);
}

std::int16_t GetI2(const std::byte* at) {
  std::int16_t w;
  std::memcpy(&w, at, 2);
  if (BaseSwapMode()) SwapI2(w);
  return w;
}

// Record 3 of NAME.NOM: the table's geometry, then the hash the index was made with; an index
// with another geometry is refused. The indexes made before the hash was recorded have zeros
// where it is, which is the additive hash's number.
constexpr std::size_t kGeometryBytes = 16;
using FormatBytes = std::array<std::byte, kGeometryBytes + 4>;

FormatBytes FormatRecord(NamesHashKind kind) {
  FormatBytes f;
  DaPutWord(&f[0], 20);
  PutI2(&f[4], 10);
  PutI2(&f[6], 80);
  PutI2(&f[8], 4);
  DaPutWord(&f[10], 1024);
  PutI2(&f[14], 40);
  DaPutWord(&f[kGeometryBytes], static_cast<std::int32_t>(kind));
  return f;
}

NamesFormat FormatOf(const FormatBytes& f, NamesHashKind& kind) {
  const FormatBytes known = FormatRecord(NamesHashKind::Additive);
  if (!std::equal(f.begin(), f.begin() + kGeometryBytes, known.begin()))
    return NamesFormat::Damaged;
  const std::int32_t hash = DaGetWord(&f[kGeometryBytes]);
  if (hash != static_cast<std::int32_t>(NamesHashKind::Additive) &&
      hash != static_cast<std::int32_t>(NamesHashKind::Mixed))
    return NamesFormat::UnknownHash;
  kind = static_cast<NamesHashKind>(hash);
  return NamesFormat::Known;
}

// The header's level, split pointer and bucket count agree with each other as linear hashing
// leaves them, and the buckets and overflow records lie inside the files: a damaged header
// must neither send the index past the ends of its files nor divide by a table of no buckets.
// Sums are taken in 64 bits, so that no stored value can overflow them.
bool HeaderFits(std::int64_t nomRecords, std::int64_t debRecords) {
  const NamesWork& w = namesWork;
  if (w.level < 0 || w.level > kMaxLevel) return false;
  const std::int64_t sp = w.splitPointer, count = w.bucketCount;
  std::int64_t expected = 0;
  if (sp == NamesFirstBucket) {
    expected = std::int64_t{NamesBaseBuckets} << w.level;
  } else {
    if (w.level == 0) return false;
    const std::int64_t half = std::int64_t{NamesBaseBuckets} << (w.level - 1);
    if (sp < NamesFirstBucket || sp >= NamesFirstBucket + half) return false;
    expected = half + sp - NamesFirstBucket;
  }
  if (count != expected || count + NamesFirstBucket - 1 > nomRecords) return false;
  if (w.primary < 0 || w.primary > count * NamesSlots) return false;
  const std::int64_t overflow = std::max<std::int64_t>(debRecords, 2);
  return w.highWater >= 3 && w.highWater <= overflow + 1 && w.freeHead >= 3 &&
         w.freeHead <= w.highWater && w.overflowInUse >= 0 &&
         w.overflowInUse <= std::int64_t{w.highWater} - 3;
}

// Takes the first free context; the working values start from scratch.
int TakeContext(int& context) {
  context = 0;
  NamesSaveState();
  for (int c = 1; c <= NamesMaxContexts; ++c)
    if (names.contexts[static_cast<std::size_t>(c - 1)].nomUnit == 0) {
      context = c;
      break;
    }
  if (context == 0) return 1;
  names.current = 0;
  namesWork = NamesWork{};
  return 0;
}

void ReleaseUnits() {
  BucketForget(namesWork.nomUnit);
  BucketForget(namesWork.debUnit);
  if (namesWork.nomUnit != 0) DaClose(namesWork.nomUnit, false);
  if (namesWork.debUnit != 0) DaClose(namesWork.debUnit, false);
  if (namesWork.zonContext != 0) PageFileClose(namesWork.zonContext);
  namesWork = NamesWork{};
}

int OpenUnit(const std::string& name, int recordLength, DaOpenStatus status, int& unit) {
  FreeUnit(unit);
  if (unit == 0) return 1;
  BucketForget(unit);
  if (DaOpen(unit, name, IntValue(recordLength), status) != 0) {
    unit = 0;
    return 1;
  }
  return 0;
}

int Finish(int context) {
  NamesLoadFactor();
  names.current = context;
  NamesSaveState();
  return 0;
}

int CreateFiles(const std::string& nom) {
  if (OpenUnit(nom, NamesNomRecordBytes, DaOpenStatus::New, namesWork.nomUnit) != 0 ||
      OpenUnit(nom + ".DEB", NamesDebRecordBytes, DaOpenStatus::New, namesWork.debUnit) != 0)
    return 1;
  bool exists = true;
  if (DaInquireName(nom + ".ZON", exists) != 0 || exists) return 1;
  if (PageFileOpen(nom + ".ZON", namesWork.zonContext) != 0) return 1;
  namesWork.bucketCount = NamesBaseBuckets;
  namesWork.primary = 0;
  namesWork.level = 0;
  namesWork.splitPointer = NamesFirstBucket;
  namesWork.freeHead = 3;
  namesWork.overflowInUse = 0;
  namesWork.highWater = 3;
  std::array<std::byte, 4> r2;
  DaPutWord(&r2[0], 20);
  if (NamesWriteHeaders() != 0 || DaWrite(namesWork.nomUnit, 2, r2) != 0 ||
      DaWrite(namesWork.nomUnit, 3, FormatRecord(namesWork.hashKind)) != 0)
    return 1;
  const NameBucket empty;
  for (std::int32_t b = NamesFirstBucket; b < NamesFirstBucket + NamesBaseBuckets; ++b)
    if (BucketWrite(b, empty) != 0) return 1;
  return 0;
}

int OpenFiles(const std::string& nom) {
  if (OpenUnit(nom, NamesNomRecordBytes, DaOpenStatus::Old, namesWork.nomUnit) != 0 ||
      OpenUnit(nom + ".DEB", NamesDebRecordBytes, DaOpenStatus::Old, namesWork.debUnit) != 0 ||
      PageFileOpen(nom + ".ZON", namesWork.zonContext, true) != 0)
    return 1;
  std::array<std::byte, 14> h;
  FormatBytes f;
  if (DaRead(namesWork.nomUnit, 1, h) != 0 || DaRead(namesWork.nomUnit, 3, f) != 0) return 1;
  if (FormatOf(f, namesWork.hashKind) != NamesFormat::Known) return 1;
  namesWork.bucketCount = DaGetWord(&h[0]);
  namesWork.primary = DaGetWord(&h[4]);
  namesWork.level = GetI2(&h[8]);
  namesWork.splitPointer = DaGetWord(&h[10]);
  int status = 0;
  if (DaRead3(namesWork.debUnit, 1, status, namesWork.freeHead, namesWork.overflowInUse,
              namesWork.highWater) != 0)
    return 1;
  if (!HeaderFits(DaRecordCount(namesWork.nomUnit), DaRecordCount(namesWork.debUnit))) return 1;
  return NamesWriteHeaders();
}

}  // namespace

void NamesInit() {
  names = NamesState{};
  namesWork = NamesWork{};
}

int NamesPeekFormat(std::string_view fileName, NamesFormat& format) {
  format = NamesFormat::Damaged;
  int unit = 0;
  FreeUnit(unit);
  if (unit == 0 || DaOpen(unit, NamesTrim(fileName), NamesNomRecordBytes, DaOpenStatus::Old) != 0)
    return 1;
  FormatBytes f;
  const int read = DaRead(unit, 3, f);
  const int closed = DaClose(unit, false);
  if (read == DaEndOfFile) return closed != 0 ? 1 : 0;
  if (read != 0 || closed != 0) return 1;
  NamesHashKind kind{};
  format = FormatOf(f, kind);
  return 0;
}

int NamesOpen(std::string_view fileName, int& context) {
  std::string nom(NamesTrim(fileName));
  bool exists = false;
  if (nom.empty() || DaInquireName(nom, exists) != 0 || !exists) {
    context = 0;
    return 1;
  }
  if (nom.size() > kMaxFileName || TakeContext(context) != 0) {
    context = 0;
    return 1;
  }
  if (OpenFiles(nom) != 0) {
    ReleaseUnits();
    context = 0;
    return 1;
  }
  return Finish(context);
}

int NamesCreate(std::string_view fileName, int& context) {
  std::string nom(NamesTrim(fileName));
  if (nom.empty() || nom.size() > kMaxFileName || TakeContext(context) != 0) {
    context = 0;
    return 1;
  }
  if (CreateFiles(nom) != 0) {
    ReleaseUnits();
    context = 0;
    return 1;
  }
  return Finish(context);
}

int NamesFlush() {
  if (names.current == 0 || namesWork.nomUnit == 0) return 1;
  if (BucketWriteBack() != 0 || NamesWriteHeaders() != 0) return 1;
  return PageFileFlush(namesWork.zonContext);
}

int NamesSync(const int& context) {
  if (NamesSelect(context) != 0) return 1;
  const int result = BucketWriteBack();
  return NamesSyncHeaders() != 0 ? 1 : result;
}

int NamesFiles(const int& context, int& nomUnit, int& debUnit, int& zonContext) {
  if (NamesSelect(context) != 0) return 1;
  nomUnit = namesWork.nomUnit;
  debUnit = namesWork.debUnit;
  zonContext = namesWork.zonContext;
  // Whoever asks for the files reads them: they hold every change first.
  return BucketWriteBack();
}

int NamesClose(const int& context) {
  if (NamesSelect(context) != 0) return 1;
  int result = BucketWriteBack() != 0 || NamesWriteHeaders() != 0 ? 1 : 0;
  BucketForget(namesWork.nomUnit);
  BucketForget(namesWork.debUnit);
  if (DaClose(namesWork.nomUnit, false) != 0) result = 1;
  if (DaClose(namesWork.debUnit, false) != 0) result = 1;
  int zon = namesWork.zonContext;
  namesWork = NamesWork{};
  names.contexts[static_cast<std::size_t>(context - 1)] = NamesWork{};
  names.current = 0;
  if (PageFileClose(zon) != 0) result = 1;
  return result;
}

int NamesAdd(const int& context, std::string_view name, const std::int32_t& owner,
             std::int32_t& pointer, std::int16_t& status) {
  status = 0;
  pointer = 0;
  if (NamesSelect(context) != 0) return 1;
  std::string_view trimmed = NamesTrim(name);
  if (trimmed.empty() || trimmed.size() > NamesLength || owner < 3) return 1;
  NameHit hit;
  if (!BucketRecallAbsent(trimmed, hit) && BucketSearch(trimmed, hit) != 0) return 1;
  if (hit.owner != 0) return 0;
  // Before anything of it reaches the files: a name only half added must still be searched.
  NamesFilterAdd(namesWork.nomUnit, trimmed);
  if (NamesStoreText(trimmed, owner, pointer) != 0) return 1;
  if (pointer > NamesPointerMask) {
    // The key keeps 22 bits of the page: a larger one would point at another text.
    NamesFreeText(pointer, owner);
    pointer = 0;
    return 1;
  }
  std::int32_t key = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(hit.check != 0 ? hit.check : NamesCheckSum(trimmed)) << 22) |
      static_cast<std::uint32_t>(pointer));
  status = 1;
  bool overflowed = false;
  if (BucketInsert(hit.bucket, key, owner, hit.hash, overflowed) != 0) return 1;
  if (overflowed && namesWork.loadFactor > 50.0f) return BucketSplit();
  return 0;
}

int NamesFind(const int& context, std::string_view name, std::int32_t& pointer, std::int32_t& owner,
              std::int32_t& bucket) {
  pointer = 0;
  owner = 0;
  bucket = 0;
  if (NamesSelect(context) != 0) return 1;
  std::string_view trimmed = NamesTrim(name);
  NameHit hit;
  if (BucketSearch(trimmed, hit) != 0) return 1;
  owner = hit.owner;
  bucket = hit.bucket;
  pointer = hit.key & NamesPointerMask;
  return 0;
}

int NamesDelete(const int& context, std::string_view name, std::int16_t& status) {
  status = 0;
  if (NamesSelect(context) != 0) return 1;
  std::string_view trimmed = NamesTrim(name);
  NameHit hit;
  if (BucketSearch(trimmed, hit) != 0) return 1;
  if (hit.owner == 0) return 0;
  status = 1;
  bool mayMerge = false;
  if (hit.slot != 0) {
    NameBucket b;
    if (BucketRead(hit.bucket, b) != 0) return 1;
    b.Clear(hit.slot - 1);
    if (BucketWrite(hit.bucket, b) != 0) return 1;
    --namesWork.primary;
    NamesLoadFactor();
    mayMerge = true;
  } else {
    if (hit.previous == 0) {
      NameBucket b;
      if (BucketRead(hit.bucket, b) != 0) return 1;
      b.link = hit.next;
      if (BucketWrite(hit.bucket, b) != 0) return 1;
      mayMerge = true;
    } else {
      NameOverflow e;
      if (OverflowRead(hit.previous, e) != 0) return 1;
      e.next = hit.next;
      if (OverflowWrite(hit.previous, e) != 0) return 1;
    }
    if (OverflowFree(hit.record) != 0) return 1;
  }
  if (mayMerge && namesWork.loadFactor < 50.0f && BucketMerge() != 0) return 1;
  return NamesFreeText(hit.key & NamesPointerMask, hit.owner);
}

int NamesGet(const int& context, const std::int32_t& pointer, const std::int32_t& owner,
             char* text) {
  if (NamesSelect(context) != 0) return 1;
  std::array<char, NamesLength> t;
  if (NamesReadText(pointer, owner, t) != 0) return 1;
  std::memcpy(text, t.data(), t.size());
  return 0;
}
