// Runs nvt_edigeo both ways on generated FED lots (scripts/fedlot.py: 1,000, 20,000 and
// 100,000 parcels by default, each size twice: parcels with rings of their own, and parcels
// that are the faces of one topology sharing their sides, as on real sheets) against GDAL doing
// the same work where ogr2ogr is installed:
// FED to EDIGeO (AE) against "ogr2ogr -f GPKG" converting the exchange AE wrote, EDIGeO to FED
// (EA) against "ogr2ogr -f CSV" reading that same exchange. The four runs of a lot are
// interleaved, and each repetition runs every lot in turn; each run is a process of its own,
// timed by the wall clock and measured by its CPU time and peak resident memory (getrusage of
// the child, which counts the few megabytes of this process it was forked from). Prints every
// run, the medians, the ratios to GDAL (wall clock, and CPU time, which tells a busy machine
// apart), the growth of the time from one size to the next (the median of the ratios of each
// repetition's two runs, and the ratio of the medians), and checks each lot's round trip
// FED -> EDIGeO -> FED under the comparison of tests/translator/fedlot_view.h.
// Exit status 1 when a run fails or a round trip differs, 2 when a figure is past its bound:
// EA at most 0.5 and AE at most 0.25 times GDAL from 20,000 parcels up, at 100,000 parcels AE
// under 32 MB and EA under 100 MB, time growing at most 5.5 times from 20,000 to 100,000.
//
// Then EA on the largest real sheet of ../shared/data/edigeo-sheets (or the folder named by
// NORVA_EDIGEO_SHEETS) against "ogr2ogr -f CSV" reading it, with the parameter file
// bench/sheet.par, which maps its parcels, their labels and their attributes.
//
//   bench_translator [-r REPETITIONS] [PARCELS ...]   (run from a scratch directory)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "bench/childrun.h"

namespace {

namespace fs = std::filesystem;

constexpr double kEaBound = 0.5;
constexpr double kAeBound = 0.25;
constexpr int kRatioFrom = 20000;  // smaller lots are dominated by start-up costs
constexpr int kMemoryAt = 100000;
constexpr long kAePeakKb = 32 * 1024;
constexpr long kEaPeakKb = 100 * 1024;
constexpr double kGrowthBound = 5.5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The ratio of each repetition's two runs (ours over GDAL's), wall-clock and CPU: min, median
// and max, printed on one line.
void PrintRatioSpread(const char* name, const std::vector<double>& ours,
                      const std::vector<double>& theirs, const std::vector<double>& oursCpu,
                      const std::vector<double>& theirsCpu) {
  auto spread = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> each;
    for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) each.push_back(a[r] / b[r]);
    std::sort(each.begin(), each.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", each.empty() ? 0 : each.front(),
                  Median(each), each.empty() ? 0 : each.back());
    return std::string(text);
  };
  std::printf("%s by repetition, min / median / max: %s (CPU %s)\n", name,
              spread(ours, theirs).c_str(), spread(oursCpu, theirsCpu).c_str());
}

struct Contender {
  const char* name;
  std::vector<std::string> command;
  std::vector<double> seconds, cpuSeconds;
  long peakKb = 0;
};

// Everything a run leaves in the lot's directory, the generated lot excepted.
void Clean(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "lot.ASC" && name != "lot.RLT" && name != "lot1.TOP" && name != "lot.par" &&
        name != "lotp.par")
      fs::remove_all(entry.path());
  }
}

// The EDIGeO side's files, before AE writes them again.
void CleanExchange(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("LOT001") || name == "EDIGEOE1.THF") fs::remove(entry.path());
  }
}

bool RoundTripHolds(const fs::path& dir, const std::string& parcels) {
  const fedlot::View before = fedlot::Read(dir / "lot");
  const fedlot::View after = fedlot::Read(dir / "back");
  if (!before.read || !after.read) {
    std::printf("round trip, %s parcels: cannot read lot or back\n", parcels.c_str());
    return false;
  }
  const std::vector<std::string> differences = fedlot::Differences(before, after);
  std::printf(
      "round trip, %s parcels: %zu objects, %zu relations, %d unreadable records, "
      "%zu differences\n",
      parcels.c_str(), before.objects.size(), before.relations.size(), after.badRecords,
      differences.size());
  for (std::size_t i = 0; i < differences.size() && i < 10; ++i)
    std::printf("  %s\n", differences[i].c_str());
  return differences.empty() && after.badRecords == 0;
}

