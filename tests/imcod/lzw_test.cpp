#include "imcod/lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {
namespace lzw_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Codes packed most significant bit first; the trailing bits of the last byte are 0.
Bytes Pack(const std::vector<std::pair<int, int>>& codes) {
  Bytes out;
  std::uint64_t bits = 0;
  int pending = 0;
  for (auto [code, width] : codes) {
    bits = (bits << width) | static_cast<std::uint64_t>(code);
    pending += width;
    while (pending >= 8) {
      out.push_back(static_cast<std::uint8_t>(bits >> (pending - 8)));
      pending -= 8;
    }
  }
  if (pending > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - pending)));
  return out;
}

// Nine-bit codes, enough for the short hand-made streams.
Bytes Pack9(const std::vector<int>& codes) {
  std::vector<std::pair<int, int>> sized;
  for (int c : codes) sized.push_back({c, 9});
  return Pack(sized);
}

// A plain dictionary-of-strings decoder, written the textbook way (a code is defined by the
// code that follows it), to check the encoder's streams independently of LzwDecode.
struct Reference {
  Bytes bytes;
  bool endCode = false;
  bool broken = false;
  int clearsAtWidth12 = 0;
};

Reference ReferenceDecode(const Bytes& in) {
  Reference r;
  std::vector<Bytes> table;
  auto reset = [&table] {
    table.clear();
    for (int c = 0; c < 256; ++c) table.push_back(Bytes{static_cast<std::uint8_t>(c)});
    table.resize(258);
  };
  reset();
  int width = 9;
  int previous = -1;
  std::size_t bit = 0;
  while (bit + width <= in.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      code = (code << 1) | ((in[bit / 8] >> (7 - bit % 8)) & 1);
    if (code == 257) {
      r.endCode = true;
      break;
    }
    if (code == 256) {
      if (width == 12) ++r.clearsAtWidth12;
      reset();
      width = 9;
      previous = -1;
      continue;
    }
    Bytes entry;
    if (code < static_cast<int>(table.size()) && code != 256 && code != 257) {
      entry = table[code];
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      entry = table[previous];
      entry.push_back(table[previous][0]);
    } else {
      r.broken = true;
      break;
    }
    r.bytes.insert(r.bytes.end(), entry.begin(), entry.end());
    if (previous >= 0) {
      Bytes added = table[previous];
      added.push_back(entry[0]);
      table.push_back(added);
      if (static_cast<int>(table.size()) == (1 << width) - 1 && width < 12) ++width;
    }
    previous = code;
  }
  return r;
}

Bytes Encode(const Bytes& in) {
  Bytes out(LzwEncodeBound(in.size()));
  const int n = LzwEncode(in, out);
  EXPECT_GE(n, 0);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Bytes Decode(const Bytes& in, std::size_t room) {
  Bytes out(room);
  LzwDecodeReset();
  out.resize(static_cast<std::size_t>(LzwDecode(in, out)));
  return out;
}

Bytes Random(std::size_t n, unsigned seed, int range = 256) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(gen() % range);
  return b;
}

Bytes Counting(int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

Bytes Runs() {
  Bytes b;
  for (int len = 1; len < 600; len += 37)
    b.insert(b.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len));
  return b;
}

}  // namespace

TEST(Lzw, RoundTripsThroughBothDecoders) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two equal bytes", {7, 7}},
      {"code 510 defined by the last code", Counting(254)},
      {"code 511 defined by the last code", Counting(255)},
      {"width 10 reached", Counting(256)},
      {"16384 equal bytes", Bytes(16384, 0x5A)},
      {"runs of growing length", Runs()},
      {"small alphabet", Random(30000, 3, 4)},
      {"random, several table resets", Random(50000, 1)},
      {"one tile of random RGB", Random(128 * 128 * 3, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes packed = Encode(c.input);
    EXPECT_EQ(Decode(packed, c.input.size()), c.input);
    const Reference ref = ReferenceDecode(packed);
    EXPECT_FALSE(ref.broken);
    EXPECT_TRUE(ref.endCode);
    EXPECT_EQ(ref.bytes, c.input);
  }
}

