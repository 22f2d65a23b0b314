// Builders' own checks and the cross checks, item by item, and the check of the general values
// against their tables.
#include <gtest/gtest.h>

#include <array>

#include "session/parbuild.h"
#include "session/parcheck.h"
#include "tests/session/par_run.h"

namespace {
namespace par_check_test {

namespace {

using Texts = std::vector<std::string>;
const std::string A(kParAbsent);

class ParBuilders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(partest::SetDirection("AE"));
    m = ParModel();
    ASSERT_EQ(ParAddTcar("1", "10", "10", "10", "T", m.general.tcars), 0);
  }
  ParModel& m = ParTheModel();
};

TEST_F(ParBuilders, Donnee) {
  EXPECT_EQ(ParAddDonnee("D0", "NGR", A, A, A, m.donnees), 0);
  EXPECT_EQ(ParAddDonnee("D1", "GRL", A, "64", "1", m.donnees), 2);
  EXPECT_EQ(ParAddDonnee("D2", "GRL", A, "5", "9", m.donnees), 3);
  EXPECT_EQ(ParAddDonnee("D3", "GRL", "7", "63", "1", m.donnees), 0);
  EXPECT_EQ(ParAddDonnee("D3", "GRL", "7", "63", "1", m.donnees), 1);
  EXPECT_EQ(m.donnees.size(), 2u);
}

TEST_F(ParBuilders, TcarNumbersAndSizes) {
  auto& t = m.general.tcars;
  EXPECT_EQ(ParAddTcar("15", "1", "65000", "2", "X", t), 0);
  EXPECT_EQ(ParAddTcar("0", "1", "1", "1", "X", t), 2);
  EXPECT_EQ(ParAddTcar("16", "1", "1", "1", "X", t), 2);
  EXPECT_EQ(ParAddTcar("3", "1", "65001", "1", "X", t), 3);
  EXPECT_EQ(ParAddTcar("15", "1", "1", "1", "X", t), 1);
  EXPECT_EQ(ParAddTcar("7", "1", "1", "1", "X", t), 0);
  std::vector<int> numbers;
  for (const ParTcar& e : t) numbers.push_back(e.number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 7, 15}));
}

TEST_F(ParBuilders, CompoDataLists) {
  EXPECT_EQ(ParAddCompo("C1", "EDL", A, Texts{"D1", "D1"}, {}, m.compos), 1001);
  EXPECT_EQ(ParAddCompo("C1", "EDL", A, Texts{"D0", "D1"},
                        Texts{"D2", "GRP", A, "5", "1", "D1", "GRP", A, "5", "1"}, m.compos),
            2005);
  EXPECT_EQ(ParAddCompo("C1", "EDL", A, {}, Texts{"D2", "GRP", A, "64", "1"}, m.compos), 3000);
  EXPECT_EQ(ParAddCompo("C1", "EDL", A, {}, Texts{"D2", "GRP", A, "5", "4"}, m.compos), 4000);
  EXPECT_TRUE(m.compos.empty());
  EXPECT_EQ(ParAddCompo("C1", "EDL", A, Texts{A}, Texts{A}, m.compos), 0);
  EXPECT_EQ(ParAddCompo("C1", "EDS", A, {}, {}, m.compos), 1);
}

TEST_F(ParBuilders, RelaGroupSizes) {
  Texts hundred(100, "C");
  Texts ninetyNine(99, "C");
  EXPECT_EQ(ParAddRela("R1", "HIE", hundred, m.relas), 1001);
  EXPECT_EQ(ParAddRela("R1", "RLS", Texts{"A", "B", A, "A", "B", "C", A}, m.relas), 1002);
  EXPECT_EQ(ParAddRela("R1", "SDB", Texts{"A", A}, m.relas), 1001);
  EXPECT_EQ(ParAddRela("R1", "HIE", ninetyNine, m.relas), 0);
  EXPECT_EQ(ParAddRela("R1", "RLS", Texts{"A", "B"}, m.relas), 1);
}

