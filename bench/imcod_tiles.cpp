// Converts a generated RGB source (8192 by 8192 by default) into the tiled multi-resolution
// TIFF with LZW, and the same source with the peers that do that work where installed:
// libtiff's "tiffcp -c lzw:2" (one level, LZW with differencing) and libvips'
// "vips tiffsave --tile --pyramid --compression lzw" (every level, 128-pixel tiles). Runs
// are interleaved; each conversion runs in a process of its own, timed by the wall clock and
// measured by its peak resident memory and CPU time (getrusage of the child). Prints every
// run, the medians and the ratios of our median to each peer's (wall clock, the bound, and
// CPU time, which tells a busy machine apart). Exit status 1 when a conversion fails,
// 2 when a ratio is above its bound (0.7 to tiffcp, 0.8 to vips) or our peak above 32 MB.
//
//   bench_imcod_tiles [RUNS [SIDE]]    (run from a scratch directory: files are written there)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imcod/imcod.h"
#include "bench/childrun.h"

namespace {

constexpr int kRowsPerStrip = 16;
constexpr double kTiffcpBound = 0.7;
constexpr double kVipsBound = 0.8;
constexpr long kPeakBoundKb = 32 * 1024;

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Smooth gradients with a little texture: compressible, but not trivially.
std::uint8_t Sample(int x, int y, int c) {
  return static_cast<std::uint8_t>((x / 3 + y / 5 + c * 40) + ((x * 7 + y * 3) % 5));
}

// An uncompressed little-endian stripped RGB TIFF, written strip by strip.
bool WriteSource(const std::string& path, int side) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  const std::size_t row = static_cast<std::size_t>(side) * 3;
  std::vector<std::uint32_t> offsets, counts;
  std::uint64_t at = sizeof header;
  std::vector<std::uint8_t> strip;
  for (int y = 0; y < side; y += kRowsPerStrip) {
    const int rows = std::min(kRowsPerStrip, side - y);
    strip.clear();
    for (int r = y; r < y + rows; ++r)
      for (int x = 0; x < side; ++x)
        for (int c = 0; c < 3; ++c) strip.push_back(Sample(x, r, c));
    out.write(reinterpret_cast<const char*>(strip.data()),
              static_cast<std::streamsize>(strip.size()));
    offsets.push_back(static_cast<std::uint32_t>(at));
    counts.push_back(static_cast<std::uint32_t>(rows * row));
    at += strip.size();
  }
  std::vector<std::uint8_t> f;
  const auto offsetsAt = static_cast<std::uint32_t>(at);
  for (std::uint32_t v : offsets) Put32(f, v);
  const auto countsAt = static_cast<std::uint32_t>(at + f.size());
  for (std::uint32_t v : counts) Put32(f, v);
  const auto bitsAt = static_cast<std::uint32_t>(at + f.size());
  for (int i = 0; i < 3; ++i) Put16(f, 8);
  const auto ifd = static_cast<std::uint32_t>(at + f.size());
  const auto strips = static_cast<std::uint32_t>(offsets.size());
  const auto s = static_cast<std::uint32_t>(side);
  struct E {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const std::vector<E> entries = {{256, 4, 1, s},
                                  {257, 4, 1, s},
                                  {258, 3, 3, bitsAt},
                                  {259, 3, 1, 1},
                                  {262, 3, 1, 2},
                                  {273, 4, strips, offsetsAt},
                                  {277, 3, 1, 3},
                                  {278, 4, 1, kRowsPerStrip},
                                  {279, 4, strips, countsAt},
                                  {284, 3, 1, 1}};
  Put16(f, static_cast<std::uint32_t>(entries.size()));
  for (const E& e : entries) {
    Put16(f, e.tag);
    Put16(f, e.type);
    Put32(f, e.count);
    Put32(f, e.value);
  }
  Put32(f, 0);
  out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  out.seekp(4);
  const std::uint8_t first[4] = {
      static_cast<std::uint8_t>(ifd), static_cast<std::uint8_t>(ifd >> 8),
      static_cast<std::uint8_t>(ifd >> 16), static_cast<std::uint8_t>(ifd >> 24)};
  out.write(reinterpret_cast<const char*>(first), sizeof first);
  return out.good();
}

bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Contender {
  std::string name;
  std::vector<std::string> command;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
  long peakKb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // The child's side: one conversion, nothing else in the process.
  if (argc == 4 && std::string(argv[1]) == "--convert") {
    ConvertJob job;
    job.source = argv[2];
    job.destination = argv[3];
    job.tempDir = "./";
    job.lzw = 1;
    return ConvertImage(job) == 0 ? 0 : 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int side = argc > 2 ? std::clamp(std::atoi(argv[2]), 65, 65535) : 8192;
  const std::string source = "bench_imcod_src.tif";
  const std::string output = "bench_imcod_out.tif";
  if (!WriteSource(source, side)) {
    std::fprintf(stderr, "cannot write %s\n", source.c_str());
    return 1;
  }
  std::vector<Contender> all = {
      {"NvImCod", {"/proc/self/exe", "--convert", source, output}, {}, {}, 0}};
  if (Installed("tiffcp"))
    all.push_back({"tiffcp", {"tiffcp", "-c", "lzw:2", source, output}, {}, {}, 0});
  if (Installed("vips")) {
    all.push_back(
        {"vips",
         {"vips", "tiffsave", source, output, "--tile", "--pyramid", "--compression", "lzw"},
         {},
         {},
         0});
  }
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("%dx%d RGB, %d runs, %ld processors, load average %.1f\n", side, side, runs,
              sysconf(_SC_NPROCESSORS_ONLN), load[0]);
  std::printf("%-8s %4s %10s %12s %12s %14s\n", "tool", "run", "seconds", "CPU seconds", "peak KB",
              "output bytes");
  for (int r = 1; r <= runs; ++r) {
    for (Contender& c : all) {
      std::filesystem::remove(output);
      const ChildRun run = MeasureChild(c.command);
      if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", c.name.c_str());
        std::filesystem::remove(source);
        return 1;
      }
      c.seconds.push_back(run.seconds);
      c.cpuSeconds.push_back(run.cpuSeconds);
      c.peakKb = std::max(c.peakKb, run.peakKb);
      std::printf("%-8s %4d %10.3f %12.3f %12ld %14ju\n", c.name.c_str(), r, run.seconds,
                  run.cpuSeconds, run.peakKb,
                  static_cast<std::uintmax_t>(std::filesystem::file_size(output)));
    }
  }
  std::filesystem::remove(output);
  std::filesystem::remove(source);

  bool within = all[0].peakKb < kPeakBoundKb;
  const double ours = Median(all[0].seconds);
  std::printf("median NvImCod %.3f s, peak %ld KB (bound %ld KB)\n", ours, all[0].peakKb,
              kPeakBoundKb);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const double ratio = ours / Median(all[i].seconds);
    const double bound = all[i].name == "tiffcp" ? kTiffcpBound : kVipsBound;
    within = within && ratio <= bound;
    std::printf(
        "median %-7s %.3f s, peak %ld KB; ratio NvImCod/%s %.2f (bound %.1f), of CPU time %.2f\n",
        all[i].name.c_str(), Median(all[i].seconds), all[i].peakKb, all[i].name.c_str(), ratio,
        bound, Median(all[0].cpuSeconds) / Median(all[i].cpuSeconds));
  }
  if (all.size() < 3)
    std::printf("tiffcp (libtiff-tools) or vips (libvips-tools) not installed: no ratio to it\n");
  std::printf("%s\n", within ? "within bounds" : "OUT OF BOUNDS");
  return within ? 0 : 2;
}
