// Sources whose tags would make the tool misread them: signed or floating samples, separate
// planes, values that differ from sample to sample or stored in a type TIFF does not give those
// tags. Those the peers users have can write (GDAL, vips, libtiff's tiffcp) come from them; the
// others, which libtiff's tiffset refuses to set, are made byte by byte. Each is refused naming the
// tag and its values, an existing destination is kept and nothing is left behind. A colour map
// written in 8 bits comes out in 16, so readers of the output take it without a warning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "imcod/tiff.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace sourceform_test {

using namespace tiffmake;
using namespace convertfix;

namespace {

bool Have(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null") == 0; }

// A plain stripped image with extra or replaced entries: tags given here replace the usual ones.
Bytes Image(
    int samples,
    const std::vector<
        std::pair<std::uint16_t, std::pair<std::uint16_t, std::vector<std::uint32_t>>>>& tags) {
  const int side = 40;
  Builder t;
  const Bytes pixels = Pattern(side, side, samples);
  const std::uint32_t at = t.Block(pixels);
  const auto has = [&](std::uint16_t tag) {
    for (const auto& [number, value] : tags)
      if (number == tag) return true;
    return false;
  };
  const std::vector<std::pair<std::uint16_t, std::pair<std::uint16_t, std::vector<std::uint32_t>>>>
      usual = {
          {256, {kShort, {side}}},
          {257, {kShort, {side}}},
          {258, {kShort, std::vector<std::uint32_t>(static_cast<std::size_t>(samples), 8)}},
          {259, {kShort, {1}}},
          {262, {kShort, {samples == 3 ? 2u : 1u}}},
          {273, {kLong, {at}}},
          {277, {kShort, {static_cast<std::uint32_t>(samples)}}},
          {278, {kShort, {side}}},
          {279, {kLong, {static_cast<std::uint32_t>(pixels.size())}}},
      };
  for (const auto& [number, value] : usual)
    if (!has(number)) t.Tag(number, value.first, value.second);
  for (const auto& [number, value] : tags) t.Tag(number, value.first, value.second);
  return t.Finish();
}

// The pixels of an uncompressed file's first image, its strips end to end.
Bytes Pixels(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  TiffFile t;
  t.ReadHeader(fd);
  Bytes all;
  if (t.ReadIfds(fd) > 0) {
    const TiffIfd& ifd = t.ifds[0];
    for (std::size_t i = 0; i < ifd.offsets.size() && i < ifd.byteCounts.size(); ++i) {
      Bytes strip(ifd.byteCounts[i]);
      strip.resize(
          static_cast<std::size_t>(std::max(0, ifd.ReadStrip(fd, static_cast<int>(i), strip))));
      all.insert(all.end(), strip.begin(), strip.end());
    }
  }
  if (fd >= 0) close(fd);
  return all;
}

class SourceForm : public Convert {};

}  // namespace

TEST_F(SourceForm, SourcesTheToolWouldMisreadAreRefusedNamingTheTag) {
  const std::string grey = work / "grey.tif", rgb = work / "rgb.tif", src = work / "src.tif";
  WriteFile(grey, StripImage(64, 48, 1, Pattern(64, 48, 1), 16, ImageForm{1, 1}));
  WriteFile(rgb, StripImage(64, 48, 3, Pattern(64, 48, 3), 16));
  const auto tool = [&](const std::string& command) {
    return [&, command](std::string& log) { return Shell(command, &log) == 0; };
  };
  const auto bytes = [&](const Bytes& b) {
    return [&, b](std::string&) {
      WriteFile(src, b);
      return true;
    };
  };
  const struct {
    const char* what;
    const char* needs;  // the tool that makes the source, or "" for bytes of our own
    std::function<bool(std::string&)> make;
    std::string tag;
  } cases[] = {
      {"signed bytes from GDAL", "gdal_translate",
       tool("gdal_translate -q -co PIXELTYPE=SIGNEDBYTE " + grey + " " + src), "SampleFormat 2"},
      {"signed chars from vips", "vips", tool("vips cast " + grey + " " + src + " char"),
       "SampleFormat 2"},
      {"RGB signed chars from vips", "vips", tool("vips cast " + rgb + " " + src + " char"),
       "SampleFormat 2,2,2"},
      {"floating point of 8 bits", "", bytes(Image(1, {{339, {kShort, {3}}}})), "SampleFormat 3"},
      {"separate planes from tiffcp", "tiffcp", tool("tiffcp -p separate " + rgb + " " + src),
       "PlanarConfiguration 2"},
      {"separate planes from GDAL", "gdal_translate",
       tool("gdal_translate -q -co INTERLEAVE=BAND " + rgb + " " + src), "PlanarConfiguration 2"},
      {"planar configuration 0", "", bytes(Image(3, {{284, {kShort, {0}}}})),
       "PlanarConfiguration 0"},
      {"planar configuration 3, one sample", "", bytes(Image(1, {{284, {kShort, {3}}}})),
       "PlanarConfiguration 3"},
      {"planar configuration twice", "", bytes(Image(3, {{284, {kShort, {1, 2}}}})),
       "PlanarConfiguration 1,2"},
      {"sample formats that differ", "", bytes(Image(3, {{339, {kShort, {1, 2, 1}}}})),
       "SampleFormat 1,2,1"},
      {"sample format 4 (void)", "", bytes(Image(1, {{339, {kShort, {4}}}})), "SampleFormat 4"},
      {"sample format as a LONG", "", bytes(Image(1, {{339, {kLong, {1}}}})),
       "SampleFormat of type LONG"},
      {"sample format as BYTEs", "", bytes(Image(3, {{339, {kByte, {1, 1, 1}}}})),
       "SampleFormat of type BYTE"},
      {"planar configuration as ASCII", "", bytes(Image(3, {{284, {kAscii, {'1'}}}})),
       "PlanarConfiguration of type ASCII"},
      {"sample format without a value", "", bytes(Image(1, {{339, {kShort, {}}}})),
       "SampleFormat without a value"},
      {"bits per sample that differ", "", bytes(Image(3, {{258, {kShort, {16, 8, 0}}}})),
       "BitsPerSample 16,8,0"},
  };
  const Bytes kept = {'k', 'e', 'p', 't'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.needs != '\0' && !Have(c.needs)) {
      std::cout << "skipped, " << c.needs << " not installed: " << c.what << "\n";
      continue;
    }
    std::string log;
    ASSERT_TRUE(c.make(log)) << log;
    WriteFile(work / "out.tif", kept);
    ConvertError error;
    EXPECT_EQ(ConvertImage(Job(true), &error), -1);
    EXPECT_EQ(error.cause, ConvertCause::kUnsupportedSource);
    EXPECT_EQ(error.file, src);
    EXPECT_EQ(error.tag, c.tag);
    EXPECT_EQ(ReadFile(work / "out.tif"), kept);
    EXPECT_TRUE(temp.Entries().empty());
    EXPECT_EQ(work.Entries(),
              (std::vector<std::string>{"grey.tif", "out.tif", "rgb.tif", "src.tif"}));
  }
}

