// Fixed-length record files: a header record, a reserved record 2, then records of n 32-bit
// words handed out by number and given back to a free list; at most two files open at once.
// Owns the header (next record, free list head, creation date, open flag, three caller words)
// and repairs a file that was not closed. Never reads or writes the contents of data records
// except for the sequential scan of RecFileReadRecord. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int RecFileMinWords = 10;
constexpr int RecFileMaxWords = 16380;

// Statuses of RecFileReadRecord.
constexpr std::int16_t RecFileRead = 0;
constexpr std::int16_t RecFileFree = -1;
constexpr std::int16_t RecFileBadNumber = -2;
constexpr std::int16_t RecFileNotReadable = -3;

// Record 1 as stored in its first 40 bytes (integers in host order here).
struct RecFileHeader {
  std::int32_t nextRecord = 3;
  std::int32_t freeHead = 0;
  char date[16] = {};
  std::int32_t openFlag = 0;  // -1 open, 0 closed cleanly
  std::int32_t user[3] = {};
};

void RecFileResetSlots();
// unit out on failure: -2 n outside 10-16380, -1 both slots in use, 0 anything else.
// clean out: -1 for a new file or one closed cleanly, 0 for a repaired one. An existing file
// shorter than its header's next record says is refused. journaled: a journal keeps the header
// exact even when the file was not closed, so that the records past its next record are not
// the file's, whatever they hold; otherwise a file not closed is rebuilt from all its records.
int RecFileOpen(std::string_view name, int n, int& unit, int& clean, bool journaled = false);
// 1 when the header could not be rewritten or the file not closed; the slot is freed anyway.
int RecFileClose(int unit);
// Closes the file without writing its header, which keeps the mark of an open file: the next
// open repairs it. The slot is freed.
int RecFileDrop(int unit);
void RecFileAllocRecord(int unit, std::int32_t& record);
void RecFileFreeRecord(int unit, std::int32_t record);
// words must hold n words; status as above.
void RecFileReadRecord(int unit, std::int32_t record, std::int32_t* words, std::int16_t& status);
int RecFileGetUserWords(int unit, std::int32_t words[3]);
int RecFileSetUserWords(int unit, const std::int32_t words[3]);
int RecFileFlushHeader(int unit);
// The record after the last one in use, 0 for a unit without slot: no walk over the records
// can take more steps than this.
std::int32_t RecFileNextRecord(int unit);
// Records on the free list (walked from its head) and records marked free below the next
// record; 1 when the list leaves the file, meets a record in use or loops.
int RecFileCountFree(int unit, std::int32_t& listed, std::int32_t& marked);
int RecFilePeekHeader(std::string_view name, std::int32_t words[3]);
int RecFileReadHeader(int unit, std::int32_t record, int& status, RecFileHeader& header);
int RecFileWriteHeader(int unit, std::int32_t record, const RecFileHeader& header);
