// Code lists of the EDIGeO library: the reference-system codes, unit expressions and the text
// checks of the charsets (7-bit, 8-bit and JEC pairs).
// Every routine is a pure check against built-in tables: 1 valid, 0 invalid (the parsing helpers
// return the length they matched). Nothing is kept and nothing is printed.
// The kinds of reference systems and the checks the translation parameters use are in
// edigeo/edigeo.h.
#pragma once

#include <cstddef>

#include "edigeo/edigeo.h"

// A known planimetric or altimetric system code; trailing blanks are dropped, 13 bytes at most.
int EdiCheckCrsCode(const char* code);
int EdiFindCrsCode(const char* code);

// Unit expressions: terms (prefix, unit symbol, optional exponent) joined by "." or "/",
// followed by blanks only. An empty text is valid.
int EdiParseUnitExpression(const char* text);

// Each returns the length of what it reads at the start of text (at most length bytes), 0 if none.
std::size_t EdiParseUnitTerm(const char* text, std::size_t length);
std::size_t EdiMatchUnitPrefix(const char* text, std::size_t length);
std::size_t EdiMatchUnit(const char* text, std::size_t length);
std::size_t EdiParseUnitExponent(const char* text, std::size_t length);
int EdiIsBlankText(const char* text, std::size_t length);

// Text checks by charset: 7-bit (646-FRANCE, IRV), any byte (8859-1), JEC byte pairs.
int EdiCheckSevenBitText(const char* text, std::size_t length);
int EdiCheckByteText(const char* text, std::size_t length);
int EdiCheckJecText(const char* text, std::size_t length);
