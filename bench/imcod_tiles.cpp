// Converts a generated 4000 by 3000 source (RGB, then grey with a colour map) into the tiled
// multi-resolution TIFF with and without LZW, and prints source megabytes per second and the
// output size. Run from a scratch directory; the files are written there and removed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imcod/convert.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRowsPerStrip = 16;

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

// An uncompressed little-endian stripped TIFF of 8-bit samples.
bool WriteSource(const std::string& path, int samples) {
  std::vector<std::uint8_t> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
  const std::size_t row = static_cast<std::size_t>(kWidth) * samples;
  std::vector<std::uint32_t> offsets, counts;
  for (int y = 0; y < kHeight; y += kRowsPerStrip) {
    const int rows = std::min(kRowsPerStrip, kHeight - y);
    offsets.push_back(static_cast<std::uint32_t>(f.size()));
    counts.push_back(static_cast<std::uint32_t>(rows * row));
    for (int r = y; r < y + rows; ++r)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < samples; ++c) f.push_back(Sample(x, r, c));
  }
  const auto offsetsAt = static_cast<std::uint32_t>(f.size());
  for (std::uint32_t v : offsets) Put32(f, v);
  const auto countsAt = static_cast<std::uint32_t>(f.size());
  for (std::uint32_t v : counts) Put32(f, v);
  const auto extraAt = static_cast<std::uint32_t>(f.size());
  if (samples == 3) {
    for (int i = 0; i < 3; ++i) Put16(f, 8);
  } else {
    for (int i = 0; i < 768; ++i) Put16(f, static_cast<std::uint32_t>(i % 256) * 257);
  }
  const auto ifd = static_cast<std::uint32_t>(f.size());
  f[4] = static_cast<std::uint8_t>(ifd);
  f[5] = static_cast<std::uint8_t>(ifd >> 8);
  f[6] = static_cast<std::uint8_t>(ifd >> 16);
  f[7] = static_cast<std::uint8_t>(ifd >> 24);
  const auto strips = static_cast<std::uint32_t>(offsets.size());
  struct E {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  std::vector<E> entries = {{256, 4, 1, kWidth},  {257, 4, 1, kHeight},
                            {258, 3, static_cast<std::uint32_t>(samples), samples == 3 ? extraAt : 8},
                            {259, 3, 1, 1},       {262, 3, 1, samples == 3 ? 2u : 3u},
                            {273, 4, strips, offsetsAt}, {277, 3, 1, static_cast<std::uint32_t>(samples)},
                            {278, 4, 1, kRowsPerStrip}, {279, 4, strips, countsAt}};
  if (samples == 1) entries.push_back({320, 3, 768, extraAt});
  Put16(f, static_cast<std::uint32_t>(entries.size()));
  for (const E& e : entries) {
    Put16(f, e.tag);
    Put16(f, e.type);
    Put32(f, e.count);
    Put32(f, e.value);
  }
  Put32(f, 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  return out.good();
}

}  // namespace

int main() {
  const std::string tempDir = "./";
  std::printf("%-6s %-5s %10s %12s %14s\n", "source", "lzw", "seconds", "MB/s", "output bytes");
  for (int samples : {3, 1}) {
    const std::string source = "bench_imcod_src.tif";
    if (!WriteSource(source, samples)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      return 1;
    }
    const double megabytes = static_cast<double>(kWidth) * kHeight * samples / (1024.0 * 1024.0);
    for (int lzw : {0, 1}) {
      ConvertJob job;
      job.source = source;
      job.destination = "bench_imcod_out.tif";
      job.tempDir = tempDir;
      job.lzw = lzw;
      const auto start = std::chrono::steady_clock::now();
      const int rc = ConvertImage(job);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (rc != 0) {
        std::fprintf(stderr, "ConvertImage failed: %d\n", rc);
        return 1;
      }
      std::printf("%-6s %-5s %10.3f %12.1f %14ju\n", samples == 3 ? "RGB" : "grey", lzw ? "yes" : "no", seconds,
                  megabytes / seconds, static_cast<std::uintmax_t>(std::filesystem::file_size(job.destination)));
      std::filesystem::remove(job.destination);
    }
    std::filesystem::remove(source);
  }
  return 0;
}
