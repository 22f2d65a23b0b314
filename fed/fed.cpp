#include "fed/fedvalues.h"

#include <array>
#include <cstdint>

#include "fed/fed.h"

int FedReprTypeCode(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames = {"TL", "CT",   "DS",   "SS",  "NG",
                                                             "DF", "TL3D", "DS3D", "SS3D"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i) + 1;
  }
  return kFedReprNone;
}

namespace {

// ISO 8859-1 from 160 (no-break space) to 255, each byte's nearest byte of the text class.
// clang-format off
constexpr char kFrom160[96] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'a', ' ', ' ', ' ', ' ', ' ',   // 160-175: feminine ordinal 170
    'o', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'o', ' ', ' ', ' ', ' ', ' ',   // 176-191: degree 176, masculine ordinal 186
    'A', 'A', 'A', 'A', 'A', 'A', ' ', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',   // 192-207: capitals A grave to I diaeresis
    'D', 'N', 'O', 'O', 'O', 'O', 'O', ' ', 'O', 'U', 'U', 'U', 'U', 'Y', ' ', ' ',   // 208-223: capital eth to sharp s
    '\xe0', '\xe1', '\xe2', 'a', '\xe4', 'a', ' ', '\xe7',                          // 224-231
    '\xe8', '\xe9', '\xea', '\xeb', '\xec', '\xed', '\xee', '\xef',                  // 232-239
    'd', 'n', '\xf2', '\xf3', '\xf4', 'o', '\xf6', ' ',                               // 240-247
    'o', '\xf9', '\xfa', '\xfb', '\xfc', '\xfd', ' ', '\xff',                          // 248-255
};
// clang-format on

}  // namespace

bool FedIsTextByte(unsigned char c) {
  if (c == ' ') return true;
  if (c >= '!' && c <= '~') return c != ',' && c != ';' && c != '@';
  return c >= 224 && static_cast<unsigned char>(kFrom160[c - 160]) == c;
}

char FedNearestTextByte(unsigned char c) {
  if (FedIsTextByte(c)) return static_cast<char>(c);
  return c >= 160 ? kFrom160[c - 160] : ' ';
}
