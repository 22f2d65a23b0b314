#include "objbase/base.h"

#include "objbase/bucket.h"
#include "objbase/check.h"
#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "objbase/dir.h"
#include "objbase/names.h"
#include "objbase/page.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "objbase/recfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kSwapThreshold = 32000;
constexpr std::int32_t kPlausiblePage = 1 << 24;

struct BaseEntry {
  KernelState state;
};

struct BaseTable {
  std::array<BaseEntry, BaseTableSize> entries;
  BaseOpenCondition lastOpen = BaseOpenCondition::Clean;  // what the last open found
};

BaseTable table;

// The six files in the order the journal numbers them.
constexpr const char* kSuffixes[] = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"};
constexpr const char* kJournalSuffix = ".JNL";
constexpr const char* kMappedSuffix = ".JNM";  // the journal's mapped file
// Made before any other file of a create and removed once they are all on the disk: the
// files beside it are an unfinished create, which the next create of the name replaces and
// which no open takes for a base.
constexpr const char* kNewSuffix = ".NEW";

std::vector<std::string> FileNames(const std::string& name) {
  std::vector<std::string> names;
  for (const char* suffix : kSuffixes) names.push_back(name + suffix);
  return names;
}

// The units of the six files, in the journal's order; 0 for a file not open.
std::array<int, 6> Units() {
  int nom = 0, deb = 0, zon = 0;
  if (kernel.namesContext != 0) NamesFiles(kernel.namesContext, nom, deb, zon);
  return {kernel.dirUnit > 0 ? kernel.dirUnit : 0,
          nom,
          deb,
          PageFileUnit(zon),
          PageFileUnit(kernel.datContext),
          PageFileUnit(kernel.relContext)};
}

// The record lengths of the six files, in the journal's order, for a NAME.DIR of nw words.
std::array<int, 6> RecordLengths(int nw) {
  constexpr int page = PageWords * 4;
  return {4 * nw, NamesNomRecordBytes, NamesDebRecordBytes, page, page, page};
}

// Removes every file a create may have made, and the mark last when asked.
int RemoveSet(const std::string& name, bool mark) {
  int result = 0;
  for (const char* suffix : kSuffixes)
    if (DaRemove(name + suffix) != 0) result = 1;
  for (const char* suffix : {kJournalSuffix, kMappedSuffix})
    if (DaRemove(name + suffix) != 0) result = 1;
  if (mark && DaRemove(name + kNewSuffix) != 0) result = 1;
  return result;
}

// Marks the name as being created, holding the mark's lock in mark: a leftover mark (a create
// that ended before it was done) is taken over and its files removed. A base without the mark
// is never touched, even one that lacks some of its files.
int TakeCreateMark(const std::string& name, bool kept, int& mark) {
  const std::string marker = name + kNewSuffix;
  bool exists = false;
  if (DaInquireName(marker, exists) != 0) return 1;
  if (!exists) {
    for (const char* suffix : kSuffixes)
      if (DaInquireName(name + suffix, exists) != 0 || exists) return 1;
    if (int err = DaCreateEmpty(marker)) {
      if (err == EEXIST) table.lastOpen = BaseOpenCondition::InUse;
      return 1;
    }
  }
  if (int err = DaLock(marker, mark)) {
    if (err == EWOULDBLOCK || err == ENOENT) table.lastOpen = BaseOpenCondition::InUse;
    return 1;
  }
  if (exists && RemoveSet(name, false) != 0) return 1;
  // The mark is on the disk before any file it covers.
  return kept ? DaSyncDirectory(marker) : 0;
}

using Identity = std::array<std::byte, 8>;

// Where each file keeps the base's identity, in the journal's order: bytes of its first record
// that its layout leaves unused. NAME.NOM.DEB's first record has none to spare.
constexpr std::array<std::int64_t, 6> kIdentityAt = {40, 76, -1, 88, 88, 88};
// The first bytes of each file that a replay shows before it writes: every place above.
constexpr std::size_t kIdentityBytes = 96;
constexpr std::int64_t kOpenFlagAt = 24;  // NAME.DIR's open flag, 0 once closed cleanly

bool NoIdentity(const Identity& id) { return id == Identity{}; }

// What the journal's operations carry: never 0, which a journal of a base without identity has.
std::uint32_t Folded(const Identity& id) {
  std::uint32_t a, b;
  std::memcpy(&a, id.data(), 4);
  std::memcpy(&b, id.data() + 4, 4);
  return a ^ b;
}

Identity NewIdentity() {
  std::random_device random;
  Identity id;
  do {
    for (std::size_t i = 0; i < id.size(); i += 4) {
      const std::uint32_t w = random();
      std::memcpy(id.data() + i, &w, 4);
    }
  } while (Folded(id) == 0);
  return id;
}

// Bytes of a closed file, read without opening it as a file of the base; zeros past its end.
int PeekBytes(const std::string& file, std::int64_t at, std::span<std::byte> out) {
  std::fill(out.begin(), out.end(), std::byte{0});
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    DaSetLastError(DaError{errno, file, {}});
    return 1;
  }
  for (std::size_t got = 0; got < out.size();) {
    ssize_t n = pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(at) + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      DaSetLastError(DaError{errno, file, {}});
      close(fd);
      return 1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return 0;
}

