// Test helpers of the image tool: TIFF files built byte by byte (either byte order), scratch
// directories, and the libtiff command-line tools as an independent reader when installed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <optional>
#include <vector>

#include "imcod/lzw.h"

namespace tiffmake {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// One directory's file: header, data blocks in the order added, arrays, then the directory.
// Values that fit in four bytes stand in the entry, as TIFF writers put them.
class Builder {
 public:
  explicit Builder(bool bigEndian = false) : big_(bigEndian) {
    bytes_ = {static_cast<std::uint8_t>(big_ ? 'M' : 'I'),
              static_cast<std::uint8_t>(big_ ? 'M' : 'I')};
    Put16(bytes_, 42);
    Put32(bytes_, 0);
  }

  std::uint32_t Block(const Bytes& data) {
    const auto at = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
  }

  void Tag(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
    tags_.push_back({tag, type, std::move(values)});
  }

  // Leaves room for the directory and its arrays right after the header, so that a file cut
  // short loses image data rather than its directory. Called before any Block.
  void DirectoryFirst(std::size_t room) {
    cursor_ = bytes_.size();
    bytes_.resize(bytes_.size() + room);
    end_ = bytes_.size();
  }

  Bytes Finish() {
    std::stable_sort(tags_.begin(), tags_.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::vector<std::uint32_t> fields;
    for (const Entry& e : tags_) {
      Bytes raw;
      for (std::uint32_t v : e.values) {
        if (e.type == kShort) {
          Put16(raw, v);
        } else if (e.type == kLong) {
          Put32(raw, v);
        } else {
          raw.push_back(static_cast<std::uint8_t>(v));
        }
      }
      if (raw.size() <= 4) {
        raw.resize(4);
        std::uint32_t field;
        std::copy(raw.begin(), raw.end(), reinterpret_cast<std::uint8_t*>(&field));
        fields.push_back(field);
        inline_.push_back(true);
      } else {
        fields.push_back(Place(raw));
        inline_.push_back(false);
      }
    }
    Bytes dir;
    Put16(dir, static_cast<std::uint32_t>(tags_.size()));
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      Put16(dir, tags_[i].tag);
      Put16(dir, tags_[i].type);
      Put32(dir, static_cast<std::uint32_t>(tags_[i].values.size()));
      if (inline_[i]) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&fields[i]);
        dir.insert(dir.end(), p, p + 4);
      } else {
        Put32(dir, fields[i]);
      }
    }
    Put32(dir, 0);
    Set32(4, Place(dir));
    return bytes_;
  }

  void Put16(Bytes& b, std::uint32_t v) const {
    if (big_) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  void Put32(Bytes& b, std::uint32_t v) const {
    if (big_) {
      Put16(b, v >> 16);
      Put16(b, v & 0xFFFF);
    } else {
      Put16(b, v & 0xFFFF);
      Put16(b, v >> 16);
    }
  }

 private:
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::vector<std::uint32_t> values;
  };
  std::uint32_t Place(const Bytes& data) {
    if (!cursor_) return Block(data);
    const auto at = static_cast<std::uint32_t>(*cursor_);
    EXPECT_LE(*cursor_ + data.size(), end_) << "room left for the directory too small";
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    *cursor_ += data.size();
    return at;
  }
  void Set32(std::size_t at, std::uint32_t v) {
    Bytes b;
    Put32(b, v);
    std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  bool big_;
  Bytes bytes_;
  std::vector<Entry> tags_;
  std::vector<bool> inline_;
  std::optional<std::size_t> cursor_;  // where DirectoryFirst's room goes on
  std::size_t end_ = 0;
};

// A pattern with enough variety to show any misplaced pixel or swapped sample.
inline std::uint8_t Pixel(int x, int y, int c) {
  return static_cast<std::uint8_t>(x * 7 + y * 13 + c * 71 + (x * y) % 31);
}

inline Bytes Pattern(int width, int height, int samples) {
  Bytes b;
  b.reserve(static_cast<std::size_t>(width) * height * samples);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < samples; ++c) b.push_back(Pixel(x, y, c));
  return b;
}

inline std::vector<std::uint32_t> GreyMap() {
  std::vector<std::uint32_t> map(768);
  for (int i = 0; i < 768; ++i) map[i] = static_cast<std::uint32_t>((255 - i % 256) * 257);
  return map;
}

// One strip or tile as stored: raw (compression 1) or LZW (5).
inline Bytes Stored(Bytes raw, int compression) {
  if (compression != 5) return raw;
  Bytes packed(LzwEncodeBound(raw.size()));
  packed.resize(static_cast<std::size_t>(LzwEncode(raw, packed)));
  return packed;
}

