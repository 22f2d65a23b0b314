// A few threads that run one function over the indices 0 to n - 1, the calling thread taking
// its share, so the tiles of a band are compressed side by side. Owns its threads from
// construction to destruction; Run returns when every index is done, and Start lets the caller
// do work of its own while the helpers begin, until Finish. The function must not throw.
// Never touches files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TilePool {
 public:
  // helpers threads besides the caller's (0: Run works alone).
  explicit TilePool(int helpers);
  ~TilePool();
  TilePool(const TilePool&) = delete;
  TilePool& operator=(const TilePool&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  void Run(int n, const std::function<void(int)>& fn);
  // Wakes the helpers on the indices and returns at once; fn must live until Finish, which
  // takes the caller's share and returns when every index is done. One round at a time.
  void Start(int n, const std::function<void(int)>& fn);
  void Finish();

 private:
  void Help();
  void Share();  // takes indices until none is left

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* fn_ = nullptr;
  int n_ = 0;
  int next_ = 0;
  int finished_ = 0;
  std::uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<std::thread> helpers_;
};

// Helper threads worth starting on this machine for compression.
int TilePoolHelpers();
