// Writes one VEC subset of one million coordinates through the exchange builder: 20,000 faces,
// each bounded by ten arcs of five points and linked to them, so 200,000 arcs, 20,000 faces and
// 200,000 links. Then reads the file back block by block through the metafile layer, and copies
// the same bytes with a plain buffered line copy. Prints records per second for each and the
// peak resident memory, which must stay small: elements are written and released one by one.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "edigeo/edigeo.h"

namespace {

constexpr int kFaces = 20000;
constexpr int kArcsPerFace = 10;
constexpr int kPointsPerArc = 5;
constexpr long kMemoryLimitKb = 50 * 1024;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    if (!Element("A_" + std::to_string(f) + "_" + std::to_string(a), EdiElementPAR,
                 "ID_S_PRI_ARC", EdiBlockPGE, &e))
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

// The same bytes, line by line, through a buffered stream.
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
  EdiVecSubset vec{};
  EdiLot lot{};
  if (!EdiCreateExchange("B1", "BENCH", EdiCharsetIrv, &exchange) ||
      !EdiCreateLot("LOT001", "LOT_001", 2, 0, &lot) ||
      !EdiCreateVecSubset("V1", "VEC_01", "LOT001", EdiCharsetIrv, 2, 2, 0, &vec))
    return 1;

  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFaces; ++f) {
    if (!WriteFace(f, &vec)) {
      std::fprintf(stderr, "face %d failed\n", f);
      return 1;
    }
  }
  if (!EdiInsertVecSubset(&vec, &lot)) return 1;
  const double written = Seconds(start);

  unsigned long blocks = 0, records = 0, lines = 0;
  start = std::chrono::steady_clock::now();
  if (!ReadBack("LOT001V1.VEC", &blocks, &records)) return 1;
  const double read = Seconds(start);

  start = std::chrono::steady_clock::now();
  if (!PlainCopy("LOT001V1.VEC", "PLAIN.VEC", &lines)) return 1;
  const double plain = Seconds(start);

  const auto bytes = std::filesystem::file_size("LOT001V1.VEC");
  std::printf("VEC file: %lu blocks, %lu records, %ju bytes, %d coordinates\n", blocks, records,
              static_cast<uintmax_t>(bytes), kFaces * kArcsPerFace * kPointsPerArc);
  std::printf("builder write: %8.3f s  %10.0f records/s\n", written, records / written);
  std::printf("block read:    %8.3f s  %10.0f records/s\n", read, records / read);
  std::printf("plain copy:    %8.3f s  %10.0f records/s (the same %lu lines)\n", plain,
              records / plain, lines);
  const long peak = PeakKilobytes();
  std::printf("peak resident memory: %ld KB (limit %ld KB)\n", peak, kMemoryLimitKb);

  EdiFreeLot(&lot);
  std::filesystem::remove_all(dir);
  return peak <= kMemoryLimitKb ? 0 : 1;
}
