// The outputs as other readers see them: libtiff reads every output of every kind of source
// without a warning, GDAL lists the reduced levels as overviews of the first, and a grey
// source looks the same through libtiff's RGBA interface before and after conversion. Each
// test is skipped, saying so, where its tool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "imcod/tiff.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace peers_test {

using namespace tiffmake;
using namespace convertfix;

namespace {

bool Have(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null") == 0; }

bool Warns(const std::string& log) {
  for (const char* word : {"arning", "ARNING", "rror", "ERROR"})
    if (log.find(word) != std::string::npos) return true;
  return false;
}

// The pixels of a file's first image, as one array of its strips' bytes (uncompressed).
Bytes FirstImage(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  TiffFile t;
  t.ReadHeader(fd);
  Bytes all;
  if (t.ReadIfds(fd) > 0) {
    const TiffIfd& ifd = t.ifds[0];
    EXPECT_EQ(ifd.compression, 1) << path;
    for (std::size_t i = 0; i < ifd.offsets.size(); ++i) {
      Bytes strip(ifd.byteCounts.at(i));
      EXPECT_EQ(ifd.ReadStrip(fd, static_cast<int>(i), strip), static_cast<int>(strip.size()));
      all.insert(all.end(), strip.begin(), strip.end());
    }
  }
  close(fd);
  return all;
}

class Peers : public Convert {
 protected:
  // The source kinds: strips and tiles, raw and LZW (with the predictor where libtiff writes
  // it), palette, black-is-zero and white-is-zero grey, RGB, both byte orders.
  struct Kind {
    const char* name;
    Bytes source;
  };
  std::vector<Kind> Kinds(int width, int height) {
    const Bytes grey = Pattern(width, height, 1);
    const Bytes rgb = Pattern(width, height, 3);
    ImageForm lzw;
    lzw.compression = 5;
    ImageForm big;
    big.bigEndian = true;
    ImageForm black;
    black.photometric = 1;
    ImageForm white;
    white.photometric = 0;
    ImageForm whiteLzw = white;
    whiteLzw.compression = 5;
    std::vector<Kind> kinds = {
        {"grey palette strips", StripImage(width, height, 1, grey, 16)},
        {"grey black-is-zero strips", StripImage(width, height, 1, grey, 16, black)},
        {"grey white-is-zero LZW strips", StripImage(width, height, 1, grey, 16, whiteLzw)},
        {"grey white-is-zero tiles", TileImage(width, height, 1, grey, 64, 32, white)},
        {"grey palette LZW tiles", TileImage(width, height, 1, grey, 48, 48, lzw)},
        {"RGB strips", StripImage(width, height, 3, rgb, 7)},
        {"RGB big-endian strips", StripImage(width, height, 3, rgb, 7, big)},
        {"RGB LZW strips", StripImage(width, height, 3, rgb, 10, lzw)},
        {"RGB tiles", TileImage(width, height, 3, rgb, 32, 64, ImageForm{})},
        {"RGB LZW tiles", TileImage(width, height, 3, rgb, 64, 64, lzw)},
    };
    // libtiff's own LZW with horizontal differencing.
    WriteFile(work / "raw.tif", StripImage(width, height, 3, rgb, 9));
    if (Shell("tiffcp -c lzw:2 " + (work / "raw.tif") + " " + (work / "src.tif")) == 0)
      kinds.push_back({"RGB LZW predictor strips (libtiff)", ReadFile(work / "src.tif")});
    std::filesystem::remove(work / "raw.tif");
    return kinds;
  }
};

}  // namespace

TEST_F(Peers, LibtiffReadsEveryOutputWithoutAWarning) {
  if (!Have("tiffinfo")) GTEST_SKIP() << "tiffinfo (libtiff-tools) not installed";
  for (const Kind& k : Kinds(300, 270)) {
    SCOPED_TRACE(k.name);
    WriteFile(work / "src.tif", k.source);
    for (bool lzw : {false, true}) {
      SCOPED_TRACE(lzw ? "LZW output" : "raw output");
      ASSERT_EQ(ConvertImage(Job(lzw)), 0);
      std::string log;
      // -D reads and decodes every tile of every directory.
      EXPECT_EQ(Shell("tiffinfo -D " + (work / "out.tif"), &log), 0) << log;
      EXPECT_FALSE(Warns(log)) << log;
      EXPECT_NE(log.find("TIFF Directory at offset"), std::string::npos) << log;
    }
  }
}

TEST_F(Peers, GdalListsTheReducedLevelsAsOverviewsOfTheFirst) {
  if (!Have("gdalinfo")) GTEST_SKIP() << "gdalinfo (gdal-bin) not installed";
  for (int samples : {1, 3}) {
    SCOPED_TRACE(samples);
    WriteFile(work / "src.tif", StripImage(1000, 600, samples, Pattern(1000, 600, samples), 32));
    ASSERT_EQ(ConvertImage(Job(true)), 0);
    std::string log;
    ASSERT_EQ(Shell("gdalinfo " + (work / "out.tif"), &log), 0) << log;
    EXPECT_FALSE(Warns(log)) << log;
    EXPECT_NE(log.find("Size is 1000, 600"), std::string::npos) << log;
    // One band per sample, each with the three smaller levels as its overviews.
    std::size_t overviews = 0;
    for (std::size_t at = 0;
         (at = log.find("Overviews: 500x300, 250x150, 125x75\n", at)) != std::string::npos; ++at)
      ++overviews;
    EXPECT_EQ(overviews, static_cast<std::size_t>(samples)) << log;
    EXPECT_EQ(log.find("SUBDATASET"), std::string::npos) << log;
  }
}

TEST_F(Peers, GreySourcesLookTheSameThroughLibtiffsRgbaInterface) {
  if (!Have("tiff2rgba")) GTEST_SKIP() << "tiff2rgba (libtiff-tools) not installed";
  const int width = 200, height = 150;
  const Bytes grey = Pattern(width, height, 1);
  for (int photometric : {0, 1, 3}) {
    SCOPED_TRACE(photometric);
    ImageForm form;
    form.photometric = photometric;
    WriteFile(work / "src.tif", StripImage(width, height, 1, grey, 16, form));
    ASSERT_EQ(ConvertImage(Job(true)), 0);
    std::string log;
    ASSERT_EQ(
        Shell("tiff2rgba -c none " + (work / "src.tif") + " " + (work / "src_rgba.tif"), &log), 0)
        << log;
    ASSERT_EQ(
        Shell("tiff2rgba -c none " + (work / "out.tif") + " " + (work / "out_rgba.tif"), &log), 0)
        << log;
    EXPECT_FALSE(Warns(log)) << log;
    const Bytes before = FirstImage(work / "src_rgba.tif");
    const Bytes after = FirstImage(work / "out_rgba.tif");
    ASSERT_EQ(before.size(), static_cast<std::size_t>(width) * height * 4);
    EXPECT_TRUE(before == after);
    // And the source is seen as its photometric says: zero is white only for 0, and the
    // test colour map is a reversed ramp.
    const std::uint8_t v = grey[0];
    EXPECT_EQ(before[0], photometric == 1 ? v : 255 - v);
  }
}

}  // namespace peers_test
}  // namespace
