#include "cache/qclock.h"

std::mutex& QCLock() {
  static std::mutex lock;
  return lock;
}
