// The translator's session as the translation drivers see it: the run (its arguments, its logs
// and catalogue messages, its temporary and output files, its fatal conditions), the parameter
// model that ParLoad builds from the parameter file, and the small shared services (a table of
// pointers by text key, the date and time as digits, ISO 646-FRANCE to Latin-1).
// Log writers return what they wrote; a log line that cannot be written never returns: it ends
// the run through the disk-error condition (exit status 255). Look-ups of the model never fail:
// a missing entry is a null pointer. Nothing here writes an EDIGeO or FED file.
#pragma once

#include <climits>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The run.

// The run's parameters, filled by SesParseCommandLine and read-only afterwards.
struct SessionArgs {
  std::string direction;      // "AE" (FED to EDIGeO) or "EA" (EDIGeO to FED)
  std::string parameterFile;  // the -p value followed by ".par"
  std::string exchangeDir;    // the -e value up to and including its last "/", or empty
  std::string exchangeCode;   // two characters, A-Z 0-9
  std::string lot;            // six characters, A-Z 0-9
  std::string fedBase;        // FED base name
  int noteFlag = 0;           // 1 when "-n" was given
};

// Negative status of the translator; 0 is success.
using SesErrorCode = int;
inline constexpr SesErrorCode kSesReported = -9999;  // the failure was reported already
inline constexpr SesErrorCode kSesNoMemory = -998;

// A text parameter of SesReportError: a C string (null stands for a missing text) or a string.
// It refers to the caller's text, so build the list in the call itself.
struct SesText {
  const char* text;
  SesText(const char* t) : text(t) {}
  SesText(const std::string& s) : text(s.c_str()) {}
};

// Program frame.
void SesBanner(const char* program, const char* title, const char* version);
// 0 when ready, -1 when the session could not start; a refused command line is also told on
// standard error, with the path of init_echange.err that holds the reason.
int SesStart(int argc, char** argv, const char* version);
int SesEnd(int flag);
const SessionArgs& SesArgs();

// Catalogue messages. Parameters are whole texts; a message takes at most ten.
int SesLogError(std::string_view className, int number,
                const std::vector<std::string>& params = {});
int SesLogResult(std::string_view className, int number,
                 const std::vector<std::string>& params = {});
void SesReportError(SesErrorCode code, const std::vector<SesText>& texts = {});
int SesMessageClassNumber(std::string_view className);
// The catalogue opened for the run, -1 when none.
int SesCatalogue();

// Fatal conditions. SesRaise(1) is the disk-error condition, 2 memory exhausted, any other kind
// the interrupt. The two private conditions end the process with status 255 and do not return.
void SesRaise(int kind);
inline constexpr int kSesDiskError = 1;

// Temporary files: only files that this run created and registered are ever removed, at the end
// of the run or by the fatal-signal handler.
void SesAddTempFile(const std::string& path);
// Output files: registered as the run creates them, removed like temporary files (a run
// that stops early or is ended by a signal leaves none of them), unless the run keeps them
// once they are whole.
void SesAddOutputFile(const std::string& path);
void SesKeepOutputFiles();
// Session-wide tables of the drivers are released by the function they register here.
void SesAddTableRelease(void (*release)());
// The temporary object base's name of an "EA" run, empty otherwise.
const std::string& SesTempBaseName();
// 0 when the file opens for reading, 1 when it does not.
int SesCheckFile(const char* path);
// The system's reason for an error number, in the catalogue's language (ISO 8859-1).
std::string SesSystemReason(int error);
// For tests of a killed run only: when NORVA_TEST_PAUSE names this point, the run stops itself
// there (SIGSTOP), its files as they stand, for the test to kill it.
void SesTestPause(const char* point);

// The parameter model.

// Every field left empty in the file holds this marker.
inline constexpr std::string_view kParAbsent = "_*_";
// Every integer of ParGeneral holds this until its item is read.
inline constexpr int kParUnset = INT_MIN;

struct ParTcar {
  int number = 0;
  float sizes[3] = {0, 0, 0};
  std::string name;
};

struct ParGeneral {
  int xyFactor = kParUnset;
  int zFactor = kParUnset;
  float mout = 1.0f;
  std::list<ParTcar> tcars;  // ascending number
  std::string oriSymb;
  std::string jeu = "IRV";
  std::string nomencl = "CNIG";
  std::string auteur, destina, info;
  int nbSeTopo = kParUnset;
  int dimCoord = kParUnset;
  std::string refType, refCode, unit;
  int altUse = kParUnset;
  int altType = kParUnset;
  std::string altCode, altUnit;
  int cMin[3] = {kParUnset, kParUnset, kParUnset};
  int cMax[3] = {kParUnset, kParUnset, kParUnset};
};

struct ParDonnee {
  std::string name, kind, first, second, tcar;
  int mark = 0;
};

struct ParCompo {
  std::string code, kind, designated;
  std::list<ParDonnee> data;  // name order; references until the TAVO check resolves them
  int mark = 0;
};

