#include "cache/qcmessage.h"

#include <algorithm>

namespace {

int WordsFor(int characters) { return characters <= 0 ? 0 : (characters + 3) / 4; }

}  // namespace

int PackString(std::string_view text, std::span<int32_t> destination, int characters, int words) {
  if (characters < 0) characters = 0;
  if (words <= -1) words = WordsFor(characters);
  if (static_cast<std::size_t>(words) > destination.size()) return -1;
  const std::size_t count = std::min(
      {static_cast<std::size_t>(characters), text.size(), static_cast<std::size_t>(words) * 4});
  for (int w = 0; w < words; ++w) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) {
      const std::size_t at = static_cast<std::size_t>(w) * 4 + static_cast<std::size_t>(b);
      const uint8_t c = at < count ? static_cast<uint8_t>(text[at]) : uint8_t{' '};
      word = (word << 8) | c;
    }
    destination[static_cast<std::size_t>(w)] = static_cast<int32_t>(word);
  }
  return words;
}

void UnpackString(std::string& destination, std::span<const int32_t> source, int words,
                  int characters) {
  if (characters >= 0) words = WordsFor(characters);
  words = std::clamp(words, 0, static_cast<int>(source.size()));
  std::string text;
  text.reserve(static_cast<std::size_t>(words) * 4);
  for (int w = 0; w < words; ++w) {
    const uint32_t word = static_cast<uint32_t>(source[static_cast<std::size_t>(w)]);
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((word >> shift) & 0xFF);
  }
  if (characters >= 0 && static_cast<std::size_t>(characters) < text.size())
    text.resize(static_cast<std::size_t>(characters));
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  const std::size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  destination = std::move(text);
}

void SwapHalfWords(std::span<int32_t> words) {
  for (int32_t& w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    w = static_cast<int32_t>((u << 16) | (u >> 16));
  }
}
