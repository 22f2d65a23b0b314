// Writes one VEC subset of one million coordinates through the exchange builder: 20,000 faces,
// each bounded by ten arcs of five points and linked to them, so 200,000 arcs, 20,000 faces and
// 200,000 links. Then reads the file back block by block through the metafile layer, and copies
// the same bytes with a plain buffered line copy. Three rounds; prints for each step the
// elapsed and processor time, records per second and the ratio to the plain copy of the same
// round, then the median ratios of the rounds (one round slowed by the machine's other work
// does not decide them), and the peak resident memory, which must stay small: elements are
// written and released one by one.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "edigeo/edigeo.h"

namespace {

constexpr int kFaces = 20000;
constexpr int kArcsPerFace = 10;
constexpr int kPointsPerArc = 5;
constexpr long kMemoryLimitKb = 50 * 1024;

constexpr int kRounds = 3;

// Elapsed and processor (user and system) seconds since a start.
struct Clock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = CpuSeconds();

  static double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
};

struct Span {
  double wall = 0, cpu = 0;
};

Span Since(const Clock& start) {
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count(),
          Clock::CpuSeconds() - start.cpu};
}

bool Element(const std::string& id, int type, const char* block, int blockType, EdiElement* e) {
  return EdiCreateElement(id.c_str(), type, e) &&
         EdiSetElementScdRef("LOT_001", "SCD_01", blockType, block, e);
}

// The arcs of face f, then the face, then one link per arc.
bool WriteFace(int f, EdiVecSubset* vec) {
  EdiElement e{};
  const double x0 = 600000.0 + (f % 200) * 100.0;
  const double y0 = 120000.0 + (f / 200) * 100.0;
  const std::string face = "F_" + std::to_string(f);
  for (int a = 0; a < kArcsPerFace; ++a) {
    if (!Element("A_" + std::to_string(f) + "_" + std::to_string(a), EdiElementPAR, "ID_S_PRI_ARC",
                 EdiBlockPGE, &e))
      return false;
    for (int p = 0; p < kPointsPerArc; ++p) {
      const EdiPoint point{x0 + a * 10.0 + p * 2.5, y0 + p * 1.25, 0.0};
      if (!EdiAddElementPoint(&point, &e)) return false;
    }
    if (!EdiAssignElementToVec(&e, vec)) return false;
  }
  if (!Element(face, EdiElementPFE, "ID_S_PRI_FAC", EdiBlockPGE, &e) ||
      !EdiAssignElementToVec(&e, vec))
    return false;
  for (int a = 0; a < kArcsPerFace; ++a) {
    const std::string arc = "A_" + std::to_string(f) + "_" + std::to_string(a);
    if (!Element("L_" + std::to_string(f) + "_" + std::to_string(a), EdiElementLNK,
                 "ID_S_RCO_FAC_GCHE", EdiBlockREL, &e) ||
        !EdiAddElementComponent("LOT_001", "VEC_01", EdiBlockPAR, arc.c_str(), '?', &e) ||
        !EdiAddElementComponent("LOT_001", "VEC_01", EdiBlockPFE, face.c_str(), '?', &e) ||
        !EdiAssignElementToVec(&e, vec))
      return false;
  }
  return true;
}

// Records of the file: BOM, CSE and EOM, then per block RTY, RID and one per field (no value
// here is longer than one record and none has a charset of its own).
bool ReadBack(const char* file, unsigned long* blocks, unsigned long* records) {
  MtflHandle rank = MtflCreate(file);
  if (rank == 0 || !MtflOpen(rank, MtflModeRead)) return false;
  *blocks = 0;
  *records = 3;
  bool ok = true;
  while (ok && !MtflAtEnd(rank)) {
    MtflBlock block{};
    ok = MtflReadBlock(rank, &block) == 1;
    unsigned long fields = 0;
    if (ok) MtflBlockFieldCount(&block, &fields);
    *records += 2 + fields;
    ++*blocks;
    MtflBlockDestroy(&block);
  }
  return MtflClose(rank) && MtflDestroy(rank) && ok;
}

