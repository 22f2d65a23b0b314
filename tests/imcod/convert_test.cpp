#include "imcod/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "imcod/pyramid.h"
#include "imcod/tiff.h"
#include "tests/imcod/tiffmake.h"

using namespace tiffmake;

namespace {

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

std::uint32_t U16(const Bytes& f, std::size_t at) { return f.at(at) | (f.at(at + 1) << 8); }
std::uint32_t U32(const Bytes& f, std::size_t at) { return U16(f, at) | (U16(f, at + 2) << 16); }

std::vector<Dir> Parse(const Bytes& f) {
  std::vector<Dir> dirs;
  EXPECT_EQ(f.at(0), 'I');
  EXPECT_EQ(f.at(1), 'I');
  for (std::uint32_t pos = U32(f, 4); pos != 0 && dirs.size() < PyramidMaxLevels;) {
    Dir d{pos, {}, 0};
    const std::uint32_t n = U16(f, pos);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::size_t at = pos + 2 + 12 * i;
      d.entries.push_back({static_cast<std::uint16_t>(U16(f, at)), static_cast<std::uint16_t>(U16(f, at + 2)),
                           U32(f, at + 4), U32(f, at + 8)});
    }
    d.next = U32(f, pos + 2 + 12 * n);
    dirs.push_back(d);
    pos = d.next;
  }
  return dirs;
}

// A LONG array: in the entry for a single value, else at its position.
std::vector<std::uint32_t> Longs(const Bytes& f, const Entry& e) {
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
std::uint8_t Expected(int level, int x, int y, int c) { return Pixel(x << level, y << level, c); }

// Records what the progress dialog is told.
class FakeDialog : public ConvertDialog {
 public:
  void SetTitle(const std::string& text) override { calls.push_back("title " + text); }
  void SetRange(int low, int high) override { calls.push_back("range " + std::to_string(low) + " " + std::to_string(high)); }
  void SetPosition(int position) override {
    positions.push_back(position);
    if (onPosition) onPosition();
  }
  void ShowOutOfMemory(std::uint64_t kilobytes) override { calls.push_back("memory " + std::to_string(kilobytes)); }
  void Complete(int result) override { calls.push_back("complete " + std::to_string(result)); }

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
                FAIL() << "level " << k << " tile " << i << " x " << x << " y " << y << " sample " << c;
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
    EXPECT_NE(log.find("ZUP-TAVO"), std::string::npos) << log;
    ASSERT_EQ(Shell("tiffcp -c none -s -r 1 " + (work / "out.tif") + " " + (work / "plain.tif"), &log), 0) << log;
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

}  // namespace

TEST(PyramidLevels, HalveWhileASideIsAbove64) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> levels;
  };
  const std::vector<Case> cases = {
      {1000, 100, {{1000, 100}, {500, 50}, {250, 25}, {125, 12}}},
      {65, 10, {{65, 10}}},
      {256, 256, {{256, 256}, {128, 128}}},
      {129, 129, {{129, 129}}},
      {130, 2, {{130, 2}, {65, 1}}},
      {40, 30, {{40, 30}}},      // nothing above 64: the image itself
      {1, 1000, {{1, 1000}}},    // no level of width 0
      {300, 3, {{300, 3}, {150, 1}}},
      {65535, 65535, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const PyramidSize& s : PyramidLevels(c.w, c.h)) got.push_back({s.width, s.height});
    if (c.w == 65535) {
      EXPECT_EQ(got.size(), 10u);
      EXPECT_EQ(got.back(), (std::pair<int, int>{127, 127}));
    } else {
      EXPECT_EQ(got, c.levels) << c.w << "x" << c.h;
    }
  }
}

