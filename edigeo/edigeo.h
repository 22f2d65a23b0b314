// The EDIGeO library as its callers see it: the exchange builder, which writes an exchange (its
// lots, their subsets and descriptors, the vector subsets' elements) as metafiles; the metafile
// layer, which reads an exchange back block by block; the value syntax and the code lists the
// translation parameters are checked against.
// Builder and metafile calls return 1 when done and 0 when refused or failed, after a numbered
// diagnostic on the standard error stream; none ends the process. The syntax and code-list calls
// are pure checks: they keep nothing and print nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The library's one container: a doubly linked list of elements of one fixed size, copied in and
// out by value and addressed by a 1-based rank. The builder's records hold their lists in it.

struct PileNode;

// Storage is given by the owner (usually embedded in a larger record); PileInit prepares it.
struct Pile {
  int32_t count;         // number of elements
  uint32_t elementSize;  // bytes of every element
  uint32_t cursorRank;   // rank of the cursor node, 0 = no cursor
  PileNode* head;
  PileNode* tail;
  PileNode* cursor;
};

// Copies the element of rank 1..count out and moves the cursor there: 1. For any other rank:
// 0, the first byte of the output set to 0, cursor unchanged.
int PileGet(Pile* pile, uint32_t rank, void* element);

// Value syntax. Numbers are always written and read in the C form ("." decimals), whatever the
// process locale.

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

// Charsets 1 to 12 by name (exact, case included; 0 when unknown).
int EdiCharsetByName(const char* name);

// Block types 1 to 29 by name (exact; 0 when unknown) and back ("" when unknown).
int EdiBlockTypeByName(const char* name);
const char* EdiBlockTypeName(int type);

// A text value of `length` bytes (not necessarily terminated) in the charset: 1 valid, 0 invalid.
int EdiCheckT(const char* text, std::size_t length, int charset);

// A reference value (P): 1 with its text, or 0 with an empty text.
int EdiFormatP(const char* lot, const char* subset, int blockType, const char* blockId,
               std::string& text);

// Parsers of terminated C and P values: 1, or 0 with the outputs cleared as documented.
int EdiParseC(const char* text, double& x, double& y, double& z, int& zPresent);
int EdiParseP(const char* text, std::string& lot, std::string& subset, int& blockType,
              std::string& blockId);

// Code lists: 1 valid, 0 invalid.

// What a reference-system code stands for. The library's own check takes any code marked
// EdiCrsExchange wherever a system is asked for; the translation parameters ask for a kind.
enum EdiCrsKind : unsigned {
  EdiCrsExchange = 1u << 0,     // known to EdiFindCrsCode
  EdiCrsGeodetic = 1u << 1,     // a datum, for cartesian coordinates
  EdiCrsGeographic = 1u << 2,   // latitude and longitude, with or without height
  EdiCrsProjected = 1u << 3,    // a map projection
  EdiCrsProjected3d = 1u << 4,  // a map projection that may carry a height
  EdiCrsAltimetric = 1u << 5,   // a levelling
};

// 1 when `code`, compared whole (no blank dropped), is in the table with every bit of `kinds`.
int EdiIsCrsCode(std::string_view code, unsigned kinds);

// Unit expressions: terms (prefix, unit symbol, optional exponent) joined by "." or "/",
// followed by blanks only. An empty text is valid.
int EdiCheckUnit(const char* text);

// The metafile layer (MTFL_IO): the only code that opens, writes, reads and closes EDIGeO
// metafiles. It owns the process-wide stack of metafiles (named by 1-based handles), and the
// in-memory blocks and fields that callers build before writing or receive when reading. Its
// diagnostics are under the FEIV header "MTFL_IO"; MtflAtEnd gives 1 also on failure.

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
  // Of a block made only to be written (MtflBlockCreateToWrite): its fields' records, formatted
  // as each field is given, and no fields; none for any other block.
  std::string* records;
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
// that the same run reads back, a file of an exchange that counts only once whole): its blocks
// are then handed to the kernel some `bytes` at a time and at its close, not each one as it is
// written; a write that fails names the record it cut and fails the block in hand, or the close.
// 1, or 0 when the metafile is not open for writing or `bytes` is 0.
constexpr std::size_t kMtflBatchBytes = 64 * 1024;
int MtflBatchWrites(MtflHandle rank, std::size_t bytes = kMtflBatchBytes);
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
// 1 once a metafile could not be created, written or closed, with the first such file and the
// system's error number; 0 while every write succeeded.
int MtflWriteFailure(std::string* fileName, int* error);