TEST_F(SourceForm, UnsignedSamplesAndOneSampleInPlanesAreConverted) {
  const struct {
    const char* what;
    Bytes source;
  } cases[] = {
      {"sample format 1 for each sample", Image(3, {{339, {kShort, {1, 1, 1}}}})},
      {"sample format 1, one sample", Image(1, {{339, {kShort, {1}}}})},
      {"one sample in separate planes", Image(1, {{284, {kShort, {2}}}})},
      {"planar configuration 1", Image(3, {{284, {kShort, {1}}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(work / "src.tif", c.source);
    ConvertError error;
    EXPECT_EQ(ConvertImage(Job(true), &error), 0) << error.tag;
  }
}

// libtiff takes a colour map whose values are all under 256 as written in 8 bits and warns; the
// output holds it in 16 bits, so that it reads the same, without the warning.
TEST_F(SourceForm, AnEightBitColourMapIsWrittenInSixteenBits) {
  std::vector<std::uint32_t> map(768);
  for (std::size_t i = 0; i < 256; ++i) {
    map[i] = static_cast<std::uint32_t>(i);
    map[256 + i] = static_cast<std::uint32_t>(255 - i);
    map[512 + i] = static_cast<std::uint32_t>(i / 2);
  }
  WriteFile(work / "src.tif", Image(1, {{262, {kShort, {3}}}, {320, {kShort, map}}}));
  ASSERT_EQ(ConvertImage(Job(true)), 0);
  const Bytes out = ReadFile(work / "out.tif");
  const std::vector<Dir> dirs = Parse(out);
  ASSERT_FALSE(dirs.empty());
  const std::vector<std::uint32_t> written = [&] {
    const Entry& e = dirs[0].Get(320);
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = 0; i < e.count && e.value + 2 * i + 1 < out.size(); ++i)
      v.push_back(U16(out, e.value + 2 * i));
    return v;
  }();
  ASSERT_EQ(written.size(), map.size());
  for (std::size_t i = 0; i < map.size(); ++i) ASSERT_EQ(written[i], map[i] * 257) << i;

  const std::string source = work / "src.tif", output = work / "out.tif";
  if (Have("tiff2rgba")) {
    std::string log;
    ASSERT_EQ(Shell("tiff2rgba -c none " + source + " " + (work / "a.tif"), &log), 0) << log;
    EXPECT_NE(log.find("8-bit colormap"), std::string::npos) << log;  // the source's slip
    ASSERT_EQ(Shell("tiff2rgba -c none " + output + " " + (work / "b.tif"), &log), 0) << log;
    EXPECT_EQ(log, "");
    const Bytes before = Pixels(work / "a.tif"), after = Pixels(work / "b.tif");
    EXPECT_EQ(before.size(), 40u * 40 * 4);
    EXPECT_TRUE(before == after);
  } else {
    std::cout << "skipped, tiff2rgba not installed\n";
  }
  if (Have("gdalinfo")) {
    std::string log;
    ASSERT_EQ(Shell("gdalinfo " + output, &log), 0) << log;
    EXPECT_EQ(log.find("arning"), std::string::npos) << log;
    EXPECT_EQ(log.find("8-bit"), std::string::npos) << log;
    EXPECT_NE(log.find("Color Table"), std::string::npos) << log;
  } else {
    std::cout << "skipped, gdalinfo not installed\n";
  }
}

}  // namespace sourceform_test
}  // namespace
