// The conversion tests' fixture: a scratch source and destination directory and a temporary
// directory per test, a recording progress dialog, the output parsed on its own terms, and
// every level's pixels checked through the tool's own reader and through libtiff.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "imcod/pyramid.h"
#include "imcod/tiff.h"
#include "tests/imcod/tiffmake.h"

namespace convertfix {

using namespace tiffmake;

// The output, parsed here on its own terms (little-endian, fixed layout).
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

struct Dir {
  std::uint32_t pos;
  std::vector<Entry> entries;
  std::uint32_t next;

  const Entry& Get(std::uint16_t tag) const {
    for (const Entry& e : entries)
      if (e.tag == tag) return e;
    static const Entry none{0, 0, 0, 0};
    ADD_FAILURE() << "no tag " << tag;
    return none;
  }
};

inline std::vector<Dir> Parse(const Bytes& f) {
  std::vector<Dir> dirs;
  EXPECT_EQ(f.at(0), 'I');
  EXPECT_EQ(f.at(1), 'I');
  for (std::uint32_t pos = U32(f, 4); pos != 0 && dirs.size() < PyramidMaxLevels;) {
    Dir d{pos, {}, 0};
    const std::uint32_t n = U16(f, pos);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::size_t at = pos + 2 + 12 * i;
      d.entries.push_back({static_cast<std::uint16_t>(U16(f, at)),
                           static_cast<std::uint16_t>(U16(f, at + 2)), U32(f, at + 4),
                           U32(f, at + 8)});
    }
    d.next = U32(f, pos + 2 + 12 * n);
    dirs.push_back(d);
    pos = d.next;
  }
  return dirs;
}

// A LONG array: in the entry for a single value, else at its position.
inline std::vector<std::uint32_t> Longs(const Bytes& f, const Entry& e) {
  if (e.count == 1) return {e.value};
  std::vector<std::uint32_t> v;
  for (std::uint32_t i = 0; i < e.count; ++i) v.push_back(U32(f, e.value + 4 * i));
  return v;
}

struct Source {
  int width;
  int height;
  int samples;
};

// What a level must show: every 2^k-th pixel of every 2^k-th row of the source.
inline std::uint8_t Expected(int level, int x, int y, int c) {
  return Pixel(x << level, y << level, c);
}

// Records what the progress dialog is told.
class FakeDialog : public ConvertDialog {
 public:
  void SetTitle(const std::string& text) override { calls.push_back("title " + text); }
  void SetRange(int low, int high) override {
    calls.push_back("range " + std::to_string(low) + " " + std::to_string(high));
  }
  void SetPosition(int position) override {
    positions.push_back(position);
    if (onPosition) onPosition();
  }
  void ShowOutOfMemory(std::uint64_t kilobytes) override {
    calls.push_back("memory " + std::to_string(kilobytes));
  }
  void Complete(int result, const ConvertError&) override {
    calls.push_back("complete " + std::to_string(result));
  }

  std::vector<std::string> calls;
  std::vector<int> positions;
  std::function<void()> onPosition;
};

class Convert : public ::testing::Test {
 protected:
  ConvertJob Job(bool lzw, ConvertDialog* dialog = nullptr) {
    ConvertSetCancel(0);
    ConvertJob job;
    job.dialog = dialog;
    job.source = work / "src.tif";
    job.destination = work / "out.tif";
    job.tempDir = temp.path() + "/";
    job.lzw = lzw ? 1 : 0;
    return job;
  }

  // Reads every tile of every level back with the tool's own reader.
  void CheckTilesWithOwnReader(const Source& s, int levels) {
    const int fd = open((work / "out.tif").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TiffFile t;
    t.ReadHeader(fd);
    ASSERT_EQ(t.ReadIfds(fd), levels);
    for (int k = 0; k < levels; ++k) {
      const TiffIfd& ifd = t.ifds[k];
      const int w = s.width >> k, h = s.height >> k, across = (w + 127) / 128;
      ASSERT_EQ(ifd.width, static_cast<std::uint32_t>(w));
      ASSERT_EQ(ifd.height, static_cast<std::uint32_t>(h));
      ASSERT_EQ(ifd.offsets.size(), static_cast<std::size_t>(across * ((h + 127) / 128)));
      Bytes tile(128 * 128 * s.samples);
      for (std::size_t i = 0; i < ifd.offsets.size(); ++i) {
        ASSERT_EQ(ifd.ReadStrip(fd, static_cast<int>(i), tile), static_cast<int>(tile.size()));
        const int x0 = static_cast<int>(i % across) * 128, y0 = static_cast<int>(i / across) * 128;
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            for (int c = 0; c < s.samples; ++c) {
              const bool inside = x0 + x < w && y0 + y < h;
              const std::uint8_t want = inside ? Expected(k, x0 + x, y0 + y, c) : 0;
              const std::uint8_t got = tile[(y * 128 + x) * s.samples + c];
              if (got != want) {
                close(fd);
                FAIL() << "level " << k << " tile " << i << " x " << x << " y " << y << " sample "
                       << c;
              }
            }
      }
    }
    close(fd);
  }

  // libtiff decodes the output into one-row strips; compared here level by level.
  void CheckPixelsWithLibtiff(const Source& s, int levels) {
    std::string log;
    ASSERT_EQ(Shell("tiffinfo " + (work / "out.tif"), &log), 0) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(log.find("arning"), std::string::npos) << log;
    EXPECT_NE(log.find("ZUP-TAVO"), std::string::npos) << log;
    ASSERT_EQ(
        Shell("tiffcp -c none -s -r 1 " + (work / "out.tif") + " " + (work / "plain.tif"), &log), 0)
        << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    const int fd = open((work / "plain.tif").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TiffFile t;
    t.ReadHeader(fd);
    ASSERT_EQ(t.ReadIfds(fd), levels);
    for (int k = 0; k < levels; ++k) {
      const TiffIfd& ifd = t.ifds[k];
      const int w = s.width >> k, h = s.height >> k;
      ASSERT_EQ(ifd.compression, 1);
      ASSERT_EQ(ifd.offsets.size(), static_cast<std::size_t>(h));
      Bytes row(static_cast<std::size_t>(w) * s.samples);
      for (int y = 0; y < h; ++y) {
        ASSERT_EQ(ifd.ReadStrip(fd, y, row), static_cast<int>(row.size()));
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < s.samples; ++c)
            if (row[x * s.samples + c] != Expected(k, x, y, c)) {
              close(fd);
              FAIL() << "level " << k << " x " << x << " y " << y << " sample " << c;
            }
      }
    }
    close(fd);
  }

  ScratchDir work;
  ScratchDir temp;
};

}  // namespace convertfix