// Where the last failure to open or read a metafile stopped, for a caller that names it to the
// user: the file; the system's error number (0 when the file was there to read but its bytes
// were refused); the line (from 1) of the last byte read (0 when the file did not open);
// whether the file ended there; the name its BOM record gave in place of its own; and the
// layer's own account of what it refused (its first diagnostic of the read, on one line).
struct MtflReadStop {
  std::string file;
  int error = 0;
  long line = 0;
  bool atEnd = false;
  std::string bomName;
  std::string reason;
};
// 1 and the stop of the last failed open or read since the last MtflCreate, else 0.
int MtflLastReadStop(MtflReadStop* stop);

// Blocks: the block first, outputs last; setters take the value first.
int MtflBlockCreate(int type, MtflBlock* block);
// A block that is only written, as soon as it is whole: each field given to it
// (MtflBlockPutField) is formatted at once and not kept, so it reads as a block without fields.
int MtflBlockCreateToWrite(int type, MtflBlock* block);
int MtflBlockDestroy(MtflBlock* block);
int MtflBlockType(const MtflBlock* block, int* type);
int MtflBlockId(const MtflBlock* block, const char** id);
int MtflBlockFieldCount(const MtflBlock* block, unsigned long* count);
// A copy of field `rank` (1..count) that shares its value with the block: never destroy it.
int MtflBlockField(unsigned long rank, const MtflBlock* block, MtflField* field);
int MtflBlockSetId(const char* id, MtflBlock* block);
// Moves the field's value into the block: the caller's field must not be destroyed afterwards.
int MtflBlockAddField(const MtflField* field, MtflBlock* block);
// A field of a block made to be written, with a value it does not own: `field` gives its name,
// nature, format and charset, and has no value. When `checked`, the value is refused if it holds
// CR or LF (without a diagnostic) and checked as MtflFieldSetValue checks it; unchecked, it must
// hold neither. The field's records are then formatted into the block. 1, 0 when the value was
// refused, -1 when the field could not be added.
int MtflBlockPutField(const MtflField* field, std::size_t length, const char* value, bool checked,
                      MtflBlock* block);

// Fields.
int MtflFieldCreate(const char* name, MtflField* field);
int MtflFieldDestroy(MtflField* field);
int MtflFieldName(const MtflField* field, const char** name);
int MtflFieldFormat(const MtflField* field, char* format);
int MtflFieldCharset(const MtflField* field, int* charset);
int MtflFieldValue(const MtflField* field, std::size_t* length, const char** value);
int MtflFieldSetNature(char nature, MtflField* field);
int MtflFieldSetFormat(char format, MtflField* field);
int MtflFieldSetValue(std::size_t length, const char* value, MtflField* field);

// The exchange builder. Its reports are under the FEIV header "XXX_EDI" (FATAL, handling
// continue); a refusal changes nothing except where a call says so. Every text a caller hands
// over is copied into storage the record owns, released by the record's release call (never the
// record's own storage, which the caller provides). A create call constructs a record, an assign
// or insert call hands it over: the caller's record is then left unconstructed.

struct EdiPoint {
  double x, y, z;  // z ignored in two dimensions
};

struct EdiReference {
  char* lot;     // lot identifier
  char* subset;  // subset identifier
  int type;      // EdiBlockType 1..29
  char* block;   // block identifier
};

struct EdiText {
  char* text;   // may be absent
  int charset;  // 0: the metafile's charset
};

// The first fields of every subset record. A subset is constructed when its identifier is
// present.
struct EdiSubsetHead {
  MtflHandle metafile;
  char name[3];
  char* id;
};

