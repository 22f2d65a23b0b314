// Shared state of the EDIGeO to FED direction: what the reading stages take from the THF, GEN,
// DIC and SCD files (the lot's files, the VEC file list, the dictionary and schema reference
// tables, the text placement tables and the special keys) and the work base's classes and link
// kinds. The reading stages fill it, the split and output stages only read it, and the session
// releases it at the end of the run. Look-ups never fail: a missing entry is a null pointer.
// Nothing here reads or writes a file.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

// Name prefix of a work base object referenced before its definition.
inline constexpr std::string_view kEaTmpPrefix = "_TMP;";

// Object classes of the work base.
enum EaWorkClass : int {
  EaClassFace = 1,         // second and further members of "LPO" and "RPO" links
  EaClassArc = 2,          // first member of "LPO" and "RPO" links
  EaClassPlaceholder = 3,  // named kEaTmpPrefix + reference
  EaClassObject = 4,       // defined by an "IDB" or "IDR" link
  EaClassComplex = 5,      // defined by an "ICO" link
  EaClassText = 6,         // text placements
  EaClassPrimitive = 7,    // nodes, arcs and faces named by "IDB" and "IDR" links
  EaClassSchema = 8,       // one per SCD key that a VEC object points to (EaSchemaOf)
};

// Relation kinds of the work base (relations are symmetric).
enum EaLinkKind : int {
  EaLinkRightFace = 1,    // face - arc, from an "RPO" link
  EaLinkLeftFace = 2,     // face - arc, from an "LPO" link
  EaLinkComposition = 3,  // complex object - member, from an "ICO" link
  EaLinkText = 4,         // object - text placement, from an "IWW" relation
  EaLinkPrimitive = 5,    // object - node or face primitive
  EaLinkArcForward = 6,   // object - arc traversed in the sense "P"
  EaLinkArcBackward = 7,  // object - arc traversed in any other sense
};

// The lot's description subsets, in the order of EaState::lotFiles.
enum EaSubset : int {
  EaSubsetGen,
  EaSubsetGeo,
  EaSubsetQal,
  EaSubsetDic,
  EaSubsetScd,
  kEaSubsetCount
};

// A subset of the lot: its reference ("%s;%s": GTL identifier, subset identifier) and its file
// name ("%s%s.%s": lot, subset name, extension); both empty when the THF does not name it.
struct EaLotFile {
  std::string reference;
  std::string fileName;
};

// One entry of the VecFileList.
struct EaVecFile {
  std::string reference;  // "%s;%s": GTL identifier, subset identifier
  std::string fileName;   // lot, subset name, ".VEC"
  int structureCode = 0;  // 0 until the GEN file gives it
};

// One entry of EaDicTable, keyed by "%s;%s;%s" (DIC reference, "DID"/"DIA"/"DIR", identifier).
struct EaDicEntry {
  std::string key;
  std::string code;   // the block's first field
  char category = 0;  // DIA and DIR: first character of the fourth field
  char format = 0;    // DIA: first character of the fifth field (format letter)
  std::string unit;   // DIA: the sixth field
};

// EaPrecodedValues: the (code, label) pairs of one DIA entry; labels are in Latin-1 when the
// dictionary wrote them in 646-FRANCE.
struct EaPrecoded {
  std::string diaKey;
  std::vector<std::pair<std::string, std::string>> values;
};

// One entry of EaScdTable, keyed by "%s;%s;%s" (SCD reference, "OBJ"/"ATT"/"ASS"/"REL",
// identifier). A bare key (a member added for the split) has every other field empty.
struct EaScdEntry {
  std::string key;
  std::string dicKey;  // OBJ, ATT, ASS: the key of the dictionary definition
  std::string
      modelId;  // OBJ: ParObjet code; ATT: ParAttri ident; ASS: ParRelse ident; REL: identifier
  std::string kind;  // OBJ: "ARE", "CPX", "LIN" or "PCT"; REL: kind code ("ICO", "IDB", ...)
};

// One entry of EaTextLinkTable: a member of an "IWW" relation that is a model object (no
// positions), or the relation itself with the positions (from 1) of its text placement members
// (none kept when the key and its "#%ld" positions would reach 255 characters).
struct EaTextLink {
  std::string key;
  std::vector<long> positions;
};

// Keys of the special dictionary items, empty until found. After the SCD's first pass, atr, di3
// and di4 hold the SCD key of the ATT block that points to the DIA definition.
struct EaSpecialKeys {
  std::string textObject;  // DID "Z_1_2_2"
  std::string atr;         // DIA "ATR": the attribute that a text placement shows
  std::string di3, di4;    // DIA "DI3", "DI4": the two components of its direction
  std::string iww;         // DIR "IWW": object - text placement relation
  std::string oriSymb;     // SCD key of the ATT named by the ORI_SYMB value
};

struct EaState {
  std::string exchangeDate = "00000000";  // "TDA" of the THF's GTS block, yyyymmdd
  EaLotFile lotFiles[kEaSubsetCount];
  std::vector<EaVecFile> vecFiles;       // VecFileList
  std::vector<EaDicEntry> dic;           // EaDicTable, key order once the DIC was read
  std::vector<EaPrecoded> precoded;      // EaPrecodedValues, ascending diaKey once read
  std::vector<EaScdEntry> scd;           // EaScdTable, key order
  std::vector<std::string> textObjects;  // EaTextObjectTable, sorted
  std::vector<EaTextLink> textLinks;     // EaTextLinkTable, key order
  EaSpecialKeys keys;
  // What the run left out and reported: the run then ends as a failure, with all else written.
  int omittedObjects = 0;    // objects that FED cannot carry
  int omittedRelations = 0;  // relations naming an object that was not written, or an arc
                             // missing from the lot
  int foreignBlocks = 0;     // blocks of the VEC files that name another lot
  int omittedValues = 0;     // attribute values the lot's SCD does not allow their object
  int repeatedBlocks = 0;  // VEC blocks left out for sharing an identifier with blocks unlike them
  // What the lot's SCD allows: each attribute's length (CAN) by key, and each object type's
  // attributes (AAP) by key.
  std::unordered_map<std::string, long> scdAttLengths;
  std::unordered_map<std::string, std::set<std::string>> scdObjectAttributes;
  // Values, with their labels, of attributes the parameter file does not map for the object's
  // type: left out with a notice per object type and attribute, the run going on.
  std::map<std::pair<std::string, std::string>, int> unmappedValues;
  // Every object type of the lot's SCD, by key, and the objects whose type is none of them or
  // whose block repeats an identifier with unlike blocks: those are reported once, by the split,
  // and left out.
  std::set<std::string> scdObjectTypes;
  std::set<std::string> objectsOfNoType;
  // The SCD keys of the links between an arc and its nodes ("IND", "FND"): not translated, but
  // an arc they name that the lot does not define is reported.
  std::set<std::string> nodeLinkKeys;
};

// The run's state. The first call registers its release with the session.
EaState& EaTheState();
// Empties every table and restores the initial exchange date.
void EaReleaseState();

// Binary searches of the sorted tables (byte order, as ParCompareNames).
const EaDicEntry* EaDicFind(std::string_view key);
const EaScdEntry* EaScdFind(std::string_view key);
bool EaTextObjectFind(std::string_view key);
const EaTextLink* EaTextLinkFind(std::string_view key);
// The label of code among the pre-coded values of the DIA entry diaKey, null when none.
const std::string* EaPrecodedLabel(std::string_view diaKey, std::string_view code);

// The n-th (from 1) ";"-separated field of a reference or key, empty when it has fewer.
std::string_view EaKeyField(std::string_view key, int n);
