// Conversions that must fail or stop: sources of a form the tool does not convert, damaged
// sources, unwritable places, cancels. Each says why, names the file, and leaves nothing
// behind: no temporary file, and an existing destination exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imcod/converr.h"
#include "imcod/convert.h"
#include "tests/imcod/convertfix.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace failure_test {

using namespace tiffmake;
using namespace convertfix;

namespace {

// Rewrites the value of one entry of a little-endian first directory.
Bytes With(Bytes f, std::uint16_t tag, std::uint32_t value) {
  const std::uint32_t ifd = U32(f, 4);
  for (std::uint32_t i = 0; i < U16(f, ifd); ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    if (U16(f, at) != tag) continue;
    for (int b = 0; b < 4; ++b) f[at + 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return f;
}

// Rewrites field 0 (the tag), 1 (the type) or 2 (the count) of one entry of the first directory.
Bytes WithField(Bytes f, std::uint16_t tag, int field, std::uint32_t value) {
  const std::uint32_t ifd = U32(f, 4);
  const int size = field == 2 ? 4 : 2;
  const int at = field == 0 ? 0 : field == 1 ? 2 : 4;
  for (std::uint32_t i = 0; i < U16(f, ifd); ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    if (U16(f, entry) != tag) continue;
    for (int b = 0; b < size; ++b) f[entry + at + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return f;
}

Bytes SetLongTo(Bytes f, std::uint16_t tag, std::uint32_t index, std::uint32_t value) {
  SetLong(f, tag, index, value);
  return f;
}

// Every step-th byte of strip or tile index overwritten with 0xFF.
Bytes Scribble(Bytes f, std::uint16_t offsetsTag, std::uint16_t countsTag, std::uint32_t index,
               std::size_t step) {
  const std::uint32_t at = U32(f, LongAt(f, offsetsTag, index));
  const std::uint32_t n = U32(f, LongAt(f, countsTag, index));
  for (std::size_t i = step / 2; i < n; i += step) f[at + i] = 0xFF;
  return f;
}

class Failure : public Convert {
 protected:
  // Converts, expecting failure for that cause and file, with nothing left behind.
  void ExpectFailure(const ConvertJob& job, ConvertCause cause, const std::string& file,
                     int systemError = -1) {
    ConvertError error;
    EXPECT_EQ(ConvertImage(job, &error), -1);
    EXPECT_EQ(error.cause, cause);
    EXPECT_EQ(error.file, file);
    if (systemError >= 0) {
      EXPECT_EQ(error.systemError, systemError);
    }
    EXPECT_FALSE(std::filesystem::exists(work / "out.tif"));
    EXPECT_TRUE(temp.Entries().empty());
    for (const std::string& name : work.Entries()) EXPECT_EQ(name, "src.tif");
  }
};

}  // namespace

TEST_F(Failure, DamagedSourcesFailNamingTheSource) {
  const Bytes pixels = Pattern(300, 200, 3);
  ImageForm lzw;
  lzw.compression = 5;
  ImageForm first;
  first.directoryFirst = true;
  const Bytes raw = StripImage(300, 200, 3, pixels, 20);
  const Bytes packed = StripImage(300, 200, 3, pixels, 20, lzw);
  const Bytes tiles = TileImage(300, 200, 3, pixels, 64, 64, ImageForm{});
  const Bytes packedTiles = TileImage(300, 200, 3, pixels, 64, 64, lzw);
  const Bytes head = StripImage(300, 200, 3, pixels, 20, first);
  const Bytes palette = StripImage(300, 200, 1, Pattern(300, 200, 1), 20);
  struct Case {
    const char* name;
    Bytes source;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"cut in half", Bytes(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(head.size() / 2))},
      {"cut in the last strip", Bytes(head.begin(), head.end() - 10)},
      {"strip offset past the end", SetLongTo(raw, 273, 7, static_cast<std::uint32_t>(raw.size()) + 100)},
      {"strip count larger than the file", SetLongTo(raw, 279, 3, 1u << 30)},
      {"LZW strip count larger than the file", SetLongTo(packed, 279, 9, 1u << 30)},
      {"strip shorter than its rows", SetLongTo(raw, 279, 4, 300 * 3 * 20 - 1)},
      {"last strip shorter than its rows", SetLongTo(raw, 279, 9, 300 * 3 * 20 - 300)},
      {"LZW strip overwritten every 40 bytes", Scribble(packed, 273, 279, 6, 40)},
      {"LZW strip cut to half its count", SetLongTo(packed, 279, 5, U32(packed, LongAt(packed, 279, 5)) / 2)},
      {"LZW strip of no bytes", SetLongTo(packed, 279, 0, 0)},
      {"tile shorter than its size", SetLongTo(tiles, 325, 11, 64 * 64 * 3 - 1)},
      {"tile offset past the end", SetLongTo(tiles, 324, 14, static_cast<std::uint32_t>(tiles.size()))},
      {"LZW tile overwritten every 40 bytes", Scribble(packedTiles, 324, 325, 13, 40)},
      {"no directory", [&] { Bytes b = raw; b.resize(8); return b; }()},
      {"height 0", With(raw, 257, 0)},
      {"strips missing", With(raw, 278, 5)},
      {"colour map of 3 values", WithField(palette, 320, 2, 3)},
      {"colour map of 769 values", WithField(palette, 320, 2, 769)},
      {"colour map past the end", With(palette, 320, static_cast<std::uint32_t>(palette.size()) + 8)},
      {"colour map of another type", WithField(palette, 320, 1, 2)},
      {"palette without a colour map", WithField(palette, 320, 0, 999)},
      {"no photometric, colour map of 3 values", WithField(WithField(palette, 262, 0, 998), 320, 2, 3)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(work / "src.tif", c.source);
    for (bool out : {false, true})
      ExpectFailure(Job(out), ConvertCause::kUnreadableSource, work / "src.tif", 0);
  }
}

TEST_F(Failure, SourcesOfOtherFormsAreRefused) {
  const Bytes good = StripImage(100, 100, 3, Pattern(100, 100, 3), 10);
  Bytes sixteenBits = good;
  for (int k = 0; k < 3; ++k) sixteenBits[LongAt(good, 258, 0) + 2 * k] = 16;
  Builder p3;
  const std::uint32_t at = p3.Block(Pattern(100, 100, 1));
  p3.Tag(256, kShort, {100});
  p3.Tag(257, kShort, {100});
  p3.Tag(258, kShort, {8});
  p3.Tag(273, kLong, {at});
  p3.Tag(279, kLong, {10000});
  p3.Tag(317, kShort, {3});
  const Bytes grey = StripImage(100, 100, 1, Pattern(100, 100, 1), 10);
  struct Case {
    const char* name;
    Bytes source;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"not a TIFF", Bytes(100, 'x')},
      {"version 43", [&] { Bytes b = good; b[2] = 43; return b; }()},
      {"16 bits per sample", sixteenBits},
      {"four samples", With(good, 277, 4)},
      {"planar configuration 2", With(good, 284, 2)},
      {"JPEG compression", With(good, 259, 7)},
      {"floating point predictor", p3.Finish()},
      {"width above 65535", With(good, 256, 70000)},
      {"YCbCr", With(good, 262, 6)},
      {"CIELab", With(good, 262, 8)},
      {"separated (CMYK)", With(good, 262, 5)},
      {"one sample called RGB", With(grey, 262, 2)},
      {"three samples called palette", With(good, 262, 3)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(work / "src.tif", c.source);
    ExpectFailure(Job(true), ConvertCause::kUnsupportedSource, work / "src.tif", 0);
  }
}

TEST_F(Failure, UnwritablePlacesAreNamedWithTheSystemsReason) {
  // Two levels: the second waits in the temporary directory.
  WriteFile(work / "src.tif", StripImage(200, 100, 3, Pattern(200, 100, 3), 10));
  ConvertJob job = Job(true);
  job.source = work / "none.tif";
  ExpectFailure(job, ConvertCause::kUnreadableSource, work / "none.tif", ENOENT);

  job = Job(true);
  job.destination = work / "no/such/out.tif";
  ExpectFailure(job, ConvertCause::kDestinationNotWritable, work / "no/such/out.tif", ENOENT);

  job = Job(true);
  job.tempDir = work / "no/such/";
  ExpectFailure(job, ConvertCause::kTempNotWritable, work / "no/such/", ENOENT);

  job = Job(true);
  job.destination = work.path() + "/./src.tif";
  ExpectFailure(job, ConvertCause::kDestinationIsSource, job.destination, 0);
}

TEST(ConvertWriteError, DiskFullIsItsOwnCause) {
  EXPECT_EQ(ConvertWriteError(ConvertCause::kTempNotWritable, "t", ENOSPC).cause,
            ConvertCause::kDiskFull);
  EXPECT_EQ(ConvertWriteError(ConvertCause::kDestinationNotWritable, "d", EDQUOT).cause,
            ConvertCause::kDiskFull);
  EXPECT_EQ(ConvertWriteError(ConvertCause::kDestinationNotWritable, "d", EACCES).cause,
            ConvertCause::kDestinationNotWritable);
  EXPECT_EQ(ConvertWriteError(ConvertCause::kDestinationNotWritable, "d", ENOSPC).file, "d");
}

TEST_F(Failure, CancelLeavesNoOutputNorTemporaryFile) {
  WriteFile(work / "src.tif", StripImage(1000, 300, 3, Pattern(1000, 300, 3), 10));
  // Cancelled at a bar position; the flag is read after each tile, so the conversion stops at
  // the end of the band in progress, before that band's position is sent.
  struct Case {
    int cancelAt;
    int lastPosition;
  };
  for (const Case c : {Case{0, 42}, Case{43, 85}, Case{99, 99}}) {
    SCOPED_TRACE(c.cancelAt);
    FakeDialog dialog;
    dialog.onPosition = [&] {
      if (dialog.positions.back() == c.cancelAt) ConvertSetCancel(1);
    };
    ConvertJob job = Job(false, &dialog);
    EXPECT_EQ(ConvertImage(job), -2);
    EXPECT_EQ(dialog.positions.back(), c.lastPosition);
    EXPECT_EQ(work.Entries(), std::vector<std::string>{"src.tif"});
    EXPECT_TRUE(temp.Entries().empty());
  }
}

TEST_F(Failure, AnExistingDestinationSurvivesFailureAndCancelByteForByte) {
  const Bytes pixels = Pattern(300, 400, 3);
  ImageForm lzw;
  lzw.compression = 5;
  // Damaged late, so that the failure comes when the output is well under way.
  const Bytes lateDamage = Scribble(StripImage(300, 400, 3, pixels, 20, lzw), 273, 279, 18, 40);
  const Bytes good = StripImage(300, 400, 3, pixels, 20, lzw);
  const Bytes before = Pattern(50, 50, 3);
  const std::string destination = work / "out.tif";

  WriteFile(work / "src.tif", lateDamage);
  WriteFile(destination, before);
  ConvertError error;
  EXPECT_EQ(ConvertImage(Job(true), &error), -1);
  EXPECT_EQ(error.cause, ConvertCause::kUnreadableSource);
  EXPECT_EQ(ReadFile(destination), before);

  WriteFile(work / "src.tif", good);
  FakeDialog dialog;
  dialog.onPosition = [&] {
    if (dialog.positions.back() == 60) ConvertSetCancel(1);
  };
  EXPECT_EQ(ConvertImage(Job(true, &dialog)), -2);
  EXPECT_EQ(ReadFile(destination), before);

  ConvertJob job = Job(true);
  job.tempDir = work / "gone/";
  EXPECT_EQ(ConvertImage(job), -1);
  EXPECT_EQ(ReadFile(destination), before);
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif"}));
  EXPECT_TRUE(temp.Entries().empty());

  // Only a complete conversion replaces it.
  EXPECT_EQ(ConvertImage(Job(true)), 0);
  EXPECT_NE(ReadFile(destination), before);
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"out.tif", "src.tif"}));
}

TEST_F(Failure, ALinkedDestinationReplacesTheFileItNames) {
  WriteFile(work / "src.tif", StripImage(100, 100, 1, Pattern(100, 100, 1), 10));
  WriteFile(work / "real.tif", Bytes{1, 2, 3});
  std::filesystem::create_symlink(work / "real.tif", work / "out.tif");
  ASSERT_EQ(ConvertImage(Job(false)), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(work / "out.tif"));
  EXPECT_GT(ReadFile(work / "real.tif").size(), 3u);
}

}  // namespace failure_test
}  // namespace
