#include "imcod/source.h"

#include <algorithm>
#include <initializer_list>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "imcod/pyramid.h"

namespace {

// Rows of a stripped source's strip: the whole image when RowsPerStrip is missing or larger.
std::uint32_t StripRows(const TiffIfd& ifd) {
  return ifd.rowsPerStrip == 0 || ifd.rowsPerStrip > ifd.height ? ifd.height : ifd.rowsPerStrip;
}

// Bytes strip or tile i must decode to: a full tile, or a strip's rows, the last strip holding
// only the rows left.
std::uint64_t UnitNeed(const TiffIfd& ifd, std::size_t i) {
  const std::uint64_t spp = static_cast<std::uint64_t>(ifd.samplesPerPixel);
  if (ifd.tiled) return std::uint64_t{ifd.tileWidth} * ifd.tileLength * spp;
  const std::uint64_t rows = StripRows(ifd);
  return std::min<std::uint64_t>(rows, ifd.height - i * rows) * ifd.width * spp;
}

bool PhotometricFits(int photometric, int spp) {
  if (photometric < 0) return true;
  return spp == 1 ? photometric == 0 || photometric == 1 || photometric == 3 : photometric == 2;
}

constexpr int kShortType = 3;

std::string TypeName(int type) {
  static const char* const kNames[] = {"BYTE",     "ASCII",     "SHORT",     "LONG",
                                       "RATIONAL", "SBYTE",     "UNDEFINED", "SSHORT",
                                       "SLONG",    "SRATIONAL", "FLOAT",     "DOUBLE"};
  return type >= 1 && type <= 12 ? kNames[type - 1] : "type " + std::to_string(type);
}

std::string Joined(const std::vector<std::uint32_t>& values) {
  std::string text;
  for (std::uint32_t v : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(v);
  }
  return text;
}

// Why an image with this SampleFormat or PlanarConfiguration entry (name) would be misread: a
// type other than SHORT, no value, or a value outside allowed; empty when it is read right.
std::string TagRefusal(const char* name, const TiffTagValues& tag,
                       std::initializer_list<std::uint32_t> allowed) {
  if (tag.type == 0) return "";
  if (tag.type != kShortType) return std::string(name) + " of type " + TypeName(tag.type);
  if (tag.values.empty()) return std::string(name) + " without a value";
  // One value per sample, all alike: a reader gives one meaning to every sample.
  for (std::uint32_t v : tag.values) {
    if (v != tag.values[0] || std::find(allowed.begin(), allowed.end(), v) == allowed.end())
      return std::string(name) + " " + Joined(tag.values);
  }
  return "";
}

}  // namespace

ConvertCause SourceCheck(const TiffFile& tiff, std::uint64_t fileSize, std::string* refusal) {
  if (tiff.version != 42) return ConvertCause::kUnsupportedSource;
  if (tiff.ifds.empty()) return ConvertCause::kUnreadableSource;
  const TiffIfd& ifd = tiff.ifds[0];
  const int spp = ifd.samplesPerPixel;
  if (ifd.width == 0 || ifd.height == 0) return ConvertCause::kUnreadableSource;
  if (ifd.width > PyramidMaxSide || ifd.height > PyramidMaxSide)
    return ConvertCause::kUnsupportedSource;
  // Separate planes of one sample are the same bytes as contiguous ones.
  std::string why = TagRefusal("SampleFormat", ifd.sampleFormatTag, {1});
  if (why.empty())
    why = TagRefusal("PlanarConfiguration", ifd.planarTag,
                     spp == 1 ? std::initializer_list<std::uint32_t>{1, 2}
                              : std::initializer_list<std::uint32_t>{1});
  if (why.empty() && std::any_of(ifd.bitsPerSample.begin(), ifd.bitsPerSample.end(),
                                 [](std::uint32_t b) { return b != 8; }))
    why = "BitsPerSample " + Joined(ifd.bitsPerSample);
  if (!why.empty()) {
    if (refusal) *refusal = why;
    return ConvertCause::kUnsupportedSource;
  }
  if ((spp != 1 && spp != 3) || ifd.bitsPerPixel != 8 * spp ||
      (spp == 3 && ifd.planarConfig != 1) || (ifd.compression != 1 && ifd.compression != 5) ||
      (ifd.predictor != 1 && ifd.predictor != 2) || !PhotometricFits(ifd.photometric, spp)) {
    return ConvertCause::kUnsupportedSource;
  }
  std::uint64_t units;
  if (ifd.tiled) {
    if (ifd.tileWidth > PyramidMaxSide + 1u || ifd.tileLength > PyramidMaxSide + 1u) {
      return ConvertCause::kUnsupportedSource;
    }
    units = std::uint64_t{(ifd.width + ifd.tileWidth - 1) / ifd.tileWidth} *
            ((ifd.height + ifd.tileLength - 1) / ifd.tileLength);
  } else {
    const std::uint32_t rows = StripRows(ifd);
    units = (ifd.height + rows - 1) / rows;
  }
  if (UnitNeed(ifd, 0) > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return ConvertCause::kUnsupportedSource;
  }
  // The picture is its colour map's colours: a map cut short, too long or unread would show
  // another picture.
  const bool palette =
      spp == 1 && (ifd.photometric == 3 || (ifd.photometric < 0 && ifd.colourMapCount != 0));
  if (palette &&
      (ifd.colourMapCount != TiffColourMapValues || ifd.colourMap.size() != TiffColourMapValues))
    return ConvertCause::kUnreadableSource;
  if (units > ifd.offsets.size() || units > ifd.byteCounts.size())
    return ConvertCause::kUnreadableSource;
  for (std::size_t i = 0; i < units; ++i) {
    if (std::uint64_t{ifd.offsets[i]} + ifd.byteCounts[i] > fileSize)
      return ConvertCause::kUnreadableSource;
    if (ifd.compression == 1 && ifd.byteCounts[i] < UnitNeed(ifd, i))
      return ConvertCause::kUnreadableSource;
  }
  return ConvertCause::kNone;
}

