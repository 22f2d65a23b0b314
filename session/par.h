// Translation parameter file: the model that ParLoad builds from "%s.par" and its look-ups.
// ParLoad reads the file once per run, logs every problem of it as a catalogue message and
// returns 0 only when all four sections were read and passed their checks; afterwards the
// model is read-only. Look-ups never fail: a missing entry is a null pointer (or -1).
// Nothing here writes an EDIGeO or FED file.
#pragma once

#include <climits>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
ParDonnee* ParFindDonnee(std::string_view name, std::list<ParDonnee>& list);
ParRela* ParFindRela(std::string_view name, std::list<ParRela>& list);
ParObjet* ParFindObjet(std::string_view name, std::list<ParObjet>& list);
ParAttri* ParFindAttri(std::string_view name, std::list<ParAttri>& list);
ParQuali* ParFindQuali(std::string_view name, std::list<ParQuali>& list);
ParRelse* ParFindRelse(std::string_view name, std::list<ParRelse>& list);
ParRelco* ParFindRelco(std::string_view name, std::list<ParRelco>& list);
ParEquivCo* ParFindEquivCo(std::string_view code, std::string_view objet,
                           std::list<ParEquivCo>& list);
ParTcar* ParFindTcar(std::string_view number, std::list<ParTcar>& list);

// Binary search of a name-ordered array; null when absent.
const std::string* ParBsearchName(std::string_view name, std::span<const std::string> names);
// Index of the first equal entry of an unordered array, -1 when none.
int ParNameIndex(std::string_view name, std::span<const std::string> names);

ParObjet* ParEquivCoFindObject(std::string_view name, std::list<ParEquivCo>& list);
ParRelse* ParEquivRrFindRelse(std::string_view name, std::list<ParEquivRr>& list);
ParRelco* ParEquivRrFindRelco(std::string_view name, std::list<ParEquivRr>& list);
ParAttri* ParEquivFindAttribute(std::string_view name, std::list<ParEquivCo>& cos,
                                std::list<ParEquivRr>& rrs);

// 0 when every name is in the list, else 1000 + the 1-based position of the first missing one.
int ParAllCompoExist(std::span<const std::string> names, std::list<ParCompo>& list);
int ParAllObjetExist(std::span<const std::string> names, std::list<ParObjet>& list);
int ParAllAttriExist(std::span<const std::string> names, std::list<ParAttri>& list);
int ParAllQualiExist(std::span<const std::string> names, std::list<ParQuali>& list);

// Fills kinds with "OBJ", "ATT", "ASS" or "REL"; 0, or 1000 + the 0-based position of the
// first name found in none of the lists.
int ParClassifyQualiNames(std::span<const std::string> names, std::vector<std::string>& kinds,
                          ParModel& model);
