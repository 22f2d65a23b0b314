#include "imcod/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "imcod/lzw.h"
#include "imcod/outfile.h"
#include "imcod/pyramid.h"
#include "imcod/source.h"
#include "imcod/tilepool.h"
#include "imcod/tiff.h"

namespace {

struct ConvertState {
  std::atomic<int> cancel{0};
};

ConvertState state;

constexpr int kTile = PyramidTileSize;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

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

// The progress bar, told only when its position changes: a call per source row would cost a
// cross-thread round trip each, for a bar of 101 positions.
class Progress {
 public:
  explicit Progress(ConvertDialog* dialog) : dialog_(dialog) {}
  // A new range may leave the bar anywhere: the next position is always sent.
  void Range(int high) {
    if (dialog_) dialog_->SetRange(0, high);
    shown_ = -1;
  }
  void Position(int position) {
    if (dialog_ && position != shown_) dialog_->SetPosition(position);
    shown_ = position;
  }

 private:
  ConvertDialog* dialog_;
  int shown_ = -1;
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
  OutTempFile file;
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Cuts bands into tiles, compressed side by side by the pool, and writes them in order.
class Converter {
 public:
  Converter(const ConvertJob& job, int samples, ConvertError& error)
      : job_(job), spp_(samples), error_(error), pool_(job.lzw ? TilePoolHelpers() : 0) {
    // A few tiles per thread in flight: memory stays a few megabytes whatever the width.
    tiles_.resize(static_cast<std::size_t>(pool_.threads()) * 4);
    for (Tile& t : tiles_) {
      t.pixels.resize(std::size_t{kTile} * kTile * spp_);
      if (job.lzw) t.packed.resize(LzwEncodeBound(t.pixels.size()));
    }
  }

  // Cuts level k's band into tiles and passes its even rows and columns down to level k + 1.
  int ProcessBand(std::vector<Level>& levels, std::size_t k) {
    Level& l = levels[k];
    if (k + 1 < levels.size()) {
      Level& down = levels[k + 1];
      for (int i = 0; i < l.bandRows; i += 2) {
        if ((l.rowsDone + i) / 2 >= down.height) break;
        const std::uint8_t* from = l.band.data() + std::size_t{static_cast<unsigned>(i)} * l.stride;
        std::uint8_t* to =
            down.band.data() + std::size_t{static_cast<unsigned>(down.bandRows)} * down.stride;
        for (int p = 0; p < down.width; ++p) std::memcpy(to + p * spp_, from + 2 * p * spp_, spp_);
        ++down.bandRows;
      }
    }
    const int group = static_cast<int>(tiles_.size());
    for (int t0 = 0; t0 < l.across; t0 += group) {
      const int n = std::min(group, l.across - t0);
      const std::function<void(int)> build = [&](int i) {
        Build(l, t0 + i, tiles_[static_cast<std::size_t>(i)]);
      };
      pool_.Run(n, build);
      for (int i = 0; i < n; ++i) {
        const std::span<const std::uint8_t> data = tiles_[static_cast<std::size_t>(i)].data;
        if (l.nextTile >= l.offsets.size()) return -1;
        const std::uint64_t at = l.file.length();
        if (!l.file.Append(data, error_)) return -1;
        l.offsets[l.nextTile] = at;
        l.counts[l.nextTile] = static_cast<std::uint32_t>(data.size());
        ++l.nextTile;
        if (ConvertCancelled()) return -2;
      }
    }
    l.rowsDone += l.bandRows;
    l.bandRows = 0;
    return 0;
  }

 private:
  struct Tile {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> packed;
    std::span<const std::uint8_t> data;  // what goes to the file
  };

