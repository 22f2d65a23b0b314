// FED writer: creates the ".ASC" and ".RLT" files of a FED base and writes them one record at a
// time. The caller begins a record by its type name, sets its fields by keyword with text
// values, adds sections of points and graphic representations, then writes it. Every value is
// checked when set, the mandatory fields when the record is written; refusals are negative
// results and nothing is printed. Owns one output pair and one current record.
#pragma once

#include <cstdint>
#include <string_view>

// Codes of the record being built, from the type name given to FedBeginRecord.
enum FedRecordCode : int {
  kFedCodeNone = 0,
  kFedCodeSchema = 1,
  kFedCodeSymb = 3,
  kFedCodeEtat = 4,
  kFedCodeNl = 5,
  kFedCodeSymb3D = 6,
  kFedCodeEd = 9,
  kFedCodeFilsPere = 81,
  kFedCodeSplRelat = 82,
  kFedCodeGraphDbs = 83,
  kFedCodeGraphDep = 84,
  kFedCodeGraphArr = 85,
  kFedCodeRelNonDf = 86,
};

// Mode "E" creates "<base>.ASC" (never over an existing file) with its "*****" line, then
// "<base>.RLT"; when the second cannot be created the first is removed. Mode "L" opens both
// for reading. 0, or -1 for another mode or a file that cannot be created or opened.
int FedOpenOutput(const char* base, const char* mode);

// Ends both files with "FIN" and closes them, both even when the first fails. 0 or -1.
int FedCloseOutput();

// 0; -1 unknown type name (no record open); -2 a record is open (after the first one ended).
int FedBeginRecord(std::string_view type);

// 0; -1 keyword not on this record; -2 already set (or a 33rd state); -3 bad value; -4 no record.
int FedSetField(std::string_view keyword, std::string_view value);

// 0; -4 100 sections; -3 a section in progress holds points; -2 record not SYMB, SYMB3D or ED;
// -1 bad 3D flag, type or flag.
int FedBeginSection(int is3D, int type, int flag);

// 0; -2 8000 points in the record; -1 x or y negative, or no section begun.
int FedAddPoint(int32_t x, int32_t y, int32_t z);

// 0; -1 the section in progress holds no point (or none was begun).
int FedEndSection();

// 0; -4 100 representations; -3 one in progress; -1 unknown type; -2 type not on this record.
int FedBeginRepr(std::string_view type);

// 0; -1 keyword not on this type (or no representation in progress); -2 already set; -3 bad value.
int FedSetReprField(std::string_view keyword, std::string_view value);

// 0; -1 a mandatory field is missing: the whole record is discarded.
int FedEndRepr();

// Writes the record and ends it: 0; -1 a mandatory field is missing (record discarded) or an ED
// without section (record stays open); -2 no record open; -3 the file could not be written.
int FedWriteRecord();

// Discards the current record.
void FedResetRecord();