// The identity the files of the base share, taken as kernel.identity; a file of another
// refuses the base, named. strict: a file without identity does not belong either (so when
// NAME.DIR was closed cleanly, and after a replay); otherwise it may be one that a close
// giving the base its identity did not reach. checked: the journal must carry the identity.
int CheckIdentity(const std::string& name, bool strict, bool& checked) {
  std::array<Identity, 6> ids{};
  for (std::size_t file = 0; file < ids.size(); ++file)
    if (kIdentityAt[file] >= 0 &&
        PeekBytes(name + kSuffixes[file], kIdentityAt[file], ids[file]) != 0)
      return 1;
  // The one most files hold, NAME.DIR's when as many hold another.
  Identity shared{};
  int most = 0;
  for (std::size_t file = 0; file < ids.size(); ++file) {
    if (kIdentityAt[file] < 0 || (!strict && NoIdentity(ids[file]))) continue;
    int count = 0;
    for (std::size_t other = 0; other < ids.size(); ++other)
      if (kIdentityAt[other] >= 0 && ids[other] == ids[file]) ++count;
    if (count > most) {
      most = count;
      shared = ids[file];
    }
  }
  for (std::size_t file = 0; file < ids.size(); ++file)
    if (kIdentityAt[file] >= 0 && ids[file] != shared && (strict || !NoIdentity(ids[file]))) {
      DaSetLastError(DaError{0, name + kSuffixes[file], DaNotOurs});
      table.lastOpen = BaseOpenCondition::Untrusted;
      return 1;
    }
  checked = strict || !NoIdentity(shared);
  kernel.identity = shared;
  return 0;
}

// The base's identity into the first record of each file that keeps it.
int WriteIdentity() {
  const std::array<int, 6> units = Units();
  const std::array<int, 6> lengths = RecordLengths(kernel.nw);
  std::vector<std::byte> record;
  for (std::size_t file = 0; file < units.size(); ++file) {
    if (kIdentityAt[file] < 0) continue;
    record.resize(static_cast<std::size_t>(lengths[file]));
    if (units[file] <= 0 || DaRead(units[file], 1, record) != 0) return 1;
    std::memcpy(record.data() + kIdentityAt[file], kernel.identity.data(), kernel.identity.size());
    if (DaWrite(units[file], 1, record) != 0) return 1;
  }
  return 0;
}

// NAME.NOM.DEB has no byte that its layout leaves unused (its record 2 is never written): NAME.NOM
// keeps, in unused bytes of its first record, a sum of NAME.NOM.DEB's content as the clean close
// left it, which the next open checks. 0: none (a base closed before there was one).
constexpr std::int64_t kOverflowSumAt = 68;
constexpr std::int64_t kOverflowRecord = 12;

// The sum of a file's bytes in order, record 2 left out, eight bytes a step.
class ContentSum {
 public:
  // bytes, the file's from offset at on.
  void Add(std::int64_t at, std::span<const std::byte> bytes) {
    // Record 2 is left out: no process writes it, and a file may end before it.
    const std::int64_t skipFrom = kOverflowRecord, skipTo = 2 * kOverflowRecord;
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (at < skipTo && at + n > skipFrom) {
      const std::int64_t cutFrom = std::max(skipFrom, at), cutTo = std::min(skipTo, at + n);
      Take(bytes.first(static_cast<std::size_t>(cutFrom - at)));
      Add(cutTo, bytes.subspan(static_cast<std::size_t>(cutTo - at)));
      return;
    }
    Take(bytes);
  }
  std::uint64_t Value() const {
    std::uint64_t h = h_;
    for (std::size_t k = 0; k < pending_; ++k)
      h = (h ^ static_cast<std::uint64_t>(word_[k])) * kPrime;
    h = (h ^ length_) * kPrime;
    return h == 0 ? 1 : h;
  }

 private:
  static constexpr std::uint64_t kPrime = 1099511628211ull;
  void Take(std::span<const std::byte> bytes) {
    length_ += bytes.size();
    std::size_t i = 0;
    while (pending_ > 0 && i < bytes.size()) Push(bytes[i++]);
    for (; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, bytes.data() + i, 8);
      h_ = (h_ ^ w) * kPrime;
    }
    while (i < bytes.size()) Push(bytes[i++]);
  }
  void Push(std::byte b) {
    word_[pending_++] = b;
    if (pending_ < 8) return;
    std::uint64_t w;
    std::memcpy(&w, word_.data(), 8);
    h_ = (h_ ^ w) * kPrime;
    pending_ = 0;
  }
  std::uint64_t h_ = 14695981039346656037ull;
  std::uint64_t length_ = 0;
  std::array<std::byte, 8> word_{};
  std::size_t pending_ = 0;
};

// The sum of NAME.NOM.DEB as the base holds it now, into NAME.NOM.
int WriteOverflowSum(int nomUnit, int debUnit) {
  ContentSum sum;
  const std::int64_t records = DaRecordCount(debUnit);
  constexpr std::int32_t kStep = 1 << 16;
  std::vector<std::byte> bytes;
  for (std::int64_t first = 1; first <= records; first += kStep) {
    const auto count =
        static_cast<std::int32_t>(std::min<std::int64_t>(kStep, records - first + 1));
    bytes.resize(static_cast<std::size_t>(count * kOverflowRecord));
    if (DaReadRecords(debUnit, static_cast<std::int32_t>(first), count, bytes) != 0) return 1;
    sum.Add((first - 1) * kOverflowRecord, bytes);
  }
  std::array<std::byte, 84> record;
  if (DaRead(nomUnit, 1, record) != 0) return 1;
  const std::uint64_t value = sum.Value();
  std::memcpy(record.data() + kOverflowSumAt, &value, sizeof value);
  return DaWrite(nomUnit, 1, record) != 0 ? 1 : 0;
}

// Whether the NAME.NOM.DEB of a base closed cleanly is the one its close left (matches), read
// before anything changes.
int CheckOverflowSum(const std::string& name, bool& matches) {
  matches = true;
  std::array<std::byte, 8> kept;
  if (PeekBytes(name + ".NOM", kOverflowSumAt, kept) != 0) return 1;
  std::uint64_t want;
  std::memcpy(&want, kept.data(), sizeof want);
  if (want == 0) return 0;
  const std::string deb = name + ".NOM.DEB";
  const int fd = open(deb.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    DaSetLastError(DaError{errno, deb, {}});
    return 1;
  }
  // Read a step at a time, into no more room than the file takes.
  struct stat st;
  if (fstat(fd, &st) != 0) {
    DaSetLastError(DaError{errno, deb, {}});
    close(fd);
    return 1;
  }
  ContentSum sum;
  std::vector<std::byte> bytes(
      static_cast<std::size_t>(std::clamp<off_t>(st.st_size, 1, off_t{1} << 20)));
  std::int64_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      DaSetLastError(DaError{errno, deb, {}});
      close(fd);
      return 1;
    }
    if (n == 0) break;
    sum.Add(at, std::span<const std::byte>(bytes.data(), static_cast<std::size_t>(n)));
    at += n;
  }
  close(fd);
  matches = sum.Value() == want;
  return 0;
}

