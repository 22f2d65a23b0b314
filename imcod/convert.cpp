#include "imcod/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "imcod/lzw.h"
#include "imcod/pyramid.h"
#include "imcod/tiff.h"

namespace {

struct ConvertState {
  std::atomic<int> cancel{0};
};

ConvertState state;

constexpr int kTile = PyramidTileSize;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

bool WriteAt(int fd, std::uint64_t pos, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = pwrite(fd, p, n, static_cast<off_t>(pos));
    if (put <= 0) return false;
    p += put;
    pos += static_cast<std::uint64_t>(put);
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

class Source {
 public:
  explicit Source(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Source() {
    if (fd_ >= 0) close(fd_);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A level's temporary file: created new, private, and deleted as soon as it is closed.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Close(); }

  bool Create(std::string name) {
    name_ = std::move(name);
    fd_ = open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd_ >= 0;
  }
  void Close() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(name_.c_str());
    fd_ = -1;
  }
  int fd() const { return fd_; }

 private:
  std::string name_;
  int fd_ = -1;
};

// The destination; removed again unless the conversion completes.
class Output {
 public:
  explicit Output(const std::string& path) : path_(path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
  }
  bool ok() const { return fd_ >= 0; }
  std::uint64_t length() const { return length_; }

  bool Append(std::span<const std::uint8_t> bytes) {
    if (!WriteAt(fd_, length_, bytes.data(), bytes.size())) return false;
    length_ += bytes.size();
    return true;
  }
  bool Patch32(std::uint32_t pos, std::uint32_t value) {
    const std::uint8_t le[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return WriteAt(fd_, pos, le, sizeof le);
  }
  // Closes the finished file for good; a failed close loses it like any other failure.
  bool Keep() {
    const int rc = close(fd_);
    fd_ = -1;
    if (rc != 0) unlink(path_.c_str());
    return rc == 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

struct Level {
  int width = 0;
  int height = 0;
  int across = 0;
  std::size_t stride = 0;  // bytes of one row in the band
  std::vector<std::uint8_t> band;
  int bandRows = 0;
  int rowsDone = 0;
  std::vector<std::uint64_t> offsets;  // in the temporary file until the output is assembled
  std::vector<std::uint32_t> counts;
  std::size_t nextTile = 0;
  TempFile file;
  std::uint64_t fileLength = 0;
};

std::uint32_t TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

std::string TempName(const std::string& dir, std::uint32_t tick, int level) {
  char tail[32];
  std::snprintf(tail, sizeof tail, "%X_%d.tmp", tick, level);
  return dir + tail;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Rows of a stripped source's strip: the whole image when RowsPerStrip is missing or larger.
std::uint32_t StripRows(const TiffIfd& ifd) {
  return ifd.rowsPerStrip == 0 || ifd.rowsPerStrip > ifd.height ? ifd.height : ifd.rowsPerStrip;
}

// 8-bit samples, one or three of them interleaved, no compression or LZW, strips or tiles that
// the file actually lists, images the output's SHORT sizes can hold.
bool Convertible(const TiffFile& tiff) {
  if (tiff.ifds.empty() || tiff.version != 42) return false;
  const TiffIfd& ifd = tiff.ifds[0];
  const int spp = ifd.samplesPerPixel;
  if (ifd.width == 0 || ifd.height == 0 || ifd.width > PyramidMaxSide || ifd.height > PyramidMaxSide) {
    return false;
  }
  if ((spp != 1 && spp != 3) || ifd.bitsPerPixel != 8 * spp) return false;
  if (spp == 3 && ifd.planarConfig != 1) return false;
  if (ifd.compression != 1 && ifd.compression != 5) return false;
  if (ifd.predictor != 1 && ifd.predictor != 2) return false;
  std::uint64_t units;
  std::uint64_t unitBytes;
  if (ifd.tiled) {
    if (ifd.tileWidth > PyramidMaxSide + 1u || ifd.tileLength > PyramidMaxSide + 1u) return false;
    units = std::uint64_t{(ifd.width + ifd.tileWidth - 1) / ifd.tileWidth} *
            ((ifd.height + ifd.tileLength - 1) / ifd.tileLength);
    unitBytes = std::uint64_t{ifd.tileWidth} * ifd.tileLength * spp;
  } else {
    const std::uint32_t rows = StripRows(ifd);
    units = (ifd.height + rows - 1) / rows;
    unitBytes = std::uint64_t{ifd.width} * rows * spp;
  }
  return units <= ifd.offsets.size() && units <= ifd.byteCounts.size() &&
         unitBytes <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

struct Free {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

// The source, one band (a strip, or a row of tiles) at a time.
class SourceBand {
 public:
  SourceBand(int file, const TiffIfd& ifd) : file_(file), ifd_(ifd) {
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

  std::uint64_t bytes() const { return std::uint64_t{rowBytes_} * rows_; }

  // Zeroed buffers, so that a short strip leaves zeros rather than leftovers; calloc leaves
  // the zeroing of a large one to the system, page by page as it is used.
  bool Allocate() {
    band_.reset(static_cast<std::uint8_t*>(std::calloc(bytes(), 1)));
    if (ifd_.tiled && band_) tile_.reset(static_cast<std::uint8_t*>(std::calloc(tileRowBytes_ * rows_, 1)));
    return band_ && (!ifd_.tiled || tile_);
  }

  const std::uint8_t* NextRow() {
    if (row_ == bandRows_) Fill();
    return band_.get() + std::size_t{row_++} * rowBytes_;
  }

 private:
  void Fill() {
    if (ifd_.tiled) {
      const std::size_t tileBytes = tileRowBytes_ * rows_;
      for (std::size_t c = 0; c < across_; ++c) {
        ifd_.ReadStrip(file_, static_cast<int>(next_ * across_ + c), {tile_.get(), tileBytes});
        for (std::size_t y = 0; y < rows_; ++y) {
          std::memcpy(band_.get() + y * rowBytes_ + c * tileRowBytes_, tile_.get() + y * tileRowBytes_,
                      tileRowBytes_);
        }
      }
    } else {
      ifd_.ReadStrip(file_, static_cast<int>(next_), {band_.get(), static_cast<std::size_t>(bytes())});
    }
    ++next_;
    bandRows_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_, ifd_.height - read_));
    read_ += bandRows_;
    row_ = 0;
  }

  int file_;
  const TiffIfd& ifd_;
  std::size_t across_ = 1;
  std::size_t tileRowBytes_ = 0;
  std::size_t rowBytes_ = 0;
  std::uint32_t rows_ = 0;
  std::unique_ptr<std::uint8_t, Free> band_;
  std::unique_ptr<std::uint8_t, Free> tile_;
  std::size_t next_ = 0;  // next strip, or next row of tiles
  std::uint32_t read_ = 0;
  std::uint32_t bandRows_ = 0;
  std::uint32_t row_ = 0;
};

// Horizontal differencing of a 3-sample tile, rightmost pixel first so each byte still sees
// its left neighbour's original value.
void Difference(std::uint8_t* tile) {
  for (std::size_t y = 0; y < kTile; ++y) {
    std::uint8_t* row = tile + y * kTile * 3;
    for (int i = kTile * 3 - 1; i >= 3; --i) row[i] = static_cast<std::uint8_t>(row[i] - row[i - 3]);
  }
}

class Converter {
 public:
  Converter(const ConvertJob& job, int samples) : job_(job), spp_(samples) {
    tile_.resize(std::size_t{kTile} * kTile * spp_);
    if (job.lzw) packed_.resize(LzwEncodeBound(tile_.size()));
  }

  // Cuts level k's band into tiles and passes its even rows and columns down to level k + 1.
  int ProcessBand(std::vector<Level>& levels, std::size_t k) {
    Level& l = levels[k];
    if (k + 1 < levels.size()) {
      Level& down = levels[k + 1];
      for (int i = 0; i < l.bandRows; i += 2) {
        if ((l.rowsDone + i) / 2 >= down.height) break;
        const std::uint8_t* from = l.band.data() + std::size_t{static_cast<unsigned>(i)} * l.stride;
        std::uint8_t* to = down.band.data() + std::size_t{static_cast<unsigned>(down.bandRows)} * down.stride;
        for (int p = 0; p < down.width; ++p) std::memcpy(to + p * spp_, from + 2 * p * spp_, spp_);
        ++down.bandRows;
      }
    }
    const std::size_t tileRow = std::size_t{kTile} * spp_;
    for (int t = 0; t < l.across; ++t) {
      const int cols = std::min(kTile, l.width - t * kTile);
      if (l.bandRows < kTile || cols < kTile) std::fill(tile_.begin(), tile_.end(), 0);
      for (int y = 0; y < l.bandRows; ++y) {
        std::memcpy(tile_.data() + y * tileRow, l.band.data() + y * l.stride + t * tileRow,
                    static_cast<std::size_t>(cols) * spp_);
      }
      std::span<const std::uint8_t> data = tile_;
      if (job_.lzw) {
        if (spp_ == 3) Difference(tile_.data());
        const int n = LzwEncode(tile_, packed_);
        data = std::span<const std::uint8_t>(packed_).first(static_cast<std::size_t>(n));
      }
      if (l.nextTile >= l.offsets.size()) return -1;
      if (!WriteAt(l.file.fd(), l.fileLength, data.data(), data.size())) return -1;
      l.offsets[l.nextTile] = l.fileLength;
      l.counts[l.nextTile] = static_cast<std::uint32_t>(data.size());
      l.fileLength += data.size();
      ++l.nextTile;
      if (ConvertCancelled()) return -2;
    }
    l.rowsDone += l.bandRows;
    l.bandRows = 0;
    return 0;
  }

 private:
  const ConvertJob& job_;
  int spp_;
  std::vector<std::uint8_t> tile_;
  std::vector<std::uint8_t> packed_;
};

// Appends a level: its tiles, its two arrays, its directory, linked from prevField.
bool AppendLevel(Output& out, Level& l, int spp, bool lzw, std::uint32_t& prevField) {
  const std::size_t tiles = l.offsets.size();
  if (l.nextTile != tiles) return false;
  const std::uint64_t base = out.length();
  const std::uint64_t end = base + l.fileLength + 8 * tiles + PyramidNextFieldPos(spp) + 4;
  if (end > std::numeric_limits<std::uint32_t>::max()) return false;

  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(kCopyChunk, l.fileLength));
  for (std::uint64_t at = 0; at < l.fileLength;) {
    const std::size_t n = std::min<std::uint64_t>(chunk.size(), l.fileLength - at);
    if (pread(l.file.fd(), chunk.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) return false;
    if (!out.Append({chunk.data(), n})) return false;
    at += n;
  }
  l.file.Close();

  std::vector<std::uint32_t> offsets(tiles);
  for (std::size_t i = 0; i < tiles; ++i) offsets[i] = static_cast<std::uint32_t>(base + l.offsets[i]);
  const auto offsetsPos = static_cast<std::uint32_t>(out.length());
  if (!out.Append(PyramidLongs(offsets))) return false;
  const auto countsPos = static_cast<std::uint32_t>(out.length());
  if (!out.Append(PyramidLongs(l.counts))) return false;
  const auto dirPos = static_cast<std::uint32_t>(out.length());
  if (!out.Patch32(prevField, dirPos)) return false;
  const PyramidDirInfo info{l.width, l.height, spp, lzw, static_cast<std::uint32_t>(tiles),
                            offsetsPos, countsPos, offsets[0], l.counts[0]};
  if (!out.Append(PyramidDirectory(info))) return false;
  prevField = dirPos + PyramidNextFieldPos(spp);
  return true;
}

}  // namespace

void ConvertSetCancel(int value) { state.cancel.store(value); }

int ConvertCancelled() { return state.cancel.load(); }

int ConvertImage(const ConvertJob& job) {
  ConvertDialog* dialog = job.dialog;
  if (dialog) dialog->SetRange(0, 100);
  Source source(job.source);
  if (source.fd() < 0) return -1;
  TiffFile tiff;
  tiff.ReadHeader(source.fd());
  tiff.ReadIfds(source.fd());
  if (!Convertible(tiff) || SameFile(job.source, job.destination)) return -1;
  const TiffIfd& image = tiff.ifds[0];
  const int spp = image.samplesPerPixel;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);

  Output out(job.destination);
  if (!out.ok()) return -1;
  if (!out.Append(PyramidHeader(tiff.version, spp, image.colourMap))) return -1;

  const std::vector<PyramidSize> sizes = PyramidLevels(width, height);
  std::vector<Level> levels(sizes.size());
  const std::uint32_t tick = TickCount();
  for (std::size_t k = 0; k < levels.size(); ++k) {
    Level& l = levels[k];
    l.width = sizes[k].width;
    l.height = sizes[k].height;
    l.across = PyramidTilesAcross(l.width);
    l.stride = std::size_t{static_cast<unsigned>(l.width)} * spp;
    const std::size_t tiles = std::size_t{static_cast<unsigned>(l.across)} * PyramidTilesDown(l.height);
    l.offsets.resize(tiles);
    l.counts.resize(tiles);
    l.band.resize(std::size_t{static_cast<unsigned>(l.across)} * kTile * kTile * spp);
    if (!l.file.Create(TempName(job.tempDir, tick, static_cast<int>(k)))) return -1;
  }

  SourceBand band(source.fd(), image);
  if (!band.Allocate()) {
    if (dialog) dialog->ShowOutOfMemory(band.bytes() / 1024);
    return 0;
  }

  Converter converter(job, spp);
  Level& top = levels[0];
  for (int r = 1; r <= height; ++r) {
    std::memcpy(top.band.data() + std::size_t{static_cast<unsigned>(top.bandRows)} * top.stride,
                band.NextRow(), top.stride);
    ++top.bandRows;
    const bool last = r == height;
    for (std::size_t k = 0; k < levels.size(); ++k) {
      // Past the last row every level still holding rows writes them; before it, a level
      // whose band is not full stops the cascade, as no smaller level can be full either.
      if (levels[k].bandRows == kTile || (last && levels[k].bandRows > 0)) {
        const int rc = converter.ProcessBand(levels, k);
        if (rc != 0) return rc;
      } else if (!last) {
        break;
      }
    }
    if (dialog) dialog->SetPosition(static_cast<int>(std::int64_t{100} * r / height));
  }

  if (dialog) dialog->SetRange(0, static_cast<int>(levels.size()));
  std::uint32_t prevField = PyramidFirstIfdPos;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (dialog) dialog->SetPosition(static_cast<int>(k));
    if (!AppendLevel(out, levels[k], spp, job.lzw != 0, prevField)) return -1;
  }
  return out.Keep() ? 0 : -1;
}
