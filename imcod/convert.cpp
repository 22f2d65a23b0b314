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
// Tiles that LZW leaves above a third of their size are compressed one at a time.
constexpr std::size_t kDenseShare = 3;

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
  std::size_t stride = 0;  // bytes of one row in a band
  // Two bands: one takes rows while the tiles of the other are being compressed.
  std::vector<std::uint8_t> bands[2];
  int filling = 0;
  int bandRows = 0;
  int rowsDone = 0;
  std::vector<std::uint64_t> offsets;  // in the temporary file until the output is assembled
  std::vector<std::uint32_t> counts;
  std::size_t nextTile = 0;
  // Level 0's tiles come first in the output and go straight to it, at their final offsets;
  // the others wait in a temporary file each.
  OutFile* direct = nullptr;
  OutTempFile file;

  std::uint8_t* Row(int y) {
    return bands[filling].data() + std::size_t{static_cast<unsigned>(y)} * stride;
  }
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// One tile column of a sealed band, and the tile as it goes to the file once built.
struct Piece {
  Level* level = nullptr;
  const std::uint8_t* band = nullptr;
  int rows = 0;
  int column = 0;
  std::vector<std::uint8_t> data;
};

// The tiles sealed between two flushes. Pieces are kept from batch to batch with their
// buffers, so a conversion allocates them once.
struct Batch {
  std::vector<Piece> pieces;
  std::size_t used = 0;
};

// A compressing thread's two tiles and encoder outputs, kept for its next pair, and whether its
// last tiles compressed poorly.
struct Scratch {
  std::vector<std::uint8_t> pixels[2];
  std::vector<std::uint8_t> packed[2];
  bool dense = false;
};

thread_local Scratch scratch;

// Every even column of one band row, for the level below.
void Halve(const std::uint8_t* from, std::uint8_t* to, int pixels, int spp) {
  if (spp == 1) {
    for (int p = 0; p < pixels; ++p) to[p] = from[2 * p];
  } else {
    for (int p = 0; p < pixels; ++p) {
      to[3 * p] = from[6 * p];
      to[3 * p + 1] = from[6 * p + 1];
      to[3 * p + 2] = from[6 * p + 2];
    }
  }
}

