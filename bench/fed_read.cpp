// Reads a generated FED base of 200,000 line objects (two million points) through the FED
// reader, fetching every point, and prints records and megabytes per second next to its bare
// scanner: the reader's own tokens and values, without the grammar, run over the same file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fed/fedparse.h"
#include "fed/fed.h"

namespace {

constexpr int kObjects = 200000;
constexpr int kPointsPerObject = 10;

bool Check(int rc, const char* what) {
  if (rc != 0) std::fprintf(stderr, "%s failed: %d\n", what, rc);
  return rc == 0;
}

bool Generate(const std::string& base) {
  if (!Check(FedOpenOutput(base.c_str(), "E"), "FedOpenOutput")) return false;
  for (int n = 1; n <= kObjects; ++n) {
    const std::string number = std::to_string(n);
    bool ok = FedBeginRecord("ED") == 0 && FedSetField("NUMERO", number) == 0 &&
              FedSetField("NOM_COMPOSANT", "ROUTE") == 0 &&
              FedSetField("NOM_OBJET", "R" + number) == 0 &&
              FedSetField("D_CREA", "15062020") == 0 && FedSetField("H_CREA", "083000") == 0 &&
              FedSetField("D_MODIF", "16062020") == 0 && FedSetField("H_MODIF", "094530") == 0 &&
              FedBeginSection(0, 0, 0) == 0;
    for (int i = 0; ok && i < kPointsPerObject; ++i) {
      ok = FedAddPoint(100000 + n, 200000 + i * 37, 0) == 0;
    }
    ok = ok && FedEndSection() == 0 && FedBeginRepr("TL") == 0 &&
         FedSetReprField("LABEL", "L") == 0 && FedSetReprField("NBC", "5") == 0 &&
         FedSetReprField("TEXTE", "Route d\xe9partementale") == 0 &&
         FedSetReprField("ORIENTATION", "900") == 0 && FedSetReprField("TAILLE_CAR", "3") == 0 &&
         FedSetReprField("OUTIL_TRAIT", "1") == 0 && FedSetReprField("CO_X", "10") == 0 &&
         FedSetReprField("CO_Y", "20") == 0 && FedEndRepr() == 0 && FedWriteRecord() == 0;
    if (!ok) {
      std::fprintf(stderr, "writing object %d failed\n", n);
      return false;
    }
  }
  return Check(FedCloseOutput(), "FedCloseOutput");
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("bench_fed_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string base = (dir / "bench").string();
  const std::string path = base + ".ASC";
  int status = 1;
  if (Generate(base)) {
    const double megabytes = static_cast<double>(fs::file_size(path)) / 1e6;

    auto start = std::chrono::steady_clock::now();
    long records = 0;
    long points = 0;
    long bad = 0;
    std::vector<FedPoint> buffer(kFedMaxPoints);
    FedRecord record;
    int kind = 0;
    std::string text;
    if (FedOpenInput(path.c_str()) == 0) {
      for (int rc; (rc = FedNextRecord(&record, &kind)) != kFedEndOfInput;) {
        if (rc != kFedRecordRead) {
          ++bad;
          continue;
        }
        ++records;
        const int count = static_cast<int>(record.points.size());
        if (count > 0 && FedGetPoints(record, kind, 1, count, buffer.data()) == 0) {
          points += count;
        }
        FedGetField(record, kind, kFedFieldComponent, text);
      }
      FedCloseInput();
    }
    const double readerSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    long tokens = 0;
    FedParseState& scanner = FedParser();
    scanner.in = std::fopen(path.c_str(), "rb");
    if (scanner.in != nullptr) {
      fedyyrestart(scanner.in);
      scanner.endOfInput = false;
      while (!scanner.endOfInput) {
        if (fedyylex() == 0) scanner.textCount = 0;
        ++tokens;
      }
      std::fclose(scanner.in);
      scanner.in = nullptr;
      FedScannerRelease();
    }
    const double bareSeconds = Seconds(start);

    std::printf("FED base: %d objects, %.1f MB, records read %ld (bad %ld), points %ld\n", kObjects,
                megabytes, records, bad, points);
    std::printf("reader        : %8.3f s  %10.0f records/s  %7.1f MB/s\n", readerSeconds,
                records / readerSeconds, megabytes / readerSeconds);
    std::printf("bare scanner  : %8.3f s  %10.0f records/s  %7.1f MB/s  (%ld tokens)\n",
                bareSeconds, kObjects / bareSeconds, megabytes / bareSeconds, tokens);
    std::printf("reader / bare : %.2f\n", readerSeconds / bareSeconds);
    status = records == kObjects && points == long{kObjects} * kPointsPerObject ? 0 : 1;
  }
  fs::remove_all(dir);
  return status;
}
