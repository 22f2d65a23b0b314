// Scratch storage of the FED to EDIGeO direction: what the reference checks of a lot must remember
// until the lot's end (numbers met, links, arc ends), held in memory up to a fixed bound and past
// it in scratch files of the working directory. A scratch file is unnamed from the moment it is
// made, so that no path of the run (success, failure, signal) leaves it behind. Sets and
// sequences hold plain fixed-size records: no strings, no node per entry. The first failure of a
// scratch file logs "AE" 730 with the system's reason; from then on AeScratchFailed is true and
// the run stops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Memory a sequence keeps before it writes to its scratch file, and the sort's share of it.
inline constexpr std::size_t kAeSpoolBytes = std::size_t{512} << 10;
// Memory a reader of a spilled sequence reads at once.
inline constexpr std::size_t kAeReadBytes = std::size_t{64} << 10;
// Bitmaps of a set of keys (8 KiB each), and keys of a set held past them before they go to a
// sorted run.
inline constexpr std::size_t kAeKeyBitmaps = 64;
inline constexpr std::size_t kAeKeysHeld = 16384;

// The bounds a run works with. The environment variables NORVA_AE_SPOOL_BYTES,
// NORVA_AE_READ_BYTES, NORVA_AE_KEY_BITMAPS and NORVA_AE_KEYS_HELD set others, for tests that
// cross them with small lots; a value that is not a whole decimal number leaves the bound as
// above.
struct AeSpillBounds {
  std::size_t spoolBytes = kAeSpoolBytes;
  std::size_t keyBitmaps = kAeKeyBitmaps;
  std::size_t keysHeld = kAeKeysHeld;
  std::size_t readBytes = kAeReadBytes;
};
const AeSpillBounds& AeBounds();

// True once a scratch file failed (the failure was logged).
bool AeScratchFailed();
// Forgets a failure and takes the bounds from the environment again; a run calls it before it
// makes any sequence or set.
void AeScratchReset();

// An unnamed file of the working directory, appended to and read back by offset. Every call
// after a failure does nothing and returns false.
class AeScratchFile {
 public:
  AeScratchFile() = default;
  AeScratchFile(const AeScratchFile&) = delete;
  AeScratchFile& operator=(const AeScratchFile&) = delete;
  ~AeScratchFile();
  bool Append(const void* data, std::size_t size);
  bool Read(std::uint64_t offset, void* data, std::size_t size) const;
  // Writes over or past the end; a gap left before offset reads as zeros.
  bool Write(std::uint64_t offset, const void* data, std::size_t size);
  // Extends the file to size bytes of zeros.
  bool Extend(std::uint64_t size);
  std::uint64_t size() const { return size_; }

 private:
  bool Open();
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string name_;  // what it was made as, for a failure's message
};

// A sequence of records in the order added, read back from the first, as often as wanted.
template <typename T>
class AeSpool {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kBlock = kAeReadBytes / sizeof(T);
  static_assert(kAeSpoolBytes / sizeof(T) > 0 && kBlock > 0);

  // Records held in memory before they go to the file, and read from it at once: at least one.
  static std::size_t Held() { return std::max<std::size_t>(AeBounds().spoolBytes / sizeof(T), 1); }
  static std::size_t Block() { return std::max<std::size_t>(AeBounds().readBytes / sizeof(T), 1); }

  void Add(const T& record) {
    held_.push_back(record);
    if (held_.size() >= Held()) Spill();
  }
  // Writes what memory holds to the file (once anything was written there) and frees it.
  void Seal() {
    if (file_ && !held_.empty()) Spill();
    if (file_) std::vector<T>().swap(held_);
  }
  std::uint64_t size() const { return spilled_ + held_.size(); }
  bool Spilled() const { return file_ != nullptr; }
  // Records [first, first + count) into out; false after a scratch failure.
  bool ReadAt(std::uint64_t first, std::size_t count, T* out) const {
    if (first + count > size()) return false;
    std::size_t fromFile = 0;
    if (first < spilled_) {
      fromFile = static_cast<std::size_t>(std::min<std::uint64_t>(count, spilled_ - first));
      if (!file_->Read(first * sizeof(T), out, fromFile * sizeof(T))) return false;
    }
    const std::size_t rest = count - fromFile;
    if (rest > 0)
      std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(first + fromFile - spilled_), rest,
                  out + fromFile);
    return true;
  }
  // The records held in memory when nothing was spilled.
  std::vector<T>& InMemory() { return held_; }

  // Reads the records in order, a block at a time.
  class Reader {
   public:
    explicit Reader(const AeSpool& spool) : spool_(spool) {}
    // False at the end or after a scratch failure.
    bool Next(T& record) {
      if (at_ == block_.size()) {
        const std::uint64_t left = spool_.size() - next_;
        if (left == 0) return false;
        block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, Block())));
        if (!spool_.ReadAt(next_, block_.size(), block_.data())) return false;
        next_ += block_.size();
        at_ = 0;
      }
      record = block_[at_++];
      return true;
    }

   private:
    const AeSpool& spool_;
    std::vector<T> block_;
    std::size_t at_ = 0;
    std::uint64_t next_ = 0;
  };

 private:
  void Spill() {
    if (!file_) file_ = std::make_unique<AeScratchFile>();
    file_->Append(held_.data(), held_.size() * sizeof(T));
    spilled_ += held_.size();
    held_.clear();
  }

  std::vector<T> held_;
  std::unique_ptr<AeScratchFile> file_;
  std::uint64_t spilled_ = 0;
};

