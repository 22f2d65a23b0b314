// The names an index was given since this process created it, as a filter that can prove a name
// absent without a look at the index. Most searches of a large load are for names not given yet
// (a reference met before its object, the search before each insertion), and in an index bounded
// in memory each of them otherwise reads a bucket from the file and walks its overflow chain.
// A name the filter has seen may still be absent (it was deleted, or another name set the same
// bits): the index itself answers then. An index opened from its files has no filter.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "objbase/bucket.h"
#include "objbase/da.h"

namespace {

// One cache line of bits per name: the four bits of a name lie in one block of eight words.
constexpr std::size_t kBlockWords = 8;
constexpr int kBitsPerName = 4;

struct Filter {
  std::vector<std::uint64_t> words;  // empty: no filter
};

std::array<Filter, DaLastUnit - DaFirstUnit + 1> filters;

Filter* FilterOf(int unit) {
  if (unit < DaFirstUnit || unit > DaLastUnit) return nullptr;
  return &filters[static_cast<std::size_t>(unit - DaFirstUnit)];
}

// A hash independent of the index's own, whose values crowd on names that differ by the order
// of their characters.
std::uint64_t Mix(std::string_view trimmed) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : trimmed) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return h;
}

// Calls f(word index, bit mask) for each of the name's bits.
template <typename F>
bool EachBit(const Filter& filter, std::string_view trimmed, F f) {
  const std::uint64_t h = Mix(trimmed);
  const std::size_t blocks = filter.words.size() / kBlockWords;
  const std::size_t block = static_cast<std::size_t>((h >> 32) % blocks) * kBlockWords;
  for (int k = 0; k < kBitsPerName; ++k) {
    const auto bit = static_cast<unsigned>((h >> (9 * k)) & 511u);
    if (!f(block + bit / 64, std::uint64_t{1} << (bit % 64))) return false;
  }
  return true;
}

}  // namespace

void NamesFilterStart(int unit, std::int64_t bytes) {
  Filter* filter = FilterOf(unit);
  if (filter == nullptr) return;
  const auto blocks = static_cast<std::size_t>(
      std::max<std::int64_t>(1, bytes / static_cast<std::int64_t>(8 * kBlockWords)));
  filter->words.assign(blocks * kBlockWords, 0);
}

void NamesFilterForget(int unit) {
  if (Filter* filter = FilterOf(unit)) *filter = Filter{};
}

void NamesFilterAdd(int unit, std::string_view trimmed) {
  Filter* filter = FilterOf(unit);
  if (filter == nullptr || filter->words.empty()) return;
  EachBit(*filter, trimmed, [&](std::size_t word, std::uint64_t mask) {
    filter->words[word] |= mask;
    return true;
  });
}

bool NamesFilterAbsent(int unit, std::string_view trimmed) {
  const Filter* filter = FilterOf(unit);
  if (filter == nullptr || filter->words.empty()) return false;
  return !EachBit(*filter, trimmed, [&](std::size_t word, std::uint64_t mask) {
    return (filter->words[word] & mask) != 0;
  });
}
