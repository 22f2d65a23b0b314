#include "imcod/lzw.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxCodes = 4096;

// The encoder finds the code of (prefix, byte) in one of two tables. Every string starts with a
// one-byte prefix, and in a detailed picture most strings end a byte or two later, so more than
// half the look-ups are of a one-byte prefix: those index a direct table of 256 by 256 codes, a
// single load with no hashing and no key to compare. Longer prefixes go to an open-addressed
// hash table four times the size of a full code table, small enough to stay in the processor's
// near caches, where a direct 4096 by 256 table would miss them on almost every byte. A slot
// holds the 20-bit key above the 12-bit code. Codes start at 258, so a code or slot of 0 is
// empty.
constexpr int kHashBits = 14;
constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr int kCodeBits = 12;
constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;
static_assert((1u << kHashBits) >= 4u * kMaxCodes);

// A table is emptied through the places its codes went, a few thousand stores, rather than by
// clearing its 192 KiB, which a tile of a detailed picture would do a dozen times. A code notes
// its place in the table it went to and place 0 of the other, so emptying takes no branch:
// emptying that other place too is harmless, as every code goes.
struct Encoder {
  std::uint16_t direct[1u << 16];  // indexed by prefix << 8 | byte, prefix under 256
  std::uint32_t slot[1u << kHashBits];
  std::uint32_t places[kMaxCodes];  // direct index | slot << 16, by code
};

// Codes are handed out in sequence and differenced pictures use few byte values, so the keys of
// one table are close together; a key laid out directly over the slots (shift and exclusive or)
// put them in one long run that every new string probed through. Multiplying the prefix and the
// byte by two constants near 2^32 over the golden ratio and keeping the top bits of their sum
// spreads neighbouring keys far apart.
constexpr std::uint32_t kPrefixFactor = 0x9E3779B1u;
constexpr std::uint32_t kByteFactor = 0x85EBCA77u;

inline std::uint32_t Hash(std::uint32_t prefix, std::uint8_t b) {
  return (prefix * kPrefixFactor + b * kByteFactor) >> (32 - kHashBits);
}

struct Decoder {
  std::int16_t prefix[kMaxCodes];
  std::uint16_t length[kMaxCodes];
  std::uint8_t first[kMaxCodes];
  std::uint8_t last[kMaxCodes];
  std::int32_t written[kMaxCodes];  // where the string last went in this call's output, or -1
  int lastDefined;
  int previous;  // code defined by the previous string, -1 after a clear
  int width;
  std::uint32_t bits;
  int pending;
};

struct LzwState {
  Encoder enc[2];  // two, for a pair of inputs
  Decoder dec;
};

// One per thread, so that tiles can be compressed side by side. Each encoder table is left
// empty by the stream that used it.
thread_local LzwState lzw;

// One compressed stream: the clear code, a code per string as the input comes, the end code
// and the padding. Codes go in most significant bit first through a 64-bit buffer that gives
// four bytes at a time; the bits written stay in it, where the padding reads them. A later
// flush writes again the bytes an earlier one stored before they were complete.
class EncodeStream {
 public:
  EncodeStream(Encoder& e, std::uint8_t* out) : e_(e), out_(out) { PutBytes(LzwClearCode); }

  void First(std::uint8_t b) {
    prefix_ = b;
    started_ = true;
  }

  void Next(std::uint8_t b) {
    const std::uint32_t key = (prefix_ << 8) | b;
    const std::uint32_t code = last_ + 1;
    if (prefix_ < 256) {
      const std::uint32_t d = e_.direct[key];
      if (d != 0) {
        prefix_ = d;
        return;
      }
      e_.direct[key] = static_cast<std::uint16_t>(code);
      e_.places[code] = key;
    } else {
      const std::uint32_t tag = key << kCodeBits;
      std::uint32_t h = Hash(prefix_, b);
      std::uint32_t v = e_.slot[h];
      if ((v != 0) & ((v ^ tag) > kCodeMask)) [[unlikely]]
        Probe(h, v, tag);
      if (v != 0) {
        prefix_ = v & kCodeMask;
        return;
      }
      e_.slot[h] = tag | code;
      e_.places[code] = h << 16;
    }
    bits_ = (bits_ << width_) | prefix_;
    pending_ += width_;
    Flush32();
    last_ = code;
    prefix_ = b;
    if (last_ == threshold_) [[unlikely]]
      Grow();
  }

  // Bytes written in all.
  int End() {
    if (started_) {
      PutBytes(prefix_);
      // A decoder defines a code on this last prefix too; when that code reaches its width
      // limit it reads the end code one bit wider, so write it that way.
      if (last_ + 1 == threshold_ && width_ < 12) ++width_;
    }
    PutBytes(LzwEndCode);
    if (pending_ > 0) {
      PutBytes(LzwClearCode);
    } else {
      out_[n_++] = static_cast<std::uint8_t>(bits_ >> (width_ - 8));
    }
    Empty();
    return static_cast<int>(n_);
  }

 private:
  // Linear probing past slots of other keys, to the key's slot or an empty one.
  void Probe(std::uint32_t& h, std::uint32_t& v, std::uint32_t tag) const {
    do {
      h = (h + 1) & kHashMask;
      v = e_.slot[h];
    } while (v != 0 && (v ^ tag) > kCodeMask);
  }

