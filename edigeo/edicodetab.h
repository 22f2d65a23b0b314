// Built-in tables behind the code lists (edicodes.cpp only): reference-system codes, unit
// prefixes and symbols, and the second bytes that the JEC charset allows after each capital.
#pragma once

#include <span>
#include <string_view>

#include "edigeo/edicodes.h"  // EdiCrsKind

constexpr std::size_t EdiCrsCodeMaxLength = 13;

struct EdiCrsCode {
  std::string_view code;
  unsigned kinds;  // EdiCrsKind bits
};

// The reference-system table: every code once.
std::span<const EdiCrsCode> EdiCrsCodes();

// Decimal prefixes in matching order ("da" before "d").
std::span<const std::string_view> EdiUnitPrefixes();

// Unit symbols in table order.
std::span<const std::string_view> EdiUnitSymbols();

// Second bytes that may follow the capital `first` in a JEC pair ("" when the capital has none).
std::string_view EdiJecCapitalPairs(char first);
