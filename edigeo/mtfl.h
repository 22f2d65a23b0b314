// MTFL_IO, the metafile layer: the only code that opens, writes, reads and closes EDIGeO
// metafiles. It owns the process-wide stack of metafiles (named by 1-based handles), and the
// in-memory blocks and fields that callers build before writing or receive when reading.
// Every call returns 1 on success and 0 on failure (MtflAtEnd: 1 also on failure), after a
// numbered diagnostic under the FEIV header "MTFL_IO"; it never ends the process.
#pragma once

#include <cstddef>
#include <string>

#include "edigeo/pile.h"

// 1-based rank of a metafile in the stack; 0 means failure.
using MtflHandle = unsigned long;

enum MtflMode : int { MtflModeClosed = 0, MtflModeRead = 1, MtflModeWrite = 2 };

// One field of a block. Storage is the caller's; an empty name means "not constructed", so
// zero-filled storage is the starting state. The value is owned (see MtflBlockAddField).
struct MtflField {
  char name[4];
  char nature;         // '?' unset, 'S' or 'C'
  char format;         // '?' unset, or one of A C D E I N P R T
  int charset;         // 0: the metafile's charset applies; else 1..12 (format T only)
  std::size_t length;  // value length in bytes
  char* value;         // owned bytes with a terminator, or none
};

// One block. Storage is the caller's; type 0 means "not constructed".
struct MtflBlock {
  int type;       // EdiBlockType 1..29
  char* id;       // owned identifier, or none until set
  long position;  // of a block that was read: offset just after the R of its RTY record
  Pile fields;    // MtflField elements, in order
};

// Metafiles: rank first.
MtflHandle MtflCreate(const char* fileName);
int MtflOpen(MtflHandle rank, int mode);
int MtflClose(MtflHandle rank);
int MtflRewind(MtflHandle rank);
int MtflDestroy(MtflHandle rank);
int MtflAtEnd(MtflHandle rank);
int MtflSetCharset(MtflHandle rank, int charset);
int MtflCharset(MtflHandle rank, int* charset);
int MtflWriteBlock(MtflHandle rank, const MtflBlock* block);
// For a metafile open for writing whose bytes matter only once it is closed (a scratch file
// that the same run reads back): its blocks are then handed to the kernel some 64 KB at a time
// and at its close, not each one as it is written; a write that fails names the record it cut
// and fails the block in hand, or the close. 1, or 0 when the metafile is not open for writing.
int MtflBatchWrites(MtflHandle rank);
// The position of the block last written to a metafile open for writing, as MtflBlockPosition
// gives it once the block is read back: 1, or 0 when none was written since it was opened.
int MtflWrittenPosition(MtflHandle rank, long* position);
int MtflReadBlock(MtflHandle rank, MtflBlock* block);
// Passes over the next block as MtflReadBlock reads it, giving only its type, identifier and
// position: its other fields are neither joined nor checked, so that an index of a file's
// blocks costs little more than reading its bytes. 1, or 0 as MtflReadBlock fails.
int MtflSkimBlock(MtflHandle rank, int* type, std::string* id, long* position);
// To read again a block whose position is p, seek to p - 1.
int MtflSeekBlock(MtflHandle rank, long offset);
void MtflShowErrors();
// 1 once a metafile could not be created, written or closed, with the first such file and the
// system's error number; 0 while every write succeeded.
int MtflWriteFailure(std::string* fileName, int* error);

// Where the last failure to open or read a metafile stopped, for a caller that names it to the
// user: the file; the system's error number (0 when the file was there to read but its bytes
// were refused); the line (from 1) of the last byte read (0 when the file did not open);
// whether the file ended there; and the name its BOM record gave in place of its own.
struct MtflReadStop {
  std::string file;
  int error = 0;
  long line = 0;
  bool atEnd = false;
  std::string bomName;
};
// 1 and the stop of the last failed open or read since the last MtflCreate, else 0.
int MtflLastReadStop(MtflReadStop* stop);

// Blocks: the block first, outputs last; setters take the value first.
int MtflBlockCreate(int type, MtflBlock* block);
int MtflBlockDestroy(MtflBlock* block);
int MtflBlockType(const MtflBlock* block, int* type);
int MtflBlockId(const MtflBlock* block, const char** id);
int MtflBlockPosition(const MtflBlock* block, long* position);
int MtflBlockFieldCount(const MtflBlock* block, unsigned long* count);
// A copy of field `rank` (1..count) that shares its value with the block: never destroy it.
int MtflBlockField(unsigned long rank, const MtflBlock* block, MtflField* field);
int MtflBlockSetId(const char* id, MtflBlock* block);
// Moves the field's value into the block: the caller's field must not be destroyed afterwards.
int MtflBlockAddField(const MtflField* field, MtflBlock* block);

// Fields.
int MtflFieldCreate(const char* name, MtflField* field);
int MtflFieldDestroy(MtflField* field);
int MtflFieldName(const MtflField* field, const char** name);
int MtflFieldFormat(const MtflField* field, char* format);
int MtflFieldCharset(const MtflField* field, int* charset);
int MtflFieldValue(const MtflField* field, std::size_t* length, const char** value);
int MtflFieldSetNature(char nature, MtflField* field);
int MtflFieldSetFormat(char format, MtflField* field);
int MtflFieldSetCharset(int charset, MtflField* field);
int MtflFieldSetValue(std::size_t length, const char* value, MtflField* field);
// The same for a value that a formatter of the value syntax wrote in the field's format: it is
// taken without checking it again.
int MtflFieldSetFormattedValue(std::size_t length, const char* value, MtflField* field);