// The first bytes of each file as an open found them (every byte an open, and the close of a
// base it refuses, write), kept while the open checks a base's names before it trusts its
// NAME.NOM.DEB: a refusal puts them back, and the files are left as they were found.
struct FoundHeads {
  std::string name;
  std::array<std::vector<std::byte>, 6> heads;
};
std::optional<FoundHeads> foundHeads;

int TakeFoundHeads(const std::string& name, int nw) {
  const std::array<int, 6> lengths = RecordLengths(nw);
  FoundHeads found{name, {}};
  for (std::size_t file = 0; file < lengths.size(); ++file) {
    // NAME.DIR's header and record 2, NAME.NOM's header record, each page file's first page.
    found.heads[file].resize(static_cast<std::size_t>(lengths[file]) * (file == 0 ? 2 : 1));
    if (PeekBytes(name + kSuffixes[file], 0, found.heads[file]) != 0) return 1;
  }
  foundHeads = std::move(found);
  return 0;
}

void PutBackFoundHeads() {
  if (!foundHeads) return;
  for (std::size_t file = 0; file < foundHeads->heads.size(); ++file) {
    const std::string path = foundHeads->name + kSuffixes[file];
    const std::vector<std::byte>& head = foundHeads->heads[file];
    struct stat st;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Never past the file's end: bytes read past it were zeros, not the file's.
    const std::size_t n =
        fstat(fd, &st) == 0
            ? std::min<std::size_t>(head.size(), static_cast<std::size_t>(st.st_size))
            : 0;
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = pwrite(fd, head.data() + done, n - done, static_cast<off_t>(done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    close(fd);
  }
  foundHeads.reset();
}

// Starts the journal of a kept base once its files are open.
int StartJournal(const std::string& name) {
  const std::array<int, 6> units = Units();
  if (DaJournalStart(name + kJournalSuffix, name + kMappedSuffix, Folded(kernel.identity)) != 0)
    return 1;
  for (int file = 0; file < 6; ++file)
    if (DaJournalEnrol(units[file], file, file >= 3 ? PageFileHeldPages : BaseHeldRecords) != 0)
      return 1;
  return 0;
}

// What a work base holds in memory: by default as much as a kept base. Within a bound of
// bytes: three quarters on the name index (a sixteenth of the bound on the filter of the names
// given since the base was created, the rest on places of buckets and their overflow records),
// since a loading run inserts names at random across the whole index and every place it lacks
// costs a read and a write; a twelfth on the pages of its three page files, a thirty-second on
// the held records of its three record files (the bounded name index keeps its own, and
// NAME.DIR alone uses its third), a forty-eighth on NAME.DIR's blocks and a sixteenth on class
// links (a record's class links take 8 bytes where a kept block takes 4 NW bytes a record, and a
// class walk past them reads NAME.DIR through once per class); a bound of a few pages takes a
// little more. The pages of the name texts also take what the name index's places leave unused
// (ShareNameIndex).
struct HeldShares {
  int pages = 0;                  // per page file; 0: as PageFileHoldPages says
  int records = BaseHeldRecords;  // per record file
  std::int32_t names = 0;         // NamesWork::keptBound
  std::int64_t nameBytes = 0;     // the names' places take this at most
  std::int64_t nameFilter = 0;    // bytes; 0: none
  int blocks = DirKeptBlocks;
  std::int32_t links = 0;
};

HeldShares SharesOf(std::int64_t bytes, int nw) {
  HeldShares shares;
  if (bytes <= 0) return shares;
  // A held page or record costs about a hundred bytes beyond its own.
  auto within = [](std::int64_t n, std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::clamp(n, low, high));
  };
  shares.nameFilter = bytes / 16;
  shares.nameBytes = bytes * 3 / 4 - shares.nameFilter;
  shares.names = within(shares.nameBytes / NamesPlaceBytes, 64, INT32_MAX / 16);
  shares.pages = within(bytes / 12 / 3 / (4096 + 100), 16, PageFileHeldPages);
  shares.records = within(bytes / 32 / 3 / (4 * nw + 100), 64, BaseHeldRecords);
  shares.blocks = within(bytes / 48 / (4 * DirBlockRecords * nw), 4, DirKeptBlocks);
  shares.links = within(bytes / 16 / 8, 1024, INT32_MAX);
  return shares;
}

// A work base holds the records of NAME.DIR, NAME.NOM and NAME.NOM.DEB as it holds pages. A
// bounded name index keeps its own records and hands one over only to let it go: the service
// holding them as well would only add a copy and a table to every hand-over.
int HoldRecords(const HeldShares& shares) {
  const std::array<int, 6> units = Units();
  for (int file = 0; file < 6; ++file) {
    int held = file < 3 ? shares.records : shares.pages;
    if ((file == 1 || file == 2) && shares.names > 0) held = 0;
    if (held > 0 && DaSetHeld(units[file], held) != 0) return 1;
  }
  return 0;
}

// A bounded name index takes places for its buckets and overflow records as it grows; until it
// needs them, the bytes of its share hold pages of its texts, which a search reads for every
// name it finds. Planned for twice the records the index has, and planned again once it has
// them, so that the places and the pages together stay within the share.
int ShareNameIndex() {
  const std::int64_t bound = namesWork.keptBound;
  kernel.bucketsPlanned =
      std::min<std::int64_t>(2 * (std::int64_t{namesWork.bucketCount} + NamesFirstBucket), bound);
  kernel.overflowPlanned =
      std::min<std::int64_t>(2 * std::int64_t{namesWork.highWater}, NamesOverflowPlacesOf(bound));
  const std::int64_t used = kernel.bucketsPlanned * NamesBucketPlaceBytes +
                            kernel.overflowPlanned * NamesOverflowPlaceBytes;
  const std::int64_t spare = std::max<std::int64_t>(0, kernel.nameBytes - used);
  const int pages = static_cast<int>(
      std::min<std::int64_t>(kernel.pagesHeld + spare / (4096 + 100), PageFileHeldPages));
  if (pages == kernel.textPagesHeld) return 0;
  kernel.textPagesHeld = pages;
  int nom = 0, deb = 0, zon = 0;
  if (NamesFiles(kernel.namesContext, nom, deb, zon) != 0) return 1;
  return DaSetHeld(PageFileUnit(zon), pages) != 0 ? 1 : 0;
}

bool NameIndexOutgrewItsPlan() {
  return (namesWork.bucketCount + NamesFirstBucket >= kernel.bucketsPlanned &&
          kernel.bucketsPlanned < namesWork.keptBound) ||
         (namesWork.highWater >= kernel.overflowPlanned &&
          kernel.overflowPlanned < NamesOverflowPlacesOf(namesWork.keptBound));
}

int FlushRecords() {
  const std::array<int, 6> units = Units();
  int result = 0;
  for (int file = 0; file < 3; ++file)
    if (units[file] != 0 && DaFlush(units[file]) != 0) result = 1;
  return result;
}

std::array<char, BaseNameLength> BlankName() {
  std::array<char, BaseNameLength> n;
  n.fill(' ');
  return n;
}

BaseEntry& Entry(int base) { return table.entries[static_cast<std::size_t>(base - 1)]; }

bool EntryFree(int base) { return Entry(base).state.name == BlankName(); }

void BaseSaveState() {
  if (kernelCurrent != 0) Entry(kernelCurrent).state = kernel;
}

int ReloadBuffers() {
  if (kernel.blockPosition != 0) {
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, kernel.classStart, 1, kernel.blockPosition,
                       ClassBlockWords, read, kernelBuffers.classBlock.data()) != 0)
      return 1;
    kernel.blockWords = read;
  }
  RelationCursor& rc = kernel.relCursor;
  if (rc.object != 0) {
    std::int32_t read = 0;
    if (PageFileReadAt(kernel.relContext, rc.start, rc.object, rc.chunkPosition, RelChunkWords,
                       read, kernelBuffers.relChunk.data()) != 0) {
      rc = RelationCursor{};
      return 1;
    }
    rc.chunkWords = read;
  }
  return 0;
}

