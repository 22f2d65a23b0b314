// Small shared routines of the object base: byte reversal, text packed into words so that it
// survives a byte reversal, blank-padded text fields, numbers to and from fixed-point text,
// free units of the record file service, packed dates and the date stamps of file headers.
// Numbers are always written and read in the C form whatever the locale; date stamps follow
// the time locale in force. Nothing here prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Language of the weekday in date texts: 0 French (the translator's only language), 1 English.
extern int DateLanguageIndex;

// Byte order.
std::int32_t SwapInt32(std::int32_t word);
int SwapInt32Array(std::int32_t* words, int count);
std::int32_t SwapI4(const std::int32_t& word);
int SwapI4Array(std::int32_t* words, const int& count);
void SwapI2(std::int16_t& word);

// Word-packed text. Characters 4k+1..4k+4 are, most significant first, the bytes of word k+1
// (for the 2-byte forms, characters 2k+1..2k+2 of unit k+1); a last partial word is blank
// padded. The packing is one of values, so the bytes on disk follow the file's byte order.
void TextToWords(std::int32_t* words, const char* text, std::int16_t n);
void WordsToText(char* text, const std::int32_t* words, std::int16_t n);
void TextToWords2(std::int16_t* units, const char* text, std::int16_t n);
void WordsToText2(char* text, const std::int16_t* units, std::int16_t n);

// Blank-padded fields.
int StrLenTrim(const char* text, int length);
void StrPaddedToNul(const char* text, int length, char* buffer, int size);
std::string PathAddSeparator(std::string_view path);

// Fixed-point text with 15 decimals (see conv.cpp). 0, or -1 on overflow or failure.
int DoubleToText(double value, char* text, int textLength, int& length);
int TextToDouble(const char* text, int length, double& value);
double IntBitsAsReal8(std::int32_t bits);
float IntBitsAsReal4(std::int32_t bits);

// Units and I/O statuses of the record file service.
void FreeUnit(int& unit);
void CloseUnit(int& unit, int mode);
int IntValue(int value);
void IsIoErrorNotEof(int status, int& flag);

// Dates. An unpacked date is year, month, day, time of day in 4-second units.
void DateNow(std::int32_t date[4]);
void DatePack(const std::int32_t date[4], std::int32_t& packed);
int DateUnpack(std::int32_t packed, std::int32_t date[4]);
void FormatDateStamp(char* text, int length);
// Day, month, year, hour, minute, second.
void DateTimeParts(std::int32_t parts[6]);
int DateTimeText(const std::int32_t parts[6], char text[23]);
void DateTimeNowText(char text[23]);