std::vector<std::uint16_t> SourceColourMap(const TiffIfd& ifd) {
  std::vector<std::uint16_t> map(PyramidColourMapValues);
  const bool palette = ifd.photometric == 3 || ifd.photometric < 0;
  if (palette && !ifd.colourMap.empty()) {
    std::copy_n(ifd.colourMap.begin(), std::min(ifd.colourMap.size(), map.size()), map.begin());
    // A map with no value above 255 was written in 8 bits, as libtiff takes it: written back in
    // 16, it reads the same and without a warning.
    if (std::all_of(map.begin(), map.end(), [](std::uint16_t v) { return v < 256; }))
      for (std::uint16_t& v : map) v = static_cast<std::uint16_t>(v * 257);
    return map;
  }
  for (std::size_t i = 0; i < map.size(); ++i) {
    const std::size_t level = ifd.photometric == 0 ? 255 - i % 256 : i % 256;
    map[i] = static_cast<std::uint16_t>(level * 257);
  }
  return map;
}

void SourceBand::Free::operator()(std::uint8_t* p) const { std::free(p); }

SourceBand::SourceBand(int file, const TiffIfd& ifd) : file_(file), ifd_(ifd) {
  const std::size_t spp = static_cast<std::size_t>(ifd.samplesPerPixel);
  if (ifd.tiled) {
    across_ = (ifd.width + ifd.tileWidth - 1) / ifd.tileWidth;
    tileRowBytes_ = std::size_t{ifd.tileWidth} * spp;
    rowBytes_ = across_ * tileRowBytes_;
    rows_ = ifd.tileLength;
  } else {
    rowBytes_ = std::size_t{ifd.width} * spp;
    rows_ = StripRows(ifd);
  }
}

SourceBand::~SourceBand() = default;

// calloc leaves the zeroing of a large buffer to the system, page by page as it is used.
bool SourceBand::Allocate() {
  band_.reset(static_cast<std::uint8_t*>(std::calloc(bytes(), 1)));
  if (ifd_.tiled && band_)
    tile_.reset(static_cast<std::uint8_t*>(std::calloc(tileRowBytes_ * rows_, 1)));
  return band_ && (!ifd_.tiled || tile_);
}

const std::uint8_t* SourceBand::NextRow(int& systemError) {
  if (row_ == bandRows_ && !Fill(systemError)) return nullptr;
  return band_.get() + std::size_t{row_++} * rowBytes_;
}

bool SourceBand::ReadUnit(std::size_t index, std::uint8_t* buffer, std::size_t size,
                          std::size_t need, int& systemError) const {
  errno = 0;
  const int placed = ifd_.ReadStrip(file_, static_cast<int>(index), {buffer, size});
  systemError = placed < 0 ? errno : 0;
  return placed >= 0 && static_cast<std::size_t>(placed) >= need;
}

bool SourceBand::Fill(int& systemError) {
  if (ifd_.tiled) {
    const std::size_t tileBytes = tileRowBytes_ * rows_;
    for (std::size_t c = 0; c < across_; ++c) {
      if (!ReadUnit(next_ * across_ + c, tile_.get(), tileBytes, tileBytes, systemError))
        return false;
      for (std::size_t y = 0; y < rows_; ++y) {
        std::memcpy(band_.get() + y * rowBytes_ + c * tileRowBytes_,
                    tile_.get() + y * tileRowBytes_, tileRowBytes_);
      }
    }
  } else if (!ReadUnit(next_, band_.get(), static_cast<std::size_t>(bytes()),
                       static_cast<std::size_t>(UnitNeed(ifd_, next_)), systemError)) {
    return false;
  }
  ++next_;
  bandRows_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_, ifd_.height - read_));
  read_ += bandRows_;
  row_ = 0;
  return true;
}
