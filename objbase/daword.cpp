#include "objbase/daword.h"

#include <array>
#include <cstring>
#include <span>

#include "objbase/conv.h"
#include "objbase/da.h"

namespace {

struct DaWordState {
  bool swap = false;
};

DaWordState daword;

int WriteWords(int unit, std::int32_t record, std::span<std::int32_t> words) {
  if (daword.swap) SwapInt32Array(words.data(), static_cast<int>(words.size()));
  return DaWriteWords(unit, record, words) == 0 ? 0 : 1;
}

int ReadWords(int unit, std::int32_t record, int& status, std::span<std::int32_t> words) {
  status = DaReadWords(unit, record, words);
  if (status != 0) return 1;
  if (daword.swap) SwapInt32Array(words.data(), static_cast<int>(words.size()));
  return 0;
}

}  // namespace

bool BaseSwapMode() { return daword.swap; }

void BaseSetSwapMode(bool swap) { daword.swap = swap; }

void DaPutWord(std::byte* at, std::int32_t word) {
  if (daword.swap) word = SwapInt32(word);
  std::memcpy(at, &word, 4);
}

std::int32_t DaGetWord(const std::byte* at) {
  std::int32_t word;
  std::memcpy(&word, at, 4);
  return daword.swap ? SwapInt32(word) : word;
}

int DaWrite1(const int& unit, const std::int32_t& record, const std::int32_t& w1) {
  std::array<std::int32_t, 1> w{w1};
  return WriteWords(unit, record, w);
}

int DaWrite2(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2) {
  std::array<std::int32_t, 2> w{w1, w2};
  return WriteWords(unit, record, w);
}

int DaWrite3(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2, const std::int32_t& w3) {
  std::array<std::int32_t, 3> w{w1, w2, w3};
  return WriteWords(unit, record, w);
}

int DaWrite4(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2, const std::int32_t& w3, const std::int32_t& w4) {
  std::array<std::int32_t, 4> w{w1, w2, w3, w4};
  return WriteWords(unit, record, w);
}

int DaRead1(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1) {
  std::array<std::int32_t, 1> w{};
  if (ReadWords(unit, record, status, w) != 0) return 1;
  w1 = w[0];
  return 0;
}

int DaRead2(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2) {
  std::array<std::int32_t, 2> w{};
  if (ReadWords(unit, record, status, w) != 0) return 1;
  w1 = w[0];
  w2 = w[1];
  return 0;
}

int DaRead3(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2, std::int32_t& w3) {
  std::array<std::int32_t, 3> w{};
  if (ReadWords(unit, record, status, w) != 0) return 1;
  w1 = w[0];
  w2 = w[1];
  w3 = w[2];
  return 0;
}

int DaRead4(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2, std::int32_t& w3, std::int32_t& w4) {
  std::array<std::int32_t, 4> w{};
  if (ReadWords(unit, record, status, w) != 0) return 1;
  w1 = w[0];
  w2 = w[1];
  w3 = w[2];
  w4 = w[3];
  return 0;
}