TEST_F(Convert, ThreeSampleLayoutIsExact) {
  const Source s{1000, 100, 3};
  WriteFile(work / "src.tif", StripImage(s.width, s.height, 3, Pattern(s.width, s.height, 3), 7));
  ASSERT_EQ(ConvertImage(Job(false)), 0);
  const Bytes f = ReadFile(work / "out.tif");
  EXPECT_EQ(U16(f, 2), 42u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()) + 8, 9), std::string("ZUP-TAVO\0", 9));
  EXPECT_EQ(Bytes(f.begin() + 17, f.begin() + 23), (Bytes{8, 0, 8, 0, 8, 0}));

  const std::vector<Dir> dirs = Parse(f);
  ASSERT_EQ(dirs.size(), 4u);
  const int sizes[4][3] = {{1000, 100, 8}, {500, 50, 4}, {250, 25, 2}, {125, 12, 1}};
  std::uint32_t expectTile = 23;
  for (std::size_t k = 0; k < dirs.size(); ++k) {
    SCOPED_TRACE("level " + std::to_string(k));
    const Dir& d = dirs[k];
    const std::uint32_t tiles = static_cast<std::uint32_t>(sizes[k][2]);
    const std::vector<Entry> expected = {
        {315, 2, 9, 8},    {254, 4, 1, 0},   {284, 3, 1, 1},   {256, 3, 1, static_cast<std::uint32_t>(sizes[k][0])},
        {257, 3, 1, static_cast<std::uint32_t>(sizes[k][1])}, {258, 3, 3, 17}, {277, 3, 1, 3}, {259, 3, 1, 1},
        {317, 4, 1, 1},    {262, 3, 1, 2},   {322, 3, 1, 128}, {323, 3, 1, 128},
    };
    ASSERT_EQ(d.entries.size(), 14u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(d.entries[i].tag, expected[i].tag) << i;
      EXPECT_EQ(d.entries[i].type, expected[i].type) << i;
      EXPECT_EQ(d.entries[i].count, expected[i].count) << i;
      EXPECT_EQ(d.entries[i].value, expected[i].value) << i;
    }
    const Entry& offsets = d.entries[12];
    const Entry& counts = d.entries[13];
    EXPECT_EQ(offsets.tag, 324);
    EXPECT_EQ(counts.tag, 325);
    EXPECT_EQ(offsets.count, tiles);
    EXPECT_EQ(counts.count, tiles);
    // Tiles back to back, then TileOffsets, TileByteCounts and the directory.
    const std::vector<std::uint32_t> where = Longs(f, offsets);
    const std::vector<std::uint32_t> size = Longs(f, counts);
    for (std::uint32_t i = 0; i < tiles; ++i) {
      EXPECT_EQ(where[i], expectTile + 49152 * i);
      EXPECT_EQ(size[i], 49152u);
    }
    const std::uint32_t arrays = expectTile + 49152 * tiles;
    EXPECT_EQ(U32(f, arrays), where[0]);
    EXPECT_EQ(U32(f, arrays + 4 * tiles), size[0]);
    if (tiles > 1) {
      EXPECT_EQ(offsets.value, arrays);
      EXPECT_EQ(counts.value, arrays + 4 * tiles);
    }
    EXPECT_EQ(d.pos, arrays + 8 * tiles);
    expectTile = d.pos + 2 + 14 * 12 + 4;
  }
  EXPECT_EQ(dirs.back().next, 0u);
  EXPECT_EQ(f.size(), expectTile);
}

TEST_F(Convert, OneSampleLayoutCarriesTheColourMap) {
  const Source s{300, 140, 1};
  WriteFile(work / "src.tif", StripImage(s.width, s.height, 1, Pattern(s.width, s.height, 1), 16));
  for (bool lzw : {false, true}) {
    SCOPED_TRACE(lzw ? "LZW" : "raw");
    ASSERT_EQ(ConvertImage(Job(lzw)), 0);
    const Bytes f = ReadFile(work / "out.tif");
    const std::vector<std::uint32_t> map = GreyMap();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(U16(f, 17 + 2 * i), map[i]) << i;
    const std::vector<Dir> dirs = Parse(f);
    ASSERT_EQ(dirs.size(), 3u);
    for (const Dir& d : dirs) {
      ASSERT_EQ(d.entries.size(), 15u);
      EXPECT_EQ(d.entries[5].tag, 258);
      EXPECT_EQ(d.entries[5].count, 1u);
      EXPECT_EQ(d.entries[5].value, 8u);
      EXPECT_EQ(d.Get(259).value, lzw ? 5u : 1u);
      EXPECT_EQ(d.Get(317).value, 1u);
      EXPECT_EQ(d.Get(262).value, 3u);
      const Entry& cmap = d.entries[12];
      EXPECT_EQ(cmap.tag, 320);
      EXPECT_EQ(cmap.count, 768u);
      EXPECT_EQ(cmap.value, 17u);
      for (std::uint32_t n : Longs(f, d.Get(325))) {
        if (lzw) {
          EXPECT_GT(n, 0u);
        } else {
          EXPECT_EQ(n, 16384u);
        }
      }
    }
    EXPECT_EQ(Longs(f, dirs[0].Get(324))[0], 1553u);
    CheckTilesWithOwnReader(s, 3);
  }
}