// Frees a pointer when one is present.
void EdiFree(void* pointer);

struct EdiLot;

// The general (GEN) subset of a lot: its extent (one DEG descriptor) and one GSE structure
// descriptor per geographic subset, built in memory and written to "<lot><subset>.GEN" when
// the subset is inserted, with the dimension of the lot's GEO descriptor and the lot's decimal
// counts.

struct EdiDeg {
  char* id;
  EdiPoint min;
  int hasMin;
  EdiPoint max;
  int hasMax;
};

struct EdiGse {
  char* id;
  int structure;  // 1 to 5, 0 while unset
};

struct EdiGenSubset {
  EdiSubsetHead head;
  Pile gse;  // EdiGse, in assignment order
  EdiDeg deg;
  int hasDeg;
};

int EdiCreateGenSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGenSubset* subset);
int EdiCreateDeg(const char* id, EdiDeg* deg);
int EdiSetDegMin(const EdiPoint* point, EdiDeg* deg);
int EdiSetDegMax(const EdiPoint* point, EdiDeg* deg);
// Hands the DEG (GSE) over: the caller's record is left unconstructed.
int EdiAssignDegToGen(EdiDeg* deg, EdiGenSubset* subset);
int EdiCreateGse(const char* id, EdiGse* gse);
int EdiSetGseStructure(int structure, EdiGse* gse);
int EdiAssignGseToGen(EdiGse* gse, EdiGenSubset* subset);
// Needs the lot's GEO subset. Without a DEG, the GEN metafile is destroyed and the subset
// cannot be inserted any more.
int EdiInsertGenSubset(EdiGenSubset* subset, EdiLot* lot);

void EdiFreeDeg(EdiDeg* deg);
void EdiFreeGenSubset(EdiGenSubset* subset);

// The georeferencing (GEO) subset of a lot: its one GEO descriptor (coordinate reference,
// dimension, altitude system, units), built in memory and written to "<lot><subset>.GEO" when
// the subset is inserted into the lot.

// Every value starts unset: 0 for numbers, empty codes, absent units.
struct EdiGeoDescriptor {
  char* id;
  int referenceType;   // 1 CAR, 2 GEO, 3 MAP
  char crsCode[14];    // at most 13 characters
  int dimension;       // 2 or 3
  int altitudeUse;     // 1 an altitude system is used, 2 none
  int altimetricType;  // 1 or 2
  char altimetricCode[14];
  EdiText planimetricUnit;
  EdiText altimetricUnit;
};

struct EdiGeoSubset {
  EdiSubsetHead head;
  EdiGeoDescriptor descriptor;
  int hasDescriptor;
};

int EdiCreateGeoSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiGeoSubset* subset);
int EdiCreateGeoDescriptor(const char* id, EdiGeoDescriptor* descriptor);
int EdiSetGeoReferenceType(int referenceType, int dimension, int altitudeUse,
                           EdiGeoDescriptor* descriptor);
int EdiSetGeoCrsCode(const char* code, const char* unit, int unitCharset,
                     EdiGeoDescriptor* descriptor);
int EdiSetGeoAltimetricCode(int altimetricType, const char* code, const char* unit, int unitCharset,
                            EdiGeoDescriptor* descriptor);
// Hands the descriptor over: the caller's record is left unconstructed.
int EdiAssignGeoDescriptorToGeo(EdiGeoDescriptor* descriptor, EdiGeoSubset* subset);
// Writes the GEO file and hands the subset over to the lot.
int EdiInsertGeoSubset(EdiGeoSubset* subset, EdiLot* lot);

void EdiFreeGeoDescriptor(EdiGeoDescriptor* descriptor);
void EdiFreeGeoSubset(EdiGeoSubset* subset);

// The quality (QAL) subset of a lot, written as it is built: its metafile "<lot><subset>.QAL"
// is opened at creation, each lineage (QLI) or up-to-dateness (QUP) descriptor becomes one
// block when assigned and is released at once, and a subset that received no block is deleted
// when inserted, leaving the lot without quality subset.

