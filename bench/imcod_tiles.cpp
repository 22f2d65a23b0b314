// Converts photographs and a photograph-like picture into the tiled multi-resolution TIFF with
// LZW, and the same sources with the peers that do that work:
//   tiffcp -t -w 128 -l 128 -c lzw:2        libtiff, one level only, LZW with differencing
//   vips tiffsave --tile --pyramid --compression lzw   libvips, every level, 128-pixel tiles
//   gdal_translate (tiled 128, LZW, differencing), then gdaladdo (nearest, LZW overviews, the
//   same levels as ours): GDAL, two processes, whose times add up and whose peak is the larger
// The pictures: a real photograph (a JPEG wallpaper of Debian's mate-backgrounds by default)
// scaled up by vips to SIDE x SIDE RGB, the same photograph as a 2 SIDE x 2 SIDE grey, the same
// two of a detailed photograph (the 5640 x 3172 Elephants of mate-backgrounds by default, whose
// fine texture leaves LZW short strings), and a smooth synthetic RGB picture with noise of a few
// values, all uncompressed stripped TIFFs.
// For each picture, RUNS interleaved rounds; each conversion runs in a process of its own,
// timed by the wall clock and measured by its CPU time and peak resident memory (getrusage of
// the child). Prints every run, then per picture and peer the median times and the minimum,
// median and maximum of the round-by-round ratio of our wall time to the peer's. Exit status 1
// when a conversion fails or a peer is missing, 2 when a median ratio is above its goal (0.7 of
// tiffcp's, 0.5 of vips' and GDAL's) or our peak above 32 MiB.
//
//   bench_imcod_tiles [RUNS [SIDE [PHOTO [DETAILED]]]]   (from a scratch directory: files are
//                                                        written there)
//   taskset -c 0,1 bench_imcod_tiles           (on 2 cores)

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/childrun.h"
#include "imcod/imcod.h"
#include "imcod/pyramid.h"

namespace {

constexpr int kRowsPerStrip = 16;
constexpr double kTiffcpGoal = 0.7;
constexpr double kPyramidPeerGoal = 0.5;
constexpr long kPeakGoalKb = 32 * 1024;
constexpr const char* kPhoto = "/usr/share/backgrounds/mate/nature/Garden.jpg";
constexpr const char* kDetailedPhoto =
    "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A smooth picture, as a photograph's sky or field, with sensor-like noise of a few values:
// every string is new to LZW, but the differences gather in a few byte values.
std::uint8_t Sample(int x, int y, int c) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                    static_cast<std::uint32_t>(y) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(c) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  const int smooth = 60 + (x / 64 + y / 48 + c * 30) % 140;
  return static_cast<std::uint8_t>(smooth + static_cast<int>(h % 5) - 2);
}

// An uncompressed little-endian stripped RGB TIFF, written strip by strip.
bool WriteSynthetic(const std::string& path, int side) {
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

bool Run(const std::vector<std::string>& command) { return MeasureChild(command).ok; }

// The photograph scaled to side x side (bicubic, as vips scales up), grey or RGB, written
// uncompressed in strips.
bool WritePhoto(const std::string& photo, const std::string& path, int side, bool grey) {
  const std::string size = std::to_string(side);
  const std::string scaled = "bench_imcod_scaled.v";
  const bool ok =
      Run({"vips", "thumbnail", photo, scaled, size, "--height", size, "--size", "force"}) &&
      (grey ? Run({"vips", "colourspace", scaled, path + "[compression=none,strip]", "b-w"})
            : Run({"vips", "copy", scaled, path + "[compression=none,strip]"}));
  std::filesystem::remove(scaled);
  return ok;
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
  std::vector<std::vector<std::string>> commands;  // run one after the other, measured together
  double goal = 0;                                 // our wall time over theirs at most
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
  long peakKb = 0;
};

struct Picture {
  std::string name;
  std::string path;
  int side;
};

int Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Every run of every contender on one picture; false when a conversion failed.
bool Measure(const Picture& picture, int runs, std::vector<Contender>& all) {
  const std::string output = "bench_imcod_out.tif";
  for (int r = 1; r <= runs; ++r) {
    for (Contender& c : all) {
      std::filesystem::remove(output);
      ChildRun total;
      total.ok = true;
      for (const std::vector<std::string>& command : c.commands) {
        const ChildRun run = MeasureChild(command);
        total.ok = total.ok && run.ok;
        total.seconds += run.seconds;
        total.cpuSeconds += run.cpuSeconds;
        total.peakKb = std::max(total.peakKb, run.peakKb);
      }
      if (!total.ok) {
        std::fprintf(stderr, "%s failed on %s\n", c.name.c_str(), picture.name.c_str());
        return false;
      }
      c.seconds.push_back(total.seconds);
      c.cpuSeconds.push_back(total.cpuSeconds);
      c.peakKb = std::max(c.peakKb, total.peakKb);
      std::printf("%-22s %-7s %4d %9.3f %11.3f %10ld %13ju\n", picture.name.c_str(), c.name.c_str(),
                  r, total.seconds, total.cpuSeconds, total.peakKb,
                  static_cast<std::uintmax_t>(std::filesystem::file_size(output)));
    }
  }
  std::filesystem::remove(output);
  return true;
}

// The medians and ratios of one picture; false when a goal is missed.
bool Report(const Picture& picture, const std::vector<Contender>& all) {
  const Contender& ours = all[0];
  bool within = ours.peakKb <= kPeakGoalKb;
  std::printf("%s: NvImCod median %.3f s wall, %.3f s CPU, peak %ld KB (goal %ld KB)\n",
              picture.name.c_str(), Median(ours.seconds), Median(ours.cpuSeconds), ours.peakKb,
              kPeakGoalKb);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const Contender& peer = all[i];
    std::vector<double> ratio, cpu;
    for (std::size_t r = 0; r < ours.seconds.size(); ++r) {
      ratio.push_back(ours.seconds[r] / peer.seconds[r]);
      cpu.push_back(ours.cpuSeconds[r] / peer.cpuSeconds[r]);
    }
    const double median = Median(ratio);
    within = within && median <= peer.goal;
    std::printf(
        "  %-7s median %.3f s wall, %.3f s CPU, peak %ld KB; NvImCod/%s wall min %.2f median "
        "%.2f max %.2f (goal %.1f), CPU median %.2f\n",
        peer.name.c_str(), Median(peer.seconds), Median(peer.cpuSeconds), peer.peakKb,
        peer.name.c_str(), *std::min_element(ratio.begin(), ratio.end()), median,
        *std::max_element(ratio.begin(), ratio.end()), peer.goal, Median(cpu));
  }
  return within;
}