TEST_F(Convert, LzwThreeSampleTilesUseThePredictor) {
  const Source s{200, 130, 3};
  WriteFile(work / "src.tif", StripImage(s.width, s.height, 3, Pattern(s.width, s.height, 3), 130));
  ASSERT_EQ(ConvertImage(Job(true)), 0);
  const Bytes f = ReadFile(work / "out.tif");
  const std::vector<Dir> dirs = Parse(f);
  ASSERT_EQ(dirs.size(), 2u);
  for (const Dir& d : dirs) {
    EXPECT_EQ(d.Get(259).value, 5u);
    EXPECT_EQ(d.Get(317).value, 2u);
  }
  EXPECT_EQ(Longs(f, dirs[0].Get(324))[0], 23u);
  CheckTilesWithOwnReader(s, 2);
}

TEST_F(Convert, GreySourceWithoutColourMapGetsAGreyRamp) {
  Builder t;
  const std::uint32_t at = t.Block(Pattern(70, 5, 1));
  t.Tag(256, kShort, {70});
  t.Tag(257, kShort, {5});
  t.Tag(258, kShort, {8});
  t.Tag(262, kShort, {1});
  t.Tag(273, kLong, {at});
  t.Tag(279, kLong, {350});
  WriteFile(work / "src.tif", t.Finish());
  ASSERT_EQ(ConvertImage(Job(false)), 0);
  const Bytes f = ReadFile(work / "out.tif");
  for (int i = 0; i < 768; ++i) ASSERT_EQ(U16(f, 17 + 2 * i), static_cast<std::uint32_t>(i % 256) * 257) << i;
  CheckTilesWithOwnReader({70, 5, 1}, 1);
}

TEST_F(Convert, EveryLevelShowsTheSourcePixels) {
  // Sizes around the tile and band edges, strips and tiles, raw and LZW sources, both byte
  // orders; each converted with and without LZW, read back by the tool and by libtiff.
  struct Case {
    const char* name;
    Source s;
    int rowsPerStrip;
    const char* libtiffOptions;  // rewrite the source with tiffcp first, when set
    bool bigEndian;
  };
  const std::vector<Case> cases = {
      {"1000x100 RGB strips", {1000, 100, 3}, 7, nullptr, false},
      {"65x10 grey, one padded tile", {65, 10, 1}, 10, nullptr, false},
      {"40x30 grey, no side above 64", {40, 30, 1}, 30, nullptr, false},
      {"1x300 RGB, no level of width 0", {1, 300, 3}, 64, nullptr, false},
      {"257x300 RGB, last bands short", {257, 300, 3}, 50, nullptr, true},
      {"300x257 grey, level 1 ends on a full band", {300, 257, 1}, 1, nullptr, false},
      {"513x515 RGB, LZW predictor strips", {513, 515, 3}, 33, "-c lzw:2 -r 33", false},
      {"640x200 RGB tiles", {640, 200, 3}, 200, "-c lzw -t -w 64 -l 48", false},
      {"130x700 grey tiles", {130, 700, 1}, 700, "-c none -t -w 128 -l 128", false},
  };
  const bool tools = HaveTiffTools();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.libtiffOptions && !tools) continue;
    const Bytes src = StripImage(c.s.width, c.s.height, c.s.samples, Pattern(c.s.width, c.s.height, c.s.samples),
                                 c.rowsPerStrip, c.bigEndian);
    if (c.libtiffOptions) {
      WriteFile(work / "raw.tif", src);
      std::string log;
      ASSERT_EQ(Shell(std::string("tiffcp ") + c.libtiffOptions + " " + (work / "raw.tif") + " " + (work / "src.tif"), &log),
                0)
          << log;
    } else {
      WriteFile(work / "src.tif", src);
    }
    const int levels = static_cast<int>(PyramidLevels(c.s.width, c.s.height).size());
    for (bool lzw : {false, true}) {
      SCOPED_TRACE(lzw ? "LZW output" : "raw output");
      ASSERT_EQ(ConvertImage(Job(lzw)), 0);
      CheckTilesWithOwnReader(c.s, levels);
      if (tools) CheckPixelsWithLibtiff(c.s, levels);
      EXPECT_TRUE(temp.Entries().empty());
    }
  }
  if (!tools) GTEST_SKIP() << "libtiff tools not installed: libtiff-written sources and the libtiff check skipped";
}