struct EdiQalSubset {
  EdiSubsetHead head;
  unsigned long qliCount;  // QLI blocks written
  unsigned long qupCount;  // QUP blocks written
  uint16_t xyDecimals;
  uint16_t zDecimals;
};

struct EdiQli {
  char* id;
  EdiText source;          // SOU: producer and source
  EdiText collection;      // COL
  EdiText transformation;  // TRA
  EdiText history;         // HIS
  Pile references;         // EdiReference to elements of the data model
};

struct EdiQup {
  char* id;
  char* observed;    // ODA, absent when empty
  int updateType;    // UTY 0 to 3
  int permanence;    // ULO 1 or 2, 0 while unset
  char* updated;     // UDA
  double rate;       // RAT, -1.0 while unset
  char* validUntil;  // EDA
  Pile references;   // EdiReference
};

int EdiCreateQalSubset(const char* name, const char* id, const char* lotName, int charset,
                       uint16_t xyDecimals, uint16_t zDecimals, EdiQalSubset* subset);

int EdiCreateQli(const char* id, EdiQli* qli);
// The four texts with their charsets: an empty text takes charset 0, any other 1 to 12.
int EdiSetQliValues(const char* source, int sourceCharset, const char* collection,
                    int collectionCharset, const char* transformation, int transformationCharset,
                    const char* history, int historyCharset, EdiQli* qli);
int EdiAddQliMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQli* qli);
// Writes the QLI block and releases what the record owns; the record may be created anew.
int EdiAssignQliToQal(EdiQli* qli, EdiQalSubset* subset);

int EdiCreateQup(const char* id, EdiQup* qup);
// Dates are empty or 8 digits; a rate of -1.0 leaves the rate unset.
int EdiSetQupValues(const char* observed, int updateType, int permanence, const char* updated,
                    double rate, const char* validUntil, EdiQup* qup);
int EdiAddQupMcdRef(const char* lot, const char* subset, int type, const char* block, EdiQup* qup);
int EdiAssignQupToQal(EdiQup* qup, EdiQalSubset* subset);

// Closes the QAL file; an empty one is deleted and the lot gets no quality subset.
int EdiInsertQalSubset(EdiQalSubset* subset, EdiLot* lot);

void EdiFreeQli(EdiQli* qli);
void EdiFreeQup(EdiQup* qup);
// Also closes and destroys the metafile of a subset that was never inserted.
void EdiFreeQalSubset(EdiQalSubset* subset);

// The nomenclature (DIC) subset of a lot: object (DID), attribute (DIA) and relation (DIR)
// definitions by code, built in memory and written to "<lot><subset>.DIC" when the subset is
// inserted. A descriptor whose code is already listed is dropped without a message; the codes are
// indexed, so that building a dictionary of n descriptors takes time in proportion to n.

struct EdiDid {
  char* id;
  char* code;  // absent until set
  EdiText definition;
  EdiText source;
};

struct EdiDia {
  char* id;
  char* code;
  EdiText definition;
  EdiText source;
  char category;  // 'G' or 'P', '?' while unset
  char format;    // one of A D E I N P R T, '?' while unset
  EdiText unit;   // absent until set
  Pile values;    // EdiPrecodedValue, in the order added
};

struct EdiDir {
  char* id;
  char* code;
  EdiText definition;
  EdiText source;
  char category;
};

struct EdiDicCodes;  // the codes listed in each pile, owned by the subset

struct EdiDicSubset {
  EdiSubsetHead head;
  Pile did;  // EdiDid
  Pile dia;  // EdiDia
  Pile dir;  // EdiDir
  EdiDicCodes* codes;
};

int EdiCreateDicSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiDicSubset* subset);

int EdiCreateDid(const char* id, EdiDid* did);
int EdiSetDidValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, EdiDid* did);
// Hands the descriptor over (or releases it when its code is listed already): the caller's
// record is left unconstructed.
int EdiAssignDidToDic(EdiDid* did, EdiDicSubset* subset);