int BaseRestoreState(int base) {
  kernelCurrent = base;
  kernel = Entry(base).state;
  BaseSetSwapMode(kernel.swap);
  return ReloadBuffers();
}

void BaseInitState() {
  int b = kernelCurrent;
  kernel.firstSlot = (b - 1) * DirSlotCount + 1;
  kernel.lastSlot = b * DirSlotCount;
  DirClearSlots();
  kernel.blockPosition = 0;
  kernel.blockWords = 0;
  kernel.classCursor = ClassCursor{};
  kernel.childCursor = ChildCursor{};
  kernel.relCursor = RelationCursor{};
  kernel.reuse = true;
}

int ClassTableRead(std::int32_t start) {
  std::array<std::int32_t, 2> head{};
  std::int32_t read = 0;
  if (PageFileReadAt(kernel.relContext, start, 1, 1, 2, read, head.data()) != 0 || read != 2)
    return 1;
  if (PageFileReadAt(kernel.relContext, start, 1, 3, ClassBlockWords, read,
                     kernelBuffers.classBlock.data()) != 0)
    return 1;
  kernel.classStart = start;
  kernel.classCount = head[0];
  kernel.classLength = head[1];
  kernel.blockPosition = 3;
  kernel.blockWords = read;
  return 0;
}

// replayed: the journal wrote the files, and with them the table's start page in the same
// operation as the table; a start that does not hold it is not looked for elsewhere.
int ClassTableInit(bool replayed) {
  std::int32_t words[3];
  if (RecFileGetUserWords(kernel.dirUnit, words) != 0) return 1;
  std::int32_t start = words[0];
  if (start != 0) {
    if (ClassTableRead(start) == 0) return 0;
    if (replayed) return 1;
    if (PageFileFindStart(kernel.relContext, 1, start) != 0) return 1;
    if (start != 0) {
      if (BaseSetClassStart(start) != 0) return 1;
      return ClassTableRead(start);
    }
  }
  const std::array<std::int32_t, 2> empty{0, 2};
  if (PageFileCreateRecord(kernel.relContext, 1, 2, empty.data(), start) != 0) return 1;
  kernel.classCount = 0;
  kernel.classLength = 2;
  kernel.blockPosition = 0;
  kernel.blockWords = 0;
  return BaseSetClassStart(start);
}

bool SameName(const std::array<char, BaseNameLength>& a, std::string_view trimmed) {
  std::array<char, BaseNameLength> b = BlankName();
  std::copy(trimmed.begin(), trimmed.end(), b.begin());
  return a == b;
}

// The byte order of NAME.DIR from its caller words: NB is at most 20, so a larger value shows
// the other order; with NB 0 the class table's start page, never 0 in a base once created,
// tells instead.
bool OtherByteOrder(const std::int32_t words[3]) {
  if (words[1] > kSwapThreshold || words[1] < 0) return true;
  if (words[1] != 0) return false;
  std::int32_t w = words[0];
  std::int32_t r = SwapInt32(w);
  return (w < 0 || w >= kPlausiblePage) && r > 0 && r < kPlausiblePage;
}

// Lays NAME.DIR out as an empty, cleanly closed record file, refusing an existing file.
int CreateDirFile(const std::string& dir) {
  int unit = 0;
  FreeUnit(unit);
  if (unit == 0 || DaOpen(unit, dir, IntValue(4 * kernel.nw), DaOpenStatus::New) != 0) return 1;
  RecFileHeader header;
  header.nextRecord = 3;
  header.freeHead = 0;
  FormatDateStamp(header.date, 16);
  header.openFlag = 0;
  int result = RecFileWriteHeader(unit, 1, header);
  if (DaClose(unit, false) != 0) result = 1;
  return result;
}

