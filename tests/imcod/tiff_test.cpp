#include "imcod/tiff.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imcod/lzw.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace tiff_test {

using namespace tiffmake;

namespace {

// A file of the given bytes, opened for reading for the life of the object.
class OpenFile {
 public:
  explicit OpenFile(const Bytes& bytes) {
    WriteFile(dir_ / "t.tif", bytes);
    fd_ = open((dir_ / "t.tif").c_str(), O_RDONLY);
  }
  explicit OpenFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  ScratchDir dir_;
  int fd_ = -1;
};

TiffFile Load(const OpenFile& f) {
  TiffFile t;
  t.ReadHeader(f.fd());
  t.ReadIfds(f.fd());
  return t;
}

Bytes Strip(const TiffIfd& ifd, int fd, int index, std::size_t room) {
  Bytes out(room);
  const int n = ifd.ReadStrip(fd, index, out);
  EXPECT_GE(n, 0);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

Bytes Packed(const Bytes& in) {
  Bytes out(LzwEncodeBound(in.size()));
  out.resize(static_cast<std::size_t>(LzwEncode(in, out)));
  return out;
}

// 5 by 4 RGB in two strips, width and height as SHORT, BitsPerSample at an offset.
Bytes RgbTwin(bool big) {
  Builder t(big);
  const Bytes pixels = Pattern(5, 4, 3);
  const auto half = static_cast<std::ptrdiff_t>(pixels.size() / 2);
  const std::uint32_t a = t.Block(Bytes(pixels.begin(), pixels.begin() + half));
  const std::uint32_t b = t.Block(Bytes(pixels.begin() + half, pixels.end()));
  t.Tag(256, kShort, {5});
  t.Tag(257, kShort, {4});
  t.Tag(258, kShort, {8, 8, 8});
  t.Tag(259, kShort, {1});
  t.Tag(273, kLong, {a, b});
  t.Tag(277, kShort, {3});
  t.Tag(278, kShort, {2});
  t.Tag(279, kLong, {30, 30});
  return t.Finish();
}

// Directories of one entry (ImageWidth = their rank) at 8, 26, 44 ..., each pointing at next(i).
Bytes Chain(int n, std::uint32_t (*next)(int)) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  Builder le;
  for (int i = 0; i < n; ++i) {
    le.Put16(b, 1);
    le.Put16(b, 256);
    le.Put16(b, kShort);
    le.Put32(b, 1);
    le.Put32(b, static_cast<std::uint32_t>(i));
    le.Put32(b, next(i));
  }
  return b;
}

}  // namespace

TEST(TiffRead, BigEndianTwinReadsLikeLittleEndian) {
  const OpenFile le(RgbTwin(false));
  const OpenFile be(RgbTwin(true));
  const TiffFile a = Load(le);
  const TiffFile b = Load(be);
  EXPECT_EQ(a.swap, 0);
  EXPECT_EQ(b.swap, 1);
  ASSERT_EQ(a.ifds.size(), 1u);
  ASSERT_EQ(b.ifds.size(), 1u);
  EXPECT_EQ(b.version, 42);
  for (const TiffIfd* ifd : {&a.ifds[0], &b.ifds[0]}) {
    EXPECT_EQ(ifd->width, 5u);
    EXPECT_EQ(ifd->height, 4u);
    EXPECT_EQ(ifd->samplesPerPixel, 3);
    EXPECT_EQ(ifd->bitsPerPixel, 24);
    EXPECT_EQ(ifd->rowsPerStrip, 2u);
    EXPECT_FALSE(ifd->tiled);
    EXPECT_EQ(ifd->byteCounts, (std::vector<std::uint32_t>{30, 30}));
  }
  const Bytes pixels = Pattern(5, 4, 3);
  EXPECT_EQ(Strip(b.ifds[0], be.fd(), 1, 30), Bytes(pixels.begin() + 30, pixels.end()));
  EXPECT_EQ(Strip(a.ifds[0], le.fd(), 1, 30), Strip(b.ifds[0], be.fd(), 1, 30));
}