int EdiCreateDia(const char* id, EdiDia* dia);
int EdiSetDiaValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, char format, EdiDia* dia);
int EdiSetDiaUnit(const char* unit, int charset, EdiDia* dia);
int EdiAddDiaPrecodedValue(const char* code, const char* description, int charset, EdiDia* dia);
int EdiAssignDiaToDic(EdiDia* dia, EdiDicSubset* subset);

int EdiCreateDir(const char* id, EdiDir* dir);
int EdiSetDirValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, EdiDir* dir);
int EdiAssignDirToDic(EdiDir* dir, EdiDicSubset* subset);

int EdiInsertDicSubset(EdiDicSubset* subset, EdiLot* lot);

void EdiFreeDid(EdiDid* did);
void EdiFreeDia(EdiDia* dia);
void EdiFreeDir(EdiDir* dir);
void EdiFreeDicSubset(EdiDicSubset* subset);

// The data schema (SCD) subset of a lot: object types (OBJ), primitive types (PGE), attribute
// types (ATT), association types (ASS) and relation types (REL), each built, filled once and
// assigned, kept in memory and written to "<lot><subset>.SCD" when the subset is inserted.
// The builder compares no identifiers here: two descriptors of one identifier give two blocks.

struct EdiObj {
  char* id;
  EdiReference dictionary;  // DIC descriptor
  int hasDictionary;
  int kind;         // 1 CPX, 2 PCT, 3 LIN, 4 ARE; 0 while unset
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

// A primitive type carries no attribute or quality reference: its block lists none.
struct EdiPge {
  char* id;
  int nature;  // 1 NOD, 2 ARC, 3 FAC; 0 while unset
};

struct EdiAtt {
  char* id;
  char format;  // one of A D E I N P R T
  EdiReference dictionary;
  int hasDictionary;
  uint32_t maxDigits;  // characters or digits
  int hasMaxDigits;
  uint32_t decimals;  // digits after the decimal sign (R and E)
  int hasDecimals;
  uint32_t exponentDigits;  // E only
  int hasExponentDigits;
};

struct EdiAss {
  char* id;
  EdiReference dictionary;
  int hasDictionary;
  int32_t minimum;
  int hasMinimum;
  int32_t maximum;
  int hasMaximum;
  Pile objects;     // EdiObjectRef
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

struct EdiRel {
  char* id;
  int kind;  // 1 ICO .. 9 BET; 0 while unset
  int32_t minimum;
  int hasMinimum;
  int32_t maximum;
  int hasMaximum;
  Pile objects;     // EdiObjectRef
  Pile attributes;  // EdiReference
  Pile qualities;   // EdiReference
};

struct EdiScdSubset {
  EdiSubsetHead head;
  Pile obj;  // EdiObj, in assignment order, as the four lists below
  Pile pge;  // EdiPge
  Pile att;  // EdiAtt
  Pile ass;  // EdiAss
  Pile rel;  // EdiRel
};

int EdiCreateScdSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiScdSubset* subset);

// The four reference parts of every call are lot identifier, subset identifier, block type
// and block identifier. An assign call hands the descriptor over to the subset: the caller's
// record is left unconstructed.
int EdiCreateObj(const char* id, EdiObj* obj);
int EdiSetObjValues(const char* lot, const char* subset, int type, const char* block, int kind,
                    EdiObj* obj);
int EdiAddObjAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiObj* obj);
int EdiAddObjQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiObj* obj);
int EdiAssignObjToScd(EdiObj* obj, EdiScdSubset* scd);

int EdiCreatePge(const char* id, EdiPge* pge);
int EdiSetPgeNature(int nature, EdiPge* pge);
int EdiAssignPgeToScd(EdiPge* pge, EdiScdSubset* scd);

int EdiCreateAtt(const char* id, char format, EdiAtt* att);
int EdiSetAttValues(const char* lot, const char* subset, int type, const char* block,
                    uint32_t maxDigits, uint32_t decimals, uint32_t exponentDigits, EdiAtt* att);
int EdiAssignAttToScd(EdiAtt* att, EdiScdSubset* scd);

