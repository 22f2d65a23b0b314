#include "imcod/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imcod/pyramid.h"
#include "imcod/tiff.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace convert_test {

using namespace tiffmake;
using namespace convertfix;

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
      {40, 30, {{40, 30}}},    // nothing above 64: the image itself
      {1, 1000, {{1, 1000}}},  // no level of width 0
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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()) + 8, 9),
            std::string("ZUP-TAVO\0", 9));
  EXPECT_EQ(Bytes(f.begin() + 17, f.begin() + 23), (Bytes{8, 0, 8, 0, 8, 0}));

  const std::vector<Dir> dirs = Parse(f);
  ASSERT_EQ(dirs.size(), 4u);
  const int sizes[4][3] = {{1000, 100, 8}, {500, 50, 4}, {250, 25, 2}, {125, 12, 1}};
  std::uint32_t expectTile = 23;
  for (std::size_t k = 0; k < dirs.size(); ++k) {
    SCOPED_TRACE("level " + std::to_string(k));
    const Dir& d = dirs[k];
    const std::uint32_t tiles = static_cast<std::uint32_t>(sizes[k][2]);
    // Ascending tags; the levels after the first are reduced-resolution images; no Predictor
    // entry without LZW.
    const std::vector<Entry> expected = {
        {254, 4, 1, k > 0 ? 1u : 0u},
        {256, 3, 1, static_cast<std::uint32_t>(sizes[k][0])},
        {257, 3, 1, static_cast<std::uint32_t>(sizes[k][1])},
        {258, 3, 3, 17},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {277, 3, 1, 3},
        {284, 3, 1, 1},
        {315, 2, 9, 8},
        {322, 3, 1, 128},
        {323, 3, 1, 128},
    };
    ASSERT_EQ(d.entries.size(), 13u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(d.entries[i].tag, expected[i].tag) << i;
      EXPECT_EQ(d.entries[i].type, expected[i].type) << i;
      EXPECT_EQ(d.entries[i].count, expected[i].count) << i;
      EXPECT_EQ(d.entries[i].value, expected[i].value) << i;
    }
    const Entry& offsets = d.entries[11];
    const Entry& counts = d.entries[12];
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
    expectTile = d.pos + 2 + 13 * 12 + 4;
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
      ASSERT_EQ(d.entries.size(), lzw ? 15u : 14u);
      for (std::size_t i = 1; i < d.entries.size(); ++i)
        EXPECT_LT(d.entries[i - 1].tag, d.entries[i].tag);
      EXPECT_EQ(d.Get(258).count, 1u);
      EXPECT_EQ(d.Get(258).value, 8u);
      EXPECT_EQ(d.Get(259).value, lzw ? 5u : 1u);
      if (lzw) {
        EXPECT_EQ(d.Get(317).value, 1u);
      }
      EXPECT_EQ(d.Get(262).value, 3u);
      const Entry& cmap = d.Get(320);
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

TEST_F(Convert, ABandWiderThanOneWriteTakesIsWrittenWholeAndInOrder) {
  // 258 tiles across: the band's tiles go to the file in more than one gathered write.
  const Source s{33000, 3, 1};
  WriteFile(work / "src.tif", StripImage(s.width, s.height, 1, Pattern(s.width, s.height, 1), 3));
  ASSERT_EQ(ConvertImage(Job(true)), 0);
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
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ(U16(f, 17 + 2 * i), static_cast<std::uint32_t>(i % 256) * 257) << i;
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
    const Bytes src =
        StripImage(c.s.width, c.s.height, c.s.samples, Pattern(c.s.width, c.s.height, c.s.samples),
                   c.rowsPerStrip, c.bigEndian);
    if (c.libtiffOptions) {
      WriteFile(work / "raw.tif", src);
      std::string log;
      ASSERT_EQ(Shell(std::string("tiffcp ") + c.libtiffOptions + " " + (work / "raw.tif") + " " +
                          (work / "src.tif"),
                      &log),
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
  if (!tools)
    GTEST_SKIP()
        << "libtiff tools not installed: libtiff-written sources and the libtiff check skipped";
}

TEST_F(Convert, ReportsProgressAndKeepsItsTemporaryFilesWithoutNames) {
  WriteFile(work / "src.tif", StripImage(1000, 100, 3, Pattern(1000, 100, 3), 100));
  FakeDialog dialog;
  std::vector<std::string> during, beside;
  int open = -1;
  dialog.onPosition = [&] {
    if (open >= 0) return;
    during = temp.Entries();
    beside = work.Entries();
    open = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      if (!ec && target.rfind(temp.path() + "/", 0) == 0) ++open;
    }
  };
  ASSERT_EQ(ConvertImage(Job(true, &dialog)), 0);
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"range 0 100", "range 0 4"}));
  ASSERT_EQ(dialog.positions.size(), 104u);
  for (int r = 1; r <= 100; ++r) EXPECT_EQ(dialog.positions[r - 1], r);
  EXPECT_EQ(std::vector<int>(dialog.positions.begin() + 100, dialog.positions.end()),
            (std::vector<int>{0, 1, 2, 3}));
  // One file per level after the first (whose tiles go straight to the destination), open in
  // the temporary directory but already without a name there, and the destination's twin
  // without one beside it: a killed run leaves nothing.
  EXPECT_EQ(open, 3);
  EXPECT_TRUE(during.empty()) << during.front();
  EXPECT_EQ(beside, std::vector<std::string>{"src.tif"});
  EXPECT_TRUE(temp.Entries().empty());
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif"}));
}

TEST_F(Convert, SendsAPositionOnlyWhenTheBarMoves) {
  WriteFile(work / "src.tif", StripImage(130, 1000, 1, Pattern(130, 1000, 1), 50));
  FakeDialog dialog;
  ASSERT_EQ(ConvertImage(Job(true, &dialog)), 0);
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"range 0 100", "range 0 4"}));
  std::vector<int> expected;
  for (int p = 0; p <= 100; ++p) expected.push_back(p);
  for (int k = 0; k < 4; ++k) expected.push_back(k);
  EXPECT_EQ(dialog.positions, expected);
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
    WriteFile(work / "src.tif", StripImage(c.s.width, c.s.height, c.s.samples,
                                           Pattern(c.s.width, c.s.height, c.s.samples), 4));
    ASSERT_EQ(ConvertImage(Job(c.lzw != 0)), 0);
    const Bytes got = ReadFile(work / "out.tif");
    if (got != ReadFile(std::string(NORVA_TEST_DATA) + "/imcod/" + c.golden)) {
      const std::string kept = std::string(NORVA_BINARY_DIR) + "/imcod_" + c.golden;
      WriteFile(kept, got);
      ADD_FAILURE() << "output differs from the golden file; this run's output is in " << kept;
    }
  }
}

}  // namespace convert_test
}  // namespace
