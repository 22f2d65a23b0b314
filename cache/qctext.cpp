#include "cache/qctext.h"

#include <cstring>

std::vector<int32_t> QCTextWords(const std::string& text) {
  std::vector<int32_t> words(text.size() / 4 + 1, 0);
  std::memcpy(words.data(), text.data(), text.size());
  return words;
}

std::string QCWordsText(std::span<const int32_t> words) {
  const char* bytes = reinterpret_cast<const char*>(words.data());
  const std::size_t size = words.size() * 4;
  std::size_t n = 0;
  while (n < size && bytes[n] != '\0') ++n;
  return std::string(bytes, n);
}
