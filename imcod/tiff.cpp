#include "imcod/tiff.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "imcod/lzw.h"

namespace {

constexpr int kByte = 1;
constexpr int kShort = 3;
constexpr int kLong = 4;

// Reads n bytes at pos; bytes read, short at the end of the file or on an error (then failed
// is set and errno tells why).
std::size_t ReadAt(int file, std::uint64_t pos, void* buffer, std::size_t n,
                   bool* failed = nullptr) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got =
        pread(file, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(pos + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && failed) *failed = true;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::uint64_t FileSize(int file) {
  struct stat st {};
  if (fstat(file, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint16_t Short(const std::uint8_t* p, int swap) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  if (swap) SwapShort(&v);
  return v;
}

std::uint32_t Long(const std::uint8_t* p, int swap) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if (swap) SwapLong(&v);
  return v;
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint8_t value[4];  // as in the file
};

// The first max values of an entry of type BYTE, SHORT or LONG: inside the entry when they fit
// in its four bytes, else at the offset it holds. Empty for any other type and for an array
// that the file cannot hold.
std::vector<std::uint32_t> ReadValues(int file, std::uint64_t fileSize, const Entry& e, int swap,
                                      std::size_t max = std::numeric_limits<std::size_t>::max()) {
  std::size_t size;
  if (e.type == kByte) {
    size = 1;
  } else if (e.type == kShort) {
    size = 2;
  } else if (e.type == kLong) {
    size = 4;
  } else {
    return {};
  }
  const std::uint64_t total = std::uint64_t{size} * e.count;
  const std::uint64_t at = Long(e.value, swap);
  // Checked before anything is sized by the count.
  if (total > 4 && at + total > fileSize) return {};
  const std::size_t n = std::min<std::size_t>(e.count, max);
  if (n == 0) return {};
  std::vector<std::uint8_t> raw(n * size);
  if (total <= 4) {
    std::memcpy(raw.data(), e.value, raw.size());
  } else if (ReadAt(file, at, raw.data(), raw.size()) != raw.size()) {
    return {};
  }
  std::vector<std::uint32_t> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = raw.data() + i * size;
    values[i] = size == 1 ? *p : size == 2 ? Short(p, swap) : Long(p, swap);
  }
  return values;
}

std::uint32_t First(const std::vector<std::uint32_t>& v) { return v.empty() ? 0 : v[0]; }

}  // namespace

void SwapShort(std::uint16_t* p) { *p = static_cast<std::uint16_t>((*p >> 8) | (*p << 8)); }

void SwapLong(std::uint32_t* p) {
  const std::uint32_t v = *p;
  *p = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void SwapShorts(std::uint16_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) SwapShort(p + i);
}

void SwapLongs(std::uint32_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) SwapLong(p + i);
}

void UndoPredictorGray(std::uint8_t* buffer, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i)
    buffer[i] = static_cast<std::uint8_t>(buffer[i] + buffer[i - 1]);
}

void UndoPredictorRgb(std::uint8_t* buffer, std::size_t pixelsPerRow, std::size_t rows) {
  for (std::size_t r = 0; r < rows; ++r) {
    std::uint8_t* row = buffer + r * pixelsPerRow * 3;
    for (std::size_t i = 3; i < pixelsPerRow * 3; ++i) {
      row[i] = static_cast<std::uint8_t>(row[i] + row[i - 3]);
    }
  }
}