TEST_F(ParBuilders, AttriFormats) {
  struct Case {
    const char* format;
    const char* width;
    const char* decimals;
    const char* exp;
    const char* unit;
    const char* tcar;
    Texts values;
    int result;
  };
  const Case cases[] = {
      {"R", "5", "5", "_*_", "_*_", "_*_", {}, 6},
      {"R", "5", "4", "_*_", "_*_", "_*_", {}, 0},
      {"R", "5", "-1", "_*_", "_*_", "_*_", {}, 6},
      {"E", "10", "3", "6", "_*_", "_*_", {}, 6},
      {"E", "10", "3", "5", "_*_", "_*_", {}, 0},
      {"E", "10", "3", "_*_", "_*_", "_*_", {}, 8},
      {"E", "10", "_*_", "2", "_*_", "_*_", {}, 7},
      {"A", "2", "_*_", "_*_", "_*_", "_*_", {"1", "Un"}, 0},
      {"N", "2", "_*_", "_*_", "_*_", "_*_", {"1", "Un"}, 5},
      {"A", "0", "_*_", "_*_", "_*_", "_*_", {}, 2},
      {"I", "4", "_*_", "_*_", "kg.m-3", "1", {}, 0},
      {"I", "4", "_*_", "_*_", "m 2", "_*_", {}, 3},
      {"I", "4", "_*_", "_*_", "_*_", "2", {}, 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "AT" + std::to_string(n++);
    EXPECT_EQ(ParAddAttri(name, "ID", A, "G", c.format, c.width, c.decimals, c.exp, c.unit, c.tcar,
                          c.values, m.attris),
              c.result)
        << name;
  }
}

TEST_F(ParBuilders, RelationBoundsAndMembers) {
  EXPECT_EQ(ParAddRelco("RC", "ICO", "0", "2", Texts{"O", "1", "O", "2"}, {}, {}, m.relcos), 2);
  EXPECT_EQ(ParAddRelse("RS0", "ID", A, "G", "0", "2", Texts{"O", "1", "O", "2"}, {}, {}, m.relses),
            0);
  EXPECT_EQ(ParAddRelse("RS1", "ID", A, "G", "1", "2", Texts{"O", "1", "O", "1"}, {}, {}, m.relses),
            3);
  EXPECT_EQ(ParAddRelse("RS1", "ID", A, "G", "0", "0", Texts{"O", "1", "O", "1"}, {}, {}, m.relses),
            0);
  EXPECT_EQ(ParAddRelse("RS2", "ID", A, "G", "1", "2", Texts{"O", "0", "O", "1"}, {}, {}, m.relses),
            0);
  EXPECT_EQ(
      ParAddRelse("RS3", "ID", A, "G", "1", "2", Texts{"O", "-1", "O", "4"}, {}, {}, m.relses), 3);
  EXPECT_EQ(ParAddRelse("RS3", "ID", A, "G", "3", "2", {}, {}, {}, m.relses), 2);
  EXPECT_EQ(ParAddRelse("RS3", "ID", A, "G", "0", "-1", {}, {}, {}, m.relses), 2);
  EXPECT_EQ(ParAddRelse("RS1", "ID", A, "G", "1", "2", Texts{"O", "1", "O", "2"}, {}, {}, m.relses),
            1);
}

TEST_F(ParBuilders, EquivCoKindsAndDuplicates) {
  ASSERT_EQ(ParAddCompo("EDL1", "EDL", A, {}, {}, m.compos), 0);
  ASSERT_EQ(ParAddCompo("EDS1", "EDS", A, {}, {}, m.compos), 0);
  ASSERT_EQ(ParAddObjet("LIN1", "A_1_1_1", A, "LIN", {}, {}, m.objets), 0);
  ASSERT_EQ(ParAddObjet("LIN2", "A_1_1_2", A, "LIN", {}, {}, m.objets), 0);
  EXPECT_EQ(ParAddEquivCo("EDS1", "LIN1", A, {}, m.equivCos), 5);
  EXPECT_EQ(ParAddEquivCo("EDL1", "LIN1", A, {}, m.equivCos), 0);
  EXPECT_EQ(m.equivCos.front().kind, A);
  EXPECT_EQ(ParAddEquivCo("EDL1", "LIN2", A, {}, m.equivCos), 9);
  EXPECT_EQ(ParAddEquivCo("EDL1", "LIN1", A, {}, m.equivCos), 9);
}

// A name of a correspondence met again further on is reported at the first correspondence
// that holds it, with the earliest of the later correspondences that hold any of its names
// deciding which name is reported, and in that one the sources before the targets.
TEST_F(ParBuilders, EquivCoNamesMetAgainLater) {
  for (const char* name : {"A1", "A2", "A3", "A4"}) {
    ASSERT_EQ(ParAddAttri(name, "I", A, "G", "A", "5", A, A, A, A, {}, m.attris), 0);
  }
  ASSERT_EQ(ParAddObjet("LIN1", "A_1_1_1", A, "LIN", Texts{"A1", "A2", "A3", "A4"}, {}, m.objets),
            0);
  ASSERT_EQ(ParAddCompo("EDL1", "EDL", A, {},
                        Texts{"D1", "GRP", A, A, A, "D2", "GRP", A, A, A, "D3", "GRP", A, A, A},
                        m.compos),
            0);
  // data name, EDIGeO attribute, first source attribute (TAS) or none (TAG)
  using Corr = std::array<const char*, 3>;
  struct Case {
    const char* what;
    std::vector<Corr> correspondences;
    int code;
  };
  const Case cases[] = {
      {"attribute in the second, data in the third",
       {{"D1", "A1"}, {"D2", "A1"}, {"D1", "A3"}},
       7010},
      {"data in the second, attribute in the third",
       {{"D1", "A1"}, {"D1", "A2"}, {"D3", "A1"}},
       8009},
      {"both in the second", {{"D1", "A1"}, {"D1", "A1"}}, 7010},
      {"source met as an attribute", {{"D1", "A1", "A2"}, {"D3", "A4"}, {"D2", "A2"}}, 7001},
      {"second and third", {{"D1", "A1"}, {"D2", "A2"}, {"D3", "A2"}}, 7022},
      {"no name met again", {{"D1", "A1"}, {"D2", "A2", "A3"}, {"D3", "A4"}}, 0},
  };
  for (const Case& c : cases) {
    Texts texts;
    for (const Corr& k : c.correspondences) {
      const std::string source = k[2] ? k[2] : A;
      texts.insert(texts.end(),
                   {k[2] ? "TAS" : "TAG", source, A, A, "TGP", A, A, A, A, k[0], k[1], A});
    }
    EXPECT_EQ(ParAddEquivCo("EDL1", "LIN1", A, texts, m.equivCos), c.code) << c.what;
  }
  ASSERT_EQ(m.equivCos.size(), 1u);
  EXPECT_EQ(m.equivCos.front().attrs.size(), 3u);
}

// Two EQUIV_CO keys that join into the same text are still two items.
TEST_F(ParBuilders, EquivCoKeysAreTwoNames) {
  ASSERT_EQ(ParAddCompo("C1", "EDL", A, {}, {}, m.compos), 0);
  ASSERT_EQ(ParAddCompo("C1A", "EDL", A, {}, {}, m.compos), 0);
  ASSERT_EQ(ParAddObjet("AB1", "A_1_1_1", A, "LIN", {}, {}, m.objets), 0);
  ASSERT_EQ(ParAddObjet("B1", "A_1_1_2", A, "LIN", {}, {}, m.objets), 0);
  EXPECT_EQ(ParAddEquivCo("C1", "AB1", A, {}, m.equivCos), 0);
  EXPECT_EQ(ParAddEquivCo("C1A", "B1", A, {}, m.equivCos), 0);
  EXPECT_EQ(ParFindEquivCo("C1A", "B1", m.equivCos)->compoCode, "C1A");
  EXPECT_EQ(ParFindEquivCo("C1", "AB1", m.equivCos)->compoCode, "C1");
  EXPECT_EQ(ParFindEquivCo("C1", "B1", m.equivCos), nullptr);
}

TEST_F(ParBuilders, HierarchyRepetition) {
  struct Case {
    std::vector<Texts> relations;  // HIE relations in list order, groups as written
    const char* rela;
    const char* child;
  };
  const Case cases[] = {
      {{{"A", "B", "C", A, "D", "C"}}, "H0", "C"},
      {{{"A", "B", A, "C", "D"}}, nullptr, nullptr},
      {{{"A", "B", "B"}}, "H0", "B"},
      {{{"A", "B"}, {"C", "B"}}, "H1", "B"},
      // A parent may be a child elsewhere.
      {{{"A", "B", A, "B", "C"}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    m.relas.clear();
    for (size_t i = 0; i < c.relations.size(); ++i) {
      ASSERT_EQ(ParAddRela("H" + std::to_string(i), "HIE", c.relations[i], m.relas), 0);
    }
    std::string name;
    const ParRela* found = ParCheckHierarchy(name);
    if (!c.rela) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, c.rela);
    EXPECT_EQ(name, c.child);
  }
}

TEST(ParCrossChecks, RlsPairMatchesStraightOrCrossed) {
  ASSERT_TRUE(partest::SetDirection("AE"));
  const std::string base = partest::Fixture("minimal.par");
  for (bool crossed : {false, true}) {
    SCOPED_TRACE(crossed ? "crossed" : "straight");
    // RS has the members OA and OB; A maps to OA and B to OB, or A to OB and B to OA.
    std::string kindA = crossed ? "EDS" : "EDL";
    std::string kindB = crossed ? "EDL" : "EDS";
    std::string text = partest::ChangeLine(base, "COMPO : ROUTE",
                                           "COMPO : ROUTE, EDL, NOM, { NOM } ; COMPO : A, " +
                                               kindA + ", , { NOM } ; COMPO : B, " + kindB +
                                               ", , { NOM } ; RELA : RL, RLS, { A, B } ;");
    text = partest::ChangeLine(
        text, "OBJET : TRONCON",
        "OBJET : TRONCON, A_1_2_3, , LIN, { NOM_ATT }, ; OBJET : OA, A_1_2_4, , LIN, , ; "
        "OBJET : OB, A_1_2_5, , ARE, , ; RELSE : RS, IDR, , G, 1, 2, { OA, 1, OB, 2 }, , ;");
    text =
        partest::ChangeLine(text, "EQUIV : FIN",
                            std::string(crossed ? "EQUIV_CO : A, OB, , ; EQUIV_CO : B, OA, , ;"
                                                : "EQUIV_CO : A, OA, , ; EQUIV_CO : B, OB, , ;") +
                                " EQUIV_RR : RL, , , RS, ; EQUIV : FIN ;");
    EXPECT_EQ(partest::LoadHere(text), 0);
    EXPECT_EQ(ParTheModel().equivRrs.size(), 1u);
  }
}

TEST(ParCrossChecks, ComponentDataKinds) {
  ASSERT_TRUE(partest::SetDirection("AE"));
  ParModel& m = ParTheModel();
  m = ParModel();
  struct Case {
    const char* compoKind;
    const char* dataKind;
    int result;
  };
  const Case cases[] = {
      {"ENL", "GRP", -3}, {"ENL", "NGR", 0}, {"SYM", "GRL", -3}, {"SYM", "GRC", 0},
      {"EDL", "GRC", -3}, {"EDS", "GRL", 0}, {"EDL", "NGR", 0},
  };
  for (const Case& c : cases) {
    m.donnees.clear();
    ASSERT_EQ(ParAddDonnee("D1", c.dataKind, A, A, A, m.donnees), 0);
    ParCompo compo;
    compo.code = "C";
    compo.kind = c.compoKind;
    compo.designated = A;
    ASSERT_EQ(ParAddDonnee("D1", A, A, A, A, compo.data), 0);
    std::string name;
    EXPECT_EQ(ParCheckCompo(compo, name), c.result) << c.compoKind << " " << c.dataKind;
    EXPECT_EQ(compo.data.front().kind, c.dataKind);
  }
}

// The general values of a FED to EDIGeO run in two dimensions that pass the check.
ParGeneral Valid2d() {
  ParGeneral g;
  g.xyFactor = 100;
  g.zFactor = 0;
  g.auteur = "A";
  g.destina = "D";
  g.nbSeTopo = 1;
  g.dimCoord = 2;
  g.refType = "MAP";
  g.refCode = "LAMB1";
  g.unit = "m";
  g.altUse = 2;
  g.altType = 0;
  g.altCode = A;
  g.altUnit = A;
  g.cMin[0] = g.cMin[1] = 0;
  g.cMax[0] = g.cMax[1] = 10;
  return g;
}

ParGeneral Valid3d() {
  ParGeneral g = Valid2d();
  g.dimCoord = 3;
  g.zFactor = 10;
  g.cMin[2] = 0;
  g.cMax[2] = 10;
  return g;
}

TEST(ParGeneralCheck, ValuesAgainstTheirTables) {
  struct Case {
    const char* what;
    const char* direction;
    std::function<void(ParGeneral&)> change;
    bool threeD;
    int result;
  };
  auto none = [](ParGeneral&) {};
  const Case cases[] = {
      {"valid 2D", "AE", none, false, 0},
      {"valid 3D", "AE", none, true, 0},
      {"FMULT 100, DIMCOORD 3, no z factor", "AE", [](ParGeneral& g) { g.zFactor = 0; }, true, -1},
      {"FMULT 100, DIMCOORD 3, no z factor", "EA", [](ParGeneral& g) { g.zFactor = 0; }, true, -1},
      {"FMULT 100, DIMCOORD 2, no z factor", "EA", none, false, 0},
      {"FMULT 10000", "AE", [](ParGeneral& g) { g.xyFactor = 10000; }, false, 0},
      {"FMULT 100000", "AE", [](ParGeneral& g) { g.xyFactor = 100000; }, false, -1},
      {"FMULT 0", "EA", [](ParGeneral& g) { g.xyFactor = 0; }, false, -1},
      {"MOUT 0.01", "AE", [](ParGeneral& g) { g.mout = 0.01f; }, false, 0},
      {"MOUT 10", "AE", [](ParGeneral& g) { g.mout = 10.0f; }, false, 0},
      {"MOUT 10.5", "AE", [](ParGeneral& g) { g.mout = 10.5f; }, false, -2},
      {"MOUT 0.009", "EA", [](ParGeneral& g) { g.mout = 0.009f; }, false, -2},
      {"MOUT 0", "EA", [](ParGeneral& g) { g.mout = 0; }, false, -2},
      {"JEU 8859-2", "AE", [](ParGeneral& g) { g.jeu = "8859-2"; }, false, -3},
      {"JEU JEC", "EA", [](ParGeneral& g) { g.jeu = "JEC"; }, false, -3},
      {"JEU 8859-1", "AE", [](ParGeneral& g) { g.jeu = "8859-1"; }, false, 0},
      {"JEU 646-FRANCE", "AE", [](ParGeneral& g) { g.jeu = "646-FRANCE"; }, false, 0},
      {"bad JEU and NOMENCL", "AE",
       [](ParGeneral& g) {
         g.jeu = "X";
         g.nomencl = "Y";
       },
       false, -4},
      {"AUTEUR empty", "AE", [](ParGeneral& g) { g.auteur.clear(); }, false, -5},
      {"DESTINA empty", "AE", [](ParGeneral& g) { g.destina.clear(); }, false, -6},
      {"NB_SE_TOPO negative", "AE", [](ParGeneral& g) { g.nbSeTopo = -1; }, false, -7},
      {"NB_SE_TOPO unset", "AE", [](ParGeneral& g) { g.nbSeTopo = kParUnset; }, false, -8},
      {"DIMCOORD 1", "EA", [](ParGeneral& g) { g.dimCoord = 1; }, false, -9},
      {"only FMULT and DIMCOORD", "EA",
       [](ParGeneral& g) {
         ParGeneral bare;
         bare.xyFactor = g.xyFactor;
         bare.zFactor = g.zFactor;
         bare.dimCoord = g.dimCoord;
         g = bare;
       },
       false, 0},
      {"only FMULT and DIMCOORD", "AE",
       [](ParGeneral& g) {
         ParGeneral bare;
         bare.xyFactor = g.xyFactor;
         bare.zFactor = g.zFactor;
         bare.dimCoord = g.dimCoord;
         g = bare;
       },
       false, -12},
      {"GEO with a geographic code", "AE",
       [](ParGeneral& g) {
         g.refType = "GEO";
         g.refCode = "NTFG";
       },
       false, 0},
      {"GEO with a projected code", "AE", [](ParGeneral& g) { g.refType = "GEO"; }, false, -10},
      {"CAR in 2D", "AE",
       [](ParGeneral& g) {
         g.refType = "CAR";
         g.refCode = "WGS84";
       },
       false, -10},
      {"bad unit", "AE", [](ParGeneral& g) { g.unit = "m+2"; }, false, -10},
      {"use 1 in 2D", "AE", [](ParGeneral& g) { g.altUse = 1; }, false, -10},
      {"type 1 with empty texts is an altimetric system", "AE",
       [](ParGeneral& g) { g.altType = 1; }, false, -10},
      {"LAMBGC 3D use 2", "AE", [](ParGeneral& g) { g.refCode = "LAMBGC"; }, true, -10},
      {"LAMBGC 3D use 1 NGF84", "AE",
       [](ParGeneral& g) {
         g.refCode = "LAMBGC";
         g.altUse = 1;
         g.altType = 1;
         g.altCode = "NGF84";
         g.altUnit = "m";
       },
       true, 0},
      {"use 1 with an unknown altimetric system", "AE",
       [](ParGeneral& g) {
         g.altUse = 1;
         g.altType = 2;
         g.altCode = "XYZ";
         g.altUnit = "m";
       },
       true, -10},
      {"GEO with an overseas geographic code", "AE",
       [](ParGeneral& g) {
         g.refType = "GEO";
         g.refCode = "MART38GEO";
       },
       false, 0},
      {"MAP with the last projected code", "AE", [](ParGeneral& g) { g.refCode = "WACX"; }, false,
       0},
      {"GEO 3D use 2", "AE",
       [](ParGeneral& g) {
         g.refType = "GEO";
         g.refCode = "STPM50GEO";
       },
       true, 0},
      {"MAP 3D use 2 past the three-dimensional projections", "AE",
       [](ParGeneral& g) { g.refCode = "AMST63UTM43S"; }, true, -10},
      {"use 1 with a levelling the exchange library does not know", "AE",
       [](ParGeneral& g) {
         g.altUse = 1;
         g.altType = 1;
         g.altCode = "REUN89";
         g.altUnit = "m";
       },
       true, 0},
      {"CAR with a datum the exchange library does not know", "AE",
       [](ParGeneral& g) {
         g.refType = "CAR";
         g.refCode = "REUN47";
       },
       true, 0},
      {"CAR with a geographic code", "AE",
       [](ParGeneral& g) {
         g.refType = "CAR";
         g.refCode = "WGS84G";
       },
       true, -10},
      {"CAR WGS84 3D use 2", "AE",
       [](ParGeneral& g) {
         g.refType = "CAR";
         g.refCode = "WGS84";
       },
       true, 0},
      {"CAR WGS84 3D use 2 with an altimetric system", "AE",
       [](ParGeneral& g) {
         g.refType = "CAR";
         g.refCode = "WGS84";
         g.altType = 1;
         g.altCode = "NGF84";
         g.altUnit = "m";
       },
       true, -10},
      {"3D use 3", "AE", [](ParGeneral& g) { g.altUse = 3; }, true, -10},
      {"no SYSCOORD", "AE", [](ParGeneral& g) { g.refType.clear(); }, false, -10},
      {"C_MIN unset", "AE", [](ParGeneral& g) { g.cMin[0] = g.cMin[1] = kParUnset; }, false, -13},
      {"C_MAX unset", "AE", [](ParGeneral& g) { g.cMax[0] = g.cMax[1] = kParUnset; }, false, -12},
      {"extent not increasing", "AE", [](ParGeneral& g) { g.cMax[1] = 0; }, false, -12},
      {"3D extent without z", "AE", [](ParGeneral& g) { g.cMax[2] = kParUnset; }, true, -12},
      {"3D extent not increasing in z", "AE", [](ParGeneral& g) { g.cMax[2] = 0; }, true, -12},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(partest::SetDirection(c.direction));
    ParGeneral g = c.threeD ? Valid3d() : Valid2d();
    c.change(g);
    ParTheModel() = ParModel();
    ParTheModel().general = g;
    EXPECT_EQ(ParCheckGeneral(), c.result) << c.what << " " << c.direction;
  }
  ASSERT_TRUE(partest::SetDirection("AE"));
}

}  // namespace

}  // namespace par_check_test
}  // namespace
