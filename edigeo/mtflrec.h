// Physical records of EDIGeO metafiles: the record "NAME NATURE FORMAT LEN ':' VALUE" of at most
// 80 bytes, its reading (with what other producers' files may hold between records) and
// writing, the checks of control-record values, and the cutting of a field into its TEX, main
// and NEX records and joining them back. Internal to the metafile layer; returns 1 or 0 after
// an MTFL_IO diagnostic. Knows nothing of the metafile stack.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "edigeo/mtfl.h"
#include "edigeo/mtflfile.h"

constexpr std::size_t MtflMaxValueLength = 72;

struct MtflRecord {
  char name[4];                        // empty when reset
  char nature;                         // '?' when unset
  char format;                         // '?' when unset, blank for control records
  unsigned short length;               // 0..72
  char value[MtflMaxValueLength + 1];  // terminated
};

int MtflRecordCreate(const char* name, MtflRecord* record);
void MtflRecordReset(MtflRecord* record);
const char* MtflRecordName(const MtflRecord* record);
char MtflRecordNature(const MtflRecord* record);
char MtflRecordFormat(const MtflRecord* record);
const char* MtflRecordValue(const MtflRecord* record, unsigned short* length);
void MtflRecordSetNature(char nature, MtflRecord* record);
void MtflRecordSetFormat(char format, MtflRecord* record);
// Refuses (0) only a length above 72, which the record cannot hold.
int MtflRecordSetValue(std::size_t length, const char* value, MtflRecord* record);
// True when the record has the given three-letter name (four bytes with the terminator, so
// the comparison is one word).
inline bool MtflRecordIs(const MtflRecord* record, const char (&name)[4]) {
  return std::memcmp(record->name, name, 4) == 0;
}

// Value checks with their warnings (151, 161, 162, 163).
int MtflCheckIdentifier(const char* text);
int MtflCheckBomValue(const char* text);
int MtflCheckCseValue(const char* text);
int MtflCheckTexValue(const char* text);

// Reads the next record of an open file; `position` receives the offset just after its first
// letter. The record is checked by its name as the format demands.
int MtflReadRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position);
// The same, except that the value of a data record other than RTY, which nothing checks, is
// passed over where it lies whole in the buffer: the record then holds an empty value.
int MtflSkimRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position);

// Passes over, where they lie whole in the buffer, the records that MtflSkimRecord would pass
// over without a look at their value, one after another: reading goes on at the first record
// that is not one of them (RTY, a control record, one not whole in the buffer or with a fault).
void MtflPassRecords(MtflFile* file);

// Appends the bytes of one record with its line end(s), as the file holds them.
void MtflFormatRecord(const MtflRecord* record, std::string* out);

// Where one record of a field ends among the bytes appended, and its name.
struct MtflRecordEnd {
  std::size_t end;
  char name[4];
};

// A field into its records, appended as the file holds them: TEX (own charset only), the main
// record, NEX records for a value past 72 bytes. Refuses (0, nothing appended) a value holding
// CR or LF, which no reader could cut from the line ends again, and a name that is no record
// name (after diagnostics 150 and 112). `ends`, when given, receives each record's end.
int MtflSplitField(const MtflField* field, std::string* out, std::vector<MtflRecordEnd>* ends);
// MtflSplitField of a field already known to pass its checks: a constructed field, whose value,
// `length` bytes at `value`, holds no CR or LF.
void MtflAppendFieldRecords(const MtflField* field, std::size_t length, const char* value,
                            std::string* out);

// The records of one field (TEX, main, NEX...) back into a field, value checked by format.
int MtflJoinRecords(const std::vector<MtflRecord>& records, MtflField* field);