std::vector<Contender> Contenders(const Picture& picture) {
  const std::string output = "bench_imcod_out.tif";
  std::vector<std::string> addo = {"gdaladdo", "-q",       "-r",
                                   "nearest",  "--config", "COMPRESS_OVERVIEW",
                                   "LZW",      "--config", "PREDICTOR_OVERVIEW",
                                   "2",        output};
  const std::size_t levels = PyramidLevels(picture.side, picture.side).size();
  for (std::size_t k = 1; k < levels; ++k) addo.push_back(std::to_string(1 << k));
  return {
      {"NvImCod", {{"/proc/self/exe", "--convert", picture.path, output}}, 0, {}, {}, 0},
      {"tiffcp",
       {{"tiffcp", "-t", "-w", "128", "-l", "128", "-c", "lzw:2", picture.path, output}},
       kTiffcpGoal,
       {},
       {},
       0},
      {"vips",
       {{"vips", "tiffsave", picture.path, output, "--tile", "--pyramid", "--compression", "lzw"}},
       kPyramidPeerGoal,
       {},
       {},
       0},
      {"GDAL",
       {{"gdal_translate", "-q", "-co", "TILED=YES", "-co", "BLOCKXSIZE=128", "-co",
         "BLOCKYSIZE=128", "-co", "COMPRESS=LZW", "-co", "PREDICTOR=2", picture.path, output},
        addo},
       kPyramidPeerGoal,
       {},
       {},
       0},
  };
}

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
  const int side = argc > 2 ? std::clamp(std::atoi(argv[2]), 65, 32767) : 8192;
  const std::string photo = argc > 3 ? argv[3] : kPhoto;
  const std::string detailed = argc > 4 ? argv[4] : kDetailedPhoto;
  for (const char* tool : {"tiffcp", "vips", "gdal_translate", "gdaladdo"}) {
    if (!Installed(tool)) {
      std::fprintf(stderr, "%s is not installed (libtiff-tools, libvips-tools, gdal-bin)\n", tool);
      return 1;
    }
  }
  for (const std::string& p : {photo, detailed}) {
    if (!std::filesystem::exists(p)) {
      std::fprintf(stderr, "no photograph %s (mate-backgrounds)\n", p.c_str());
      return 1;
    }
  }
  const std::string s = std::to_string(side), d = std::to_string(2 * side);
  // The source of each picture: a photograph, grey or not, or the synthetic one.
  const struct Made {
    Picture picture;
    const std::string* photo;
    bool grey;
  } pictures[] = {
      {{"photo " + s + " RGB", "bench_imcod_photo.tif", side}, &photo, false},
      {{"photo " + d + " grey", "bench_imcod_grey.tif", 2 * side}, &photo, true},
      {{"detailed " + s + " RGB", "bench_imcod_detailed.tif", side}, &detailed, false},
      {{"detailed " + d + " grey", "bench_imcod_dgrey.tif", 2 * side}, &detailed, true},
      {{"noisy " + s + " RGB", "bench_imcod_noisy.tif", side}, nullptr, false},
  };
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%s and %s; %d runs; %d processors of %ld; load average %.2f %.2f %.2f\n",
              photo.c_str(), detailed.c_str(), runs, Processors(), sysconf(_SC_NPROCESSORS_ONLN),
              load[0], load[1], load[2]);
  std::printf("%-22s %-7s %4s %9s %11s %10s %13s\n", "picture", "tool", "run", "seconds",
              "CPU seconds", "peak KB", "output bytes");
  bool within = true;
  for (const Made& m : pictures) {
    const Picture& picture = m.picture;
    const bool made = m.photo == nullptr ? WriteSynthetic(picture.path, picture.side)
                                         : WritePhoto(*m.photo, picture.path, picture.side, m.grey);
    if (!made) {
      std::fprintf(stderr, "cannot write %s\n", picture.path.c_str());
      return 1;
    }
    std::vector<Contender> all = Contenders(picture);
    const bool measured = Measure(picture, runs, all);
    std::filesystem::remove(picture.path);
    if (!measured) return 1;
    within = Report(picture, all) && within;
  }
  getloadavg(load, 3);
  std::printf("load average at the end %.2f %.2f %.2f\n%s\n", load[0], load[1], load[2],
              within ? "within the goals" : "OUT OF THE GOALS");
  return within ? 0 : 2;
}
