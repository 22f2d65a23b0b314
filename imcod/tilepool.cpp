#include "imcod/tilepool.h"

#include <sched.h>

#include <algorithm>

namespace {

constexpr unsigned kMaxThreads = 8;  // beyond this the writing of the tiles is the bound

}  // namespace

TilePool::TilePool(int helpers) {
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Help(); });
}

TilePool::~TilePool() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

// The caller waits for the indices to be done, never for helpers to wake: on a busy machine a
// helper may be woken late, and then finds nothing left to do.
void TilePool::Share() {
  for (;;) {
    int i;
    const std::function<void(int)>* fn;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (next_ >= n_) return;
      i = next_++;
      fn = fn_;
    }
    (*fn)(i);
    std::lock_guard<std::mutex> hold(lock_);
    if (++finished_ == n_) done_.notify_all();
  }
}

void TilePool::Help() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
    }
    Share();
  }
}

void TilePool::Run(int n, const std::function<void(int)>& fn) {
  Start(n, fn);
  Finish();
}

void TilePool::Start(int n, const std::function<void(int)>& fn) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    fn_ = &fn;
    n_ = n;
    next_ = 0;
    finished_ = 0;
    ++round_;
  }
  if (!helpers_.empty() && n > 0) wake_.notify_all();
}

void TilePool::Finish() {
  Share();
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return finished_ == n_; });
  fn_ = nullptr;
}

int TilePoolHelpers() {
  // The processors this process may run on (taskset, a container's share), not all the
  // machine's: more threads than those only take turns.
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned allowed = sched_getaffinity(0, sizeof set, &set) == 0
                               ? static_cast<unsigned>(CPU_COUNT(&set))
                               : std::thread::hardware_concurrency();
  const unsigned cores = std::max(1u, allowed);
  return static_cast<int>(std::min(cores, kMaxThreads)) - 1;
}