struct ParRela {
  std::string name, kind;
  // Member groups, the last one written in the file first.
  std::vector<std::vector<std::string>> groups;
  int mark = 0;
};

struct ParObjet {
  std::string name, code, text, kind;
  std::vector<std::string> attributes, qualities;  // name order
  int mark = 0;
};

struct ParAttri {
  std::string name, ident, text, category, format;
  std::string width, decimals, expWidth, unit, tcar;
  std::vector<std::string> codes, labels;  // pre-coded values, file order
  int mark = 0;
};

struct ParQuali {
  std::string name;
  std::string texts[4];
  std::vector<std::string> names;  // name order
  std::vector<std::string> kinds;  // "OBJ", "ATT", "ASS" or "REL" once the EDIGEO check ran
  int mark = 0;
};

struct ParMember {
  std::string name, number;
};

struct ParRelse {
  std::string name, ident, text, category, minimum, maximum;
  std::vector<ParMember> members;                  // file order
  std::vector<std::string> attributes, qualities;  // name order
  int mark = 0;
};

struct ParRelco {
  std::string name, kind, minimum, maximum;
  std::vector<ParMember> members;
  std::vector<std::string> attributes, qualities;
  int mark = 0;
};

// Keys of the EQUIV records are two names; their order is that of the two names written one
// after the other, and two keys are equal only when both names are.
struct ParEquivCoAttr {
  std::string dataName, attrName;
  ParDonnee* data = nullptr;
  std::string composed, sourceKind;
  ParAttri* sources[3] = {nullptr, nullptr, nullptr};
  ParAttri* attribute = nullptr;
  std::string targetKind, targetNumber;
  ParDonnee* targets[3] = {nullptr, nullptr, nullptr};
};

struct ParEquivCo {
  std::string compoCode, objetName;
  ParCompo* compo = nullptr;
  ParObjet* objet = nullptr;
  std::string kind;
  std::list<ParEquivCoAttr> attrs;
};

struct ParEquivRrPair {
  std::string dataName, attrName;
  ParDonnee* data = nullptr;
  ParAttri* attribute = nullptr;
};

struct ParEquivRr {
  std::string relaName, erelName;
  ParRela* rela = nullptr;
  ParCompo* compo = nullptr;
  std::string direction;
  ParRelse* relse = nullptr;
  ParRelco* relco = nullptr;
  std::list<ParEquivRrPair> pairs;
};

struct ParModel {
  ParGeneral general;
  std::list<ParCompo> compos;
  std::list<ParDonnee> donnees;
  std::list<ParRela> relas;
  std::list<ParObjet> objets;
  std::list<ParAttri> attris;
  std::list<ParQuali> qualis;
  std::list<ParRelse> relses;
  std::list<ParRelco> relcos;
  std::list<ParEquivCo> equivCos;
  std::list<ParEquivRr> equivRrs;
};

// The run's model; ParLoad starts it afresh.
ParModel& ParTheModel();

// Reads the parameter file at path: -1 when it does not open (nothing logged), else the
// result of ParParse: 0 accepted, 1 rejected, 2 parser stack overflow.
int ParLoad(const char* path);

bool ParIsAbsent(std::string_view text);

// -1, 0 or 1: byte order of unsigned characters.
int ParCompareNames(std::string_view a, std::string_view b);

ParCompo* ParFindCompo(std::string_view name, std::list<ParCompo>& list);
ParObjet* ParFindObjet(std::string_view name, std::list<ParObjet>& list);
ParAttri* ParFindAttri(std::string_view name, std::list<ParAttri>& list);
ParTcar* ParFindTcar(std::string_view number, std::list<ParTcar>& list);

// Binary search of a name-ordered array; null when absent.
const std::string* ParBsearchName(std::string_view name, std::span<const std::string> names);

// Decimal value of a field; the absent marker is 0.
long ParToInt(std::string_view text);

// Shared services: the one process-wide string-keyed table of pointers (the drivers' identifier
// tables), which keeps its own copies of the keys and never frees the caller's pointers, the
// current date and time as digits, and ISO 646-FRANCE to Latin-1 conversion. Not reentrant: the
// table and its entry record are process-wide.

struct UtTableEntry {
  const char* key;
  void* data;
};

inline constexpr int kUtFind = 0;
inline constexpr int kUtEnter = 1;

// 1 when the table was created (block size: entries allocated at a time), 0 when out of memory.
int UtTableCreate(int blockSize);
// FIND: the key's entry when its pointer is not null. ENTER: stores data under the key, replacing
// an earlier pointer. Null for any other action, without a table, or when memory runs out.
// The returned record is overwritten by the next search.
UtTableEntry* UtTableSearch(const char* key, void* data, int action);
void UtTableDestroy();

std::string UtTimeNow();  // hhmmss, local time
std::string UtDateNow();  // ddmmyyyy, local date

// Converts 7-bit ISO 646-FRANCE text to Latin-1; characters that have no place (controls, DEL,
// bytes above 127) become "_", and the result is then -1, else 0.
int UtIso646ToLatin1(std::string_view source, std::string& destination);
