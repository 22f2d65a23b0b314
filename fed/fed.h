// The FED text format as its callers see it: the reader, which reads one FED file (".ASC", ".RLT"
// or "%s%d.TOP") record by record and hands each record over as a FedRecord of a FedRecordKind,
// read as text through FedGetField and its sister accessors; the writer, which creates the ".ASC"
// and ".RLT" files of a FED base and writes them one record at a time; and the values both share
// (points, record capacities, the bytes a text may hold).
// The reader owns its input, the scanner and parser state and the record's tables; it prints its
// diagnostics on the standard error stream. The writer owns one output pair and one current
// record: the caller begins a record by its type name, sets its fields by keyword with text
// values, adds sections of points and graphic representations, then writes it; every value is
// checked when set, the mandatory fields when the record is written, and refusals are negative
// results with nothing printed. Neither ends the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct FedPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;  // 0 for two-dimensional items
};

// Capacities of one record.
inline constexpr int kFedMaxPoints = 8000;
inline constexpr int kFedMaxSections = 100;

// The text class: the bytes of a representation's text that the reader gives back as they were
// written. Printable ASCII but the comma, the semicolon (which end the field) and "@", the blank,
// and the 23 accented small letters of ISO 8859-1 that FED holds.
bool FedIsTextByte(unsigned char c);

// The byte of the text class nearest to c: c itself when it is in the class; "o" for the
// ordinal and degree signs; a capital with an accent its plain capital, any other letter with a
// mark its base letter; a blank for anything else (the comma and the semicolon among them).
char FedNearestTextByte(unsigned char c);

// Reading.

enum FedRecordKind : int {
  kFedState = 1,       // "4 "
  kFedSchema = 2,      // "1" name ","
  kFedLineObject = 3,  // "9 " (ED)
  kFedSymbol = 4,      // "3 " (SYMB)
  kFedSymbol3D = 5,    // "6 " (SYMB3D)
  kFedNonGraphic = 6,  // "5 " (NL)
  kFedNode = 7,        // "40 "
  kFedArc = 8,         // "41 "
  kFedFace = 9,        // "42 "
  kFedFilsPere = 10,   // FILSPERE
  kFedSplRelat = 11,   // SPLRELAT
  kFedGraphDbs = 12,   // GRAPHDBS
  kFedGraphDep = 13,   // GRAPHDEP
  kFedGraphArr = 14,   // GRAPHARR
  kFedRelNonDef = 15,  // RELNONDEF (or RELNONDF)
  kFedNoeudIni = 16,   // NOEUDINI
  kFedNoeudFin = 17,   // NOEUDFIN
  kFedFacGauch = 18,   // FACGAUCH
  kFedFacDroit = 19,   // FACDROIT
  kFedRepresPa = 20,   // REPRESPA
};

// Results of FedNextRecord. A bad record is reported and skipped: the next call reads on.
enum FedReadStatus : int {
  kFedRecordRead = 0,
  kFedBadRecord = 1,      // syntax error, or a record beyond a capacity
  kFedStackOverflow = 2,  // parser stack overflow; the record is skipped
  kFedEndOfInput = 3,     // the input ended at an earlier call
  kFedUnfinished = 4,     // the input ended before its "FIN" line; the next call gives 3
  kFedReadFailed = 5,     // the input could not be read (FedLastError has the reason); then 3
  kFedStrayLine = 6,      // a line of no record that no rule reads, passed over (its line and
                          // start in FedLastError); told after the whole record around it
  kFedAfterFin = 7,       // lines follow the "FIN" line, which ends the input: passed over
                          // unread (FedLinesAfterFin); the next call gives 3
};

// Why the last record was refused (kFedBadRecord, kFedStackOverflow) or the input failed.
struct FedReadError {
  int line = 0;  // where the record starts
  std::string reason;
  std::string text;     // the start of the offending token
  int systemError = 0;  // the errno of a failed read, which the caller words in its language
};

struct FedSection {
  int32_t ordinal = 0;     // as written in its header line
  int32_t pointCount = 0;  // as written in its header line
  int32_t type = 0;
  int32_t flag = 0;
};

struct FedRepr {
  std::string label;
  std::string text;
  std::string typeName;  // TL, TL3D, CT, DS, DS3D, SS, SS3D, NG or DF
  int32_t nbc = 0;
  int32_t x = 0, y = 0, z = 0;
  int32_t orientation = 0;
  int32_t tc = 0;  // line tool
  int32_t rc = 0;  // character size
  int32_t nc = 0;  // text field
  int32_t startX = 0, startY = 0, endX = 0, endY = 0;
  int32_t sg = 0;  // section
  int32_t sv = 0;  // segment
};

struct FedDateTime {
  int32_t day = 0, month = 0, year = 0;
  int32_t hour = 0, minute = 0, second = 0;
};