// Lets every file of the base go unwritten, its journal kept as the disk holds it.
void Abandon() {
  DaReset();
  PageFileInitAll();
  RecFileResetSlots();
  NamesInit();
  DirClearSlots();
}

// An open that found the files changing under it (a create finishing or failing) looks again.
constexpr int kLookAgain = 2;

// 1 (and the base in use) when a create of the name is at work, its mark locked; kLookAgain
// when its mark went while this looked; else 0.
int CreateAtWork(const std::string& name) {
  bool exists = false;
  if (DaInquireName(name + kNewSuffix, exists) != 0 || !exists) return 0;
  int mark = -1;
  const int err = DaLock(name + kNewSuffix, mark);
  DaUnlock(mark);
  if (err == EWOULDBLOCK) {
    table.lastOpen = BaseOpenCondition::InUse;
    return 1;
  }
  return err == ENOENT ? kLookAgain : 0;
}

// locked: the base's lock is held already (the base is read again in the session).
int BaseOpenFiles(std::string_view trimmed, bool create, int nb, std::int64_t heldBytes,
                  bool locked = false) {
  const std::string name(trimmed);
  const std::string dir = name + ".DIR";
  std::fill(kernel.name.begin(), kernel.name.end(), ' ');
  std::copy(trimmed.begin(), trimmed.end(), kernel.name.begin());
  bool exists = false, namesUnsure = false;
  int restored = 0;
  if (create) {
    kernel.swap = BaseSwapMode();
  } else {
    if (DaInquireName(dir, exists) != 0) return 1;
    if (!exists) {
      // No base at all, one that lost its directory, or a create at work, whose files may
      // appear while this looks: its mark tells, or a directory that appeared since.
      bool any = false;
      for (const char* suffix : kSuffixes)
        if (DaInquireName(name + suffix, exists) == 0 && exists) any = true;
      if (!any) return 1;
      if (int at = CreateAtWork(name); at != 0) return at;
      if (DaInquireName(dir, exists) != 0) return 1;
      if (exists) return kLookAgain;
      kernel.existing = true;
      return 1;
    }
    kernel.existing = true;
    // Nothing of a base is read or written before its lock is held.
    if (int err = locked ? 0 : DaLock(dir, kernel.lockFd)) {
      if (err == EWOULDBLOCK) table.lastOpen = BaseOpenCondition::InUse;
      // Removed meanwhile: a create that failed took its files back.
      if (err == ENOENT) return kLookAgain;
      return 1;
    }
    if (int at = CreateAtWork(name); at != 0) {
      DaUnlock(kernel.lockFd);
      return at;
    }
    if (DaInquireName(name + kNewSuffix, exists) != 0) return 1;
    // The files of a create that never finished.
    if (exists) return 1;
    // A create that failed takes its files back holding only its mark, NAME.DIR first and the
    // mark last: with the mark gone, a NAME.DIR locked here that no longer bears the name was
    // one of those files, and what is left of the set is no base to judge.
    if (!DaLockedFile(kernel.lockFd, dir)) {
      DaUnlock(kernel.lockFd);
      return kLookAgain;
    }
    // A missing file would be made anew, empty, and what it held lost for good at the close.
    for (const char* suffix : kSuffixes)
      if (DaInquireName(name + suffix, exists) != 0 || !exists) return 1;
    std::int32_t words[3];
    if (RecFilePeekHeader(dir, words) != 0) return 1;
    kernel.swap = OtherByteOrder(words);
    nb = kernel.swap ? SwapInt32(words[1]) : words[1];
    if (nb < 0 || nb > BaseMaxUserWords) return 1;
    BaseSetSwapMode(kernel.swap);
    // A base that a later engine made is refused before anything of it changes.
    NamesFormat format = NamesFormat::Damaged;
    if (NamesPeekFormat(name + ".NOM", format) != 0) return 1;
    if (format == NamesFormat::UnknownHash) {
      table.lastOpen = BaseOpenCondition::UnknownFormat;
      return 1;
    }
    // Files of another base are refused before anything changes. A NAME.DIR left open may
    // come from a close that was giving the files their identity: some may lack it.
    std::array<std::byte, 4> flag;
    if (PeekBytes(dir, kOpenFlagAt, flag) != 0) return 1;
    std::int32_t openFlag;
    std::memcpy(&openFlag, flag.data(), 4);
    bool checked = false, sumMatches = true;
    if (CheckIdentity(name, openFlag == 0, checked) != 0 ||
        (openFlag == 0 && CheckOverflowSum(name, sumMatches) != 0))
      return 1;
    // A sum that does not match is another base's NAME.NOM.DEB, or this base's written since by
    // an engine that keeps no sum (which writes the file at its close, not the sum): the names
    // are checked once the base is open, and a refusal leaves the files as they were found.
    namesUnsure = !sumMatches;
    if (namesUnsure && TakeFoundHeads(name, nb + DirFixedWords) != 0) return 1;
    const Identity identity = kernel.identity;
    // The operations the journal holds reach the files before anything is read.
    const std::array<int, 6> lengths = RecordLengths(nb + DirFixedWords);
    // An operation never changes what says how NAME.DIR is laid out, and its class table
    // lies in NAME.REL.
    const auto heads = [&](std::size_t file, std::span<const std::byte> head,
                           std::span<const std::int64_t> lengths) {
      const std::int64_t at = kIdentityAt[file];
      if (checked && at >= 0 && head.size() >= static_cast<std::size_t>(at) + identity.size() &&
          std::memcmp(head.data() + at, identity.data(), identity.size()) != 0)
        return false;
      if (file != 0) return true;
      std::int32_t again[3];
      if (head.size() < sizeof(RecFileHeader)) return false;
      std::memcpy(again, head.data() + offsetof(RecFileHeader, user), sizeof again);
      const std::int32_t start = kernel.swap ? SwapInt32(again[0]) : again[0];
      return OtherByteOrder(again) == kernel.swap &&
             (kernel.swap ? SwapInt32(again[1]) : again[1]) == nb && start >= 0 &&
             std::int64_t{start} * PageWords * 4 <= lengths[5];
    };
    if (DaJournalReplay(name + kJournalSuffix, name + kMappedSuffix, FileNames(name), lengths,
                        restored, heads, kIdentityBytes,
                        checked ? std::optional<std::uint32_t>(Folded(identity)) : std::nullopt) !=
        0)
      return 1;
    // Files a replay wrote are not put back as they were before it.
    if (restored > 0) foundHeads.reset();
    // What the headers said before the replay holds after it, or the files are not this
    // base's any more.
    if (restored > 0) {
      std::int32_t again[3];
      NamesFormat formatAgain = NamesFormat::Damaged;
      if (RecFilePeekHeader(dir, again) != 0 || OtherByteOrder(again) != kernel.swap ||
          (kernel.swap ? SwapInt32(again[1]) : again[1]) != nb ||
          NamesPeekFormat(name + ".NOM", formatAgain) != 0 || formatAgain != format)
        return 1;
    }
    // Every file now carries one identity, the one found before, or none at all in a base made
    // without it (a journal may have given it one, from a close that was giving it).
    if (CheckIdentity(name, true, checked) != 0 ||
        (kernel.identity != identity && !NoIdentity(identity)))
      return 1;
    // A base made without identity gets one, which its files take at its next clean close.
    kernel.gainIdentity = NoIdentity(kernel.identity);
    if (kernel.gainIdentity) kernel.identity = NewIdentity();
  }
  kernel.nb = nb;
  kernel.nw = nb + DirFixedWords;
  const HeldShares shares = SharesOf(heldBytes, kernel.nw);
  kernel.keptBlocks = shares.blocks;
  kernel.linksBound = shares.links;
  kernel.bounded = heldBytes > 0;
  if (create) {
    if (CreateDirFile(dir) != 0) return 1;
    if (int err = DaLock(dir, kernel.lockFd)) {
      if (err == EWOULDBLOCK) table.lastOpen = BaseOpenCondition::InUse;
      return 1;
    }
  }
  int clean = 0;
  if (RecFileOpen(dir, kernel.nw, kernel.dirUnit, clean, true) != 0) {
    kernel.dirUnit = 0;
    return 1;
  }
  if (create) {
    const std::int32_t words[3] = {0, nb, 0};
    if (RecFileSetUserWords(kernel.dirUnit, words) != 0) return 1;
    kernel.identity = NewIdentity();
  }
  if (DirOpenBlocks(dir) != 0) return 1;
  const std::string nom = name + ".NOM";
  // Nothing reads a work base's page files but this process, through the page layer: its
  // buffers need not reach the file service after every change.
  struct HoldBuffers {
    explicit HoldBuffers(bool hold) { PageFileHoldBuffers(hold); }
    ~HoldBuffers() { PageFileHoldBuffers(false); }
  } holdBuffers(!kernel.kept);
  if ((create ? NamesCreate(nom, kernel.namesContext) : NamesOpen(nom, kernel.namesContext)) != 0)
    return 1;
  if (shares.names > 0 && BucketSetBound(shares.names) != 0) return 1;
  if (create && shares.nameFilter > 0) NamesFilterStart(namesWork.nomUnit, shares.nameFilter);
  if (PageFileOpen(name + ".DAT", kernel.datContext, !create) != 0) return 1;
  if (PageFileOpen(name + ".REL", kernel.relContext, !create) != 0) return 1;
  if (create && WriteIdentity() != 0) return 1;
  BaseInitState();
  if (ClassTableInit(restored > 0) != 0) return 1;
  if ((kernel.kept ? StartJournal(name) : HoldRecords(shares)) != 0) return 1;
  if (kernel.bounded) {
    kernel.nameBytes = shares.nameBytes;
    kernel.pagesHeld = kernel.textPagesHeld = shares.pages;
    if (ShareNameIndex() != 0) return 1;
  }
  if (namesUnsure) {
    // Every name found for the object that bears it, every entry of the index one of an object
    // of this base: a NAME.NOM.DEB of another base does not pass.
    if (BaseCheck(nullptr) != 0) {
      // Unless the system failed a read, which says so.
      if (DaLastError().number == 0) {
        DaSetLastError(DaError{0, name + ".NOM.DEB", DaNotOurs});
        table.lastOpen = BaseOpenCondition::Untrusted;
      }
      kernel.untrusted = true;
      return 1;
    }
    foundHeads.reset();
  }
  if (restored == 0 && clean != 0) return 0;
  // Left unclean: the record files are repaired; the links the engine walks must hold.
  table.lastOpen = BaseOpenCondition::Repaired;
  if (BaseCheck(nullptr) == 0) return 0;
  table.lastOpen = BaseOpenCondition::Untrusted;
  kernel.untrusted = true;
  return 1;
}