// The tags every test image has; photometric -1 leaves the tag out.
inline void ImageTags(Builder& t, int width, int height, int samples, int compression,
                      int photometric) {
  t.Tag(256, kLong, {static_cast<std::uint32_t>(width)});
  t.Tag(257, kLong, {static_cast<std::uint32_t>(height)});
  t.Tag(258, kShort, std::vector<std::uint32_t>(static_cast<std::size_t>(samples), 8));
  t.Tag(259, kShort, {static_cast<std::uint32_t>(compression)});
  if (photometric >= 0) t.Tag(262, kShort, {static_cast<std::uint32_t>(photometric)});
  t.Tag(277, kShort, {static_cast<std::uint32_t>(samples)});
  t.Tag(284, kShort, {1});
  if (photometric == 3) t.Tag(320, kShort, GreyMap());
}

struct ImageForm {
  int compression = 1;
  int photometric = -2;  // -2: palette for one sample, RGB for three
  bool bigEndian = false;
  bool directoryFirst = false;
};

inline int Photometric(const ImageForm& form, int samples) {
  return form.photometric != -2 ? form.photometric : samples == 3 ? 2 : 3;
}

// A stripped image of 8-bit samples (1 with the colour map above, or 3).
inline Bytes StripImage(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip,
                        const ImageForm& form) {
  Builder t(form.bigEndian);
  if (form.directoryFirst) t.DirectoryFirst(4096);
  const std::size_t row = static_cast<std::size_t>(width) * samples;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (int y = 0; y < height; y += rowsPerStrip) {
    const std::size_t rows = static_cast<std::size_t>(std::min(rowsPerStrip, height - y));
    const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(y * row);
    const Bytes strip =
        Stored(Bytes(first, first + static_cast<std::ptrdiff_t>(rows * row)), form.compression);
    offsets.push_back(t.Block(strip));
    counts.push_back(static_cast<std::uint32_t>(strip.size()));
  }
  ImageTags(t, width, height, samples, form.compression, Photometric(form, samples));
  t.Tag(273, kLong, offsets);
  t.Tag(278, kLong, {static_cast<std::uint32_t>(rowsPerStrip)});
  t.Tag(279, kLong, counts);
  return t.Finish();
}

inline Bytes StripImage(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip,
                        bool bigEndian = false) {
  ImageForm form;
  form.bigEndian = bigEndian;
  return StripImage(width, height, samples, pixels, rowsPerStrip, form);
}

// A tiled image, each tile full size with zeros past the image's edges.
inline Bytes TileImage(int width, int height, int samples, const Bytes& pixels, int tileWidth,
                       int tileLength, const ImageForm& form) {
  Builder t(form.bigEndian);
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (int y0 = 0; y0 < height; y0 += tileLength) {
    for (int x0 = 0; x0 < width; x0 += tileWidth) {
      Bytes tile(static_cast<std::size_t>(tileWidth) * tileLength * samples, 0);
      for (int y = y0; y < std::min(height, y0 + tileLength); ++y)
        for (int x = x0; x < std::min(width, x0 + tileWidth); ++x)
          for (int c = 0; c < samples; ++c)
            tile[((y - y0) * tileWidth + (x - x0)) * samples + c] =
                pixels[(y * width + x) * samples + c];
      const Bytes stored = Stored(tile, form.compression);
      offsets.push_back(t.Block(stored));
      counts.push_back(static_cast<std::uint32_t>(stored.size()));
    }
  }
  ImageTags(t, width, height, samples, form.compression, Photometric(form, samples));
  t.Tag(322, kLong, {static_cast<std::uint32_t>(tileWidth)});
  t.Tag(323, kLong, {static_cast<std::uint32_t>(tileLength)});
  t.Tag(324, kLong, offsets);
  t.Tag(325, kLong, counts);
  return t.Finish();
}

// Little-endian values of a file's bytes.
inline std::uint32_t U16(const Bytes& f, std::size_t at) { return f.at(at) | (f.at(at + 1) << 8); }
inline std::uint32_t U32(const Bytes& f, std::size_t at) {
  return U16(f, at) | (U16(f, at + 2) << 16);
}

// Where value index of a LONG entry of a little-endian file's first directory is stored.
inline std::size_t LongAt(const Bytes& f, std::uint16_t tag, std::uint32_t index) {
  const std::uint32_t ifd = U32(f, 4);
  for (std::uint32_t i = 0; i < U16(f, ifd); ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    if (U16(f, at) == tag) return U32(f, at + 4) == 1 ? at + 8 : U32(f, at + 8) + 4 * index;
  }
  ADD_FAILURE() << "no tag " << tag;
  return 0;
}

inline void SetLong(Bytes& f, std::uint16_t tag, std::uint32_t index, std::uint32_t value) {
  const std::size_t at = LongAt(f, tag, index);
  for (int i = 0; i < 4; ++i) f.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory of its own for one test, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imcod_XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline bool HaveTiffTools() {
  return std::system(
             "command -v tiffcp >/dev/null 2>&1 && command -v tiffinfo >/dev/null 2>&1 && "
             "command -v tiffdump >/dev/null 2>&1") == 0;
}

// Runs a shell command; its exit status, with standard output and error in output.
inline int Shell(const std::string& command, std::string* output = nullptr) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tiffmake