TEST(TiffRead, SingleStripTakesTheImageHeightAsItsRows) {
  for (std::uint32_t said : {1000u, 3u}) {
    Builder t;
    const std::uint32_t at = t.Block(Pattern(8, 10, 1));
    t.Tag(256, kShort, {8});
    t.Tag(257, kShort, {10});
    t.Tag(258, kShort, {8});
    t.Tag(273, kLong, {at});
    t.Tag(278, kLong, {said});
    t.Tag(279, kLong, {80});
    const OpenFile f(t.Finish());
    const TiffFile tiff = Load(f);
    ASSERT_EQ(tiff.ifds.size(), 1u);
    EXPECT_EQ(tiff.ifds[0].rowsPerStrip, 10u) << said;
    EXPECT_EQ(tiff.ifds[0].offsets, std::vector<std::uint32_t>{at});
    EXPECT_EQ(Strip(tiff.ifds[0], f.fd(), 0, 80), Pattern(8, 10, 1));
  }
}

TEST(TiffRead, PredictorIsUndoneRowByRow) {
  const Bytes grey = Pattern(6, 3, 1);
  Bytes greyDiff = grey;
  for (int y = 0; y < 3; ++y)
    for (int x = 5; x > 0; --x)
      greyDiff[y * 6 + x] = static_cast<std::uint8_t>(grey[y * 6 + x] - grey[y * 6 + x - 1]);
  const Bytes rgb = Pattern(4, 3, 3);
  Bytes rgbDiff = rgb;
  for (int y = 0; y < 3; ++y)
    for (int i = 11; i >= 3; --i)
      rgbDiff[y * 12 + i] = static_cast<std::uint8_t>(rgb[y * 12 + i] - rgb[y * 12 + i - 3]);

  struct Case {
    const char* name;
    int width;
    int samples;
    int compression;
    Bytes stored;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"grey, raw", 6, 1, 1, greyDiff, grey},
      {"grey, LZW", 6, 1, 5, Packed(greyDiff), grey},
      {"RGB, LZW", 4, 3, 5, Packed(rgbDiff), rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder t;
    const std::uint32_t at = t.Block(c.stored);
    t.Tag(256, kShort, {static_cast<std::uint32_t>(c.width)});
    t.Tag(257, kShort, {3});
    t.Tag(258, kShort, std::vector<std::uint32_t>(static_cast<std::size_t>(c.samples), 8));
    t.Tag(259, kShort, {static_cast<std::uint32_t>(c.compression)});
    t.Tag(273, kLong, {at});
    t.Tag(277, kShort, {static_cast<std::uint32_t>(c.samples)});
    t.Tag(279, kLong, {static_cast<std::uint32_t>(c.stored.size())});
    t.Tag(317, kShort, {2});
    const OpenFile f(t.Finish());
    const TiffFile tiff = Load(f);
    ASSERT_EQ(tiff.ifds.size(), 1u);
    EXPECT_EQ(Strip(tiff.ifds[0], f.fd(), 0, c.expected.size()), c.expected);
  }
}

TEST(TiffRead, StripIndexAndCompressionLimits) {
  const Bytes px = Pattern(4, 6, 1);
  const OpenFile f(StripImage(4, 6, 1, px, 2));
  TiffFile tiff = Load(f);
  ASSERT_EQ(tiff.ifds.size(), 1u);
  TiffIfd& ifd = tiff.ifds[0];
  ASSERT_EQ(ifd.offsets.size(), 3u);
  Bytes buf(8, 0xEE);
  EXPECT_EQ(ifd.ReadStrip(f.fd(), 3, buf), 0);
  EXPECT_EQ(ifd.ReadStrip(f.fd(), -1, buf), 0);
  EXPECT_EQ(buf, Bytes(8, 0xEE));
  // A byte count above the buffer fills the buffer and no more.
  Bytes small(5);
  EXPECT_EQ(ifd.ReadStrip(f.fd(), 2, small), 5);
  EXPECT_EQ(small, Bytes(px.begin() + 16, px.begin() + 21));
  ifd.compression = 7;
  EXPECT_EQ(ifd.ReadStrip(f.fd(), 0, buf), -1);
}