  // The four bytes above the pending bits under 32, stored always and counted only when 32
  // bits are pending: a branch on that would follow the picture's detail, which no predictor
  // guesses. The end code and the last prefix are still to come, so the output's bound leaves
  // room for the four bytes wherever the stream stands.
  void Flush32() {
    const auto word = static_cast<std::uint32_t>(bits_ >> (pending_ & 31));
    out_[n_] = static_cast<std::uint8_t>(word >> 24);
    out_[n_ + 1] = static_cast<std::uint8_t>(word >> 16);
    out_[n_ + 2] = static_cast<std::uint8_t>(word >> 8);
    out_[n_ + 3] = static_cast<std::uint8_t>(word);
    n_ += (pending_ >> 5) * 4;
    pending_ &= 31;
  }

  // A code, then every complete byte.
  void PutBytes(std::uint32_t code) {
    bits_ = (bits_ << width_) | code;
    pending_ += width_;
    while (pending_ >= 8) {
      out_[n_++] = static_cast<std::uint8_t>(bits_ >> (pending_ - 8));
      pending_ -= 8;
    }
  }

  // The code just defined filled the width: one bit more, or past 12 bits a new table.
  void Grow() {
    if (width_ == 12) {
      bits_ = (bits_ << 12) | LzwClearCode;
      pending_ += 12;
      Flush32();
      Empty();
      last_ = 257;
      width_ = 9;
      threshold_ = 511;
    } else {
      ++width_;
      threshold_ = (1u << width_) - (width_ == 12 ? 2 : 1);
    }
  }

  void Empty() {
    for (std::uint32_t c = 258; c <= last_; ++c) {
      e_.direct[e_.places[c] & 0xFFFF] = 0;
      e_.slot[e_.places[c] >> 16] = 0;
    }
  }

  Encoder& e_;
  std::uint8_t* out_;
  std::size_t n_ = 0;
  std::uint64_t bits_ = 0;
  std::uint32_t pending_ = 0;  // bits not yet written, under 32 between bytes
  std::uint32_t width_ = 9;
  std::uint32_t last_ = 257;
  std::uint32_t threshold_ = 511;
  std::uint32_t prefix_ = 0;
  bool started_ = false;
};

}  // namespace

int LzwEncode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  if (output.size() < LzwEncodeBound(input.size())) return -1;
  EncodeStream s(lzw.enc[0], output.data());
  if (!input.empty()) s.First(input[0]);
  for (std::size_t i = 1; i < input.size(); ++i) s.Next(input[i]);
  return s.End();
}

std::pair<int, int> LzwEncodePair(std::span<const std::uint8_t> a, std::span<std::uint8_t> outA,
                                  std::span<const std::uint8_t> b, std::span<std::uint8_t> outB) {
  if (a.size() != b.size() || outA.size() < LzwEncodeBound(a.size()) ||
      outB.size() < LzwEncodeBound(b.size())) {
    return {-1, -1};
  }
  EncodeStream s(lzw.enc[0], outA.data());
  EncodeStream t(lzw.enc[1], outB.data());
  if (!a.empty()) {
    s.First(a[0]);
    t.First(b[0]);
  }
  for (std::size_t i = 1; i < a.size(); ++i) {
    s.Next(a[i]);
    t.Next(b[i]);
  }
  return {s.End(), t.End()};
}

void LzwDecodeReset() {
  Decoder& d = lzw.dec;
  for (int c = 0; c < 256; ++c) {
    d.prefix[c] = -1;
    d.length[c] = 1;
    d.first[c] = static_cast<std::uint8_t>(c);
    d.last[c] = static_cast<std::uint8_t>(c);
  }
  d.lastDefined = 257;
  d.previous = -1;
  d.width = 9;
  d.bits = 0;
  d.pending = 0;
}

int LzwDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  Decoder& d = lzw.dec;
  // Positions belong to one output buffer; a new call starts a new one.
  std::fill(std::begin(d.written), std::end(d.written), -1);
  const std::size_t room = output.size();
  std::size_t o = 0;
  for (const std::uint8_t byte : input) {
    d.bits = (d.bits << 8) | byte;
    d.pending += 8;
    if (d.pending < d.width) continue;
    d.pending -= d.width;
    const int code = static_cast<int>((d.bits >> d.pending) & ((1u << d.width) - 1));
    d.bits &= (1u << d.pending) - 1;
    if (code == LzwEndCode) break;
    if (code == LzwClearCode) {
      d.lastDefined = 257;
      d.width = 9;
      d.previous = -1;
      std::fill(d.written, d.written + 256, -1);
      continue;
    }
    // A full table takes no code but the clear code, in this call or a later one.
    if (code > d.lastDefined || d.lastDefined == kMaxCodes - 1) break;

    // The new code is this string plus a byte still unknown; the string that follows
    // supplies it, and so does this one when the next code refers to itself.
    const int next = ++d.lastDefined;
    d.prefix[next] = static_cast<std::int16_t>(code);
    d.length[next] = static_cast<std::uint16_t>(d.length[code] + 1);
    d.first[next] = d.first[code];
    d.written[next] = -1;
    if (d.previous >= 0) d.last[d.previous] = d.first[code];
    d.last[next] = d.first[code];
    d.previous = next;

    const std::size_t len = d.length[code];
    const std::size_t fit = std::min(len, room - o);
    if (d.written[code] >= 0) {
      std::memcpy(output.data() + o, output.data() + d.written[code], fit);
    } else {
      d.written[code] = static_cast<std::int32_t>(o);
      int c = code;
      for (std::size_t k = len; k-- > 0; c = d.prefix[c]) {
        if (k < fit) output[o + k] = d.last[c];
      }
    }
    o += fit;
    if (fit < len) break;

    if (next == (1 << d.width) - 1) {
      if (d.width == 12) break;
      ++d.width;
    }
  }
  return static_cast<int>(o);
}
