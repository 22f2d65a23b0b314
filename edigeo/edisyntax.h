// Value syntax of EDIGeO metafiles: the nine value formats (A C D E I N P R T), the charset and
// block type names, the checks applied to every stored or read value, the formatters that write
// numbers and references as such text, and the parsers of coordinates and references.
// Pure functions: no state, nothing printed; checks and formatters return 1 or 0.
// Numbers are always written and read in the C form ("." decimals), whatever the process locale.
// The types and calls that callers outside the library use are in edigeo/edigeo.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "edigeo/edigeo.h"

// Nomenclature code kinds for EdiCheckNomenclatureCode.
enum EdiCodeKind : int { EdiCodeObject = 0, EdiCodeAttribute = 1, EdiCodeRelation = 2 };

// Character classes: only these ASCII characters count (an accented letter is no letter,
// a tab is no blank).
bool EdiIsBlank(char c);
bool EdiIsDigit(char c);
bool EdiIsLower(char c);
bool EdiIsUpper(char c);
bool EdiIsLetter(char c);
bool EdiIsUnderscore(char c);
bool EdiIsPlus(char c);
bool EdiIsMinus(char c);
bool EdiIsSign(char c);
bool EdiIsPoint(char c);
bool EdiIsComma(char c);
bool EdiIsSemicolon(char c);
bool EdiIsExponentMark(char c);
int EdiDigitValue(char c);

// The names of charsets 1 to 12 ("" when unknown), and whether a number is one of them.
const char* EdiCharsetName(int number);
int EdiCharsetIsValid(int number);

// Checks of one value of `length` bytes (not necessarily terminated): 1 valid, 0 invalid.
// A length of 0 is invalid for every format but T.
int EdiCheckA(const char* text, std::size_t length);
int EdiCheckC(const char* text, std::size_t length);
int EdiCheckD(const char* text, std::size_t length);
int EdiCheckE(const char* text, std::size_t length);
int EdiCheckI(const char* text, std::size_t length);
int EdiCheckN(const char* text, std::size_t length);
int EdiCheckP(const char* text, std::size_t length);
int EdiCheckR(const char* text, std::size_t length);
int EdiCheckDayOfMonth(int year, int month, int day);
int EdiCheckNomenclatureCode(const char* code, int kind);

// Formatters: 1 with the text and its length, or 0 with an empty text and a length of 0.
int EdiFormatI(int32_t value, uint16_t& length, std::string& text);
int EdiFormatN(uint32_t value, uint16_t& length, std::string& text);
int EdiFormatR(double value, int16_t decimals, uint16_t& length, std::string& text);
int EdiFormatE(double value, int16_t decimals, int16_t exponentWidth, uint16_t& length,
               std::string& text);
int EdiFormatC(int threeD, double x, double y, double z, int16_t xyDecimals, int16_t zDecimals,
               uint16_t& length, std::string& text);
