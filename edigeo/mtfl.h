// MTFL_IO, the metafile layer: the only code that opens, writes, reads and closes EDIGeO
// metafiles. It owns the process-wide stack of metafiles (named by 1-based handles), and the
// in-memory blocks and fields that callers build before writing or receive when reading.
// Every call returns 1 on success and 0 on failure (MtflAtEnd: 1 also on failure), after a
// numbered diagnostic under the FEIV header "MTFL_IO"; it never ends the process.
// The handles, blocks and fields and the calls that callers outside the library use are in
// edigeo/edigeo.h.
#pragma once

#include <cstddef>

#include "edigeo/edigeo.h"

// Metafiles: rank first.
void MtflShowErrors();

// Blocks: the block first, outputs last; setters take the value first.
int MtflBlockPosition(const MtflBlock* block, long* position);

// Fields.
// A field of the given name, nature, format and value (`length` bytes at `value`), made at once
// when MtflFieldCreate and the setters would all take them: 1. Otherwise 0, with nothing made
// and nothing said, so that the setters can say what they refuse.
int MtflFieldMakeChecked(const char (&name)[4], char nature, char format, std::size_t length,
                         const char* value, MtflField* field);
int MtflFieldSetCharset(int charset, MtflField* field);
// MtflFieldSetValue for a value that a formatter of the value syntax wrote in the field's
// format: it is taken without checking it again.
int MtflFieldSetFormattedValue(std::size_t length, const char* value, MtflField* field);