  // Tile column t of level l's band, zero past the image's edges, compressed when asked. An
  // LZW three-sample tile is stored with horizontal differencing: each byte minus the same
  // byte of the pixel to its left, across the zero padding too; it is done while copying,
  // from the band, so no pass runs over the tile in place.
  void Build(const Level& l, int t, Tile& tile) const {
    const std::size_t tileRow = std::size_t{kTile} * spp_;
    const std::size_t n = static_cast<std::size_t>(std::min(kTile, l.width - t * kTile)) * spp_;
    const bool differ = job_.lzw && spp_ == 3;
    for (int y = 0; y < l.bandRows; ++y) {
      const std::uint8_t* from = l.band.data() + y * l.stride + t * tileRow;
      std::uint8_t* to = tile.pixels.data() + y * tileRow;
      std::size_t done = n;
      if (differ) {
        std::memcpy(to, from, 3);
        for (std::size_t i = 3; i < n; ++i)
          to[i] = static_cast<std::uint8_t>(from[i] - from[i - 3]);
        for (; done < tileRow && done < n + 3; ++done)
          to[done] = static_cast<std::uint8_t>(-from[done - 3]);
      } else {
        std::memcpy(to, from, n);
      }
      std::fill(to + done, to + tileRow, 0);
    }
    std::fill(tile.pixels.begin() + static_cast<std::ptrdiff_t>(l.bandRows * tileRow),
              tile.pixels.end(), 0);
    tile.data = tile.pixels;
    if (job_.lzw) {
      const int packed = LzwEncode(tile.pixels, tile.packed);
      tile.data =
          std::span<const std::uint8_t>(tile.packed).first(static_cast<std::size_t>(packed));
    }
  }

  const ConvertJob& job_;
  int spp_;
  ConvertError& error_;
  TilePool pool_;
  std::vector<Tile> tiles_;
};

// Appends a level: its tiles, its two arrays, its directory, linked from prevField.
bool AppendLevel(OutFile& out, Level& l, std::size_t k, int spp, bool lzw, std::uint32_t& prevField,
                 ConvertError& error) {
  const std::size_t tiles = l.offsets.size();
  if (l.nextTile != tiles) return false;
  const std::uint64_t base = out.length();
  const std::uint64_t end = base + l.file.length() + 8 * tiles + PyramidNextFieldPos(spp, lzw) + 4;
  if (end > std::numeric_limits<std::uint32_t>::max()) {
    error = {ConvertCause::kDestinationNotWritable, std::string(), EFBIG};
    return false;
  }

  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(kCopyChunk, l.file.length()));
  for (std::uint64_t at = 0; at < l.file.length();) {
    const std::size_t n = std::min<std::uint64_t>(chunk.size(), l.file.length() - at);
    if (pread(l.file.fd(), chunk.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
      error = {ConvertCause::kTempNotWritable, std::string(), errno};
      return false;
    }
    if (!out.Append({chunk.data(), n}, error)) return false;
    at += n;
  }
  l.file.Close();

  std::vector<std::uint32_t> offsets(tiles);
  for (std::size_t i = 0; i < tiles; ++i)
    offsets[i] = static_cast<std::uint32_t>(base + l.offsets[i]);
  const auto offsetsPos = static_cast<std::uint32_t>(out.length());
  if (!out.Append(PyramidLongs(offsets), error)) return false;
  const auto countsPos = static_cast<std::uint32_t>(out.length());
  if (!out.Append(PyramidLongs(l.counts), error)) return false;
  const auto dirPos = static_cast<std::uint32_t>(out.length());
  if (!out.Patch32(prevField, dirPos, error)) return false;
  const PyramidDirInfo info{
      k > 0,      l.width,   l.height,   spp,        lzw, static_cast<std::uint32_t>(tiles),
      offsetsPos, countsPos, offsets[0], l.counts[0]};
  if (!out.Append(PyramidDirectory(info), error)) return false;
  prevField = dirPos + PyramidNextFieldPos(spp, lzw);
  return true;
}

int Run(const ConvertJob& job, ConvertError& error) {
  Progress progress(job.dialog);
  progress.Range(100);
  Source source(job.source);
  if (source.fd() < 0) {
    error = {ConvertCause::kUnreadableSource, job.source, errno};
    return -1;
  }
  struct stat st {};
  if (fstat(source.fd(), &st) != 0) {
    error = {ConvertCause::kUnreadableSource, job.source, errno};
    return -1;
  }
  TiffFile tiff;
  tiff.ReadHeader(source.fd());
  tiff.ReadIfds(source.fd());
  const ConvertCause refused = SourceCheck(tiff, static_cast<std::uint64_t>(st.st_size));
  if (refused != ConvertCause::kNone) {
    error = {refused, job.source, 0};
    return -1;
  }
  if (SameFile(job.source, job.destination)) {
    error = {ConvertCause::kDestinationIsSource, job.destination, 0};
    return -1;
  }
  const TiffIfd& image = tiff.ifds[0];
  const int spp = image.samplesPerPixel;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);