int EdiCreateAss(const char* id, EdiAss* ass);
int EdiSetAssValues(const char* lot, const char* subset, int type, const char* block,
                    int32_t minimum, int32_t maximum, EdiAss* ass);
int EdiAddAssObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiAss* ass);
int EdiAddAssAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiAss* ass);
int EdiAddAssQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiAss* ass);
int EdiAssignAssToScd(EdiAss* ass, EdiScdSubset* scd);

int EdiCreateRel(const char* id, EdiRel* rel);
int EdiSetRelValues(int kind, int32_t minimum, int32_t maximum, EdiRel* rel);
int EdiAddRelObjectRef(const char* lot, const char* subset, int type, const char* block,
                       int32_t occurrences, EdiRel* rel);
int EdiAddRelAttributeRef(const char* lot, const char* subset, int type, const char* block,
                          EdiRel* rel);
int EdiAddRelQualityRef(const char* lot, const char* subset, int type, const char* block,
                        EdiRel* rel);
int EdiAssignRelToScd(EdiRel* rel, EdiScdSubset* scd);

// Writes the SCD file and hands the subset over to the lot.
int EdiInsertScdSubset(EdiScdSubset* subset, EdiLot* lot);

void EdiFreeObj(EdiObj* obj);
void EdiFreePge(EdiPge* pge);
void EdiFreeAtt(EdiAtt* att);
void EdiFreeAss(EdiAss* ass);
void EdiFreeRel(EdiRel* rel);
void EdiFreeScdSubset(EdiScdSubset* subset);

// The vector (VEC) subsets of a lot and their elements: arcs (PAR), nodes (PNO), faces (PFE),
// objects (FEA) and links (LNK). A subset's metafile "<lot><subset>.VEC" is opened at
// creation; each element becomes one block when assigned and is released at once, so that one
// element record serves for the next element.

struct EdiVecSubset {
  EdiSubsetHead head;
  int dimension;                                                   // 2 or 3
  unsigned long parCount, pnoCount, pfeCount, feaCount, lnkCount;  // blocks written
  uint16_t xyDecimals;  // digits after the decimal point of every coordinate
  uint16_t zDecimals;
};

enum EdiElementType : int {
  EdiElementPAR = 1,
  EdiElementPNO,
  EdiElementPFE,
  EdiElementFEA,
  EdiElementLNK,
};

// One attribute value, tied to its ATT descriptor. Only the member of its format is used.
struct EdiAttributeValue {
  EdiReference att;         // block type always ATT
  char format;              // A D E I N P R T
  uint16_t decimals;        // E: mantissa decimals; R: decimals
  uint16_t exponentDigits;  // E only
  char* text;               // A, D, T
  double real;              // E, R
  int32_t integer;          // I
  uint32_t natural;         // N
  EdiReference reference;   // P
  int charset;              // T: 1 to 12
};

struct EdiElement {
  int type;  // EdiElementType
  char* id;
  EdiReference scd;  // its SCD descriptor
  int hasScd;
  int nodeType;     // PNO: 1 or 2, 0 while unset
  Pile points;      // EdiPoint (PAR, PNO)
  Pile components;  // EdiComponent (LNK)
  Pile attributes;  // EdiAttributeValue
  Pile qualities;   // EdiReference
};

int EdiCreateVecSubset(const char* name, const char* id, const char* lotName, int charset,
                       int dimension, uint16_t xyDecimals, uint16_t zDecimals,
                       EdiVecSubset* subset);

int EdiCreateElement(const char* id, int type, EdiElement* element);
// The SCD descriptor's block type must fit the element: OBJ for a FEA, ASS or REL for a LNK,
// PGE for the others.
int EdiSetElementScdRef(const char* lot, const char* subset, int type, const char* block,
                        EdiElement* element);
int EdiSetElementNodeType(int nodeType, EdiElement* element);
int EdiAddElementPoint(const EdiPoint* point, EdiElement* element);
int EdiAddElementComponent(const char* lot, const char* subset, int type, const char* block,
                           char sense, EdiElement* element);