// The same bytes, line by line, through C library streams with their usual buffers: what a
// plain program copying the file costs. Its bytes reach a new file of the same folder through
// write calls too, a buffer at a time, and it reads them as well, which the builder does not.
bool PlainCopy(const char* from, const char* to, unsigned long* lines) {
  std::FILE* in = std::fopen(from, "rb");
  std::FILE* out = std::fopen(to, "wb");
  bool ok = in != nullptr && out != nullptr;
  char line[128];
  *lines = 0;
  while (ok && std::fgets(line, sizeof line, in) != nullptr) {
    ok = std::fputs(line, out) >= 0;
    ++*lines;
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  return ok;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One round: the builder writes a lot's VEC file, which is then read back and copied.
bool Round(int round, unsigned long* blocks, unsigned long* records, Span* write, Span* read,
           Span* plain) {
  // Round numbers stay below 1000, so the names keep the format's lengths.
  const unsigned number = static_cast<unsigned>(round + 1) % 1000;
  char lotName[8], lotId[8], file[16];
  std::snprintf(lotName, sizeof lotName, "LOT%03u", number);
  std::snprintf(lotId, sizeof lotId, "LOT_%03u", number);
  std::snprintf(file, sizeof file, "%sV1.VEC", lotName);
  EdiVecSubset vec{};
  EdiLot lot{};
  if (!EdiCreateLot(lotName, lotId, 2, 0, &lot) ||
      !EdiCreateVecSubset("V1", "VEC_01", lotName, EdiCharsetIrv, 2, 2, 0, &vec))
    return false;

  Clock start;
  for (int f = 0; f < kFaces; ++f) {
    if (!WriteFace(f, &vec)) {
      std::fprintf(stderr, "face %d failed\n", f);
      return false;
    }
  }
  if (!EdiInsertVecSubset(&vec, &lot)) return false;
  *write = Since(start);

  unsigned long lines = 0;
  start = Clock();
  if (!ReadBack(file, blocks, records)) return false;
  *read = Since(start);

  start = Clock();
  if (!PlainCopy(file, "PLAIN.VEC", &lines)) return false;
  *plain = Since(start);

  if (round == 0) {
    const auto bytes = std::filesystem::file_size(file);
    std::printf("VEC file: %lu blocks, %lu records, %ju bytes, %d coordinates, %lu lines\n",
                *blocks, *records, static_cast<uintmax_t>(bytes),
                kFaces * kArcsPerFace * kPointsPerArc, lines);
  }
  EdiFreeLot(&lot);
  std::filesystem::remove(file);
  std::filesystem::remove("PLAIN.VEC");
  return true;
}

void Show(const char* step, const Span& span, const Span& plain, unsigned long records) {
  std::printf("  %-14s %7.3f s elapsed %7.3f s cpu %10.0f records/s  x%5.2f elapsed  x%5.2f cpu\n",
              step, span.wall, span.cpu, records / span.wall, span.wall / plain.wall,
              span.cpu / plain.cpu);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main() {
  char dir[] = "/tmp/edigeo_vec.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("working folder");
    return 1;
  }
  // The builder names its files without a folder: everything happens in the temporary one. The
  // exchange is never closed (no THF file is needed here); the process ends with it.
  EdiExchange exchange{};
  if (!EdiCreateExchange("B1", "BENCH", EdiCharsetIrv, &exchange)) return 1;
  // Ratios to the plain copy, elapsed and processor time: write, then read.
  std::vector<double> ratios[4];
  for (int round = 0; round < kRounds; ++round) {
    unsigned long blocks = 0, records = 0;
    Span write, read, plain;
    if (!Round(round, &blocks, &records, &write, &read, &plain)) return 1;
    std::printf("round %d (ratios to the plain copy):\n", round + 1);
    Show("builder write", write, plain, records);
    Show("block read", read, plain, records);
    Show("plain copy", plain, plain, records);
    ratios[0].push_back(write.wall / plain.wall);
    ratios[1].push_back(write.cpu / plain.cpu);
    ratios[2].push_back(read.wall / plain.wall);
    ratios[3].push_back(read.cpu / plain.cpu);
  }
  std::printf(
      "median of %d rounds: builder write x%.2f elapsed x%.2f cpu, block read x%.2f elapsed "
      "x%.2f cpu\n",
      kRounds, Median(ratios[0]), Median(ratios[1]), Median(ratios[2]), Median(ratios[3]));
  std::filesystem::remove_all(dir);
  const long peak = PeakKilobytes();
  std::printf("peak resident memory: %ld KB (limit %ld KB)\n", peak, kMemoryLimitKb);
  return peak <= kMemoryLimitKb ? 0 : 1;
}
