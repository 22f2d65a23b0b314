// The source of a conversion: which TIFF images the tool converts, how a grey image looks, and
// the image's rows, read one strip or one row of tiles at a time. Owns the source band; checks
// every strip or tile against the file before any is read and against its size when decoded,
// so a damaged source fails instead of giving a wrong picture. Never writes files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imcod/converr.h"
#include "imcod/tiff.h"

// Why the first image of the file cannot be converted: kNone when it can; kUnsupportedSource
// for a form the tool does not convert (not 8-bit grey, palette or RGB, another compression,
// predictor or photometric, too large); kUnreadableSource for a damaged file (no image, sizes
// of 0, strips or tiles missing, past the end of a file of fileSize bytes or, uncompressed,
// shorter than they must be; a palette image, or a one-sample image without photometric that
// has a colour map, whose map is missing, past the end of the file, or not of exactly
// 3 x 256 values).
// A SampleFormat other than 1 (unsigned integers), a PlanarConfiguration other than 1 (or 2 for
// one sample), either with values that differ from sample to sample or of a type other than
// SHORT, and images whose BitsPerSample values are not all 8 are refused too, refusal (when
// given) naming the tag and its values.
ConvertCause SourceCheck(const TiffFile& tiff, std::uint64_t fileSize,
                         std::string* refusal = nullptr);

// The 768 colour-map values a one-sample image is shown with, in 16 bits: its colour map for a
// palette image (or one without photometric), scaled up when all its values are under 256, a
// grey ramp for black-is-zero and the ramp inverted for white-is-zero.
std::vector<std::uint16_t> SourceColourMap(const TiffIfd& ifd);

// The image of a checked source, one band (a strip, or a row of tiles) at a time.
class SourceBand {
 public:
  SourceBand(int file, const TiffIfd& ifd);
  ~SourceBand();
  SourceBand(const SourceBand&) = delete;
  SourceBand& operator=(const SourceBand&) = delete;

  std::uint64_t bytes() const { return std::uint64_t{rowBytes_} * rows_; }
  // Zeroed buffers; false when they cannot be allocated.
  bool Allocate();
  // The next row, samples interleaved; null when its strip or tile cannot be read or decodes
  // to fewer bytes than it holds (the system's errno in systemError, 0 for damaged data).
  const std::uint8_t* NextRow(int& systemError);

 private:
  bool Fill(int& systemError);
  bool ReadUnit(std::size_t index, std::uint8_t* buffer, std::size_t size, std::size_t need,
                int& systemError) const;

  int file_;
  const TiffIfd& ifd_;
  std::size_t across_ = 1;
  std::size_t tileRowBytes_ = 0;
  std::size_t rowBytes_ = 0;
  std::uint32_t rows_ = 0;
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, Free> band_;
  std::unique_ptr<std::uint8_t, Free> tile_;
  std::size_t next_ = 0;  // next strip, or next row of tiles
  std::uint32_t read_ = 0;
  std::uint32_t bandRows_ = 0;
  std::uint32_t row_ = 0;
};
