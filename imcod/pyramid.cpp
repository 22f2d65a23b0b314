#include "imcod/pyramid.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kArtist[] = "ZUP-TAVO";  // stored with its NUL
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A SHORT value stands in the first two bytes of the value field, the other two 0.
void Entry(std::vector<std::uint8_t>& out, std::uint16_t tag, std::uint16_t type,
           std::uint32_t count, std::uint32_t value) {
  Put16(out, tag);
  Put16(out, type);
  Put32(out, count);
  Put32(out, value);
}

}  // namespace

std::vector<PyramidSize> PyramidLevels(int width, int height) {
  std::vector<PyramidSize> levels{{width, height}};
  for (;;) {
    const int w = levels.back().width / 2;
    const int h = levels.back().height / 2;
    if ((w <= 64 && h <= 64) || w == 0 || h == 0 || levels.size() == PyramidMaxLevels) break;
    levels.push_back({w, h});
  }
  return levels;
}

int PyramidTilesAcross(int width) { return (width + PyramidTileSize - 1) / PyramidTileSize; }
int PyramidTilesDown(int height) { return (height + PyramidTileSize - 1) / PyramidTileSize; }

std::vector<std::uint8_t> PyramidHeader(std::uint16_t version, int samples,
                                        std::span<const std::uint16_t> colourMap) {
  std::vector<std::uint8_t> out{'I', 'I'};
  Put16(out, version);
  Put32(out, 0);
  out.insert(out.end(), kArtist, kArtist + sizeof kArtist);
  if (samples == 3) {
    for (int i = 0; i < 3; ++i) Put16(out, 8);
  } else if (samples == 1) {
    for (int i = 0; i < PyramidColourMapValues; ++i) {
      if (colourMap.empty()) {
        Put16(out, static_cast<std::uint32_t>(i % 256) * 257);
      } else {
        Put16(out, static_cast<std::size_t>(i) < colourMap.size() ? colourMap[i] : 0);
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> PyramidLongs(std::span<const std::uint32_t> values) {
  std::vector<std::uint8_t> out;
  out.reserve(values.size() * 4);
  for (std::uint32_t v : values) Put32(out, v);
  return out;
}

namespace {

int EntryCount(int samples, bool lzw) { return 13 + (samples == 3 ? 0 : 1) + (lzw ? 1 : 0); }

}  // namespace

std::vector<std::uint8_t> PyramidDirectory(const PyramidDirInfo& info) {
  const bool rgb = info.samples == 3;
  std::vector<std::uint8_t> out;
  // TIFF readers expect the entries sorted by tag.
  Put16(out, static_cast<std::uint32_t>(EntryCount(info.samples, info.lzw)));
  Entry(out, 254, kLong, 1, info.reduced ? 1 : 0);
  Entry(out, 256, kShort, 1, static_cast<std::uint32_t>(info.width));
  Entry(out, 257, kShort, 1, static_cast<std::uint32_t>(info.height));
  Entry(out, 258, kShort, static_cast<std::uint32_t>(info.samples), rgb ? PyramidSharedPos : 8);
  Entry(out, 259, kShort, 1, info.lzw ? 5 : 1);
  Entry(out, 262, kShort, 1, rgb ? 2 : 3);
  Entry(out, 277, kShort, 1, static_cast<std::uint32_t>(info.samples));
  Entry(out, 284, kShort, 1, 1);
  Entry(out, 315, kAscii, sizeof kArtist, PyramidArtistPos);
  if (info.lzw) Entry(out, 317, kLong, 1, rgb ? 2 : 1);
  if (!rgb) Entry(out, 320, kShort, PyramidColourMapValues, PyramidSharedPos);
  Entry(out, 322, kShort, 1, PyramidTileSize);
  Entry(out, 323, kShort, 1, PyramidTileSize);
  // A single LONG value lives in the entry itself: that is where every reader looks for it.
  const bool one = info.tileCount == 1;
  Entry(out, 324, kLong, info.tileCount, one ? info.firstOffset : info.offsetsPos);
  Entry(out, 325, kLong, info.tileCount, one ? info.firstCount : info.countsPos);
  Put32(out, 0);
  return out;
}

std::uint32_t PyramidNextFieldPos(int samples, bool lzw) {
  return 2 + 12 * static_cast<std::uint32_t>(EntryCount(samples, lzw));
}
