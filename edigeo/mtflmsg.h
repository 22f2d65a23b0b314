// Diagnostics of the metafile layer: the MTFL_IO message table (message n is entry n - 1),
// the rank of the "MTFL_IO" FEIV header while metafiles live, and the helpers that format
// one message and hand it to FEIV. Texts are built to their full length, never into a fixed
// buffer; quoted values are cut to a readable length first (MtflQuote).
// Internal to the metafile layer.
#pragma once

#include <cstddef>
#include <string>

constexpr int MtflMessageCount = 167;
extern const char* const MtflMessageTable[MtflMessageCount];

// 0 while no header is registered.
unsigned MtflHeaderRank();
void MtflSetHeaderRank(unsigned rank);

// Formats message `number` of the table with the printf arguments that follow and reports it
// under the MTFL_IO header, FATAL or WARNING.
void MtflError(int number, ...);
void MtflWarning(int number, ...);
// The first FATAL message since the last clear, on one line: the most precise account of why a
// read failed, which the later messages only place in its context. Taking it clears it.
void MtflClearFirstError();
std::string MtflTakeFirstError();

// A value as it may be quoted in a message: at most a line's worth of bytes, marked when cut.
std::string MtflQuote(const char* value, std::size_t length);