// Merges sorted sequences into out, in order.
template <typename T, typename Less>
void AeMerge(std::vector<std::unique_ptr<AeSpool<T>>>& runs, Less less, AeSpool<T>& out) {
  std::vector<std::unique_ptr<typename AeSpool<T>::Reader>> readers;
  std::vector<std::pair<T, std::size_t>> heads;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    readers.push_back(std::make_unique<typename AeSpool<T>::Reader>(*runs[i]));
    T first;
    if (readers.back()->Next(first)) heads.emplace_back(first, i);
  }
  // A heap of each run's next record, smallest on top.
  const auto later = [&](const std::pair<T, std::size_t>& a, const std::pair<T, std::size_t>& b) {
    return less(b.first, a.first);
  };
  std::make_heap(heads.begin(), heads.end(), later);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), later);
    auto& [record, i] = heads.back();
    out.Add(record);
    if (readers[i]->Next(record))
      std::push_heap(heads.begin(), heads.end(), later);
    else
      heads.pop_back();
  }
  out.Seal();
}

// The records of in, sorted. Held in memory when in was; else sorted a memory's worth at a time
// into runs that are merged sixteen at a time.
template <typename T, typename Less>
std::unique_ptr<AeSpool<T>> AeSorted(AeSpool<T>& in, Less less) {
  constexpr std::size_t kFanIn = 16;
  auto out = std::make_unique<AeSpool<T>>();
  if (!in.Spilled()) {
    std::vector<T>& held = in.InMemory();
    std::sort(held.begin(), held.end(), less);
    for (const T& record : held) out->Add(record);
    return out;
  }
  std::vector<std::unique_ptr<AeSpool<T>>> runs;
  {
    typename AeSpool<T>::Reader reader(in);
    std::vector<T> chunk;
    T record;
    bool more = true;
    while (more && !AeScratchFailed()) {
      chunk.clear();
      while (chunk.size() < AeSpool<T>::Held() && (more = reader.Next(record)))
        chunk.push_back(record);
      if (chunk.empty()) break;
      std::sort(chunk.begin(), chunk.end(), less);
      auto& run = runs.emplace_back(std::make_unique<AeSpool<T>>());
      for (const T& r : chunk) run->Add(r);
      run->Seal();
    }
  }
  while (runs.size() > kFanIn && !AeScratchFailed()) {
    std::vector<std::unique_ptr<AeSpool<T>>> group;
    for (std::size_t i = 0; i < kFanIn; ++i) group.push_back(std::move(runs[i]));
    runs.erase(runs.begin(), runs.begin() + kFanIn);
    auto merged = std::make_unique<AeSpool<T>>();
    AeMerge(group, less, *merged);
    runs.push_back(std::move(merged));
  }
  AeMerge(runs, less, *out);
  return out;
}

// A set of 64-bit keys. Keys that share their upper 48 bits share a bitmap, so numbers given
// densely (as lots number their records) cost a bit each; past a fixed count of bitmaps, keys
// of new bitmaps go to a set in memory and, past its bound, to sorted runs on scratch files,
// searched through one key of every block kept in memory.
class AeKeySet {
 public:
  // True when the key was not in the set.
  bool Insert(std::uint64_t key);
  bool Contains(std::uint64_t key) const;

 private:
  struct Run {
    AeSpool<std::uint64_t> keys;
    std::vector<std::uint64_t> fences;  // the first key of every block
  };
  std::uint64_t* Bitmap(std::uint64_t key) const;
  bool InRun(const Run& run, std::uint64_t key) const;
  void SpillRecent();

  std::unordered_map<std::uint64_t, std::unique_ptr<std::uint64_t[]>> bitmaps_;
  mutable std::uint64_t lastChunk_ = ~std::uint64_t{0};
  mutable std::uint64_t* lastBitmap_ = nullptr;
  std::unordered_set<std::uint64_t> recent_;
  std::vector<std::unique_ptr<Run>> runs_;
};
