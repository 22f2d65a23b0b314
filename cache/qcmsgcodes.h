// The three tables of module codes of the product family by which a program finds its message
// set. Their slots are kept at their sizes; the family's other modules enter their two-letter
// codes here. The cache server's own code, "QC", belongs in none of them: its set is 0.
#pragma once

#include <array>
#include <string_view>

extern const std::array<std::string_view, 30> kMsgCodes30;
extern const std::array<std::string_view, 50> kMsgCodes50;
extern const std::array<std::string_view, 80> kMsgCodes80;
