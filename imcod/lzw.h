// LZW codec of TIFF compression 5: codes of 9 to 12 bits packed most significant bit first,
// 256 clears the table, 257 ends the data, and the width grows one code early.
// Owns the encoder's tables (two, for a pair of inputs) and the decoder's dictionary, per
// thread: threads encode and decode side by side, and a stream decoded over several calls stays
// on one thread.
// Returns byte counts; never allocates, never writes past the output it is given, never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

constexpr int LzwClearCode = 256;
constexpr int LzwEndCode = 257;

// Output bytes LzwEncode may need for an input of n bytes (at most 12 bits per byte, plus the
// clear codes, the end code and the padding).
constexpr std::size_t LzwEncodeBound(std::size_t n) { return ((n + n / 256 + 8) * 12 + 7) / 8 + 2; }

// Compresses the whole input as one stream: clear code, codes, end code, padding. Bytes
// written, or -1 when output is smaller than LzwEncodeBound(input.size()).
int LzwEncode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// Two inputs of one length compressed side by side, each exactly as LzwEncode would: a stream's
// look-ups wait on one another, and the two chains overlap in the processor. The bytes written
// to each output, or -1 and -1 (nothing written) when the lengths differ or an output is
// smaller than the bound.
std::pair<int, int> LzwEncodePair(std::span<const std::uint8_t> a, std::span<std::uint8_t> outA,
                                  std::span<const std::uint8_t> b, std::span<std::uint8_t> outB);

// Forgets everything decoded: run before each strip or tile.
void LzwDecodeReset();

// Decodes until the end code, an invalid code, the end of the input or a full output.
// Bytes written.
int LzwDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