// Why an open or a create that failed did: the lock of another open, the system (the error it
// gave is recorded), or an existing base that cannot be trusted.
void Refusal() {
  if (table.lastOpen == BaseOpenCondition::InUse ||
      table.lastOpen == BaseOpenCondition::UnknownFormat)
    return;
  if (DaLastError().number != 0)
    table.lastOpen = BaseOpenCondition::Failed;
  else if (kernel.existing)
    table.lastOpen = BaseOpenCondition::Untrusted;
}

// A kept base is on the disk, files and names, before its create returns; then the mark goes.
int FinishCreate(const std::string& name) {
  if (kernel.kept &&
      (BaseOperationEnd() != 0 || DaJournalCheckpoint(true) != 0 || DaSyncDirectory(name) != 0))
    return 1;
  if (DaRemove(name + kNewSuffix) != 0) return 1;
  return kernel.kept ? DaSyncDirectory(name) : 0;
}

int OpenOrCreate(std::string_view name, bool create, int option, int nbIn, BaseMode mode, int& nb,
                 int& base, std::int64_t heldBytes = 0) {
  base = 0;
  table.lastOpen = BaseOpenCondition::Clean;
  DaClearError();
  foundHeads.reset();
  std::string_view trimmed = NamesTrim(name);
  if (trimmed.empty() || trimmed.size() > BaseMaxNameLength) return 1;
  int chosen = 0;
  const std::string dirName = std::string(trimmed) + kSuffixes[0];
  for (int b = 1; b <= BaseTableSize; ++b) {
    if (SameName(Entry(b).state.name, trimmed) || DaLockedFile(Entry(b).state.lockFd, dirName)) {
      table.lastOpen = BaseOpenCondition::InUse;
      return 1;
    }
    if (chosen == 0 && EntryFree(b)) chosen = b;
  }
  if (chosen == 0) return 1;
  if (create && (nbIn < 0 || nbIn > BaseMaxUserWords)) return 1;
  int previous = kernelCurrent;
  BaseSaveState();
  kernelCurrent = chosen;
  kernel = KernelState{};
  kernel.kept = !create || mode == BaseMode::Kept;
  const std::string set(trimmed);
  int mark = -1;
  bool failed = create && TakeCreateMark(set, kernel.kept, mark) != 0;
  if (!failed) {
    // Files that change under an open are those of a create of the name, which ends soon:
    // looked at again a few times, then in use.
    int opened = kLookAgain;
    for (int look = 0; opened == kLookAgain && look < 8; ++look) {
      if (look > 0) {
        DaUnlock(kernel.lockFd);
        kernel = KernelState{};
        kernel.kept = !create || mode == BaseMode::Kept;
      }
      opened = BaseOpenFiles(trimmed, create, nbIn, mode == BaseMode::Work ? heldBytes : 0);
    }
    if (opened == kLookAgain) table.lastOpen = BaseOpenCondition::InUse;
    failed = opened != 0 || (create && FinishCreate(set) != 0);
  }
  if (failed) {
    Refusal();
    // An existing base that fails to open is not marked closed cleanly.
    if (kernel.existing) kernel.untrusted = true;
    BaseClose();
    PutBackFoundHeads();
    // All or nothing: a create that failed leaves none of its files.
    if (mark >= 0) RemoveSet(set, true);
  }
  DaUnlock(mark);
  if (failed) {
    kernelCurrent = 0;
    if (previous != 0) BaseRestoreState(previous);
    return 1;
  }
  kernel.reuse = create || option == 0;
  nb = kernel.nb;
  BaseSaveState();
  base = chosen;
  return 0;
}

}  // namespace

