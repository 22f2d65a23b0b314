// Loads generated parameter files in the AE direction, sizes interleaved, three rounds, and
// prints for each size the best time, the time per item and its ratio to the smallest size's:
// a load that grows with the file keeps that ratio near 1, one that grows with its square
// doubles it with every doubling of the items. The time of a plain read of the same bytes is
// printed beside it for scale. Two families: files of 10,000 to 80,000 items of every kind, and
// files whose one component has 5,000 to 40,000 data and whose one correspondence item has as
// many attribute correspondences. Usage: bench_par_load [items...] [-c correspondences...].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/ses.h"
#include "session/session.h"
#include "tests/session/par_scale.h"

namespace {

constexpr int kRounds = 3;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

// The run's direction comes from a command line, whose files must exist.
bool StartAeRun() {
  if (!WriteFile("t.par", "") || !WriteFile("FED.ASC", "")) return false;
  std::string values[] = {"nvt_edigeo", "-s", "AE",     "-p", "t",  "-e",
                          "XX",         "-l", "LOT001", "-a", "FED"};
  char* argv[12] = {};
  for (int i = 0; i < 11; ++i) argv[i] = values[i].data();
  return SesParseCommandLine(11, argv) == 0;
}

double PlainRead(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return -1;
  char buffer[65536];
  while (std::fread(buffer, 1, sizeof buffer, in) == sizeof buffer) {
  }
  std::fclose(in);
  return Seconds(start);
}

// Loads each file kRounds times, interleaved, and prints the table; false when one is refused.
bool Measure(const char* what, const std::vector<std::string>& paths,
             const std::vector<long>& counts) {
  if (paths.empty()) return true;
  std::vector<double> best(paths.size(), 1e9), plain(paths.size(), 1e9);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < paths.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const int result = ParLoad(paths[i].c_str());
      const double seconds = Seconds(start);
      if (result != 0) {
        std::fprintf(stderr, "%s refused: %d\n", paths[i].c_str(), result);
        return false;
      }
      best[i] = std::min(best[i], seconds);
      plain[i] = std::min(plain[i], PlainRead(paths[i]));
    }
  }
  std::printf("%12s %10s %12s %12s %12s\n", what, "seconds", "us/item", "vs first", "plain read");
  for (size_t i = 0; i < paths.size(); ++i) {
    const double perItem = best[i] / counts[i] * 1e6;
    const double firstPerItem = best[0] / counts[0] * 1e6;
    std::printf("%12ld %10.3f %12.2f %12.2f %12.4f\n", counts[i], best[i], perItem,
                perItem / firstPerItem, plain[i]);
  }
  return true;
}

std::string PathOf(const char* prefix, long n) {
  char path[32];
  std::snprintf(path, sizeof path, "%s%ld.par", prefix, n);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> items, correspondences;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-c") {
      while (i + 1 < argc) correspondences.push_back(std::atol(argv[++i]));
    } else {
      items.push_back(std::atol(argv[i]));
    }
  }
  if (argc == 1) {
    items = {10000, 20000, 40000, 80000};
    correspondences = {5000, 10000, 20000, 40000};
  }
  char dir[] = "/tmp/par_load.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0 || !StartAeRun()) {
    std::perror("working folder");
    return 1;
  }
  std::vector<std::string> itemPaths, compoPaths;
  std::vector<long> itemCounts;
  for (long n : items) {
    const long units = (n + parscale::kItemsPerUnit - 1) / parscale::kItemsPerUnit;
    itemCounts.push_back(units * parscale::kItemsPerUnit);
    itemPaths.push_back(PathOf("p", n));
    if (!WriteFile(itemPaths.back(), parscale::File(units))) return 1;
  }
  for (long n : correspondences) {
    compoPaths.push_back(PathOf("c", n));
    if (!WriteFile(compoPaths.back(), parscale::CompoFile(n))) return 1;
  }
  const bool ok =
      Measure("items", itemPaths, itemCounts) && Measure("corresp.", compoPaths, correspondences);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