TEST_F(Convert, ReportsProgressAndRemovesEveryTemporaryFile) {
  WriteFile(work / "src.tif", StripImage(1000, 100, 3, Pattern(1000, 100, 3), 100));
  FakeDialog dialog;
  std::vector<std::string> during;
  dialog.onPosition = [&] {
    if (during.empty()) during = temp.Entries();
  };
  ASSERT_EQ(ConvertImage(Job(true, &dialog)), 0);
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"range 0 100", "range 0 4"}));
  ASSERT_EQ(dialog.positions.size(), 104u);
  for (int r = 1; r <= 100; ++r) EXPECT_EQ(dialog.positions[r - 1], r);
  EXPECT_EQ(std::vector<int>(dialog.positions.begin() + 100, dialog.positions.end()), (std::vector<int>{0, 1, 2, 3}));
  // One file per level, named by a hexadecimal tick count and the level number.
  ASSERT_EQ(during.size(), 4u);
  const std::regex name("([0-9A-F]+)_([0-3])\\.tmp");
  std::smatch first;
  ASSERT_TRUE(std::regex_match(during[0], first, name)) << during[0];
  for (int k = 0; k < 4; ++k) EXPECT_EQ(during[k], first[1].str() + "_" + std::to_string(k) + ".tmp");
  EXPECT_TRUE(temp.Entries().empty());
}

TEST_F(Convert, CancelLeavesNoOutputNorTemporaryFile) {
  WriteFile(work / "src.tif", StripImage(1000, 300, 3, Pattern(1000, 300, 3), 10));
  for (int after : {1, 130, 299}) {
    FakeDialog dialog;
    dialog.onPosition = [&] {
      if (static_cast<int>(dialog.positions.size()) == after) ConvertSetCancel(1);
    };
    ConvertJob job = Job(false, &dialog);
    EXPECT_EQ(ConvertImage(job), -2) << after;
    // The flag is read after each tile: the conversion stopped at the band after the flag.
    EXPECT_EQ(static_cast<int>(dialog.positions.size()), after < 128 ? 127 : after < 256 ? 255 : 299) << after;
    EXPECT_FALSE(std::filesystem::exists(job.destination)) << after;
    EXPECT_TRUE(temp.Entries().empty()) << after;
  }
}

