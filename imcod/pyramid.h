// The tiled multi-resolution TIFF that the image tool writes: little-endian, the Artist text
// and the shared BitsPerSample values or colour map up front, then per level its tiles, its
// TileOffsets and TileByteCounts arrays and its directory. Owns the layout, the level sizes
// and the directory entries; builds byte images only, never touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int PyramidTileSize = 128;
constexpr int PyramidMaxLevels = 20;
constexpr int PyramidMaxSide = 65535;            // widths and heights are SHORT values
constexpr std::uint32_t PyramidFirstIfdPos = 4;  // header field of level 0's directory
constexpr std::uint32_t PyramidArtistPos = 8;
constexpr std::uint32_t PyramidSharedPos = 17;  // BitsPerSample values or colour map
constexpr int PyramidColourMapValues = 768;

struct PyramidSize {
  int width;
  int height;
};

// Level 0 has the source's size; each next level halves both sides while the halved width or
// height is above 64, and never goes down to a side of 0.
std::vector<PyramidSize> PyramidLevels(int width, int height);

int PyramidTilesAcross(int width);
int PyramidTilesDown(int height);

// Header, Artist text and, for 3 samples, BitsPerSample 8, 8, 8 or, for 1 sample, the
// colour map: the source's values as stored (at most 768, the rest 0), or a grey ramp when
// the source has none.
std::vector<std::uint8_t> PyramidHeader(std::uint16_t version, int samples,
                                        std::span<const std::uint16_t> colourMap);

// 32-bit little-endian values, for the TileOffsets and TileByteCounts arrays.
std::vector<std::uint8_t> PyramidLongs(std::span<const std::uint32_t> values);

struct PyramidDirInfo {
  bool reduced;  // a level after the first: NewSubfileType 1, an overview of the first
  int width;
  int height;
  int samples;
  bool lzw;
  std::uint32_t tileCount;
  std::uint32_t offsetsPos;  // where the level's TileOffsets array starts
  std::uint32_t countsPos;
  std::uint32_t firstOffset;  // the value of each array when it has a single entry
  std::uint32_t firstCount;
};

// A level's directory: entry count, entries in ascending tag order (the Predictor entry only
// with LZW), next-directory field 0.
std::vector<std::uint8_t> PyramidDirectory(const PyramidDirInfo& info);
// Position of the next-directory field within a directory of that many samples.
std::uint32_t PyramidNextFieldPos(int samples, bool lzw);
