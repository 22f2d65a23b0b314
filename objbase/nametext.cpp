// Texts of the name index: each name's text is a NAME.NOM.ZON record of the owner (the name
// and its blanks up to a multiple of four, packed four characters to a word in the base's byte
// order). Works on the current index.
#include "objbase/bucket.h"
#include "objbase/conv.h"
#include "objbase/daword.h"
#include "objbase/pagerec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

int NamesReadText(std::int32_t pointer, std::int32_t owner, std::array<char, NamesLength>& text) {
  if (pointer < 3 || owner < 3) return 1;
  std::array<std::int32_t, NamesMaxTextWords> words{};
  std::int32_t read = 0;
  // A text is one fragment, as every name record is made: it is read where its page is held,
  // without a copy of the page; a record of another shape is read through its chain.
  std::span<const std::byte> stored;
  if (PageFileView(namesWork.zonContext, pointer, owner, stored) == 0 && !stored.empty()) {
    read = static_cast<std::int32_t>(std::min<std::size_t>(stored.size() / 4, NamesMaxTextWords));
    std::memcpy(words.data(), stored.data(), 4 * static_cast<std::size_t>(read));
  } else if (PageFileReadAt(namesWork.zonContext, pointer, owner, 1, NamesMaxTextWords, read,
                            words.data()) != 0 ||
             read < 1) {
    return 1;
  }
  text.fill(' ');
  auto n = static_cast<std::int16_t>(4 * read);
  if (BaseSwapMode()) {
    WordsToText(text.data(), words.data(), n);
  } else {
    std::array<std::int16_t, 2 * NamesMaxTextWords> units;
    std::memcpy(units.data(), words.data(), 4 * static_cast<std::size_t>(read));
    WordsToText2(text.data(), units.data(), n);
  }
  return 0;
}

namespace {

// The words of a record holding the name: the name and its blanks to a multiple of four.
std::int32_t Pack(std::string_view trimmed, std::array<std::int32_t, NamesMaxTextWords>& packed) {
  std::array<char, NamesLength> text;
  text.fill(' ');
  std::memcpy(text.data(), trimmed.data(), trimmed.size());
  auto words = static_cast<std::int32_t>((trimmed.size() + 3) / 4);
  auto n = static_cast<std::int16_t>(4 * words);
  packed.fill(0);
  if (BaseSwapMode()) {
    TextToWords(packed.data(), text.data(), n);
  } else {
    std::array<std::int16_t, 2 * NamesMaxTextWords> units{};
    TextToWords2(units.data(), text.data(), n);
    std::memcpy(packed.data(), units.data(), 4 * static_cast<std::size_t>(words));
  }
  return words;
}

}  // namespace

int NamesStoreText(std::string_view trimmed, std::int32_t owner, std::int32_t& pointer) {
  pointer = 0;
  if (trimmed.empty() || trimmed.size() > NamesLength) return 1;
  std::array<std::int32_t, NamesMaxTextWords> packed;
  const std::int32_t words = Pack(trimmed, packed);
  return PageFileCreateRecord(namesWork.zonContext, owner, words, packed.data(), pointer);
}

bool NamesTextIs(std::int32_t pointer, std::int32_t owner, std::string_view trimmed) {
  if (pointer < 3 || owner < 3 || trimmed.size() > NamesLength) return false;
  std::array<std::int32_t, NamesMaxTextWords> packed;
  const std::int32_t words = Pack(trimmed, packed);
  std::span<const std::byte> stored;
  // A text is one fragment, as every name record is made.
  if (PageFileView(namesWork.zonContext, pointer, owner, stored) != 0) return false;
  const std::size_t bytes = 4 * static_cast<std::size_t>(words);
  if (stored.size() < bytes || std::memcmp(stored.data(), packed.data(), bytes) != 0) return false;
  // Blank words after the name's, as far as a text is read, hold the same name.
  const std::size_t end = std::min(stored.size(), std::size_t{4} * NamesMaxTextWords);
  for (std::size_t i = bytes; i < end; ++i)
    if (stored[i] != std::byte{' '}) return false;
  return true;
}

int NamesFreeText(std::int32_t pointer, std::int32_t owner) {
  return PageFileDeleteRecord(namesWork.zonContext, pointer, owner);
}