// Cuts bands into tiles and writes them in order. The tiles of one band are compressed side
// by side by the pool while this thread writes the tiles of the band before and reads the
// rows of the next: the source, the reduction and the writing never wait for the compression
// to stop.
class Converter {
 public:
  Converter(const ConvertJob& job, int samples, ConvertError& error)
      : job_(job), spp_(samples), error_(error), pool_(job.lzw ? TilePoolHelpers() : 0) {
    build_ = [this](int i) { BuildPair(batches_[compressing_], 2 * static_cast<std::size_t>(i)); };
  }
  ~Converter() {
    if (running_) pool_.Finish();
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Level k's band is full, or the image ends: passes its even rows and columns down to level
  // k + 1 and hands its tile columns to the next flush. Its other band takes the next rows.
  void Seal(std::vector<Level>& levels, std::size_t k) {
    Level& l = levels[k];
    if (k + 1 < levels.size()) {
      Level& down = levels[k + 1];
      for (int i = 0; i < l.bandRows; i += 2) {
        if ((l.rowsDone + i) / 2 >= down.height) break;
        Halve(l.Row(i), down.Row(down.bandRows), down.width, spp_);
        ++down.bandRows;
      }
    }
    Batch& b = batches_[1 - compressing_];
    for (int t = 0; t < l.across; ++t) {
      if (b.used == b.pieces.size()) b.pieces.emplace_back();
      Piece& p = b.pieces[b.used++];
      p.level = &l;
      p.band = l.Row(0);
      p.rows = l.bandRows;
      p.column = t;
    }
    l.rowsDone += l.bandRows;
    l.bandRows = 0;
    l.filling = 1 - l.filling;
  }

  // Waits for the tiles in compression, starts those sealed since, and writes the first ones
  // while the others are compressed. 0, -1 on a failed write, -2 when cancelled.
  int Flush() {
    Batch& before = batches_[compressing_];
    if (running_) pool_.Finish();
    running_ = false;
    compressing_ = 1 - compressing_;
    Batch& sealed = batches_[compressing_];
    if (sealed.used > 0) {
      pool_.Start(static_cast<int>((sealed.used + 1) / 2), build_);
      running_ = true;
    }
    int rc = Write(before);
    // Alone, this thread compresses the tiles now rather than with the next band.
    if (rc == 0 && running_ && pool_.threads() == 1) {
      pool_.Finish();
      running_ = false;
      rc = Write(sealed);
    }
    return rc == 0 && ConvertCancelled() ? -2 : rc;
  }

 private:
  // Each level's run of pieces in one call; the cancel flag read after each run.
  int Write(Batch& b) {
    std::vector<std::span<const std::uint8_t>> run;
    for (std::size_t i = 0; i < b.used;) {
      Level& l = *b.pieces[i].level;
      std::uint64_t at = l.direct ? l.direct->length() : l.file.length();
      run.clear();
      for (; i < b.used && b.pieces[i].level == &l; ++i) {
        const std::span<const std::uint8_t> data = b.pieces[i].data;
        if (l.nextTile >= l.offsets.size()) return -1;
        l.offsets[l.nextTile] = at;
        l.counts[l.nextTile] = static_cast<std::uint32_t>(data.size());
        ++l.nextTile;
        at += data.size();
        run.push_back(data);
      }
      if (!(l.direct ? l.direct->Append(run, error_) : l.file.Append(run, error_))) return -1;
      if (ConvertCancelled()) return -2;
    }
    // Written tiles give their memory back: kept, each piece would hold the largest tile it
    // ever held, and the two batches the largest flushes' worth.
    for (std::size_t i = 0; i < b.used; ++i) std::vector<std::uint8_t>().swap(b.pieces[i].data);
    b.used = 0;
    return 0;
  }

  // Pieces i and i + 1 (when there is one) are built and compressed. The tiles of a level all
  // have one size, and where strings run long, as in photographs, two streams encode faster side
  // by side than one after the other; where nearly every byte or two starts a new string, as
  // in noise, their mispredicted look-ups stall each other, and one at a time is faster. The
  // thread's last tiles tell which.
  void BuildPair(Batch& b, std::size_t i) const {
    if (ConvertCancelled()) return;
    Piece& p = b.pieces[i];
    Piece* q = i + 1 < b.used ? &b.pieces[i + 1] : nullptr;
    if (!job_.lzw) {
      Cut(p, p.data);
      if (q) Cut(*q, q->data);
      return;
    }
    const std::size_t bound = LzwEncodeBound(std::size_t{kTile} * kTile * spp_);
    for (std::vector<std::uint8_t>& packed : scratch.packed) packed.resize(bound);
    Cut(p, scratch.pixels[0]);
    if (q) Cut(*q, scratch.pixels[1]);
    std::pair<int, int> n{0, 0};
    if (q && !scratch.dense) {
      n = LzwEncodePair(scratch.pixels[0], scratch.packed[0], scratch.pixels[1], scratch.packed[1]);
    } else {
      n.first = LzwEncode(scratch.pixels[0], scratch.packed[0]);
      if (q) n.second = LzwEncode(scratch.pixels[1], scratch.packed[1]);
    }
    p.data.assign(scratch.packed[0].begin(), scratch.packed[0].begin() + n.first);
    if (q) q->data.assign(scratch.packed[1].begin(), scratch.packed[1].begin() + n.second);
    const std::size_t raw = scratch.pixels[0].size() * (q ? 2 : 1);
    scratch.dense = static_cast<std::size_t>(n.first + n.second) * kDenseShare > raw;
  }

  // A piece's tile, zero past the image's edges. An LZW three-sample tile is stored with
  // horizontal differencing: each byte minus the same byte of the pixel to its left, across the
  // zero padding too; it is done while copying, from the band, so no pass runs over the tile in
  // place.
  void Cut(const Piece& p, std::vector<std::uint8_t>& pixels) const {
    const Level& l = *p.level;
    const std::size_t tileRow = std::size_t{kTile} * spp_;
    const std::size_t n =
        static_cast<std::size_t>(std::min(kTile, l.width - p.column * kTile)) * spp_;
    const bool differ = job_.lzw && spp_ == 3;
    pixels.resize(tileRow * kTile);
    for (int y = 0; y < p.rows; ++y) {
      const std::uint8_t* from = p.band + y * l.stride + p.column * tileRow;
      std::uint8_t* to = pixels.data() + y * tileRow;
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
    std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(p.rows * tileRow), pixels.end(), 0);
  }

  const ConvertJob& job_;
  int spp_;
  ConvertError& error_;
  TilePool pool_;
  std::function<void(int)> build_;
  Batch batches_[2];
  int compressing_ = 0;  // the batch the pool works on; the other one is being sealed
  bool running_ = false;
};

// Appends a level: its tiles, its two arrays, its directory, linked from prevField.
bool AppendLevel(OutFile& out, Level& l, std::size_t k, int spp, bool lzw, std::uint32_t& prevField,
                 ConvertError& error) {
  const std::size_t tiles = l.offsets.size();
  if (l.nextTile != tiles) return false;
  // Offsets in a temporary file become positions in the output once it is copied there.
  const std::uint64_t base = l.direct ? 0 : out.length();
  const std::uint64_t end =
      out.length() + l.file.length() + 8 * tiles + PyramidNextFieldPos(spp, lzw) + 4;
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
  std::string tag;
  const ConvertCause refused = SourceCheck(tiff, static_cast<std::uint64_t>(st.st_size), &tag);
  if (refused != ConvertCause::kNone) {
    error = {refused, job.source, 0, tag};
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
    for (std::vector<std::uint8_t>& b : l.bands)
      b.resize(std::size_t{static_cast<unsigned>(l.across)} * kTile * kTile * spp);
    if (k == 0) {
      l.direct = &out;
    } else if (!l.file.Create(job.tempDir, error)) {
      return -1;
    }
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
    std::memcpy(top.Row(top.bandRows), row, top.stride);
    ++top.bandRows;
    const bool last = r == height;
    bool sealed = false;
    for (std::size_t k = 0; k < levels.size(); ++k) {
      // Past the last row every level still holding rows writes them; before it, a level
      // whose band is not full stops the cascade, as no smaller level can be full either.
      if (levels[k].bandRows == kTile || (last && levels[k].bandRows > 0)) {
        converter.Seal(levels, k);
        sealed = true;
      } else if (!last) {
        break;
      }
    }
    if (sealed) {
      const int rc = converter.Flush();
      if (rc != 0) return rc;
    }
    progress.Position(static_cast<int>(std::int64_t{100} * r / height));
  }
  // The last band's tiles are still being compressed.
  if (const int rc = converter.Flush(); rc != 0) return rc;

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
