// The name index's keys and headers: the trimmed name, its check sum and hash value (by the
// hash its index was made with), and the two header records of NAME.NOM and NAME.NOM.DEB
// (written only when they changed).
#include "objbase/bucket.h"

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"

#include <algorithm>
#include <cstring>

std::string_view NamesTrim(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return name.substr(0, n);
}

std::int32_t NamesCheckSum(std::string_view trimmed) {
  std::int64_t s = 0;
  std::size_t l = trimmed.size();
  for (std::size_t i = 1; i <= l; ++i)
    s += static_cast<std::int64_t>(i) * static_cast<unsigned char>(trimmed[l - i]);
  return static_cast<std::int32_t>(s % 1023 + 1);
}

std::int32_t NamesAdditiveHash(std::string_view trimmed) {
  std::uint32_t a = 0;
  std::size_t end = trimmed.size();
  while (end > 0) {
    std::uint32_t group = 0, weight = 1;
    for (int k = 0; k < 4 && end > 0; ++k, weight *= 128)
      group += weight * static_cast<unsigned char>(trimmed[--end]);
    a += group;
  }
  std::int32_t s = static_cast<std::int32_t>(a);
  std::int32_t q = s / 16384;
  std::int32_t r = s - 16384 * q;
  q = q % 16384;
  return 2 * q * r + (r * r) / 16384 + ((q * q) % 16384) * 16384;
}

namespace {

std::uint64_t RotateLeft(std::uint64_t v, int bits) { return v << bits | v >> (64 - bits); }

// Up to eight characters as one word, the first in the lowest byte whatever the machine's
// order, so that an index hashes alike wherever it is opened.
std::uint64_t Chunk(const char* at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t k = 0; k < n; ++k)
    v |= std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
  return v;
}

}  // namespace

std::int32_t NamesMixedHash(std::string_view trimmed) {
  std::uint64_t h = 0x6a09e667f3bcc909u ^ (trimmed.size() * 0x9e3779b97f4a7c15u);
  for (std::size_t at = 0; at < trimmed.size(); at += 8) {
    std::uint64_t k = Chunk(trimmed.data() + at, std::min<std::size_t>(8, trimmed.size() - at));
    k *= 0x87c37b91114253d5u;
    k = RotateLeft(k, 31) * 0x4cf5ad432745937fu;
    h = RotateLeft(h ^ k, 27) * 5 + 0x52dce729u;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return static_cast<std::int32_t>(h >> 33);
}

std::int32_t NamesHashValue(std::string_view trimmed) {
  return namesWork.hashKind == NamesHashKind::Mixed ? NamesMixedHash(trimmed)
                                                    : NamesAdditiveHash(trimmed);
}

void NamesLoadFactor() {
  namesWork.loadFactor = static_cast<float>(namesWork.primary) * 100.0f /
                         static_cast<float>(namesWork.bucketCount * NamesSlots);
}

std::array<std::int32_t, 7> NamesHeaderValues() {
  const NamesWork& w = namesWork;
  return {w.bucketCount, w.primary,       w.level,    w.splitPointer,
          w.freeHead,    w.overflowInUse, w.highWater};
}

int NamesSyncHeaders() {
  return namesWork.written == NamesHeaderValues() ? 0 : NamesWriteHeaders();
}

int NamesWriteHeaders() {
  auto PutI4 = [](std::byte* at, std::int32_t w) {
    if (BaseSwapMode()) w = SwapInt32(w);
    std::memcpy(at, &w, 4);
  };
  std::array<std::byte, 14> h;
  PutI4(&h[0], namesWork.bucketCount);
  PutI4(&h[4], namesWork.primary);
  std::int16_t level = namesWork.level;
  if (BaseSwapMode()) SwapI2(level);
  std::memcpy(&h[8], &level, 2);
  PutI4(&h[10], namesWork.splitPointer);
  if (DaWrite(namesWork.nomUnit, 1, h) != 0 ||
      DaWrite3(namesWork.debUnit, 1, namesWork.freeHead, namesWork.overflowInUse,
               namesWork.highWater) != 0)
    return 1;
  namesWork.written = NamesHeaderValues();
  return 0;
}