// The record last read. Which members hold values depends on its kind. The spans refer to
// tables of the reader, overwritten by the next FedNextRecord and released by FedCloseInput.
struct FedRecord {
  int32_t line = 0;         // where the record starts
  std::string name;         // kinds 1, 2
  int32_t number = 0;       // kind 1 (state number), kinds 3 to 9
  int32_t length = 0;       // kind 2 (LONGUEUR)
  int32_t height = 0;       // kind 2 (HAUTEUR)
  std::string component;    // kinds 3 to 6; name of a node, arc or face (7 to 9)
  std::string object;       // kinds 3 to 6
  std::string schemaField;  // kinds 3 to 6: the text after the dates
  int32_t x = 0, y = 0, z = 0, orientation = 0;
  FedDateTime created, modified;
  std::span<const FedPoint> points;      // kinds 3, 4, 5, 8
  std::span<const FedSection> sections;  // kinds 3, 4, 5, 8
  std::span<const std::string> states;   // kinds 3 to 6
  std::span<const FedRepr> reprs;        // kinds 3 to 6
  int32_t first = 0;                     // kinds 10 to 20
  int32_t second = 0;                    // kinds 10 to 19
  std::string relationText;              // kinds 11 to 15
  std::span<const int32_t> list;         // kind 20
};

// Opens a FED file and reads what precedes its first record. -1 if the file cannot be opened,
// else the status of that first part (0 normally).
int FedOpenInput(const char* path);

// True when the open input began with a UTF-8 byte order mark, which the reader passed over.
bool FedInputHadByteOrderMark();
// The count of lines that are not blank after the "FIN" line of the input, and that line.
int FedLinesAfterFin(int* finLine);

// Reads the next record: kFedRecordRead with *record and *kind set, kFedBadRecord or
// kFedStackOverflow for a record reported and skipped, kFedEndOfInput once the input is used up.
// Empty records are skipped.
int FedNextRecord(FedRecord* record, int* kind);

// Closes the input and releases the tables. The close result of the input (0 or EOF).
int FedCloseInput();

const FedReadError& FedLastError();

// Field codes of FedGetField.
enum FedFieldCode : int {
  kFedFieldName = 1,
  kFedFieldNumber = 2,
  kFedFieldLength = 3,
  kFedFieldHeight = 4,
  kFedFieldComponent = 5,
  kFedFieldObject = 6,
  kFedFieldSchema = 7,
  kFedFieldX = 8,
  kFedFieldY = 9,
  kFedFieldZ = 10,
  kFedFieldOrientation = 11,
  kFedFieldCreationDate = 12,
  kFedFieldCreationTime = 13,
  kFedFieldModificationDate = 14,
  kFedFieldModificationTime = 15,
  kFedFieldPointCount = 16,
  kFedFieldSectionCount = 17,
  kFedFieldStateCount = 18,
  kFedFieldReprCount = 19,
  kFedFieldFirst = 20,
  kFedFieldSecond = 21,
  kFedFieldRelation = 22,
  kFedFieldGraph = 23,
  kFedFieldValue = 24,
  kFedFieldListLength = 25,
};

// The text of a field: 0, -1 field not defined for the kind, -2 empty name or text or invalid
// year, -3 kind not 1 to 20, -4 field 0. Date fields pass the stored year through FedFixYear.
int FedGetField(FedRecord& record, int kind, int field, std::string& text);

// Copies the first n numbers of a kind-20 list: 0, -1 kind not 20, -2 n outside 0 to the length.
int FedGetList(const FedRecord& record, int kind, int n, int32_t* destination);

// Copies n points from point number first (from 1, over all sections): 0, -1 kind not 3, 4, 5
// or 8, -2 first outside 1 to the point count, -3 n negative or past the last point.
int FedGetPoints(const FedRecord& record, int kind, int first, int n, FedPoint* destination);

// Field 1 point count, 2 type, 3 flag of section i (from 1): 0, -3 kind not 3, 4, 5 or 8,
// -1 field not 1 to 3, -4 i outside the sections.
int FedGetSectionField(const FedRecord& record, int kind, int i, int field, std::string& text);

// Field codes of FedGetReprField.
enum FedReprFieldCode : int {
  kFedReprFieldType = 1,
  kFedReprFieldLabel = 2,
  kFedReprFieldNbc = 3,
  kFedReprFieldText = 4,
  kFedReprFieldOrientation = 5,
  kFedReprFieldTc = 6,
  kFedReprFieldRc = 7,
  kFedReprFieldNc = 8,
  kFedReprFieldX = 9,
  kFedReprFieldY = 10,
  kFedReprFieldZ = 11,
  kFedReprFieldSg = 12,
  kFedReprFieldSv = 13,
  kFedReprFieldStartX = 14,
  kFedReprFieldStartY = 15,
  kFedReprFieldEndX = 16,
  kFedReprFieldEndY = 17,
};

// Field of representation i (from 1): 0, -3 kind not 3 to 6, -4 field 0, -6 i outside the
// representations, -5 unknown type, -1 field not carried by the type, -2 empty label or text.
int FedGetReprField(const FedRecord& record, int kind, int i, int field, std::string& text);

// Writing.

// Mode "E" creates "<base>.ASC" (never over an existing file) with its "*****" line, then
// "<base>.RLT"; when the second cannot be created the first is removed. Mode "L" opens both
// for reading. 0, or -1 for another mode or a file that cannot be created or opened.
int FedOpenOutput(const char* base, const char* mode);
// 1 when the last FedOpenOutput in mode "E" could not create one of its files: that file and the
// system's error number (EEXIST when it was there already); else 0.
int FedOpenOutputFailure(std::string* path, int* error);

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
