#include "imcod/lzw.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxCodes = 4096;

// The encoder keeps (prefix, byte) -> code in an open-addressed hash table four times the size
// of a full code table, small enough to stay in the processor's near caches, where a direct
// 4096 by 256 table would miss them on almost every byte. A slot holds the 20-bit key above the
// 12-bit code. In a detailed picture most strings are new, and a new string probes until an
// empty slot: a table never more than a quarter full ends those probes sooner than a half-full
// one of twice as wide slots, in the same memory. Codes start at 258, so a slot of 0 is empty.
constexpr int kHashBits = 14;
constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr int kCodeBits = 12;
constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;
static_assert((1u << kHashBits) >= 4u * kMaxCodes);

struct Encoder {
  std::uint32_t slot[1u << kHashBits];
};

// Codes are handed out in sequence and differenced pictures use few byte values, so the keys of
// one table are close together; a key laid out directly over the slots (shift and exclusive or)
// put them in one long run that every new string probed through. Multiplying the prefix and the
// byte by two constants near 2^32 over the golden ratio and keeping the top bits of their sum
// spreads neighbouring keys far apart.
constexpr std::uint32_t kPrefixFactor = 0x9E3779B1u;
constexpr std::uint32_t kByteFactor = 0x85EBCA77u;

inline std::uint32_t PrefixShare(std::uint32_t prefix) { return prefix * kPrefixFactor; }
inline std::uint32_t Hash(std::uint32_t prefixShare, std::uint8_t b) {
  return (prefixShare + b * kByteFactor) >> (32 - kHashBits);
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

// One per thread, so that tiles can be compressed side by side.
thread_local LzwState lzw;

void InvalidateTable(Encoder& e) { std::memset(e.slot, 0, sizeof e.slot); }

// Codes go in most significant bit first; after each code every complete byte is written.
// The buffer keeps its older bits (only the low ones are pending), which the padding reads.
struct BitWriter {
  std::uint8_t* out;
  std::size_t n = 0;
  std::uint32_t bits = 0;
  int pending = 0;

  void Put(int code, int width) {
    bits = (bits << width) | static_cast<std::uint32_t>(code);
    pending += width;
    while (pending >= 8) {
      out[n++] = static_cast<std::uint8_t>(bits >> (pending - 8));
      pending -= 8;
    }
  }
};

// One compressed stream: the clear code, a code per string as the input comes, the end code
// and the padding.
class EncodeStream {
 public:
  EncodeStream(Encoder& e, std::uint8_t* out) : e_(e), w_{out} {
    w_.Put(LzwClearCode, width_);
    InvalidateTable(e_);
  }

  void First(std::uint8_t b) {
    prefix_ = b;
    share_ = PrefixShare(b);
    started_ = true;
  }

  void Next(std::uint8_t b) {
    const std::uint32_t key = (prefix_ << 8) | b;
    std::uint32_t h = Hash(share_, b);
    std::uint32_t v;
    while ((v = e_.slot[h]) != 0 && (v >> kCodeBits) != key) h = (h + 1) & kHashMask;
    if (v != 0) {
      prefix_ = v & kCodeMask;
      share_ = PrefixShare(prefix_);
      return;
    }
    const int code = ++last_;
    e_.slot[h] = key << kCodeBits | static_cast<std::uint32_t>(code);
    w_.Put(static_cast<int>(prefix_), width_);
    if (code == threshold_) {
      if (width_ == 12) {
        w_.Put(LzwClearCode, 12);
        InvalidateTable(e_);
        last_ = 257;
        width_ = 9;
        threshold_ = 511;
      } else {
        ++width_;
        threshold_ = (1 << width_) - (width_ == 12 ? 2 : 1);
      }
    }
    prefix_ = b;
    share_ = PrefixShare(b);
  }

  // Bytes written in all.
  int End() {
    if (started_) {
      w_.Put(static_cast<int>(prefix_), width_);
      // A decoder defines a code on this last prefix too; when that code reaches its width
      // limit it reads the end code one bit wider, so write it that way.
      if (last_ + 1 == threshold_ && width_ < 12) ++width_;
    }
    w_.Put(LzwEndCode, width_);
    if (w_.pending > 0) {
      w_.Put(LzwClearCode, width_);
    } else {
      w_.out[w_.n++] = static_cast<std::uint8_t>(w_.bits >> (width_ - 8));
    }
    return static_cast<int>(w_.n);
  }

 private:
  Encoder& e_;
  BitWriter w_;
  int width_ = 9;
  int last_ = 257;
  int threshold_ = 511;
  std::uint32_t prefix_ = 0;
  std::uint32_t share_ = 0;  // PrefixShare(prefix_)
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
