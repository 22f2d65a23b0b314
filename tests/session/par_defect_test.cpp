// The minimal parameter file with one defect: each gives exactly its messages, in order, read
// back through the catalogue. Line numbers are those of minimal.par, whose lines the edits
// replace one for one (several items may share a line).
#include <gtest/gtest.h>

#include "tests/session/par_run.h"

namespace {
namespace par_defect_test {

using partest::Message;

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

struct Case {
  const char* name;
  Edits edits;
  const char* directions;  // "AE", "EA" or "" for both
  std::vector<Message> errors;
  int result;
};

const Message kFp2{"FP", 2, {}};
const Message kFp4{"FP", 4, {}};
const Message kFp6{"FP", 6, {}};
const Message kFp8{"FP", 8, {}};
const Message kFp10{"FP", 10, {}};

// Lines of minimal.par that the edits change.
const std::string kDimLine = "DIMCOORD : 2 ;";
const std::string kLastGeneralLine = "C_MAX : 1000, 1000, ;";
const std::string kTcarLine = "TCAR : 1, 10, 12, 14, \"Normal\" ;";
const std::string kDonneeLine = "DONNEE : NOM, GRP, 5, 1 ;";
const std::string kCompoLine = "COMPO : ROUTE, EDL, NOM, { NOM } ;";
const std::string kAttriLine = "ATTRI : NOM_ATT, IDENT, \"Nom\", G, A, 20, , , , , ;";
const std::string kObjetLine = "OBJET : TRONCON, A_1_2_3, \"Troncon\", LIN, { NOM_ATT }, ;";
const std::string kEquivLine =
    "EQUIV_CO : ROUTE, TRONCON, , { NOM, TAG, , , , NOM_ATT, TGP, , , , } ;";
const std::string kRelse = "RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 2 }, , ;";

Edits Twice(const std::string& line) { return {{line, line + " " + line}}; }
Edits Add(const std::string& line, const std::string& more) { return {{line, line + " " + more}}; }
Edits Remove(const std::string& line) { return {{line, "* removed"}}; }

std::vector<Case> GeneralCases() {
  std::vector<Case> cases;
  struct Repeat {
    std::string item;  // added to the section's last line, once more when the file has it
    bool inFile;
    int number;
  };
  // clang-format off
  const Repeat repeats[] = {
      {"ORI_SYMB : NOM_ATT ;", false, 200}, {"FMULT : 100, ;", true, 205},
      {"MOUT : 1 ;", false, 210},           {"JEU : \"IRV\" ;", false, 220},
      {"NOMENCL : \"CNIG\" ;", false, 225}, {"AUTEUR : \"A\" ;", true, 230},
      {"DESTINA : \"D\" ;", true, 235},     {"INFO : \"I\" ;", false, 240},
      {"NB_SE_TOPO : 1 ;", true, 245},      {"DIMCOORD : 2 ;", true, 250},
      {"SYSCOORD : MAP, \"LAMB1\", \"m\", 2, , , ;", true, 255},
      {"C_MIN : 0, 0, ;", true, 260},       {"C_MAX : 9, 9, ;", true, 265},
  };
  // clang-format on
  for (const Repeat& r : repeats) {
    cases.push_back({"repeat",
                     Add(kLastGeneralLine, r.inFile ? r.item : r.item + " " + r.item),
                     "",
                     {{"ER", r.number, {"12"}}, kFp4, kFp2},
                     1});
  }
  cases.push_back({"no FMULT", Remove("FMULT : 100, ;"), "", {{"ER", 207, {}}, kFp4, kFp2}, 1});
  cases.push_back({"no DIMCOORD", Remove(kDimLine), "", {{"ER", 252, {}}, kFp4, kFp2}, 1});
  cases.push_back({"TCAR twice", Twice(kTcarLine), "", {{"ER", 215, {"6", "1"}}, kFp4, kFp2}, 1});
  cases.push_back({"TCAR number",
                   Add(kTcarLine, "TCAR : 16, 1, 1, 1, \"X\" ;"),
                   "",
                   {{"ER", 216, {"6", "16"}}, kFp4, kFp2},
                   1});
  cases.push_back({"TCAR size",
                   Add(kTcarLine, "TCAR : 2, 0, 5, 70000, \"X\" ;"),
                   "",
                   {{"ER", 217, {"6", "2", "0", "5", "70000"}}, kFp4, kFp2},
                   1});
  cases.push_back({"FMULT factor",
                   {{"FMULT : 100, ;", "FMULT : 7, ;"}},
                   "",
                   {{"ER", 206, {"7", "0"}}, kFp4, kFp2},
                   1});
  cases.push_back(
      {"MOUT 0", Add(kDimLine, "MOUT : 0 ;"), "", {{"ER", 211, {"0.000000"}}, kFp4, kFp2}, 1});
  cases.push_back(
      {"JEU", Add(kDimLine, "JEU : \"8859-2\" ;"), "", {{"ER", 221, {"8859-2"}}, kFp4, kFp2}, 1});
  cases.push_back(
      {"NOMENCL warns only", Add(kDimLine, "NOMENCL : \"X\" ;"), "", {{"ER", 226, {"CNIG"}}}, 0});
  cases.push_back(
      {"no AUTEUR", Remove("AUTEUR : \"Norva\" ;"), "AE", {{"ER", 231, {}}, kFp4, kFp2}, 1});
  cases.push_back({"no AUTEUR", Remove("AUTEUR : \"Norva\" ;"), "EA", {}, 0});
  cases.push_back(
      {"no DESTINA", Remove("DESTINA : \"Essais\" ;"), "AE", {{"ER", 236, {}}, kFp4, kFp2}, 1});
  cases.push_back({"NB_SE_TOPO negative",
                   {{"NB_SE_TOPO : 1 ;", "NB_SE_TOPO : -1 ;"}},
                   "AE",
                   {{"ER", 246, {"-1"}}, kFp4, kFp2},
                   1});
  cases.push_back(
      {"no NB_SE_TOPO", Remove("NB_SE_TOPO : 1 ;"), "AE", {{"ER", 247, {}}, kFp4, kFp2}, 1});
  // The reference system and the extent are checked after DIMCOORD and override it.
  cases.push_back(
      {"DIMCOORD 4", {{kDimLine, "DIMCOORD : 4 ;"}}, "EA", {{"ER", 251, {"4"}}, kFp4, kFp2}, 1});
  cases.push_back(
      {"DIMCOORD 4", {{kDimLine, "DIMCOORD : 4 ;"}}, "AE", {{"ER", 256, {}}, kFp4, kFp2}, 1});
  // A refused SYSCOORD says what of it was refused, and its value.
  cases.push_back({"SYSCOORD CAR in 2D",
                   {{"SYSCOORD : MAP, \"LAMB1\"", "SYSCOORD : CAR, \"WGS84\", \"m\", 2, , , ;"}},
                   "AE",
                   {{"ER", 370, {"syst\350me de r\351f\351rence", "CAR, WGS84"}}, kFp4, kFp2},
                   1});
  cases.push_back({"SYSCOORD unknown system",
                   {{"SYSCOORD : MAP, \"LAMB1\"", "SYSCOORD : MAP, \"LAMB94\", \"m\", 2, , , ;"}},
                   "AE",
                   {{"ER", 370, {"syst\350me de r\351f\351rence", "MAP, LAMB94"}}, kFp4, kFp2},
                   1});
  cases.push_back(
      {"SYSCOORD unit",
       {{"SYSCOORD : MAP, \"LAMB1\"", "SYSCOORD : MAP, \"LAMB1\", \"pouce\", 2, , , ;"}},
       "AE",
       {{"ER", 370, {"unit\351", "pouce"}}, kFp4, kFp2},
       1});
  cases.push_back({"extent",
                   {{"C_MAX : 1000, 1000, ;", "C_MAX : 0, 1000, ;"}},
                   "AE",
                   {{"ER", 261, {}}, kFp4, kFp2},
                   1});
  cases.push_back({"no C_MIN", Remove("C_MIN : 0, 0, ;"), "AE", {{"ER", 262, {}}, kFp4, kFp2}, 1});
  return cases;
}

std::vector<Case> TavoCases() {
  const std::string other = "COMPO : AUTRE, EDS, , ";
  // clang-format off
  return {
      {"COMPO twice", Twice(kCompoLine), "", {{"ER", 3, {"16", "ROUTE"}}, kFp6, kFp2}, 1},
      {"data listed twice", Add(kCompoLine, other + "{ NOM, NOM } ;"), "",
       {{"ER", 4, {"16", "AUTRE", "NOM"}}, kFp6, kFp2}, 1},
      {"inline name listed", Add(kCompoLine, other + "{ NOM, DONNEE : NOM, GRP, 5, 1 } ;"), "",
       {{"ER", 5, {"16", "AUTRE", "NOM"}}, kFp6, kFp2}, 1},
      {"inline number", Add(kCompoLine, other + "{ DONNEE : D2, GRP, 64, 1 } ;"), "",
       {{"ER", 8, {"16", "AUTRE", "D2", "64"}}, kFp6, kFp2}, 1},
      {"inline TCAR", Add(kCompoLine, other + "{ DONNEE : D2, GRP, 1, 2, 9 } ;"), "",
       {{"ER", 9, {"16", "AUTRE", "D2", "9"}}, kFp6, kFp2}, 1},
      {"DONNEE twice", Twice(kDonneeLine), "", {{"ER", 10, {"15", "NOM"}}, kFp6, kFp2}, 1},
      {"DONNEE number", Add(kDonneeLine, "DONNEE : D2, GRL, 64, 1 ;"), "",
       {{"ER", 11, {"15", "D2", "64"}}, kFp6, kFp2}, 1},
      {"DONNEE TCAR", Add(kDonneeLine, "DONNEE : D2, GRL, 5, 3 ;"), "",
       {{"ER", 12, {"15", "D2", "3"}}, kFp6, kFp2}, 1},
      {"RELA twice", Add(kCompoLine, "RELA : R1, RLS, { ROUTE, ROUTE } ; RELA : R1, RLS, { ROUTE, ROUTE } ;"), "",
       {{"ER", 21, {"16", "R1"}}, kFp6, kFp2}, 1},
      {"RLS of three", Add(kCompoLine, "RELA : R1, RLS, { ROUTE, ROUTE } { ROUTE, ROUTE, ROUTE } ;"), "",
       {{"ER", 22, {"16", "R1", "2"}}, kFp6, kFp2}, 1},
      {"no COMPO", Remove(kCompoLine), "",
       {{"ER", 6, {}}, kFp6, {"ER", 91, {"23", "ROUTE", "TRONCON", "ROUTE"}}, kFp10, kFp2}, 1},
      {"undefined data", {{kCompoLine, "COMPO : ROUTE, EDL, NOM, { NOM, ZZZ } ;"}}, "",
       {{"ER", 1, {"ROUTE", "ZZZ"}}, kFp6, kFp2}, 1},
      {"designated data", {{kCompoLine, "COMPO : ROUTE, EDL, LARG, { NOM } ;"}}, "",
       {{"ER", 2, {"ROUTE", "LARG"}}, kFp6, kFp2}, 1},
      {"data kind", Add(kCompoLine, "COMPO : ENS, ENL, , { NOM } ;"), "",
       {{"ER", 7, {"ENS", "NOM"}}, kFp6, kFp2}, 1},
      {"member", Add(kCompoLine, "RELA : R1, RLS, { ROUTE, ZZZ } ;"), "",
       {{"ER", 20, {"R1", "ZZZ"}}, kFp6, kFp2}, 1},
      {"SDB of two EDL", Add(kCompoLine, "RELA : R1, SDB, { ROUTE, ROUTE } ;"), "",
       {{"ER", 23, {"R1"}}, kFp6, kFp2}, 1},
      {"HIE child twice",
       Add(kCompoLine, "COMPO : A1, EDS, , { NOM } ; COMPO : B1, EDS, , { NOM } ; "
                       "RELA : R1, HIE, { ROUTE, A1, B1 } { A1, B1 } ;"),
       "", {{"ER", 24, {"R1", "B1"}}, kFp6, kFp2}, 1},
      {"long name", Add(kDonneeLine, "DONNEE : LONGNOM12, GRP, 5, 1 ;"), "",
       {{"SX", 1, {"15", "LONGNOM12"}}, kFp6, kFp2}, 1},
  };
  // clang-format on
}

std::vector<Case> EdigeoCases() {
  const std::string a2 = "ATTRI : A2, IDENT, \"X\", G, ";
  const std::string rc1 = "RELCO : RC1, ICO, 1, 0, { TRONCON, 1 }, , ;";
  // clang-format off
  return {
      {"OBJET twice", Twice(kObjetLine), "", {{"ER", 32, {"20", "TRONCON"}}, kFp8, kFp2}, 1},
      {"ATTRI twice", Twice(kAttriLine), "", {{"ER", 40, {"19", "NOM_ATT"}}, kFp8, kFp2}, 1},
      {"width", Add(kAttriLine, a2 + "A, 0, , , , , ;"), "",
       {{"ER", 41, {"19", "A2", "0"}}, kFp8, kFp2}, 1},
      {"unit", Add(kAttriLine, a2 + "A, 5, , , \"m+2\", , ;"), "",
       {{"ER", 42, {"19", "A2", "m+2"}}, kFp8, kFp2}, 1},
      {"TCAR", Add(kAttriLine, a2 + "A, 5, , , , 9, ;"), "",
       {{"ER", 43, {"19", "A2", "9"}}, kFp8, kFp2}, 1},
      {"value list", Add(kAttriLine, a2 + "I, 5, , , , , { 1, \"Un\" } ;"), "",
       {{"ER", 44, {"19", "A2", "I"}}, kFp8, kFp2}, 1},
      {"decimals", Add(kAttriLine, a2 + "R, 5, 5, , , , ;"), "",
       {{"ER", 45, {"19", "A2", "5", "5", "_*_"}}, kFp8, kFp2}, 1},
      {"no decimals", Add(kAttriLine, a2 + "R, 5, , , , , ;"), "",
       {{"ER", 46, {"19", "A2"}}, kFp8, kFp2}, 1},
      {"no exponent", Add(kAttriLine, a2 + "E, 10, 3, , , , ;"), "",
       {{"ER", 47, {"19", "A2"}}, kFp8, kFp2}, 1},
      // A pre-coded label FED cannot hold could be neither written there nor found again.
      {"label with a comma", Add(kAttriLine, a2 + "A, 2, , , , , { 1, \"Un\", 2, \"Terrain, lac\" } ;"), "",
       {{"ER", 372, {"19", "A2", "Terrain, lac"}}, kFp8, kFp2}, 1},
      {"label outside the text class", Add(kAttriLine, a2 + "A, 2, , , , , { 1, \"n\272 1\" } ;"), "",
       {{"ER", 372, {"19", "A2", "n\272 1"}}, kFp8, kFp2}, 1},
      {"label over 72 bytes", Add(kAttriLine, a2 + "A, 2, , , , , { 1, \"" + std::string(73, 'a') + "\" } ;"), "",
       {{"ER", 372, {"19", "A2", std::string(73, 'a')}}, kFp8, kFp2}, 1},
      {"QUALI twice", Add(kObjetLine, "QUALI : Q1, \"a\", \"b\", \"c\", \"d\", { TRONCON } ; "
                                      "QUALI : Q1, \"a\", \"b\", \"c\", \"d\", { TRONCON } ;"),
       "", {{"ER", 51, {"20", "Q1"}}, kFp8, kFp2}, 1},
      {"RELSE twice", Add(kObjetLine, kRelse + " " + kRelse), "",
       {{"ER", 63, {"20", "RS1"}}, kFp8, kFp2}, 1},
      {"RELSE bounds", Add(kObjetLine, "RELSE : RS1, IDENT, , G, 2, 1, { TRONCON, 1, TRONCON, 1 }, , ;"),
       "", {{"ER", 64, {"20", "RS1", "2", "1"}}, kFp8, kFp2}, 1},
      {"RELSE numbers", Add(kObjetLine, "RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 1 }, , ;"),
       "", {{"ER", 66, {"20", "RS1"}}, kFp8, kFp2}, 1},
      {"RELCO twice", Add(kObjetLine, rc1 + " " + rc1), "",
       {{"ER", 73, {"20", "RC1"}}, kFp8, kFp2}, 1},
      {"RELCO bounds", Add(kObjetLine, "RELCO : RC1, ICO, 0, 0, { TRONCON, 1 }, , ;"), "",
       {{"ER", 75, {"20", "RC1", "0", "0"}}, kFp8, kFp2}, 1},
      {"RELCO numbers", Add(kObjetLine, "RELCO : RC1, ICO, 1, 2, { TRONCON, 1 }, , ;"), "",
       {{"ER", 76, {"20", "RC1"}}, kFp8, kFp2}, 1},
      {"no OBJET", Remove(kObjetLine), "",
       {{"ER", 33, {}}, kFp8, {"ER", 92, {"23", "ROUTE", "TRONCON", "TRONCON"}}, kFp10, kFp2}, 1},
      {"object attribute", {{kObjetLine, "OBJET : TRONCON, A_1_2_3, , LIN, { NOM_ATT, ZZZ }, ;"}},
       "", {{"ER", 30, {"TRONCON", "ZZZ"}}, kFp8, kFp2}, 1},
      {"object quality", {{kObjetLine, "OBJET : TRONCON, A_1_2_3, , LIN, { NOM_ATT }, { Q9 } ;"}},
       "", {{"ER", 31, {"TRONCON", "Q9"}}, kFp8, kFp2}, 1},
      {"complex without ICO", Add(kObjetLine, "OBJET : CPX1, A_1_2_4, , CPX, , ;"), "",
       {{"ER", 34, {"CPX1"}}, kFp8, kFp2}, 1},
      {"quality name", Add(kObjetLine, "QUALI : Q1, \"a\", \"b\", \"c\", \"d\", { TRONCON, ZZZ } ;"),
       "", {{"ER", 50, {"Q1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELSE named as RELCO",
       Add(kObjetLine, "RELSE : RC1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 2 }, , ; " + rc1),
       "", {{"ER", 65, {"RC1"}}, kFp8, kFp2}, 1},
      {"RELSE member", Add(kObjetLine, "RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, ZZZ, 2 }, , ;"),
       "", {{"ER", 60, {"RS1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELSE attribute",
       Add(kObjetLine, "RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 2 }, { ZZZ }, ;"),
       "", {{"ER", 61, {"RS1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELSE quality",
       Add(kObjetLine, "RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 2 }, , { ZZZ } ;"),
       "", {{"ER", 62, {"RS1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELCO composition", Add(kObjetLine, "RELCO : RC1, ICO, 1, 2, { TRONCON, 1, TRONCON, 2 }, , ;"),
       "", {{"ER", 74, {"RC1", "TRONCON"}}, kFp8, kFp2}, 1},
      {"RELCO member", Add(kObjetLine, "RELCO : RC1, ICO, 1, 0, { ZZZ, 1 }, , ;"), "",
       {{"ER", 70, {"RC1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELCO attribute", Add(kObjetLine, "RELCO : RC1, ICO, 1, 0, { TRONCON, 1 }, { ZZZ }, ;"), "",
       {{"ER", 71, {"RC1", "ZZZ"}}, kFp8, kFp2}, 1},
      {"RELCO quality", Add(kObjetLine, "RELCO : RC1, ICO, 1, 0, { TRONCON, 1 }, , { ZZZ } ;"), "",
       {{"ER", 72, {"RC1", "ZZZ"}}, kFp8, kFp2}, 1},
  };
  // clang-format on
}

std::string Corr(const std::string& data, const std::string& source, const std::string& attr,
                 const std::string& target) {
  return "{ " + data + ", " + source + ", " + attr + ", " + target + ", }";
}

std::vector<Case> EquivCoCases() {
  const std::string tag = "TAG, , ,";
  const std::string tgp = "TGP, , ,";
  auto co = [](const std::string& rest) { return Edits{{kEquivLine, "EQUIV_CO : " + rest}}; };
  auto plus = [](Edits e, const std::string& line, const std::string& more) {
    e.push_back({line, line + " " + more});
    return e;
  };
  return {
      {"component",
       co("ZZZ, TRONCON, , ;"),
       "",
       {{"ER", 91, {"23", "ZZZ", "TRONCON", "ZZZ"}}, kFp10, kFp2},
       1},
      {"object",
       co("ROUTE, ZZZ, , ;"),
       "",
       {{"ER", 92, {"23", "ROUTE", "ZZZ", "ZZZ"}}, kFp10, kFp2},
       1},
      {"neither",
       co("YYY, ZZZ, , ;"),
       "",
       {{"ER", 93, {"23", "YYY", "ZZZ", "YYY", "ZZZ"}}, kFp10, kFp2},
       1},
      {"kinds",
       plus(Add(kEquivLine, "EQUIV_CO : ZONE, TRONCON, , ;"), kCompoLine,
            "COMPO : ZONE, EDS, , { NOM } ;"),
       "",
       {{"ER", 98, {"23", "ZONE", "TRONCON"}}, kFp10, kFp2},
       1},
      {"EQUIV kind",
       plus(plus(Add(kEquivLine, "EQUIV_CO : SYMB, SYMBOLE, SEC, ;"), kCompoLine,
                 "COMPO : SYMB, SYM, , { NOM } ;"),
            kObjetLine, "OBJET : SYMBOLE, C_1_0_2, , PCT, , ;"),
       "EA",
       {{"ER", 103, {"23", "SYMB", "SYMBOLE", "SEC"}}, kFp10, kFp2},
       1},
      {"component twice",
       plus(Add(kEquivLine, "EQUIV_CO : ROUTE, TR2, , ;"), kObjetLine,
            "OBJET : TR2, A_1_2_4, , LIN, , ;"),
       "",
       {{"ER", 104, {"23", "ROUTE", "TR2", "TR2"}}, kFp10, kFp2},
       1},
      {"object twice",
       plus(Add(kEquivLine, "EQUIV_CO : ROUTE2, TRONCON, , ;"), kCompoLine,
            "COMPO : ROUTE2, EDL, , { NOM } ;"),
       "",
       {{"ER", 105, {"23", "ROUTE2", "TRONCON", "TRONCON"}}, kFp10, kFp2},
       1},
      {"orientation on a line",
       plus(co("ROUTE, TRONCON, , ;"), kDimLine, "ORI_SYMB : NOM_ATT ;"),
       "",
       {{"ER", 201, {"23", "ROUTE", "TRONCON", "TRONCON"}}, kFp10, kFp2},
       1},
      {"orientation without SYM",
       plus(plus(plus(Add(kEquivLine, "EQUIV_CO : ENS, PT, , ;"), kDimLine, "ORI_SYMB : NOM_ATT ;"),
                 kCompoLine, "COMPO : ENS, ENL, , ;"),
            kObjetLine, "OBJET : PT, C_1_0_2, , PCT, { NOM_ATT }, ;"),
       "",
       {{"ER", 202, {"23", "ENS", "PT", "PT"}}, kFp10, kFp2},
       1},
      {"data name",
       co("ROUTE, TRONCON, , " + Corr("ZZZ", tag, "NOM_ATT", tgp) + " ;"),
       "",
       {{"ER", 94, {"23", "ROUTE", "TRONCON", "ZZZ"}}, kFp10, kFp2},
       1},
      {"attribute name",
       co("ROUTE, TRONCON, , " + Corr("NOM", tag, "ZZZ", tgp) + " ;"),
       "",
       {{"ER", 95, {"23", "ROUTE", "TRONCON", "ZZZ"}}, kFp10, kFp2},
       1},
      {"both names",
       co("ROUTE, TRONCON, , " + Corr("YYY", tag, "ZZZ", tgp) + " ;"),
       "",
       {{"ER", 96, {"23", "ROUTE", "TRONCON", "YYY", "ZZZ"}}, kFp10, kFp2},
       1},
      {"target kind",
       co("ROUTE, TRONCON, , " + Corr("NOM", tag, "NOM_ATT", "TNG, , ,") + " ;"),
       "EA",
       {{"ER", 99, {"23", "ROUTE", "TRONCON", "NOM", "NOM_ATT"}}, kFp10, kFp2},
       1},
      {"TNG data not NGR",
       co("ROUTE, TRONCON, , " + Corr("NOM", tag, "NOM_ATT", "TNG, NOM, ,") + " ;"),
       "",
       {{"ER", 106, {"23", "ROUTE", "TRONCON", "NOM"}}, kFp10, kFp2},
       1},
      {"EDIGeO name twice",
       co("ROUTE, TRONCON, , " + Corr("NOM", "TAS, NOM_ATT, ,", "NOM_ATT", tgp) + " ;"),
       "",
       {{"ER", 107, {"23", "ROUTE", "TRONCON", "NOM_ATT"}}, kFp10, kFp2},
       1},
      {"data name twice",
       [&] {
         Edits e = plus(co("ROUTE, TRONCON, , " + Corr("NOM", tag, "NOM_ATT", tgp) +
                           Corr("NOM", tag, "A2", tgp) + " ;"),
                        kAttriLine, "ATTRI : A2, IDENT, \"X\", G, A, 5, , , , , ;");
         e.push_back({kObjetLine, "OBJET : TRONCON, A_1_2_3, , LIN, { NOM_ATT, A2 }, ;"});
         return e;
       }(),
       "",
       {{"ER", 108, {"23", "ROUTE", "TRONCON", "NOM"}}, kFp10, kFp2},
       1},
      {"no EQUIV_CO", Remove(kEquivLine), "", {{"ER", 100, {}}, kFp10, kFp2}, 1},
  };
}

// A model with relations for the EQUIV_RR cases.
Edits RelationModel(const std::string& equivLine) {
  return {
      {kDonneeLine, kDonneeLine + " DONNEE : CODE_R, NGR, , ;"},
      {kCompoLine, kCompoLine +
                       " COMPO : ENS, ENL, , { CODE_R } ; COMPO : BIS, EDL, , { NOM } ; "
                       "RELA : R1, RLS, { ROUTE, ROUTE } ; RELA : R2, RHM, { ROUTE, ROUTE } ; "
                       "RELA : R3, RLS, { ROUTE, BIS } ;"},
      {kAttriLine, kAttriLine + " ATTRI : A2, IDENT, \"X\", G, A, 5, , , , , ;"},
      {kObjetLine, kObjetLine +
                       " RELSE : RS1, IDENT, , G, 1, 2, { TRONCON, 1, TRONCON, 2 }, "
                       "{ NOM_ATT, A2 }, ; " +
                       kRelse.substr(0, 8) + "RS2" + kRelse.substr(11) +
                       " RELCO : RC1, ICO, 1, 0, { TRONCON, 1 }, , ;"},
      {kEquivLine, kEquivLine + " " + equivLine},
  };
}

std::vector<Case> EquivRrCases() {
  auto rr = [](const std::string& rest) { return RelationModel("EQUIV_RR : " + rest); };
  const std::string r1 = "EQUIV_RR : R1, , , RS1, ; ";
  Edits notNgr = RelationModel("EQUIV_RR : R1, ENS2, , RS1, { NOM, NOM_ATT } ;");
  notNgr[1].second += " COMPO : ENS2, ENL, , { NOM } ;";
  // clang-format off
  return {
      {"relations accepted", rr("R1, , DIR, RS1, ; EQUIV_RR : R2, ENS, , RS2, ;"), "", {}, 0},
      {"relation", rr("ZZZ, , , RS1, ;"), "", {{"ER", 111, {"23", "ZZZ", "RS1"}}, kFp10, kFp2}, 1},
      {"EDIGeO relation", rr("R1, , , ZZZ, ;"), "",
       {{"ER", 112, {"23", "R1", "ZZZ", "ZZZ"}}, kFp10, kFp2}, 1},
      {"neither relation", rr("YYY, , , ZZZ, ;"), "",
       {{"ER", 113, {"23", "YYY", "ZZZ", "YYY", "ZZZ"}}, kFp10, kFp2}, 1},
      {"relation kinds", rr("R1, , , RC1, ;"), "AE",
       {{"ER", 114, {"23", "R1", "RC1"}}, kFp10, kFp2}, 1},
      {"RLS to ICO", rr("R1, , , RC1, ;"), "EA", {}, 0},
      {"component", rr("R1, ZZZ, , RS1, ;"), "",
       {{"ER", 115, {"23", "R1", "RS1", "ZZZ"}}, kFp10, kFp2}, 1},
      {"component not ENL", rr("R1, ROUTE, , RS1, ;"), "",
       {{"ER", 127, {"23", "R1", "RS1", "ROUTE"}}, kFp10, kFp2}, 1},
      {"pairs without component", rr("R1, , , RS1, { CODE_R, NOM_ATT } ;"), "",
       {{"ER", 120, {"23", "R1", "RS1"}}, kFp10, kFp2}, 1},
      {"relation twice", RelationModel(r1 + "EQUIV_RR : R1, , , RS2, ;"), "",
       {{"ER", 122, {"23", "R1", "RS2"}}, kFp10, kFp2}, 1},
      {"EDIGeO relation twice", RelationModel(r1 + "EQUIV_RR : R2, , , RS1, ;"), "",
       {{"ER", 123, {"23", "R2", "RS1", "RS1"}}, kFp10, kFp2}, 1},
      {"pair data", rr("R1, ENS, , RS1, { ZZZ, NOM_ATT } ;"), "",
       {{"ER", 116, {"23", "R1", "RS1", "ZZZ"}}, kFp10, kFp2}, 1},
      {"pair attribute", rr("R1, ENS, , RS1, { CODE_R, ZZZ } ;"), "",
       {{"ER", 117, {"23", "R1", "RS1", "ZZZ", "RS1"}}, kFp10, kFp2}, 1},
      {"pair names", rr("R1, ENS, , RS1, { YYY, ZZZ } ;"), "",
       {{"ER", 118, {"23", "R1", "RS1", "YYY", "ZZZ"}}, kFp10, kFp2}, 1},
      {"pair data not NGR", notNgr, "",
       {{"ER", 7, {"ENS2", "NOM"}}, kFp6, {"ER", 124, {"23", "R1", "RS1", "NOM"}}, kFp10, kFp2},
       1},
      {"pair attribute twice", rr("R1, ENS, , RS1, { CODE_R, NOM_ATT } { CODE_R, NOM_ATT } ;"), "",
       {{"ER", 125, {"23", "R1", "RS1", "NOM_ATT"}}, kFp10, kFp2}, 1},
      {"pair data twice", rr("R1, ENS, , RS1, { CODE_R, NOM_ATT } { CODE_R, A2 } ;"), "",
       {{"ER", 126, {"23", "R1", "RS1", "CODE_R"}}, kFp10, kFp2}, 1},
      {"members not mapped", rr("R3, , , RS1, ;"), "",
       {{"ER", 121, {"R3", "RS1"}}, kFp10, kFp2}, 1},
  };
  // clang-format on
}

// The parser's reasons: a word no value rule takes, or a token the grammar does not expect there.
const std::string kNotAValue =
    "ni nombre (9 chiffres, 6.3 au plus), ni nom, ni code, ni texte bien s\xE9par\xE9";
const std::string kUnexpected = "mot ou valeur inattendu \xE0 cette place";

std::vector<Case> SyntaxCases() {
  std::string longText(300, 'x');
  // clang-format off
  return {
      // The bad item is skipped to its ";" and the next item is still read.
      {"bad value then good item", Add(kDimLine, "MOUT : .5 ; DIMCOORD : 3 ;"), "",
       {{"SX", 2, {"5", ".5", kNotAValue}}, {"ER", 250, {"5"}}, kFp4, kFp2}, 1},
      {"value cut", Add(kDimLine, "MOUT : 0.0001 ;"), "",
       {{"SX", 2, {"5", "0.0001", kNotAValue}}, kFp4, kFp2}, 1},
      {"ten digits", {{"NB_SE_TOPO : 1 ;", "NB_SE_TOPO : 1234567890 ;"}}, "",
       {{"SX", 2, {"9", "1234567890", kNotAValue}}, kFp4, kFp2}, 1},
      {"name of 33", Add(kObjetLine, "OBJET : " + std::string(33, 'T') + ", A_1_2_5, , LIN, , ;"),
       "", {{"SX", 2, {"20", std::string(33, 'T'), kNotAValue}}, kFp8, kFp2}, 1},
      {"text too long", Add(kDimLine, "INFO : \"" + longText + "\" ;"), "",
       {{"SX", 2, {"5", ("\"" + longText).substr(0, 80), kNotAValue}}, kFp4, kFp2}, 1},
      {"TCAR name too long", Add(kTcarLine, "TCAR : 2, 1, 1, 1, \"ABCDEFGHIJKL\" ;"), "",
       {{"SX", 2, {"6", "ABCDEFGHIJKL", "nom de plus de 11 caract\xE8res"}}, kFp4, kFp2}, 1},
      {"comma makes ARE a kind", Add(kDimLine, "ORI_SYMB : ARE, ;"), "",
       {{"SX", 2, {"5", ",", kUnexpected}}, kFp4, kFp2}, 1},
      {"GRC then comma", Add(kDonneeLine, "DONNEE : D1, GRC, 5, 6 ;"), "",
       {{"SX", 2, {"15", "GRC", kUnexpected}}, kFp6, kFp2}, 1},
      {"lower-case keyword", Add(kDimLine, "info : \"x\" ;"), "",
       {{"SX", 2, {"5", "\"x\"", kUnexpected}}, kFp4, kFp2}, 1},
      // A name needs a separator after it: the first of two names is not silently dropped.
      {"names without a comma", Add(kCompoLine, "COMPO : AUTRE, EDS, , { XX NOM } ;"), "",
       {{"SX", 2, {"16", "XX", kNotAValue}}, kFp6, kFp2}, 1},
      // Only a star at the start of a line opens a comment line.
      {"star after blanks", Add(kDimLine, "  * DIMCOORD : 3 ;"), "",
       {{"ER", 250, {"5"}}, kFp4, kFp2}, 1},
      {"NUL in a text", Add(kDimLine, std::string("INFO : \"a") + '\0' + "b\" ;"), "",
       {{"SX", 2, {"5", "\"", kNotAValue}}, kFp4, kFp2}, 1},
      {"stray text between items", Add(kDimLine, "stray words"), "", {}, 0},
      {"two comments hide an item", Add(kDimLine, "/* a */ DIMCOORD : 3 ; /* b */"), "", {}, 0},
      {"star line", Add(kDimLine, "\n* DIMCOORD : 3 ;"), "", {}, 0},
  };
  // clang-format on
}

void Check(const Case& c) {
  std::string text = partest::Fixture("minimal.par");
  for (const auto& [from, to] : c.edits) text = partest::ChangeLine(text, from, to);
  for (const char* direction : {"AE", "EA"}) {
    if (*c.directions && std::string(c.directions) != direction) continue;
    SCOPED_TRACE(std::string(c.name) + " " + direction);
    partest::Run run = partest::Load(text, direction);
    EXPECT_EQ(run.result, c.result) << "status " << run.status;
    EXPECT_EQ(run.errors, partest::Format(c.errors));
    EXPECT_EQ(run.results, partest::Format({{"FP", c.result == 0 ? 1 : 2, {}}}));
  }
}

// Items longer than a thousand values: the value at fault is still the one named.
TEST(ParDefects, ValuesPastTheThousandthAreNamed) {
  std::string names = "NOM";
  for (int i = 1; i <= 1100; ++i) names += ", X" + std::to_string(i);
  std::string groups;
  for (int i = 1; i <= 1100; ++i) groups += "{ ROUTE, ROUTE } ";
  const Case cases[] = {
      {"data listed twice",
       Add(kCompoLine, "COMPO : AUTRE, EDS, , { " + names + ", NOM } ;"),
       "",
       {{"ER", 4, {"16", "AUTRE", "NOM"}}, kFp6, kFp2},
       1},
      {"RLS of three",
       Add(kCompoLine, "RELA : R1, RLS, " + groups + "{ ROUTE, ROUTE, ROUTE } ;"),
       "",
       {{"ER", 22, {"16", "R1", "1101"}}, kFp6, kFp2},
       1},
  };
  for (const Case& c : cases) Check(c);
}
TEST(ParDefects, GeneralSection) {
  for (const Case& c : GeneralCases()) Check(c);
}
TEST(ParDefects, TavoSection) {
  for (const Case& c : TavoCases()) Check(c);
}
TEST(ParDefects, EdigeoSection) {
  for (const Case& c : EdigeoCases()) Check(c);
}
TEST(ParDefects, EquivCorrespondences) {
  for (const Case& c : EquivCoCases()) Check(c);
}
TEST(ParDefects, EquivRelations) {
  for (const Case& c : EquivRrCases()) Check(c);
}
TEST(ParDefects, Syntax) {
  for (const Case& c : SyntaxCases()) Check(c);
}

}  // namespace

}  // namespace par_defect_test
}  // namespace
