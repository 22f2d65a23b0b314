// Character sets accepted in the GENERAL section; its reference systems are the EDIGeO
// library's table.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "session/parcheck.h"

namespace {

using namespace std::string_view_literals;

// Only the first three character sets are accepted for JEU.
constexpr std::array kCharsets{"IRV"sv,    "646-FRANCE"sv, "8859-1"sv, "8859-2"sv,
                               "8859-3"sv, "8859-4"sv,     "8859-5"sv, "8859-6"sv,
                               "8859-7"sv, "8859-8"sv,     "8859-9"sv, "JEC"sv};
constexpr size_t kAcceptedCharsets = 3;

bool In(std::span<const std::string_view> table, std::string_view code) {
  return std::find(table.begin(), table.end(), code) != table.end();
}

}  // namespace

bool ParIsAcceptedCharset(std::string_view jeu) {
  return In(std::span(kCharsets).first(kAcceptedCharsets), jeu);
}