TEST(TiffRead, ArraysAreReadInTheirOwnTypeAndPlace) {
  // SHORT StripOffsets and StripByteCounts, two of them inside the entry; a single tile whose
  // offset and byte count stand in the entry; 12 BitsPerSample values of which 10 are summed.
  Builder t;
  const Bytes px = Pattern(4, 4, 1);
  const std::uint32_t a = t.Block(Bytes(px.begin(), px.begin() + 8));
  const std::uint32_t b = t.Block(Bytes(px.begin() + 8, px.end()));
  t.Tag(256, kShort, {4});
  t.Tag(257, kShort, {4});
  t.Tag(273, kShort, {a, b});
  t.Tag(278, kShort, {2});
  t.Tag(279, kShort, {8, 8});
  const OpenFile f(t.Finish());
  const TiffFile tiff = Load(f);
  ASSERT_EQ(tiff.ifds.size(), 1u);
  EXPECT_EQ(tiff.ifds[0].offsets, (std::vector<std::uint32_t>{a, b}));
  EXPECT_EQ(Strip(tiff.ifds[0], f.fd(), 1, 8), Bytes(px.begin() + 8, px.end()));

  Builder u;
  const std::uint32_t tile = u.Block(Pattern(16, 16, 1));
  u.Tag(256, kShort, {10});
  u.Tag(257, kShort, {10});
  u.Tag(258, kShort, std::vector<std::uint32_t>(12, 8));
  u.Tag(322, kShort, {16});
  u.Tag(323, kShort, {16});
  u.Tag(324, kLong, {tile});
  u.Tag(325, kLong, {256});
  const OpenFile g(u.Finish());
  const TiffFile tiled = Load(g);
  ASSERT_EQ(tiled.ifds.size(), 1u);
  EXPECT_TRUE(tiled.ifds[0].tiled);
  EXPECT_EQ(tiled.ifds[0].samplesPerPixel, 12);
  EXPECT_EQ(tiled.ifds[0].bitsPerPixel, 80);
  EXPECT_EQ(Strip(tiled.ifds[0], g.fd(), 0, 256), Pattern(16, 16, 1));
}

TEST(TiffRead, MalformedCountsAndOffsetsStayInsideTheFile) {
  Builder t;
  t.Tag(256, kShort, {4});
  t.Tag(257, kShort, {4});
  Bytes file = t.Finish();
  // Hand-made entries: counts the file cannot hold, at offsets inside and past it.
  Builder le;
  Bytes ifd;
  le.Put16(ifd, 4);
  for (auto [tag, type, count, value] :
       {std::tuple{273u, kLong, 0x40000000u, 8u}, std::tuple{279u, kLong, 2u, 0xFFFFFFF0u},
        std::tuple{320u, kShort, 0x7FFFFFFFu, 8u}, std::tuple{258u, kShort, 0xFFFFFFFFu, 8u}}) {
    le.Put16(ifd, tag);
    le.Put16(ifd, type);
    le.Put32(ifd, count);
    le.Put32(ifd, value);
  }
  le.Put32(ifd, 0);
  const auto at = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), ifd.begin(), ifd.end());
  file[4] = static_cast<std::uint8_t>(at);
  file[5] = static_cast<std::uint8_t>(at >> 8);
  const OpenFile f(file);
  const TiffFile tiff = Load(f);
  ASSERT_EQ(tiff.ifds.size(), 1u);
  EXPECT_TRUE(tiff.ifds[0].offsets.empty());
  EXPECT_TRUE(tiff.ifds[0].byteCounts.empty());
  EXPECT_TRUE(tiff.ifds[0].colourMap.empty());
  Bytes buf(16);
  EXPECT_EQ(tiff.ifds[0].ReadStrip(f.fd(), 0, buf), 0);

  // An LZW strip whose byte count runs past the end gets what the file holds.
  Builder v;
  const Bytes px = Pattern(64, 64, 1);
  const Bytes packed = Packed(px);
  const std::uint32_t p = v.Block(packed);
  v.Tag(256, kShort, {64});
  v.Tag(257, kShort, {64});
  v.Tag(259, kShort, {5});
  v.Tag(273, kLong, {p});
  v.Tag(279, kLong, {0x7FFFFFF0u});
  const OpenFile g(v.Finish());
  const TiffFile lzw = Load(g);
  ASSERT_EQ(lzw.ifds.size(), 1u);
  EXPECT_EQ(Strip(lzw.ifds[0], g.fd(), 0, px.size()), px);
}

