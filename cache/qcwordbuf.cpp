#include "cache/qcwordbuf.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "cache/qclock.h"

namespace {

struct Spare {
  std::unique_ptr<int32_t[]> data;
  int capacity = 0;
};

struct SparePool {
  Spare slot[2];
};

SparePool& Pool() {
  static SparePool pool;
  return pool;
}

}  // namespace

QCWordBuf::QCWordBuf(QCWordBuf&& other) noexcept
    : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)) {}

QCWordBuf& QCWordBuf::operator=(QCWordBuf&& other) noexcept {
  if (this != &other) {
    ReleaseToCache();
    data_ = std::move(other.data_);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void QCWordBuf::Reserve(int n, int keep) {
  if (n <= capacity_) return;
  std::unique_ptr<int32_t[]> taken;
  int takenCapacity = 0;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    SparePool& pool = Pool();
    for (Spare& spare : pool.slot) {
      if (spare.data && spare.capacity > n) {
        taken = std::move(spare.data);
        takenCapacity = std::exchange(spare.capacity, 0);
        break;
      }
    }
    if (!taken) {
      pool.slot[1] = std::move(pool.slot[0]);
      pool.slot[0] = Spare{};
    }
  }
  if (!taken) {
    takenCapacity = (n / Step + 1) * Step;
    taken = std::make_unique<int32_t[]>(static_cast<std::size_t>(takenCapacity));
  }
  keep = std::clamp(keep, 0, capacity_);
  if (keep > 0) std::copy_n(data_.get(), keep, taken.get());
  ReleaseToCache();
  data_ = std::move(taken);
  capacity_ = takenCapacity;
}

void QCWordBuf::ReleaseToCache() {
  if (!data_) return;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    for (Spare& spare : Pool().slot) {
      if (!spare.data) {
        spare.data = std::move(data_);
        spare.capacity = capacity_;
        break;
      }
    }
  }
  data_.reset();
  capacity_ = 0;
}

std::pair<int, int> QCWordBuf::SpareCapacities() {
  std::lock_guard<std::mutex> hold(QCLock());
  return {Pool().slot[0].capacity, Pool().slot[1].capacity};
}

void QCWordBuf::FreeSpares() {
  std::lock_guard<std::mutex> hold(QCLock());
  for (Spare& spare : Pool().slot) spare = Spare{};
}
