// Field layer of the exchange builder: typed values (text, integers, reals, points, references,
// dates, texts with a charset) become fields of an MtflBlock with the right format text, nature
// and format. It also holds the builder's reporting state (its FEIV header "XXX_EDI" and last
// error number) that every builder call shares. Each routine returns 1, or 0 after a FATAL
// "XXX_EDI" diagnostic; a field is appended only when built completely. It writes no file.
// The typed values (EdiPoint, EdiReference, EdiText) are in edigeo/edigeo.h.
#pragma once

#include <cstdint>
#include <string>

#include "edigeo/edigeo.h"
#include "edigeo/mtfl.h"

// The builder's FEIV header rank (0 while no exchange exists) and the number of its last report.
unsigned EdiHeaderRank();
void EdiSetHeaderRank(unsigned rank);
int EdiLastError();
// Reports message `number` of the builder with a ready text as FATAL, flushes the standard
// output and records the number as the last error.
void EdiReportError(int number, const std::string& text);

int EdiAddField(const char* code, char nature, char format, const char* value, MtflBlock* block);
int EdiAddEmptyField(const char* code, char format, MtflBlock* block);
int EdiAddFieldA(const char* code, const char* text, MtflBlock* block);
int EdiAddFieldD(const char* code, const char* date, MtflBlock* block);
int EdiAddFieldI(const char* code, int32_t value, MtflBlock* block);
int EdiAddFieldN(const char* code, uint32_t value, MtflBlock* block);
int EdiAddFieldR(const char* code, double value, int16_t decimals, MtflBlock* block);
int EdiAddFieldE(const char* code, double value, int16_t decimals, int16_t exponentDigits,
                 MtflBlock* block);
int EdiAddFieldC(const char* code, const EdiPoint* point, int dimension, int16_t xyDecimals,
                 int16_t zDecimals, MtflBlock* block);
int EdiAddFieldP(const char* code, const EdiReference* reference, MtflBlock* block);
int EdiAddFieldT(const char* code, const EdiText* text, int metafileCharset, MtflBlock* block);