void BaseInit() {
  // The locks of bases forgotten here would keep them from this process for good.
  DaUnlock(kernel.lockFd);
  for (BaseEntry& e : table.entries) DaUnlock(e.state.lockFd);
  BaseSetSwapMode(false);
  kernelCurrent = 0;
  kernel = KernelState{};
  kernel.name = BlankName();
  kernelBuffers = KernelBuffers{};
  for (BaseEntry& e : table.entries) {
    e.state = KernelState{};
    e.state.name = BlankName();
  }
}

int BaseOpen(std::string_view name, const int& option, int& nb, int& base) {
  return OpenOrCreate(name, false, option, 0, BaseMode::Kept, nb, base);
}

int BaseCreate(std::string_view name, const int& nb, int& base, BaseMode mode,
               std::int64_t heldBytes) {
  int nbOut = 0;
  return OpenOrCreate(name, true, 0, nb, mode, nbOut, base, heldBytes);
}

BaseOpenCondition BaseLastOpen() { return table.lastOpen; }

int BaseOperationEnd() {
  if (kernelCurrent != 0 && kernel.bounded && NameIndexOutgrewItsPlan()) return ShareNameIndex();
  if (kernelCurrent == 0 || !kernel.kept) return 0;
  if (kernel.unloaded) return 1;
  int result = DirFlushAll();
  int nom = 0, deb = 0, zon = 0;
  if (NamesSync(kernel.namesContext) != 0 || NamesFiles(kernel.namesContext, nom, deb, zon) != 0)
    result = 1;
  for (int context : {zon, kernel.datContext, kernel.relContext})
    if (PageFileFlush(context) != 0) result = 1;
  if (RecFileFlushHeader(kernel.dirUnit) != 0) result = 1;
  // An operation that did not reach its end is not taken.
  if (result == 0 && DaJournalCommit() != 0) result = 1;
  return result;
}

void BaseDropChange() {
  if (kernelCurrent == 0 || !kernel.kept || kernel.untrusted) return;
  const std::string name(NamesTrim(std::string_view(kernel.name.data(), kernel.name.size())));
  const int lockFd = kernel.lockFd;
  const bool reuse = kernel.reuse;
  const BaseOpenCondition lastOpen = table.lastOpen;
  // The reason of the failure is the call's, not the one of a replay that fails in turn.
  const DaError error = DaLastError();
  Abandon();
  kernel = KernelState{};
  kernel.kept = true;
  kernel.lockFd = lockFd;
  // As an open after the end of the process: the journal's replay, and the check of an unclean
  // base.
  if (BaseOpenFiles(name, false, 0, 0, true) != 0) {
    Abandon();
    kernel = KernelState{};
    std::fill(kernel.name.begin(), kernel.name.end(), ' ');
    std::copy(name.begin(), name.end(), kernel.name.begin());
    kernel.kept = true;
    kernel.unloaded = true;
    kernel.lockFd = lockFd;
  }
  kernel.reuse = reuse;
  table.lastOpen = lastOpen;
  if (error.number != 0) DaSetLastError(error);
  BaseSaveState();
}

void BaseReadAgain() {
  if (kernelCurrent != 0 && kernel.unloaded) BaseDropChange();
}

int BaseGetCallerWords(std::int32_t words[3]) {
  if (kernelCurrent == 0) return 1;
  return RecFileGetUserWords(kernel.dirUnit, words);
}