TEST(Lzw, EndCodeFollowsTheWidthAtEveryFinalCodeCount) {
  // Streams ending on each side of the 511, 1023 and 2047 thresholds.
  for (int n : {250, 251, 252, 253, 254, 255, 256}) {
    const Bytes in = Counting(n);
    const Reference ref = ReferenceDecode(Encode(in));
    EXPECT_TRUE(ref.endCode) << n;
    EXPECT_EQ(ref.bytes, in) << n;
  }
  for (std::size_t n = 700; n < 2300; n += 7) {
    const Bytes in = Random(n, static_cast<unsigned>(n));
    const Bytes packed = Encode(in);
    const Reference ref = ReferenceDecode(packed);
    ASSERT_TRUE(ref.endCode) << n;
    ASSERT_EQ(ref.bytes, in) << n;
    ASSERT_EQ(Decode(packed, n), in) << n;
  }
}

TEST(Lzw, EqualBytesStartWithTheNineBitClearCode) {
  const Bytes packed = Encode(Bytes(16384, 0));
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(packed[0], 0x80);
  EXPECT_LT(packed.size(), 400u);
}

TEST(Lzw, FullTableClearsAtTwelveBitsAndGoesOnAtNine) {
  const Bytes in = Random(40000, 9);
  const Bytes packed = Encode(in);
  const Reference ref = ReferenceDecode(packed);
  EXPECT_GE(ref.clearsAtWidth12, 2);
  EXPECT_TRUE(ref.endCode);
  EXPECT_EQ(ref.bytes, in);
  EXPECT_EQ(Decode(packed, in.size()), in);
}

TEST(Lzw, EncodesKnownStreamsBitForBit) {
  // Encoder output: clear, the codes, the end code, then a clear code as padding when bits
  // are pending, or a copy of the end code's top byte when none are.
  struct Case {
    Bytes input;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {{7, 7, 7, 8, 8, 7, 7, 6, 6}, {256, 7, 258, 8, 8, 258, 6, 6, 257, 256}},
      {{0x61, 0x61, 0x61}, {256, 0x61, 258, 257, 256}},
      {{0x41}, {256, 0x41, 257, 256}},
  };
  for (const Case& c : cases) {
    Bytes expected = Pack9(c.codes);
    expected.resize(c.codes.size() * 9 / 8);  // the padding's last bits are dropped
    EXPECT_EQ(Encode(c.input), expected);
  }
  // Eight 9-bit codes fill 9 bytes exactly: one more byte, the end code's top 8 bits.
  Bytes expected = Pack9({256, 1, 2, 3, 4, 5, 6, 257});
  expected.push_back(0x80);
  EXPECT_EQ(Encode({1, 2, 3, 4, 5, 6}), expected);
}

TEST(Lzw, DecodesKnownStreams) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"strings and a repeat", {256, 7, 258, 8, 8, 258, 6, 6, 257}, {7, 7, 7, 8, 8, 7, 7, 6, 6}},
      {"code defined by itself", {256, 0x61, 258, 259, 257}, {0x61, 0x61, 0x61, 0x61, 0x61, 0x61}},
      {"clear in the middle",
       {256, 0x41, 0x42, 256, 0x43, 258, 257},
       {0x41, 0x42, 0x43, 0x43, 0x43}},
      {"no leading clear", {0x41, 0x42, 258, 257}, {0x41, 0x42, 0x41, 0x42}},
      {"no end code", {256, 0x41, 0x42}, {0x41, 0x42}},
      {"code beyond the next definable", {256, 0x41, 300, 0x42, 257}, {0x41}},
      {"first code not yet defined", {256, 258, 0x41, 257}, {}},
      {"data after the end code ignored", {256, 0x41, 257, 0x42}, {0x41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(Pack9(c.codes), 64), c.expected);
  }
}

