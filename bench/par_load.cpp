// Loads generated parameter files of 10,000 to 80,000 items (or the counts given as arguments)
// in the AE direction, sizes interleaved, three rounds, and prints for each size the best time,
// the time per item and its ratio to the smallest size's: a load that grows with the file keeps
// that ratio near 1, one that grows with its square doubles it with every doubling of the items.
// The time of a plain read of the same bytes is printed beside it for scale.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  std::string values[] = {"nvt_edigeo", "-s", "AE", "-p", "t", "-e", "XX", "-l", "LOT001",
                          "-a", "FED"};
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> items = {10000, 20000, 40000, 80000};
  if (argc > 1) {
    items.clear();
    for (int i = 1; i < argc; ++i) items.push_back(std::atol(argv[i]));
  }
  char dir[] = "/tmp/par_load.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0 || !StartAeRun()) {
    std::perror("working folder");
    return 1;
  }
  std::vector<std::string> paths;
  std::vector<long> counts;
  for (long n : items) {
    const long units = (n + parscale::kItemsPerUnit - 1) / parscale::kItemsPerUnit;
    counts.push_back(units * parscale::kItemsPerUnit);
    char path[32];
    std::snprintf(path, sizeof path, "p%ld.par", n);
    paths.emplace_back(path);
    if (!WriteFile(paths.back(), parscale::File(units))) return 1;
  }
  std::vector<double> best(items.size(), 1e9), plain(items.size(), 1e9);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < items.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const int result = ParLoad(paths[i].c_str());
      const double seconds = Seconds(start);
      if (result != 0) {
        std::fprintf(stderr, "%s refused: %d\n", paths[i].c_str(), result);
        return 1;
      }
      best[i] = std::min(best[i], seconds);
      plain[i] = std::min(plain[i], PlainRead(paths[i]));
    }
  }
  std::printf("%10s %10s %12s %12s %12s\n", "items", "seconds", "us/item", "vs first", "plain read");
  for (size_t i = 0; i < items.size(); ++i) {
    const double perItem = best[i] / counts[i] * 1e6;
    const double firstPerItem = best[0] / counts[0] * 1e6;
    std::printf("%10ld %10.3f %12.2f %12.2f %12.4f\n", counts[i], best[i], perItem,
                perItem / firstPerItem, plain[i]);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