// RoundTripHolds in a child process: the views of a large lot take memory that this process
// would keep, and a child forked from it (before its exec) would count that memory as its own
// peak.
bool RoundTripHoldsApart(const fs::path& dir, const std::string& parcels) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const bool holds = RoundTripHolds(dir, parcels);
    std::fflush(stdout);
    _exit(holds ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The largest sheet's archive in the shared folder (or NORVA_EDIGEO_SHEETS), empty when none.
fs::path LargestSheet() {
  const char* named = std::getenv("NORVA_EDIGEO_SHEETS");
  const fs::path folder = named != nullptr
                              ? fs::path(named)
                              : fs::path(NORVA_SOURCE_DIR) / "../shared/data/edigeo-sheets";
  fs::path largest;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path p = entry.path();
    if (p.string().ends_with(".tar.bz2") &&
        (largest.empty() || fs::file_size(p) > fs::file_size(largest)))
      largest = p;
  }
  return largest;
}

// Unpacks the sheet and prepares it as a user must: its THF copied to EDIGEO<code>.THF with its
// BOM line naming that file; the lot is the GTL block's LON value. False when it cannot.
bool PrepareSheet(const fs::path& archive, const fs::path& dir, std::string& code,
                  std::string& lot) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string untar = "tar xjf '" + archive.string() + "' -C '" + dir.string() + "'";
  if (std::system(untar.c_str()) != 0) return false;
  fs::path thf;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".THF") thf = entry.path();
  const std::string stem = thf.stem().string();
  if (stem.size() != 8) return false;
  code = stem.substr(4, 2);
  std::ifstream in(thf, std::ios::binary);
  std::ofstream out(dir / ("EDIGEO" + code + ".THF"), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("BOMT")) line = "BOMT 12:EDIGEO" + code + ".THF\r";
    if (line.starts_with("LON") && lot.empty()) {
      lot = line.substr(line.find(':') + 1);
      if (!lot.empty() && lot.back() == '\r') lot.pop_back();
    }
    out << line << '\n';
  }
  fs::copy_file(NORVA_SOURCE_DIR "/bench/sheet.par", dir / "sheet.par");
  return !lot.empty() && out.good();
}