TEST(Lzw, DecodeNeverWritesPastItsOutput) {
  const Bytes in = Random(20000, 4, 3);
  const Bytes packed = Encode(in);
  for (std::size_t room : {0u, 1u, 2u, 100u, 19999u}) {
    // Exact-size buffers: the sanitizer sees any write past them.
    const Bytes out = Decode(packed, room);
    ASSERT_EQ(out.size(), room);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  }
}

TEST(Lzw, TruncatedOrGarbledInputStopsCleanly) {
  const Bytes in = Random(20000, 5, 16);
  const Bytes packed = Encode(in);
  for (std::size_t cut :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, packed.size() / 2, packed.size() - 3}) {
    const Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
    const Bytes out = Decode(part, in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << cut;
    EXPECT_LT(out.size(), in.size()) << cut;
  }
  for (unsigned seed = 0; seed < 200; ++seed) {
    const Bytes out = Decode(Random(3000, seed), 5000);
    EXPECT_LE(out.size(), 5000u);
  }
}

TEST(Lzw, FullTableWithoutClearStopsEvenInALaterCall) {
  // Zeros from a clear code until the table is full, the last one at twelve bits.
  std::vector<std::pair<int, int>> codes = {{LzwClearCode, 9}};
  for (int next = 258; next < 4096; ++next)
    codes.push_back({0, next <= 511 ? 9 : next <= 1023 ? 10 : next <= 2047 ? 11 : 12});
  const Bytes full = Pack(codes);
  Bytes out(10000);
  LzwDecodeReset();
  const int first = LzwDecode(full, out);
  EXPECT_GT(first, 0);
  // The stream goes on in a second call with codes that a full table cannot take; a clear
  // code, though, starts it afresh.
  const Bytes more = Pack({{0, 12}, {1, 12}});
  EXPECT_EQ(LzwDecode(more, out), 0);
  LzwDecodeReset();
  EXPECT_EQ(LzwDecode(full, out), first);
  // The first call kept the last byte's padding bit (0): the twelve-bit clear code takes it.
  const Bytes cleared = Pack({{LzwClearCode, 11}, {'A', 9}, {'B', 9}, {LzwEndCode, 9}});
  const int again = LzwDecode(cleared, out);
  ASSERT_EQ(again, 2);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], 'B');
}

TEST(Lzw, EncodeRefusesAnOutputBelowTheBound) {
  const Bytes in = Random(1000, 6);
  Bytes out(LzwEncodeBound(in.size()) - 1);
  EXPECT_EQ(LzwEncode(in, out), -1);
}

TEST(Lzw, APairEncodesEachInputAsAloneAndRefusesWhatOneCallWould) {
  struct Case {
    const char* what;
    Bytes a, b;
  };
  const Bytes noise = Random(49152, 7);  // several table clears
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"one byte", {9}, {200}},
      {"noise beside runs", noise, Bytes(noise.size(), 3)},
      {"runs beside four values", Runs(), Random(Runs().size(), 8, 4)},
      {"counting beside noise", Counting(30000), Random(30000, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes outA(LzwEncodeBound(c.a.size())), outB(LzwEncodeBound(c.b.size()));
    const auto [m, n] = LzwEncodePair(c.a, outA, c.b, outB);
    ASSERT_GE(m, 0);
    ASSERT_GE(n, 0);
    EXPECT_EQ(Bytes(outA.begin(), outA.begin() + m), Encode(c.a));
    EXPECT_EQ(Bytes(outB.begin(), outB.begin() + n), Encode(c.b));
  }
  Bytes out(LzwEncodeBound(1000)), small(LzwEncodeBound(1000) - 1);
  EXPECT_EQ(LzwEncodePair(Random(1000, 1), out, Random(999, 2), out), std::make_pair(-1, -1));
  EXPECT_EQ(LzwEncodePair(Random(1000, 1), out, Random(1000, 2), small), std::make_pair(-1, -1));
}