int BaseSetClassStart(std::int32_t start) {
  std::int32_t words[3];
  if (BaseGetCallerWords(words) != 0) return 1;
  kernel.classStart = start;
  words[0] = start;
  return RecFileSetUserWords(kernel.dirUnit, words);
}

namespace {

int Flush(bool syncJournal) {
  if (kernelCurrent == 0 || kernel.unloaded) return 1;
  int result = 0;
  if (kernel.classStart != 0) {
    BaseSetClassStart(kernel.classStart);
    const std::array<std::int32_t, 2> head{kernel.classCount, kernel.classLength};
    if (PageFileWriteAt(kernel.relContext, kernel.classStart, 1, 1, 2, head.data()) != 0)
      result = 1;
  }
  if (PageFileFlush(kernel.relContext) != 0) result = 1;
  if (PageFileFlush(kernel.datContext) != 0) result = 1;
  if (kernel.namesContext == 0 || NamesFlush() != 0) result = 1;
  if (DirFlushAll() != 0) result = 1;
  if (kernel.kept) {
    // The journal on the disk holds every change since the files were last put there: one
    // sync makes the flush durable, and the files follow at the journal's next checkpoint.
    // What the journal could not take is dropped, as a failed change's is.
    if (RecFileFlushHeader(kernel.dirUnit) != 0 || DaJournalCommit() != 0) {
      BaseDropChange();
      return 1;
    }
    if (syncJournal && DaJournalSync() != 0) result = 1;
  } else if (RecFileFlushHeader(kernel.dirUnit) != 0 || FlushRecords() != 0) {
    result = 1;
  }
  return result;
}

// What the closes of the files other than NAME.DIR would write, in the journal's last
// operation: the last checkpoint puts it in the files with everything else, and syncs them
// once.
int MarkClosed() {
  int nom = 0, deb = 0, zon = 0;
  if (NamesSync(kernel.namesContext) != 0 || NamesFiles(kernel.namesContext, nom, deb, zon) != 0)
    return 1;
  for (int context : {zon, kernel.datContext, kernel.relContext})
    if (PageFileMarkClosed(context) != 0) return 1;
  if (WriteOverflowSum(nom, deb) != 0) return 1;
  return DaJournalCommit() != 0 ? 1 : 0;
}

}  // namespace

int BaseFlush() { return Flush(true); }

int BaseClose() {
  if (kernelCurrent == 0) return 1;
  int result = 0;
  const bool kept = kernel.kept;
  // A base whose open failed half way has changed nothing that a flush would write.
  // An existing base whose open failed is not written: it stays marked open, so that the next
  // open repairs and checks it again.
  const bool whole = !kernel.untrusted && !kernel.unloaded && kernel.dirUnit > 0 &&
                     kernel.relContext != 0 && kernel.datContext != 0 && kernel.namesContext != 0;
  // Taken with the close's last operation, so that a close cut short leaves it in the journal.
  if (whole && kept && kernel.gainIdentity && WriteIdentity() != 0) result = 1;
  // The last checkpoint syncs the journal first.
  if (whole && result == 0 && Flush(!kept) != 0) result = 1;
  // The closed marks of the files other than NAME.DIR (each in the first page or record of its
  // file, which says nothing of the other pages' content) need no journal: they are written and
  // synced with the files, and only then NAME.DIR's clean header. A close cut short before the
  // header is on the disk leaves some marks or none, and NAME.DIR saying the base is open, so the
  // next open replays the journal, repairs and checks the base, as after a kill at any moment of
  // the session. So when the journal on the disk already holds every change (or the session
  // made none, and no journal), the close neither makes a journal nor syncs it again.
  if (kept && whole && result == 0 && DaJournalOnDisk()) DaJournalLeaveOut();
  if (kept && whole && result == 0 && MarkClosed() != 0) result = 1;
  // Every file holds what the journal holds, on the disk, before the files are closed and the
  // last of them says so; a close that cannot get there leaves them as the journal describes
  // them, with the journal, and writes nothing more. Once there, the journal goes while
  // NAME.DIR's header is written.
  if (kept && whole && result == 0 && DaJournalCheckpoint(true, true) != 0) result = 1;
  if (kept && !kernel.untrusted && (result != 0 || !whole)) {
    Abandon();
    DaUnlock(kernel.lockFd);
    Entry(kernelCurrent).state = KernelState{};
    Entry(kernelCurrent).state.name = BlankName();
    kernel = KernelState{};
    kernel.name = BlankName();
    kernelCurrent = 0;
    BaseSetSwapMode(false);
    return 1;
  }
  // The files enrolled in the journal are put on the disk as they close; NAME.DIR, whose
  // header marks the base closed cleanly, closes last.
  if (DirCloseBlocks() != 0) result = 1;
  if (kernel.namesContext != 0 && NamesClose(kernel.namesContext) != 0) result = 1;
  if (kernel.relContext != 0 && PageFileClose(kernel.relContext) != 0) result = 1;
  if (kernel.datContext != 0 && PageFileClose(kernel.datContext) != 0) result = 1;
  if (kernel.dirUnit > 0 && (kernel.untrusted || result != 0 ? RecFileDrop(kernel.dirUnit)
                                                             : RecFileClose(kernel.dirUnit)) != 0)
    result = 1;
  if (kept) {
    const std::string name(NamesTrim(std::string_view(kernel.name.data(), kernel.name.size())));
    // When a file could not take everything, the journal (on the disk since the flush) stays
    // for the next open to replay.
    if (DaJournalCommit() != 0) result = 1;
    if (DaJournalStop(name + kJournalSuffix, name + kMappedSuffix, result == 0) != 0) result = 1;
  }
  // Released only once every file is closed: the next open finds them as this one left them.
  DaUnlock(kernel.lockFd);
  Entry(kernelCurrent).state = KernelState{};
  Entry(kernelCurrent).state.name = BlankName();
  DirClearSlots();
  kernel = KernelState{};
  kernel.name = BlankName();
  kernelCurrent = 0;
  BaseSetSwapMode(false);
  return result;
}
