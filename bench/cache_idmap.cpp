// Cache id map against the standard containers: insert, find, walk in map order and remove N
// ids shaped like upstream ids (a few slots, dense low bits, some high bits), then N random ids.
// Usage: bench_cache_idmap [N ...]   (default 100000 1000000)
#include "cache/qcidmap.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MicrosPerOp(Clock::time_point start, std::size_t n) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
         static_cast<double>(n);
}

struct Value : QCMapped {};

int Depth(const QCIdCell& cell) {
  if (!cell.node) return 0;
  int deepest = 0;
  for (const QCIdCell& c : cell.node->children) deepest = std::max(deepest, Depth(c));
  return deepest + 1;
}

template <typename Map>
void RunStd(const char* name, const std::vector<std::uint32_t>& ids, Value* v) {
  Map map;
  auto t = Clock::now();
  for (std::uint32_t id : ids) map[id] = v;
  const double insert = MicrosPerOp(t, ids.size());
  t = Clock::now();
  std::size_t found = 0;
  for (std::uint32_t id : ids) found += map.count(id);
  const double find = MicrosPerOp(t, ids.size());
  t = Clock::now();
  for (std::uint32_t id : ids) map.erase(id);
  const double remove = MicrosPerOp(t, ids.size());
  std::printf("  %-14s insert %.3f  find %.3f  remove %.3f us/op (%zu found)\n", name, insert, find,
              remove, found);
}

void Run(const char* shape, const std::vector<std::uint32_t>& ids) {
  Value v;
  std::printf("%s, %zu ids\n", shape, ids.size());
  {
    QCIdMap map;
    auto t = Clock::now();
    for (std::uint32_t id : ids) map.Insert(id, &v);
    const double insert = MicrosPerOp(t, ids.size());
    t = Clock::now();
    std::size_t found = 0;
    for (std::uint32_t id : ids) found += map.Find(id) != nullptr;
    const double find = MicrosPerOp(t, ids.size());
    t = Clock::now();
    QCIdMapIter it(map);
    std::size_t walked = 0;
    while (it.Next()) ++walked;
    const double walk = MicrosPerOp(t, ids.size());
    int depth = 0;
    for (int s = 0; s < QCIdMap::SlotCount; ++s) depth = std::max(depth, Depth(map.SlotCell(s)));
    t = Clock::now();
    for (std::uint32_t id : ids) map.Remove(id);
    const double remove = MicrosPerOp(t, ids.size());
    std::printf(
        "  %-14s insert %.3f  find %.3f  walk %.3f  remove %.3f us/op (%zu found, %zu walked, "
        "deepest %d levels)\n",
        "QCIdMap", insert, find, walk, remove, found, walked, depth);
  }
  RunStd<std::unordered_map<std::uint32_t, Value*>>("unordered_map", ids, &v);
  RunStd<std::map<std::uint32_t, Value*>>("map", ids, &v);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (std::size_t n : sizes) {
    std::mt19937 rng(42);
    std::vector<std::uint32_t> shaped(n), random(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::uint32_t>(i);
      shaped[i] = ((k % 64) << 16) | ((k / 64) & 0xFFFF) | ((k / (64 * 65536)) << 28);
      random[i] = rng();
    }
    std::shuffle(shaped.begin(), shaped.end(), rng);
    Run("upstream-shaped", shaped);
    Run("random", random);
  }
  return 0;
}