// Attribute values: the ATT descriptor's lot, subset and block identifiers, then the value.
int EdiAddElementAttributeA(const char* lot, const char* subset, const char* att, const char* text,
                            EdiElement* element);
int EdiAddElementAttributeD(const char* lot, const char* subset, const char* att, const char* date,
                            EdiElement* element);
int EdiAddElementAttributeE(const char* lot, const char* subset, const char* att, double value,
                            uint16_t decimals, uint16_t exponentDigits, EdiElement* element);
int EdiAddElementAttributeI(const char* lot, const char* subset, const char* att, int32_t value,
                            EdiElement* element);
int EdiAddElementAttributeN(const char* lot, const char* subset, const char* att, uint32_t value,
                            EdiElement* element);
int EdiAddElementAttributeP(const char* lot, const char* subset, const char* att,
                            const char* refLot, const char* refSubset, int refType,
                            const char* refBlock, EdiElement* element);
int EdiAddElementAttributeR(const char* lot, const char* subset, const char* att, double value,
                            uint16_t decimals, EdiElement* element);
int EdiAddElementAttributeT(const char* lot, const char* subset, const char* att, const char* text,
                            int charset, EdiElement* element);

int EdiAddElementQualityRef(const char* lot, const char* subset, int type, const char* block,
                            EdiElement* element);

// Writes the element's block and releases what the record owns.
int EdiAssignElementToVec(EdiElement* element, EdiVecSubset* subset);

// Closes the VEC file and appends the subset to the lot; a subset without element is refused.
int EdiInsertVecSubset(EdiVecSubset* subset, EdiLot* lot);
// The same for a caller that lists a subset whatever it holds: one without element is written
// as a metafile without blocks.
int EdiInsertVecSubsetEvenEmpty(EdiVecSubset* subset, EdiLot* lot);

void EdiFreeElement(EdiElement* element);
// Also closes and destroys the metafile of a subset that was never inserted.
void EdiFreeVecSubset(EdiVecSubset* subset);

// The exchange and its lots: the one exchange of the run (its FEIV header "XXX_EDI", its GTS
// values, its lots) and the THF file, its table of contents, written when the exchange is
// closed.

struct EdiExchange {
  MtflHandle thf;        // "EDIGEO<name>.THF", opened only at close
  char* id;              // GTS identifier
  EdiText author;        // AUT
  EdiText recipient;     // ADR
  EdiText transmission;  // TRL
  char* info;            // INF, always in charset 2
  Pile lots;             // EdiLot, in insertion order
};

struct EdiLot {
  char* id;  // GTL identifier
  char name[7];
  EdiGenSubset gen;
  int hasGen;
  EdiGeoSubset geo;
  int hasGeo;
  EdiQalSubset qal;
  int hasQal;
  EdiDicSubset dic;
  int hasDic;
  EdiScdSubset scd;
  int hasScd;
  Pile vec;             // EdiVecSubset, in insertion order
  uint16_t xyDecimals;  // digits after the decimal point in the DEG coordinates
  uint16_t zDecimals;
};

int EdiCreateExchange(const char* name, const char* id, int charset, EdiExchange* exchange);
int EdiSetAuthor(const char* text, int charset, EdiExchange* exchange);
int EdiSetRecipient(const char* text, int charset, EdiExchange* exchange);
int EdiSetTransmissionName(const char* text, int charset, EdiExchange* exchange);
int EdiAppendExchangeInfo(const char* text, int charset, EdiExchange* exchange);
// Writes the THF file and ends the exchange, also when it fails; the exchange's records are
// released in both cases.
int EdiCloseExchange(EdiExchange* exchange);

int EdiCreateLot(const char* name, const char* id, uint16_t xyDecimals, uint16_t zDecimals,
                 EdiLot* lot);
// Hands the complete lot over to the exchange: the caller's record is left unconstructed.
int EdiInsertLot(EdiLot* lot, EdiExchange* exchange);

void EdiFreeExchange(EdiExchange* exchange);
void EdiFreeLot(EdiLot* lot);