TEST(Lzw, TableStampWrapsAroundWithoutStaleCodes) {
  // Every call clears the table at least once; 70000 calls pass the 16-bit stamp's wrap.
  for (unsigned i = 0; i < 70000; ++i) {
    const std::uint8_t a = static_cast<std::uint8_t>(i);
    const std::uint8_t b = static_cast<std::uint8_t>(i >> 8);
    const Bytes in = {a, b, a, b, a, b, b, a};
    const Bytes packed = Encode(in);
    if (Decode(packed, in.size()) != in) FAIL() << "call " << i;
  }
}

namespace {

// Tiles of a smooth picture with a few values of noise around it, differenced as the converter
// stores RGB tiles: the differences gather in a few byte values, and every string is new.
Bytes NoisyTiles(int tiles) {
  std::mt19937 gen(11);
  Bytes all;
  Bytes row(128 * 3);
  for (int t = 0; t < tiles; ++t) {
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x)
        for (int c = 0; c < 3; ++c)
          row[x * 3 + c] = static_cast<std::uint8_t>((x + 2 * y + 3 * t) / 4 + c * 50 +
                                                     static_cast<int>(gen() % 3));
      for (int i = 0; i < 128 * 3; ++i)
        all.push_back(i < 3 ? row[i] : static_cast<std::uint8_t>(row[i] - row[i - 3]));
    }
  }
  return all;
}

std::uint64_t Fnv1a(const Bytes& b) {
  std::uint64_t h = 14695981039346656037u;
  for (std::uint8_t x : b) h = (h ^ x) * 1099511628211u;
  return h;
}

// The processor time of this thread, which a busy machine does not stretch as it does the
// wall clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Encodes the tiles of in one by one: the processor time taken a tile, the XOR of the outputs'
// digests (each with its tile number added) and the decoded first tile.
struct Encoded {
  double secondsPerTile = 0;
  std::uint64_t digest = 0;
  Bytes first;
};

Encoded EncodeTiles(const Bytes& in) {
  const std::size_t tile = 128 * 128 * 3;
  Bytes out(LzwEncodeBound(tile));
  Encoded e;
  const double start = ThreadSeconds();
  std::size_t t = 0;
  for (; t * tile < in.size(); ++t) {
    const int n = LzwEncode({in.data() + t * tile, tile}, out);
    if (n <= 0) return {};
    const Bytes packed(out.begin(), out.begin() + n);
    e.digest ^= Fnv1a(packed) + t;
    if (t == 0) e.first = Decode(packed, tile);
  }
  e.secondsPerTile = (ThreadSeconds() - start) / static_cast<double>(t);
  return e;
}

}  // namespace

// Uniform random bytes make as many new strings as the noisy picture but spread over the whole
// key range: the picture takes less than half their time a tile, and five times theirs with a
// table that heaps up the picture's keys in one run. The bound, twice their time, is far from
// both; the encoder's speed itself is measured by bench_imcod_tiles. Random bytes are the same
// in every tile, so a third of the picture's tiles give their time.
TEST(Lzw, NoisyPictureTilesEncodeUnchangedAndWithoutHeapingTheirKeys) {
  constexpr int kTiles = 96;  // 4.5 MiB, a 2048 by 768 RGB picture
  const Bytes noisy = NoisyTiles(kTiles);
  const Encoded n = EncodeTiles(noisy);
  const Encoded r = EncodeTiles(Random(noisy.size() / 3, 12));
  // The digest of the outputs of the encoder this one replaced, which gave the same bytes.
  ASSERT_EQ(n.digest, 0x7ebc18ffe7012f15u);
  ASSERT_EQ(n.first, Bytes(noisy.begin(), noisy.begin() + 128 * 128 * 3));
  std::printf("a tile: noisy %.2f ms, random %.2f ms\n", n.secondsPerTile * 1e3,
              r.secondsPerTile * 1e3);
  EXPECT_LT(n.secondsPerTile, 2 * r.secondsPerTile);
}

