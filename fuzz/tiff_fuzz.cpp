// Fuzz target of the image tool's readers: every input is read as a TIFF file, every directory
// of the chain and every strip or tile of each into a buffer sized as the converter sizes it; a
// small convertible image is also converted, which must leave no file but its destination. The same
// bytes then go to the LZW decoder directly, in one call and in two, and through the encoder and
// back, which must give them unchanged. Built and run by fuzz/run.sh.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "imcod/lzw.h"
#include "imcod/tiff.h"

namespace {

constexpr std::uint64_t kMaxUnitBytes = 1 << 20;  // larger strips or tiles are skipped
constexpr std::size_t kMaxUnits = 256;
constexpr std::uint64_t kMaxConvertPixels = 1 << 16;

// Bytes of one strip or tile as the converter allocates them.
std::uint64_t UnitBytes(const TiffIfd& ifd) {
  const std::uint64_t spp = static_cast<std::uint64_t>(std::max(ifd.samplesPerPixel, 1));
  if (ifd.tiled) return std::uint64_t{ifd.tileWidth} * ifd.tileLength * spp;
  const std::uint32_t rows =
      ifd.rowsPerStrip == 0 || ifd.rowsPerStrip > ifd.height ? ifd.height : ifd.rowsPerStrip;
  return std::uint64_t{ifd.width} * rows * spp;
}

void ReadImage(int file) {
  TiffFile tiff;
  if (tiff.ReadHeader(file) == 0) return;
  tiff.ReadIfds(file);
  for (const TiffIfd& ifd : tiff.ifds) {
    const std::uint64_t bytes = UnitBytes(ifd);
    if (bytes == 0 || bytes > kMaxUnitBytes) continue;
    std::vector<std::uint8_t> buffer(bytes);
    const std::size_t units =
        std::min(std::max(ifd.offsets.size(), ifd.byteCounts.size()), kMaxUnits);
    for (std::size_t i = 0; i <= units; ++i) {
      const int placed = ifd.ReadStrip(file, static_cast<int>(i), buffer);
      if (placed > static_cast<int>(buffer.size())) std::abort();
    }
  }
}

void Convert(const std::string& source, const TiffFile& tiff) {
  if (tiff.ifds.empty()) return;
  const TiffIfd& ifd = tiff.ifds[0];
  // Memory follows the strips or tiles, which a tiny image may still declare huge.
  if (std::uint64_t{ifd.width} * ifd.height > kMaxConvertPixels || UnitBytes(ifd) > kMaxUnitBytes)
    return;
  char dir[] = "/tmp/tiff_fuzz_XXXXXX";
  if (mkdtemp(dir) == nullptr) return;
  ConvertJob job;
  job.source = source;
  job.destination = std::string(dir) + "/out.tif";
  job.tempDir = std::string(dir) + "/";
  ConvertImage(job);
  unlink(job.destination.c_str());
  // Whatever the input, a conversion leaves nothing but its destination.
  if (rmdir(dir) != 0) std::abort();
}

void Lzw(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(1 << 16);
  LzwDecodeReset();
  const int decoded = LzwDecode({data, size}, out);
  if (decoded < 0 || decoded > static_cast<int>(out.size())) std::abort();
  // The same stream in two calls, the second going on where the first stopped.
  LzwDecodeReset();
  const std::size_t half = size / 2;
  const int head = LzwDecode({data, half}, out);
  const int tail = LzwDecode({data + half, size - half}, out);
  if (head < 0 || tail < 0 || head > static_cast<int>(out.size()) ||
      tail > static_cast<int>(out.size())) {
    std::abort();
  }

  std::vector<std::uint8_t> packed(LzwEncodeBound(size));
  const int encoded = LzwEncode({data, size}, packed);
  if (encoded < 0 || encoded > static_cast<int>(packed.size())) std::abort();
  std::vector<std::uint8_t> back(size + 1);
  LzwDecodeReset();
  const int restored = LzwDecode({packed.data(), static_cast<std::size_t>(encoded)}, back);
  if (restored != static_cast<int>(size) || std::memcmp(back.data(), data, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("tiff_fuzz", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == size) {
    ReadImage(fd);
    TiffFile tiff;
    tiff.ReadHeader(fd);
    tiff.ReadIfds(fd);
    Convert("/proc/self/fd/" + std::to_string(fd), tiff);
  }
  close(fd);
  Lzw(data, size);
  return 0;
}
