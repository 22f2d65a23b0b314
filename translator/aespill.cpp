// Scratch storage of the FED to EDIGeO direction. A scratch file is made by mkstemp beside the
// exchange and unlinked at once, with the catchable signals held in between: there is no moment
// when a signal could leave it named.
#include "translator/aespill.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "session/session.h"
#include "translator/aestate.h"

namespace {

constexpr int kChunkBits = 16;
constexpr std::size_t kChunkWords = (std::size_t{1} << kChunkBits) / 64;
// Keys read from a run to find one.
constexpr std::size_t kFenceKeys = 512;
// Runs of a set before they are merged into one.
constexpr std::size_t kMaxRuns = 8;

struct ScratchState {
  bool failed = false;
  AeSpillBounds bounds;
} g;

// The environment's value of a bound, or the bound as it stands.
std::size_t BoundFromEnvironment(const char* name, std::size_t bound) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text < '0' || *text > '9') return bound;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' && errno == 0 ? static_cast<std::size_t>(value) : bound;
}

// Logs the first failure, with the scratch file's name (or the folder's) and the system's reason.
bool Failed(const std::string& name, int error) {
  if (!g.failed) {
    g.failed = true;
    AeLogError(730, {name, SesSystemReason(error)});
  }
  return false;
}

}  // namespace

const AeSpillBounds& AeBounds() { return g.bounds; }

bool AeScratchFailed() { return g.failed; }

void AeScratchReset() {
  g.failed = false;
  g.bounds.spoolBytes = BoundFromEnvironment("NORVA_AE_SPOOL_BYTES", kAeSpoolBytes);
  g.bounds.readBytes = BoundFromEnvironment("NORVA_AE_READ_BYTES", kAeReadBytes);
  g.bounds.keyBitmaps = BoundFromEnvironment("NORVA_AE_KEY_BITMAPS", kAeKeyBitmaps);
  // A run holds one key at least, or every key would be a run of its own.
  g.bounds.keysHeld =
      std::max<std::size_t>(BoundFromEnvironment("NORVA_AE_KEYS_HELD", kAeKeysHeld), 1);
}

AeScratchFile::~AeScratchFile() {
  if (fd_ >= 0) close(fd_);
}

bool AeScratchFile::Open() {
  char name[] = ".nv_XXXXXX";
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  fd_ = mkstemp(name);
  const int error = errno;
  if (fd_ >= 0) unlink(name);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  name_ = name;
  if (fd_ < 0) return Failed(name_, error);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  return true;
}

bool AeScratchFile::Append(const void* data, std::size_t size) {
  if (g.failed || (fd_ < 0 && !Open())) return false;
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd_, at, size, static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(name_, n < 0 ? errno : ENOSPC);
    at += n;
    size -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool AeScratchFile::Write(std::uint64_t offset, const void* data, std::size_t size) {
  if (g.failed || (fd_ < 0 && !Open())) return false;
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd_, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(name_, n < 0 ? errno : ENOSPC);
    at += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  size_ = std::max(size_, offset);
  return true;
}

bool AeScratchFile::Extend(std::uint64_t size) {
  if (g.failed || (fd_ < 0 && !Open())) return false;
  if (size <= size_) return true;
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return Failed(name_, errno);
  size_ = size;
  return true;
}

bool AeScratchFile::Read(std::uint64_t offset, void* data, std::size_t size) const {
  if (g.failed || fd_ < 0) return false;
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd_, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(name_, n < 0 ? errno : EIO);
    at += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

std::uint64_t* AeKeySet::Bitmap(std::uint64_t key) const {
  const std::uint64_t chunk = key >> kChunkBits;
  if (chunk == lastChunk_) return lastBitmap_;
  const auto found = bitmaps_.find(chunk);
  if (found == bitmaps_.end()) return nullptr;
  lastChunk_ = chunk;
  lastBitmap_ = found->second.get();
  return lastBitmap_;
}

bool AeKeySet::Contains(std::uint64_t key) const {
  if (const std::uint64_t* bitmap = Bitmap(key)) {
    const std::uint64_t bit = key & ((std::uint64_t{1} << kChunkBits) - 1);
    return (bitmap[bit / 64] >> (bit % 64) & 1) != 0;
  }
  if (recent_.count(key) != 0) return true;
  for (const auto& run : runs_)
    if (InRun(*run, key)) return true;
  return false;
}

bool AeKeySet::Insert(std::uint64_t key) {
  std::uint64_t* bitmap = Bitmap(key);
  // Once a key went past the bitmaps no other bitmap is made, even if the bound is changed: a
  // key is in its bitmap, or in none of them.
  if (bitmap == nullptr && recent_.empty() && runs_.empty() &&
      bitmaps_.size() < g.bounds.keyBitmaps) {
    auto& made = bitmaps_[key >> kChunkBits];
    made = std::make_unique<std::uint64_t[]>(kChunkWords);
    bitmap = made.get();
  }
  if (bitmap != nullptr) {
    const std::uint64_t bit = key & ((std::uint64_t{1} << kChunkBits) - 1);
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if ((bitmap[bit / 64] & mask) != 0) return false;
    bitmap[bit / 64] |= mask;
    return true;
  }
  if (Contains(key)) return false;
  recent_.insert(key);
  if (recent_.size() >= g.bounds.keysHeld) SpillRecent();
  return true;
}

bool AeKeySet::InRun(const Run& run, std::uint64_t key) const {
  const auto after = std::upper_bound(run.fences.begin(), run.fences.end(), key);
  if (after == run.fences.begin()) return false;
  const std::uint64_t first =
      static_cast<std::uint64_t>(after - run.fences.begin() - 1) * kFenceKeys;
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(kFenceKeys, run.keys.size() - first));
  std::uint64_t block[kFenceKeys];
  if (!run.keys.ReadAt(first, count, block)) return false;
  return std::binary_search(block, block + count, key);
}

// The recent keys become a sorted run; past kMaxRuns runs they are merged into one.
void AeKeySet::SpillRecent() {
  std::vector<std::uint64_t> keys(recent_.begin(), recent_.end());
  std::unordered_set<std::uint64_t>().swap(recent_);
  std::sort(keys.begin(), keys.end());
  auto run = std::make_unique<Run>();
  for (const std::uint64_t key : keys) run->keys.Add(key);
  run->keys.Seal();
  runs_.push_back(std::move(run));
  if (runs_.size() > kMaxRuns) {
    std::vector<std::unique_ptr<AeSpool<std::uint64_t>>> parts;
    for (auto& r : runs_)
      parts.push_back(std::make_unique<AeSpool<std::uint64_t>>(std::move(r->keys)));
    runs_.clear();
    auto merged = std::make_unique<Run>();
    AeMerge(parts, std::less<std::uint64_t>(), merged->keys);
    runs_.push_back(std::move(merged));
  }
  Run& last = *runs_.back();
  last.fences.clear();
  typename AeSpool<std::uint64_t>::Reader reader(last.keys);
  std::uint64_t key = 0;
  for (std::uint64_t i = 0; reader.Next(key); ++i)
    if (i % kFenceKeys == 0) last.fences.push_back(key);
}