namespace {

int WidthLimit(int width) { return (1 << width) - (width == 12 ? 2 : 1); }

// The encoder written the textbook way, strings in a map: its bytes are what LzwEncode must
// give, however it finds its codes.
Bytes ReferenceEncode(const Bytes& in) {
  std::vector<std::pair<int, int>> codes{{LzwClearCode, 9}};
  std::map<std::pair<int, int>, int> strings;
  int width = 9;
  int next = 258;
  int prefix = in.empty() ? -1 : in[0];
  for (std::size_t i = 1; i < in.size(); ++i) {
    const auto found = strings.find({prefix, in[i]});
    if (found != strings.end()) {
      prefix = found->second;
      continue;
    }
    codes.push_back({prefix, width});
    strings[{prefix, in[i]}] = next;
    if (next++ == WidthLimit(width)) {
      if (width == 12) {
        codes.push_back({LzwClearCode, 12});
        strings.clear();
        next = 258;
        width = 9;
      } else {
        ++width;
      }
    }
    prefix = in[i];
  }
  if (prefix >= 0) {
    codes.push_back({prefix, width});
    if (next == WidthLimit(width) && width < 12) ++width;
  }
  codes.push_back({LzwEndCode, width});
  std::size_t bits = 0;
  for (auto [code, w] : codes) bits += static_cast<std::size_t>(w);
  // Padding: the clear code's first bits, or with no bit pending the end code's top byte.
  if (bits % 8 != 0) {
    codes.push_back({LzwClearCode, width});
    Bytes out = Pack(codes);
    out.resize((bits + static_cast<std::size_t>(width)) / 8);
    return out;
  }
  Bytes out = Pack(codes);
  out.push_back(static_cast<std::uint8_t>(LzwEndCode >> (width - 8)));
  return out;
}

}  // namespace

// Inputs of every kind one after the other, alone and in pairs, so that a code left in a table
// by an earlier stream, a string found in the wrong table or a byte flushed out of turn shows:
// every width, tables filled and cleared, one-byte and long strings, runs, noise.
TEST(Lzw, EncodesAsTheTextbookDictionaryOnEveryKindOfInput) {
  std::vector<Bytes> inputs = {{},    {9}, {0, 0}, {255, 0, 255}, Counting(256), Counting(20000),
                               Runs()};
  for (int range : {1, 2, 3, 16, 256}) {
    for (std::size_t n : {500u, 4000u, 49152u})
      inputs.push_back(Random(n, static_cast<unsigned>(n) + range, range));
  }
  const Bytes noisy = NoisyTiles(2);
  inputs.emplace_back(noisy.begin(), noisy.begin() + 128 * 128 * 3);
  for (std::size_t n = 0; n < 64; ++n) inputs.push_back(Random(n, 100 + n, 3));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Bytes expected = ReferenceEncode(inputs[i]);
    ASSERT_EQ(Encode(inputs[i]), expected) << "input " << i;
    // The pair beside a noisy input of the same length, on the encoder's other table.
    const Bytes other = Random(inputs[i].size(), 7, 256);
    Bytes outA(LzwEncodeBound(other.size())), outB(LzwEncodeBound(other.size()));
    const auto [m, n] = LzwEncodePair(other, outA, inputs[i], outB);
    outA.resize(static_cast<std::size_t>(m));
    outB.resize(static_cast<std::size_t>(n));
    ASSERT_EQ(outA, ReferenceEncode(other)) << "input " << i;
    ASSERT_EQ(outB, expected) << "input " << i;
  }
}

}  // namespace lzw_test
}  // namespace
