#include "session/fed.h"

#include <array>

int FedReprTypeCode(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames = {"TL", "CT",   "DS",   "SS",  "NG",
                                                             "DF", "TL3D", "DS3D", "SS3D"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i) + 1;
  }
  return kFedReprNone;
}