  OutFile out;
  if (!out.Create(job.destination, error)) return -1;
  const std::vector<std::uint16_t> map =
      spp == 1 ? SourceColourMap(image) : std::vector<std::uint16_t>();
  if (!out.Append(PyramidHeader(tiff.version, spp, map), error)) return -1;

  const std::vector<PyramidSize> sizes = PyramidLevels(width, height);
  std::vector<Level> levels(sizes.size());
  for (std::size_t k = 0; k < levels.size(); ++k) {
    Level& l = levels[k];
    l.width = sizes[k].width;
    l.height = sizes[k].height;
    l.across = PyramidTilesAcross(l.width);
    l.stride = std::size_t{static_cast<unsigned>(l.width)} * spp;
    const std::size_t tiles =
        std::size_t{static_cast<unsigned>(l.across)} * PyramidTilesDown(l.height);
    l.offsets.resize(tiles);
    l.counts.resize(tiles);
    l.band.resize(std::size_t{static_cast<unsigned>(l.across)} * kTile * kTile * spp);
    if (!l.file.Create(job.tempDir, error)) return -1;
  }

  SourceBand band(source.fd(), image);
  if (!band.Allocate()) {
    if (job.dialog) job.dialog->ShowOutOfMemory(band.bytes() / 1024);
    return 0;
  }

  Converter converter(job, spp, error);
  Level& top = levels[0];
  for (int r = 1; r <= height; ++r) {
    int systemError = 0;
    const std::uint8_t* row = band.NextRow(systemError);
    if (row == nullptr) {
      error = {ConvertCause::kUnreadableSource, job.source, systemError};
      return -1;
    }
    std::memcpy(top.band.data() + std::size_t{static_cast<unsigned>(top.bandRows)} * top.stride,
                row, top.stride);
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
    progress.Position(static_cast<int>(std::int64_t{100} * r / height));
  }

  progress.Range(static_cast<int>(levels.size()));
  std::uint32_t prevField = PyramidFirstIfdPos;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    progress.Position(static_cast<int>(k));
    if (!AppendLevel(out, levels[k], k, spp, job.lzw != 0, prevField, error)) {
      if (error.file.empty())
        error.file = error.cause == ConvertCause::kTempNotWritable ? job.tempDir : job.destination;
      return -1;
    }
  }
  return out.Keep(error) ? 0 : -1;
}

}  // namespace

bool ConvertDestinationWritable(const std::string& destination, ConvertError* error) {
  ConvertError local;
  const bool writable = OutDestinationWritable(destination, local);
  if (error) *error = local;
  return writable;
}

void ConvertSetCancel(int value) { state.cancel.store(value); }

int ConvertCancelled() { return state.cancel.load(); }

int ConvertImage(const ConvertJob& job, ConvertError* error) {
  ConvertError local;
  const int rc = Run(job, local);
  if (error) *error = rc == -1 ? local : ConvertError{};
  return rc;
}
