// Value syntax of EDIGeO metafiles: the nine value formats (A C D E I N P R T), the charset and
// block type names, the checks applied to every stored or read value, the formatters that write
// numbers and references as such text, and the parsers of coordinates and references.
// Pure functions: no state, nothing printed; checks and formatters return 1 or 0.
// Numbers are always written and read in the C form ("." decimals), whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Charset number of a text; 0 stands for the metafile's own charset.
enum EdiCharset : int {
  EdiCharsetOwn = 0,
  EdiCharset646France = 1,
  EdiCharsetIrv = 2,
  EdiCharset8859_1 = 3,
  EdiCharset8859_2 = 4,
  EdiCharset8859_3 = 5,
  EdiCharset8859_4 = 6,
  EdiCharset8859_5 = 7,
  EdiCharset8859_6 = 8,
  EdiCharset8859_7 = 9,
  EdiCharset8859_8 = 10,
  EdiCharset8859_9 = 11,
  EdiCharsetJec = 12,
};

enum EdiBlockType : int {
  EdiBlockGTS = 1,
  EdiBlockGTL,
  EdiBlockDEG,
  EdiBlockGSE,
  EdiBlockGEO,
  EdiBlockRPR,
  EdiBlockQLI,
  EdiBlockQUP,
  EdiBlockQPA,
  EdiBlockQAA,
  EdiBlockQMA,
  EdiBlockQCO,
  EdiBlockQSA,
  EdiBlockQLC,
  EdiBlockQSP,
  EdiBlockDID,
  EdiBlockDIA,
  EdiBlockDIR,
  EdiBlockOBJ,
  EdiBlockPGE,
  EdiBlockATT,
  EdiBlockASS,
  EdiBlockREL,
  EdiBlockPAR,
  EdiBlockPNO,
  EdiBlockPFE,
  EdiBlockFEA,
  EdiBlockLNK,
  EdiBlockMAT,
};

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

// Charsets 1 to 12 by name (exact, case included; 0 when unknown) and back ("" when unknown).
int EdiCharsetByName(const char* name);
const char* EdiCharsetName(int number);
int EdiCharsetIsValid(int number);

// Block types 1 to 29 by name (exact; 0 when unknown) and back ("" when unknown).
int EdiBlockTypeByName(const char* name);
const char* EdiBlockTypeName(int type);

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
int EdiCheckT(const char* text, std::size_t length, int charset);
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
int EdiFormatP(const char* lot, const char* subset, int blockType, const char* blockId,
               std::string& text);

// Parsers of terminated C and P values: 1, or 0 with the outputs cleared as documented.
int EdiParseC(const char* text, double& x, double& y, double& z, int& zPresent);
int EdiParseP(const char* text, std::string& lot, std::string& subset, int& blockType,
              std::string& blockId);
