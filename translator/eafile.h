// Metafile access of the EDIGeO to FED direction: the five calls through which its stages open,
// read and close EDIGeO metafiles and take values out of the blocks read. Each returns 0, or -1
// when the metafile layer refused (it has printed its own diagnostic); none of them logs a
// catalogue message: the caller reports the failure with the codes of its stage.
#pragma once

#include <cstddef>
#include <string>

#include "edigeo/edigeo.h"

inline constexpr int kEaOpenRead = 1;
inline constexpr int kEaOpenWrite = 2;

// Creates the metafile of name and opens it: kEaOpenRead returns its charset in *charset,
// kEaOpenWrite gives it *charset. Any other mode, or any failure, destroys the metafile.
int EaFileOpen(const std::string& name, int mode, MtflHandle* metafile, int* charset);
// Closes and destroys the metafile (destroyed even when the close failed).
int EaFileClose(MtflHandle metafile);
// Reads the next block into *block (the caller destroys it with MtflBlockDestroy): its type
// number, identifier and number of fields.
int EaNextBlock(MtflHandle metafile, MtflBlock* block, int* type, std::string* id,
                unsigned long* fieldCount);
// Field i (from 1) of the block: name, value, value length, format letter, and for format "T"
// its charset (else 0).
int EaGetField(const MtflBlock* block, unsigned long i, std::string* name, std::string* value,
               std::size_t* length, char* format, int* charset);
// The value of the block's first field named name (three letters).
int EaGetFieldByName(const MtflBlock* block, const char* name, std::string* value,
                     std::size_t* length);