std::uint32_t TiffIfd::Read(int file, std::uint32_t offset, int swap) {
  const std::uint64_t fileSize = FileSize(file);
  std::uint8_t two[2];
  if (ReadAt(file, offset, two, 2) != 2) return 0;
  const std::uint16_t count = Short(two, swap);
  std::vector<std::uint8_t> raw(std::size_t{count} * 12 + 4);
  if (ReadAt(file, std::uint64_t{offset} + 2, raw.data(), raw.size()) != raw.size()) return 0;
  entryCount = count;
  nextOffset = Long(raw.data() + std::size_t{count} * 12, swap);

  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = raw.data() + i * 12;
    Entry e{Short(p, swap), Short(p + 2, swap), Long(p + 4, swap), {}};
    std::memcpy(e.value, p + 8, 4);
    switch (e.tag) {
      case 256: width = First(ReadValues(file, fileSize, e, swap, 1)); break;
      case 257: height = First(ReadValues(file, fileSize, e, swap, 1)); break;
      case 258: {
        samplesPerPixel = static_cast<int>(std::min<std::uint32_t>(e.count, 0xFFFF));
        const auto bits = ReadValues(file, fileSize, e, swap, TiffMaxBitsPerSample);
        bitsPerPixel = 0;
        for (std::uint32_t b : bits) bitsPerPixel += static_cast<int>(b);
        bitsPerSample = bits;
        break;
      }
      case 339:
        sampleFormatTag = {e.type, e.count,
                           ReadValues(file, fileSize, e, swap, TiffMaxBitsPerSample)};
        break;
      case 259:
        compression = static_cast<int>(First(ReadValues(file, fileSize, e, swap, 1)));
        break;
      case 277:
        samplesPerPixel = static_cast<int>(First(ReadValues(file, fileSize, e, swap, 1)));
        break;
      case 278: rowsPerStrip = First(ReadValues(file, fileSize, e, swap, 1)); break;
      case 262:
        photometric = static_cast<int>(First(ReadValues(file, fileSize, e, swap, 1)));
        break;
      case 284:
        planarTag = {e.type, e.count, ReadValues(file, fileSize, e, swap, TiffMaxBitsPerSample)};
        planarConfig = static_cast<int>(First(planarTag.values));
        break;
      case 317: predictor = static_cast<int>(First(ReadValues(file, fileSize, e, swap, 1))); break;
      case 322: tileWidth = First(ReadValues(file, fileSize, e, swap, 1)); break;
      case 323: tileLength = First(ReadValues(file, fileSize, e, swap, 1)); break;
      case 273:
      case 324:
        offsets = ReadValues(file, fileSize, e, swap);
        if (e.tag == 273 && e.count == 1) rowsPerStrip = height;
        break;
      case 279:
      case 325:
        byteCounts = ReadValues(file, fileSize, e, swap);
        if (e.tag == 279 && e.count == 1) rowsPerStrip = height;
        break;
      case 320: {
        colourMapCount = std::max<std::uint32_t>(e.count, 1);
        const auto map = ReadValues(file, fileSize, e, swap, TiffColourMapValues);
        colourMap.assign(map.begin(), map.end());
        break;
      }
      default: break;
    }
  }
  tiled = tileWidth != 0 && tileLength != 0;
  return nextOffset;
}

int TiffIfd::ReadStrip(int file, int index, std::span<std::uint8_t> buffer) const {
  if (index < 0 || static_cast<std::size_t>(index) >= offsets.size() ||
      static_cast<std::size_t>(index) >= byteCounts.size()) {
    return 0;
  }
  const std::uint64_t at = offsets[index];
  buffer = buffer.first(std::min<std::size_t>(buffer.size(), std::numeric_limits<int>::max()));
  std::size_t placed;
  bool failed = false;
  if (compression == 1) {
    placed = ReadAt(file, at, buffer.data(),
                    std::min<std::size_t>(byteCounts[index], buffer.size()), &failed);
  } else if (compression == 5) {
    // A byte count past the end of the file only gets what the file holds.
    const std::uint64_t size = FileSize(file);
    const std::size_t want = at < size ? std::min<std::uint64_t>(byteCounts[index], size - at) : 0;
    std::vector<std::uint8_t> packed(want);
    packed.resize(ReadAt(file, at, packed.data(), want, &failed));
    LzwDecodeReset();
    placed = failed ? 0 : static_cast<std::size_t>(LzwDecode(packed, buffer));
  } else {
    return -1;
  }
  if (failed) return -1;

  if (predictor == 2) {
    if (samplesPerPixel == 3) {
      const std::size_t ppr = tiled ? tileWidth : width;
      const std::size_t rows = tiled ? tileLength : rowsPerStrip;
      if (ppr > 0)
        UndoPredictorRgb(buffer.data(), ppr, std::min<std::size_t>(rows, placed / (ppr * 3)));
    } else {
      const std::size_t row = tiled ? tileWidth : width;
      for (std::size_t p = 0; row > 0 && p + row <= placed; p += row) {
        UndoPredictorGray(buffer.data() + p, row);
      }
    }
  }
  return static_cast<int>(placed);
}

std::uint32_t TiffFile::ReadHeader(int file) {
  std::uint8_t header[8] = {};
  ReadAt(file, 0, header, sizeof header);
  swap = 0;
  if (header[0] == 'M') {
    swap = 1;
  } else if (header[0] != 'I') {
    version = 0;
    firstOffset = 0;
    return 0;
  }
  version = Short(header + 2, swap);
  firstOffset = Long(header + 4, swap);
  return firstOffset;
}

int TiffFile::ReadIfds(int file) {
  ifds.clear();
  std::vector<std::uint32_t> seen;
  std::uint32_t offset = firstOffset;
  while (offset != 0 && ifds.size() < TiffMaxIfds &&
         std::find(seen.begin(), seen.end(), offset) == seen.end()) {
    seen.push_back(offset);
    TiffIfd ifd;
    const std::uint32_t next = ifd.Read(file, offset, swap);
    if (ifd.entryCount == 0) break;
    ifds.push_back(std::move(ifd));
    offset = next;
  }
  return static_cast<int>(ifds.size());
}