TEST(TiffRead, EntriesWithoutValuesReadAsAbsent) {
  // Every tag the reader keeps, in every array type, declaring no value at all.
  Builder le;
  Bytes file{'I', 'I', 42, 0, 8, 0, 0, 0};
  const std::vector<std::uint16_t> tags = {256, 257, 258, 259, 273, 277, 278, 279,
                                           284, 317, 320, 322, 323, 324, 325};
  le.Put16(file, static_cast<std::uint32_t>(tags.size() * 3));
  for (std::uint16_t tag : tags) {
    for (std::uint16_t type : {kByte, kShort, kLong}) {
      le.Put16(file, tag);
      le.Put16(file, type);
      le.Put32(file, 0);
      le.Put32(file, 0x01010101u);
    }
  }
  le.Put32(file, 0);
  const OpenFile f(file);
  const TiffFile tiff = Load(f);
  ASSERT_EQ(tiff.ifds.size(), 1u);
  const TiffIfd& ifd = tiff.ifds[0];
  EXPECT_EQ(ifd.width, 0u);
  EXPECT_EQ(ifd.height, 0u);
  EXPECT_EQ(ifd.bitsPerPixel, 0);
  EXPECT_TRUE(ifd.offsets.empty());
  EXPECT_TRUE(ifd.byteCounts.empty());
  EXPECT_TRUE(ifd.colourMap.empty());
  EXPECT_FALSE(ifd.tiled);
}

TEST(TiffRead, HeaderAndChainLimits) {
  struct Case {
    const char* name;
    Bytes file;
    int ifds;
  };
  Bytes badMark = Chain(1, [](int) { return 0u; });
  badMark[0] = 'X';
  badMark[1] = 'X';
  Bytes past = Chain(1, [](int) { return 0u; });
  past[4] = 0xF0;
  const std::vector<Case> cases = {
      {"neither I nor M", badMark, 0},
      {"first directory past the end", past, 0},
      {"two directories", Chain(2, [](int i) { return i == 0 ? 26u : 0u; }), 2},
      {"directory pointing at itself", Chain(1, [](int) { return 8u; }), 1},
      {"loop back to the first", Chain(3, [](int i) { return i < 2 ? 8u + 18u * (i + 1) : 8u; }),
       3},
      {"next directory past the end", Chain(2, [](int i) { return i == 0 ? 26u : 0xFFFFFF00u; }),
       2},
      {"longer than the table", Chain(200, [](int i) { return 8u + 18u * (i + 1); }), TiffMaxIfds},
  };
  for (const Case& c : cases) {
    const OpenFile f(c.file);
    const TiffFile tiff = Load(f);
    EXPECT_EQ(static_cast<int>(tiff.ifds.size()), c.ifds) << c.name;
    for (std::size_t i = 0; i < tiff.ifds.size(); ++i) EXPECT_EQ(tiff.ifds[i].width, i) << c.name;
  }
}