// EA on the largest real sheet against "ogr2ogr -f CSV" reading it, interleaved. False when a
// run fails.
bool RunSheet(int repetitions, bool gdal) {
  const fs::path archive = LargestSheet();
  if (archive.empty()) {
    std::printf("\nno real sheet found (../shared/data/edigeo-sheets or NORVA_EDIGEO_SHEETS)\n");
    return true;
  }
  const fs::path dir = fs::absolute("bench_translator_sheet");
  std::string code, lot;
  if (!PrepareSheet(archive, dir, code, lot)) {
    std::printf("cannot prepare the sheet %s in %s\n", archive.c_str(), dir.c_str());
    return false;
  }
  std::string thf;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".THF" &&
        !entry.path().filename().string().starts_with("EDIGEO"))
      thf = entry.path().filename();
  Contender ea{"EA",
               {NVT_EDIGEO, "-s", "EA", "-p", "sheet", "-e", code, "-l", lot, "-a", "back"},
               {},
               {},
               0};
  Contender csv{"CSV", {"ogr2ogr", "-f", "CSV", "gdal_csv", thf}, {}, {}, 0};
  std::printf("\nsheet %s (lot %s)\n", archive.filename().c_str(), lot.c_str());
  for (int r = 1; r <= repetitions; ++r) {
    for (Contender* c : {&ea, &csv}) {
      if (c == &csv && !gdal) continue;
      for (const char* left : {"back.ASC", "back.RLT", "gdal_csv"}) fs::remove_all(dir / left);
      const ChildRun m = MeasureChild(c->command, dir.string());
      if (!m.ok) {
        std::printf("sheet %-5s %4d failed (see the logs in %s)\n", c->name, r, dir.c_str());
        return false;
      }
      c->seconds.push_back(m.seconds);
      c->cpuSeconds.push_back(m.cpuSeconds);
      c->peakKb = std::max(c->peakKb, m.peakKb);
      std::printf("sheet %-5s %4d %10.3f %12.3f %10ld\n", c->name, r, m.seconds, m.cpuSeconds,
                  m.peakKb);
    }
  }
  for (const Contender* c : {&ea, &csv})
    if (!c->seconds.empty())
      std::printf("median %-4s %9.3f s, CPU %9.3f s, peak %ld KB\n", c->name, Median(c->seconds),
                  Median(c->cpuSeconds), c->peakKb);
  if (gdal) {
    std::printf("EA/CSV  %.2f (CPU %.2f)\n", Median(ea.seconds) / Median(csv.seconds),
                Median(ea.cpuSeconds) / Median(csv.cpuSeconds));
    PrintRatioSpread("EA/CSV", ea.seconds, csv.seconds, ea.cpuSeconds, csv.cpuSeconds);
  }
  fs::remove_all(dir);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 3;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-r" && i + 1 < argc)
      repetitions = std::max(1, std::atoi(argv[++i]));
    else if (std::atoi(a.c_str()) > 0)
      sizes.push_back(std::atoi(a.c_str()));
    else {
      std::fprintf(stderr, "usage: bench_translator [-r REPETITIONS] [PARCELS ...]\n");
      return 1;
    }
  }
  if (sizes.empty()) sizes = {1000, 20000, 100000};
  setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 0);
  const bool gdal = std::system("command -v ogr2ogr >/dev/null 2>&1") == 0;
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("%d repetitions, %ld processors, load average %.1f\n", repetitions,
              sysconf(_SC_NPROCESSORS_ONLN), load[0]);
  if (!gdal) std::printf("ogr2ogr (gdal-bin) not installed: GDAL's side skipped, no ratios\n");

  bool failed = false, within = true;
  // Every lot is generated first, and each repetition runs every size.
  struct Lot {
    int parcels;
    bool topology;
    fs::path dir;
    Contender ae, gpkg, ea, csv;
    std::string Name() const { return std::to_string(parcels) + (topology ? "t" : ""); }
  };
  std::vector<Lot> lots;
  for (const bool topology : {false, true})
    for (const int parcels : sizes) {
      const fs::path dir =
          fs::absolute("bench_translator_" + std::to_string(parcels) + (topology ? "t" : ""));
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::fflush(stdout);
      if (!fedlot::Generate(dir, parcels, topology)) {
        std::fprintf(stderr, "cannot generate a lot of %d parcels in %s\n", parcels, dir.c_str());
        return 1;
      }
      const std::vector<std::string> run = {NVT_EDIGEO, "-e", "E1", "-l", "LOT001", "-p", "lot"};
      auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> c = run;
        c.insert(c.end(), tail.begin(), tail.end());
        return c;
      };
      lots.push_back(
          {parcels, topology, dir, Contender{"AE", with({"-s", "AE", "-a", "lot"}), {}, {}, 0},
           Contender{"GPKG", {"ogr2ogr", "-f", "GPKG", "gdal.gpkg", "EDIGEOE1.THF"}, {}, {}, 0},
           Contender{"EA", with({"-s", "EA", "-a", "back"}), {}, {}, 0},
           Contender{"CSV", {"ogr2ogr", "-f", "CSV", "gdal_csv", "EDIGEOE1.THF"}, {}, {}, 0}});
    }
  auto orderOf = [&](Lot& lot) {
    std::vector<Contender*> order = {&lot.ae, &lot.gpkg, &lot.ea, &lot.csv};
    if (!gdal) order = {&lot.ae, &lot.ea};
    return order;
  };
  std::printf("\n(a lot named with a t: parcels that are the faces of one topology)\n");
  std::printf("\n%9s %-5s %4s %10s %12s %10s\n", "parcels", "run", "rep", "seconds", "CPU seconds",
              "peak KB");
  // Each direction runs every size in turn, one right after the other, before GDAL's runs: the
  // two ends of a growth are then seconds apart, not minutes, on a machine whose speed drifts.
  std::vector<std::pair<Lot*, Contender*>> runs;
  for (Lot& lot : lots) runs.emplace_back(&lot, &lot.ae);
  for (Lot& lot : lots) runs.emplace_back(&lot, &lot.ea);
  for (Lot& lot : lots)
    for (Contender* c : orderOf(lot))
      if (c == &lot.gpkg || c == &lot.csv) runs.emplace_back(&lot, c);
  for (int r = 1; r <= repetitions && !failed; ++r) {
    for (Lot& lot : lots) Clean(lot.dir);
    for (auto [lot, c] : runs) {
      if (c == &lot->ae) CleanExchange(lot->dir);
      const ChildRun m = MeasureChild(c->command, lot->dir.string());
      if (!m.ok) {
        std::printf("%9s %-5s %4d failed (see the logs in %s)\n", lot->Name().c_str(), c->name, r,
                    lot->dir.c_str());
        failed = true;
        break;
      }
      c->seconds.push_back(m.seconds);
      c->cpuSeconds.push_back(m.cpuSeconds);
      c->peakKb = std::max(c->peakKb, m.peakKb);
      std::printf("%9s %-5s %4d %10.3f %12.3f %10ld\n", lot->Name().c_str(), c->name, r, m.seconds,
                  m.cpuSeconds, m.peakKb);
    }
  }
  bool differs = false;
  for (Lot& lot : lots) {
    if (failed) break;
    const int parcels = lot.parcels;
    std::printf("\n%s parcels\n", lot.Name().c_str());
    for (const Contender* c : orderOf(lot))
      std::printf("median %-4s %9.3f s, CPU %9.3f s, peak %ld KB\n", c->name, Median(c->seconds),
                  Median(c->cpuSeconds), c->peakKb);
    const Contender &ae = lot.ae, &ea = lot.ea;
    const bool bounded = parcels >= kRatioFrom;
    if (gdal) {
      const double aeRatio = Median(ae.seconds) / Median(lot.gpkg.seconds);
      const double eaRatio = Median(ea.seconds) / Median(lot.csv.seconds);
      auto verdict = [bounded](double ratio, double bound) {
        if (!bounded) return std::string();
        char text[32];
        std::snprintf(text, sizeof text, ", %s %.2f", ratio <= bound ? "within" : "PAST", bound);
        return std::string(text);
      };
      std::printf("AE/GPKG %.2f (CPU %.2f)%s\n", aeRatio,
                  Median(ae.cpuSeconds) / Median(lot.gpkg.cpuSeconds),
                  verdict(aeRatio, kAeBound).c_str());
      std::printf("EA/CSV  %.2f (CPU %.2f)%s\n", eaRatio,
                  Median(ea.cpuSeconds) / Median(lot.csv.cpuSeconds),
                  verdict(eaRatio, kEaBound).c_str());
      PrintRatioSpread("AE/GPKG", ae.seconds, lot.gpkg.seconds, ae.cpuSeconds, lot.gpkg.cpuSeconds);
      PrintRatioSpread("EA/CSV", ea.seconds, lot.csv.seconds, ea.cpuSeconds, lot.csv.cpuSeconds);
      if (bounded) within = within && aeRatio <= kAeBound && eaRatio <= kEaBound;
    }
    if (parcels == kMemoryAt) {
      const bool fits = ae.peakKb < kAePeakKb && ea.peakKb < kEaPeakKb;
      std::printf("peak AE %ld KB (bound %ld), EA %ld KB (bound %ld)%s\n", ae.peakKb, kAePeakKb,
                  ea.peakKb, kEaPeakKb, fits ? "" : ": PAST BOUND");
      within = within && fits;
    }
    if (RoundTripHoldsApart(lot.dir, lot.Name()))
      fs::remove_all(lot.dir);
    else
      differs = true;
  }
  for (std::size_t k = 0; !failed && k + 1 < lots.size(); ++k) {
    const Lot &a = lots[k], &b = lots[k + 1];
    if (a.topology != b.topology) continue;
    // The ratio of the two sizes' runs of each repetition, and the median of those.
    auto growth = [](const std::vector<double>& small, const std::vector<double>& large) {
      std::vector<double> each;
      for (std::size_t r = 0; r < small.size() && r < large.size(); ++r)
        each.push_back(large[r] / small[r]);
      return each;
    };
    const std::vector<double> aeEach = growth(a.ae.seconds, b.ae.seconds);
    const std::vector<double> eaEach = growth(a.ea.seconds, b.ea.seconds);
    const double aeGrowth = Median(aeEach), eaGrowth = Median(eaEach);
    std::printf(
        "growth %s -> %s parcels (x%.1f), median of the repetitions' ratios: AE x%.2f (CPU "
        "x%.2f), EA x%.2f (CPU x%.2f); ratio of the medians: AE x%.2f, EA x%.2f\n",
        a.Name().c_str(), b.Name().c_str(), static_cast<double>(b.parcels) / a.parcels, aeGrowth,
        Median(growth(a.ae.cpuSeconds, b.ae.cpuSeconds)), eaGrowth,
        Median(growth(a.ea.cpuSeconds, b.ea.cpuSeconds)),
        Median(b.ae.seconds) / Median(a.ae.seconds), Median(b.ea.seconds) / Median(a.ea.seconds));
    std::printf("  EA by repetition:");
    for (const double g : eaEach) std::printf(" x%.2f", g);
    std::printf("\n");
    if (a.parcels == kRatioFrom && b.parcels == kMemoryAt) {
      const bool fits = aeGrowth <= kGrowthBound && eaGrowth <= kGrowthBound;
      std::printf("  bound x%.1f%s\n", kGrowthBound, fits ? "" : ": PAST BOUND");
      within = within && fits;
    }
  }
  if (!failed && !RunSheet(repetitions, gdal)) failed = true;
  if (failed || differs) return 1;
  std::printf("%s\n", within ? "within bounds" : "OUT OF BOUNDS");
  return within ? 0 : 2;
}
