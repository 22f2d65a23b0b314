// TIFF reader of the image tool: the header, the chain of image file directories and, one at
// a time, the strips or tiles of an image, decompressed (none or LZW) with horizontal
// differencing undone. Keeps only the tags a conversion needs, every value in host order.
// Owns the arrays it reads; never reads past the end of the file nor sizes anything by a count
// the file cannot hold; never writes files, never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

void SwapShort(std::uint16_t* p);
void SwapLong(std::uint32_t* p);
void SwapShorts(std::uint16_t* p, std::size_t n);
void SwapLongs(std::uint32_t* p, std::size_t n);

// Each byte from the second on becomes its sum (modulo 256) with the byte before it.
void UndoPredictorGray(std::uint8_t* buffer, std::size_t n);
// The same per row on 3-byte pixels, each byte added to the same byte of the pixel to its left.
void UndoPredictorRgb(std::uint8_t* buffer, std::size_t pixelsPerRow, std::size_t rows);

constexpr int TiffMaxIfds = 128;
constexpr int TiffMaxBitsPerSample = 10;              // BitsPerSample values summed at most
constexpr std::size_t TiffColourMapValues = 3 * 256;  // a whole map of 8-bit indexes

// An entry kept as the file has it, for the tags whose form decides whether an image is read
// right.
struct TiffTagValues {
  int type = 0;  // 0 when the directory has no such entry
  std::uint32_t count = 0;
  std::vector<std::uint32_t> values;  // BYTE, SHORT or LONG values; none for other types
};

// One image of a file.
class TiffIfd {
 public:
  // Reads the directory at offset (swap 1 for a big-endian file). The next directory's offset,
  // 0 when there is none or this one could not be read (entryCount then stays 0).
  std::uint32_t Read(int file, std::uint32_t offset, int swap);

  // Strip or tile number index, decoded into buffer (never past its end). Bytes placed, fewer
  // than the unit holds when the file ends early or the compressed data stops decoding; 0 for
  // an index without an offset and a byte count; -1 for a compression other than 1 and 5 and
  // for a read the system refused (errno tells why).
  int ReadStrip(int file, int index, std::span<std::uint8_t> buffer) const;

  std::uint16_t entryCount = 0;
  std::uint32_t nextOffset = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitsPerPixel = 1;
  int samplesPerPixel = 1;
  int compression = 1;
  int predictor = 1;
  int planarConfig = 1;
  // SampleFormat (339) and PlanarConfiguration (284) as the entries hold them: the type (0 when
  // absent), the count and the first TiffMaxBitsPerSample values.
  TiffTagValues sampleFormatTag;
  TiffTagValues planarTag;
  std::vector<std::uint32_t> bitsPerSample;  // the first TiffMaxBitsPerSample values
  int photometric = -1;                      // -1 when absent
  std::uint32_t rowsPerStrip = 0;
  std::uint32_t tileWidth = 0;
  std::uint32_t tileLength = 0;
  bool tiled = false;
  std::uint32_t colourMapCount = 0;      // values the ColorMap entry declares, 0 when absent
  std::vector<std::uint16_t> colourMap;  // as stored, at most TiffColourMapValues of them;
                                         // empty when absent or past the end of the file
  std::vector<std::uint32_t> offsets;    // strip or tile positions
  std::vector<std::uint32_t> byteCounts;
};

// One source file.
class TiffFile {
 public:
  // Offset of the first directory; 0 when the first byte is neither "I" nor "M".
  std::uint32_t ReadHeader(int file);
  // Follows the chain from the first directory; stops at an offset already read, at a
  // directory that cannot be read and after TiffMaxIfds. Number of directories.
  int ReadIfds(int file);

  int swap = 0;
  std::uint16_t version = 0;
  std::uint32_t firstOffset = 0;
  std::vector<TiffIfd> ifds;
};