TEST(TiffRead, SwapsAndPredictorsWorkInPlace) {
  std::uint16_t s[2] = {0x0102, 0xA0B0};
  SwapShorts(s, 2);
  EXPECT_EQ(s[0], 0x0201);
  EXPECT_EQ(s[1], 0xB0A0);
  std::uint32_t l[2] = {0x01020304, 0xA0B0C0D0};
  SwapLongs(l, 2);
  EXPECT_EQ(l[0], 0x04030201u);
  EXPECT_EQ(l[1], 0xD0C0B0A0u);
  std::uint8_t grey[4] = {250, 10, 1, 0};
  UndoPredictorGray(grey, 4);
  EXPECT_EQ(Bytes(grey, grey + 4), (Bytes{250, 4, 5, 5}));
  std::uint8_t rgb[12] = {1, 2, 3, 1, 1, 1, 9, 9, 9, 255, 0, 1};
  UndoPredictorRgb(rgb, 2, 2);
  EXPECT_EQ(Bytes(rgb, rgb + 12), (Bytes{1, 2, 3, 2, 3, 4, 9, 9, 9, 8, 9, 10}));
}

TEST(TiffRead, ReadsWhatLibtiffWrites) {
  if (!HaveTiffTools()) GTEST_SKIP() << "libtiff tools not installed";
  ScratchDir dir;
  const int w = 150, h = 70;
  struct Case {
    const char* name;
    int samples;
    const char* options;
  };
  const std::vector<Case> cases = {
      {"RGB strips, LZW", 3, "-c lzw -r 16"},
      {"RGB strips, LZW with predictor", 3, "-c lzw:2 -r 9"},
      {"grey strips, LZW with predictor", 1, "-c lzw:2 -r 20"},
      {"RGB tiles, LZW with predictor", 3, "-c lzw:2 -t -w 64 -l 32"},
      {"grey tiles, raw", 1, "-c none -t -w 32 -l 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pixels = Pattern(w, h, c.samples);
    WriteFile(dir / "src.tif", StripImage(w, h, c.samples, pixels, h));
    std::string log;
    ASSERT_EQ(Shell("tiffcp " + std::string(c.options) + " " + (dir / "src.tif") + " " +
                        (dir / "lib.tif"),
                    &log),
              0)
        << log;
    const OpenFile f(dir / "lib.tif");
    const TiffFile tiff = Load(f);
    ASSERT_EQ(tiff.ifds.size(), 1u);
    const TiffIfd& ifd = tiff.ifds[0];
    EXPECT_EQ(ifd.compression, std::string(c.options).find("lzw") != std::string::npos ? 5 : 1);
    const std::size_t row = static_cast<std::size_t>(w) * c.samples;
    Bytes image(pixels.size());
    if (ifd.tiled) {
      const std::size_t tw = ifd.tileWidth, tl = ifd.tileLength;
      const std::size_t across = (w + tw - 1) / tw;
      for (std::size_t i = 0; i < ifd.offsets.size(); ++i) {
        const Bytes tile = Strip(ifd, f.fd(), static_cast<int>(i), tw * tl * c.samples);
        ASSERT_EQ(tile.size(), tw * tl * c.samples);
        const std::size_t x0 = (i % across) * tw, y0 = (i / across) * tl;
        for (std::size_t y = y0; y < std::min<std::size_t>(y0 + tl, h); ++y)
          for (std::size_t x = x0; x < std::min<std::size_t>(x0 + tw, w); ++x)
            for (int s = 0; s < c.samples; ++s)
              image[y * row + x * c.samples + s] = tile[((y - y0) * tw + (x - x0)) * c.samples + s];
      }
    } else {
      for (std::size_t i = 0; i < ifd.offsets.size(); ++i) {
        const std::size_t y0 = i * ifd.rowsPerStrip;
        const std::size_t rows = std::min<std::size_t>(ifd.rowsPerStrip, h - y0);
        const Bytes strip = Strip(ifd, f.fd(), static_cast<int>(i), rows * row);
        ASSERT_EQ(strip.size(), rows * row);
        std::copy(strip.begin(), strip.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(y0 * row));
      }
    }
    EXPECT_EQ(image, pixels);
  }
}

}  // namespace tiff_test
}  // namespace
