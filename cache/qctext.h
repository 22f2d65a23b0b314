// Text held in attribute words: the characters in memory order, four to a word, closed by a NUL
// within the last word. Pure conversions; never reads past the words it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::vector<int32_t> QCTextWords(const std::string& text);
std::string QCWordsText(std::span<const int32_t> words);
