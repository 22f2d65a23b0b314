// Growable word arrays of the cached objects, in steps of 100 words, and the two spare arrays
// that every session shares: a released array waits there for the next one that needs room.
// Owns its words; the spare slots are the only process-wide state and are touched under QCLock().
// Never shrinks an array on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class QCWordBuf {
 public:
  static constexpr int Step = 100;

  QCWordBuf() = default;
  ~QCWordBuf() { ReleaseToCache(); }
  QCWordBuf(QCWordBuf&& other) noexcept;
  QCWordBuf& operator=(QCWordBuf&& other) noexcept;
  QCWordBuf(const QCWordBuf&) = delete;
  QCWordBuf& operator=(const QCWordBuf&) = delete;

  // Room for n words, keeping the first `keep` words held now. A spare array larger than n is
  // taken first (the first slot tried first); else the second spare is freed, the first moves
  // into its place, and (n / Step + 1) * Step words are allocated.
  void Reserve(int n, int keep = 0);
  // Hands the array to the first empty spare slot, or frees it when both are taken.
  void ReleaseToCache();

  int32_t* Data() { return data_.get(); }
  const int32_t* Data() const { return data_.get(); }
  int Capacity() const { return capacity_; }

  // The capacities of the two spare slots (0 = empty), for tests.
  static std::pair<int, int> SpareCapacities();
  // Frees both spares.
  static void FreeSpares();

 private:
  std::unique_ptr<int32_t[]> data_;
  int capacity_ = 0;
};