TEST_F(Convert, FailuresLeaveNothingBehind) {
  const Bytes good = StripImage(100, 100, 3, Pattern(100, 100, 3), 10);
  auto with = [](Bytes f, std::uint16_t tag, std::uint32_t value) {
    // Rewrites the value of one entry of StripImage's little-endian directory.
    const std::uint32_t ifd = U32(f, 4);
    for (std::uint32_t i = 0; i < U16(f, ifd); ++i) {
      const std::size_t at = ifd + 2 + 12 * i;
      if (U16(f, at) != tag) continue;
      f[at + 8] = static_cast<std::uint8_t>(value);
      f[at + 9] = static_cast<std::uint8_t>(value >> 8);
      f[at + 10] = static_cast<std::uint8_t>(value >> 16);
      f[at + 11] = static_cast<std::uint8_t>(value >> 24);
    }
    return f;
  };
  Bytes sixteenBits = good;
  {
    const std::uint32_t ifd = U32(sixteenBits, 4);
    for (std::uint32_t i = 0; i < U16(sixteenBits, ifd); ++i) {
      const std::size_t at = ifd + 2 + 12 * i;
      if (U16(sixteenBits, at) == 258) {
        const std::uint32_t values = U32(sixteenBits, at + 8);
        for (int k = 0; k < 3; ++k) sixteenBits[values + 2 * k] = 16;
      }
    }
  }
  Builder p3;
  const std::uint32_t at = p3.Block(Pattern(100, 100, 1));
  p3.Tag(256, kShort, {100});
  p3.Tag(257, kShort, {100});
  p3.Tag(258, kShort, {8});
  p3.Tag(273, kLong, {at});
  p3.Tag(279, kLong, {10000});
  p3.Tag(317, kShort, {3});
  const Bytes withPredictor3 = p3.Finish();
  struct Case {
    const char* name;
    Bytes source;  // empty: no source file at all
    std::string destination;
    std::string tempDir;
  };
  const std::string out = work / "out.tif";
  const std::string tmp = temp.path() + "/";
  const std::vector<Case> cases = {
      {"no source", {}, out, tmp},
      {"not a TIFF", Bytes(100, 'x'), out, tmp},
      {"version 43", [&] { Bytes b = good; b[2] = 43; return b; }(), out, tmp},
      {"height 0", with(good, 257, 0), out, tmp},
      {"16 bits per sample", sixteenBits, out, tmp},
      {"four samples", with(good, 277, 4), out, tmp},
      {"planar configuration 2", with(good, 284, 2), out, tmp},
      {"JPEG compression", with(good, 259, 7), out, tmp},
      {"floating point predictor", withPredictor3, out, tmp},
      {"width above 65535", with(good, 256, 70000), out, tmp},
      {"strips missing", with(good, 278, 5), out, tmp},
      {"destination directory missing", good, work / "no/such/out.tif", tmp},
      {"temporary directory missing", good, out, work / "no/such/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(work / "src.tif");
    if (!c.source.empty()) WriteFile(work / "src.tif", c.source);
    ConvertJob job = Job(true);
    job.destination = c.destination;
    job.tempDir = c.tempDir;
    EXPECT_EQ(ConvertImage(job), -1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(temp.Entries().empty());
  }
}

TEST_F(Convert, RefusesToOverwriteItsOwnSource) {
  const Bytes src = StripImage(100, 100, 1, Pattern(100, 100, 1), 10);
  WriteFile(work / "src.tif", src);
  ConvertJob job = Job(false);
  job.destination = work.path() + "/./src.tif";
  EXPECT_EQ(ConvertImage(job), -1);
  EXPECT_EQ(ReadFile(work / "src.tif"), src);
}

TEST_F(Convert, RefusedSourceLeavesAnExistingDestinationAlone) {
  WriteFile(work / "src.tif", Bytes(64, 'x'));
  WriteFile(work / "out.tif", Bytes{1, 2, 3});
  EXPECT_EQ(ConvertImage(Job(false)), -1);
  EXPECT_EQ(ReadFile(work / "out.tif"), (Bytes{1, 2, 3}));
}

TEST_F(Convert, MatchesGoldenFiles) {
  struct Case {
    const char* golden;
    Source s;
    int lzw;
  };
  const std::vector<Case> cases = {
      {"grey65x10_lzw.tif", {65, 10, 1}, 1},
      {"rgb66x20_lzw.tif", {66, 20, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    WriteFile(work / "src.tif", StripImage(c.s.width, c.s.height, c.s.samples, Pattern(c.s.width, c.s.height, c.s.samples), 4));
    ASSERT_EQ(ConvertImage(Job(c.lzw != 0)), 0);
    const Bytes got = ReadFile(work / "out.tif");
    if (got != ReadFile(std::string(NORVA_TEST_DATA) + "/imcod/" + c.golden)) {
      const std::string kept = std::string(NORVA_BINARY_DIR) + "/imcod_" + c.golden;
      WriteFile(kept, got);
      ADD_FAILURE() << "output differs from the golden file; this run's output is in " << kept;
    }
  }
}
