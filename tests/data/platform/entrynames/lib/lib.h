// Fixture of the entry-names check: a caller uses Counter and Count; Buffer, Refill and the
// alias Bytes serve only the library.
#pragma once

#include <vector>

struct Buffer {
  std::vector<char> bytes;
};
using Bytes = std::vector<char>;
void Refill(Buffer& buffer);

class Counter {
 public:
  int next() { return ++value_; }

 private:
  int value_ = 0;
};
int Count(const Counter& counter);
