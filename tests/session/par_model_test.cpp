// What the reader stores from a parameter file, and the look-ups over it.
#include <gtest/gtest.h>

#include "tests/session/par_run.h"

namespace {
namespace par_model_test {

namespace {

std::vector<std::string> V(std::initializer_list<const char*> names) {
  return std::vector<std::string>(names.begin(), names.end());
}

class ParModelRich : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(partest::SetDirection("AE"));
    ASSERT_EQ(partest::LoadHere(partest::Fixture("rich.par")), 0);
  }
  ParModel& m = ParTheModel();
};

TEST_F(ParModelRich, GeneralValues) {
  const ParGeneral& g = m.general;
  EXPECT_EQ(g.xyFactor, 100);
  EXPECT_EQ(g.zFactor, 10);
  EXPECT_EQ(g.mout, 0.5f);
  ASSERT_EQ(g.tcars.size(), 2u);
  EXPECT_EQ(g.tcars.front().number, 1);
  EXPECT_EQ(g.tcars.back().sizes[2], 24.0f);
  EXPECT_EQ(g.tcars.back().name, "Grand");
  EXPECT_EQ(g.oriSymb, "ORIENT");
  EXPECT_EQ(g.jeu, "8859-1");
  EXPECT_EQ(g.info, "Jeu d'essai complet");
  EXPECT_EQ(g.nbSeTopo, 2);
  EXPECT_EQ(g.dimCoord, 3);
  EXPECT_EQ(g.refType, "MAP");
  EXPECT_EQ(g.refCode, "LAMB2C");
  EXPECT_EQ(g.altUse, 1);
  EXPECT_EQ(g.altType, 1);
  EXPECT_EQ(g.altCode, "NGF84");
  EXPECT_EQ(g.cMin[2], -100);
  EXPECT_EQ(g.cMax[0], 10000);
}

TEST_F(ParModelRich, ComponentsHoldResolvedDataInNameOrder) {
  ParCompo* route = ParFindCompo("ROUTE", m.compos);
  ASSERT_NE(route, nullptr);
  std::vector<std::string> names;
  for (const ParDonnee& d : route->data) names.push_back(d.name);
  EXPECT_EQ(names, V({"CODE_R", "LARG", "NOM"}));
  ParDonnee* nom = ParFindDonnee("NOM", route->data);
  ASSERT_NE(nom, nullptr);
  EXPECT_EQ(nom->kind, "GRP");
  EXPECT_EQ(nom->first, kParAbsent);
  EXPECT_EQ(nom->second, "5");
  EXPECT_EQ(nom->tcar, "1");
  ParDonnee* larg = ParFindDonnee("LARG", route->data);
  EXPECT_EQ(larg->first, "1");
  EXPECT_EQ(larg->tcar, "2");
  ParDonnee* haut = ParFindDonnee("HAUT", ParFindCompo("SYMB", m.compos)->data);
  ASSERT_NE(haut, nullptr);
  EXPECT_EQ(haut->kind, "GRP");
  ParDonnee* texte = ParFindDonnee("TEXTE", m.donnees);
  EXPECT_EQ(texte->kind, "GRC");
  EXPECT_EQ(texte->first, "3");
  EXPECT_EQ(ParFindDonnee("ANGLE", m.donnees)->second, kParAbsent);
  EXPECT_EQ(ParFindCompo("ZONE", m.compos)->designated, kParAbsent);
}

TEST_F(ParModelRich, RelationGroupsLastWrittenFirst) {
  ASSERT_TRUE(partest::SetDirection("AE"));
  ASSERT_EQ(partest::LoadHere(
                partest::ChangeLine(partest::Fixture("rich.par"), "RELA : R_HIE",
                                    "RELA : R_HIE, HIE, { ENS, SYMB } { GROUPE, ROUTE, ZONE } ;")),
            0);
  ParRela* hie = ParFindRela("R_HIE", m.relas);
  ASSERT_NE(hie, nullptr);
  ASSERT_EQ(hie->groups.size(), 2u);
  EXPECT_EQ(hie->groups[0], V({"GROUPE", "ROUTE", "ZONE"}));
  EXPECT_EQ(hie->groups[1], V({"ENS", "SYMB"}));
}

TEST_F(ParModelRich, EdigeoItems) {
  ParObjet* troncon = ParFindObjet("TRONCON", m.objets);
  ASSERT_NE(troncon, nullptr);
  EXPECT_EQ(troncon->code, "A_1_2_3");
  EXPECT_EQ(troncon->attributes, V({"CODE_ATT", "LARG_ATT", "NOM_ATT"}));
  EXPECT_EQ(troncon->qualities, V({"Q_GEOM"}));
  EXPECT_EQ(ParFindObjet("ILOT", m.objets)->text, kParAbsent);

  ParAttri* code = ParFindAttri("CODE_ATT", m.attris);
  EXPECT_EQ(code->codes, V({"1", "2"}));
  EXPECT_EQ(code->labels, V({"Un", "Deux"}));
  ParAttri* haut = ParFindAttri("HAUT_ATT", m.attris);
  EXPECT_EQ(haut->format, "E");
  EXPECT_EQ(haut->decimals, "3");
  EXPECT_EQ(haut->expWidth, "2");
  EXPECT_EQ(haut->unit, "m");
  EXPECT_EQ(ParFindAttri("PRECIS", m.attris)->category, "P");

  ParQuali* q = ParFindQuali("Q_GEOM", m.qualis);
  EXPECT_EQ(q->names, V({"C_ILOT", "NOM_ATT", "R_VOIS", "TRONCON"}));
  EXPECT_EQ(q->kinds, V({"REL", "ATT", "ASS", "OBJ"}));

  ParRelse* ori = ParFindRelse("R_ORI", m.relses);
  ASSERT_EQ(ori->members.size(), 2u);
  EXPECT_EQ(ori->members[0].name, "SYMBOLE");
  EXPECT_EQ(ori->members[0].number, "2");
  EXPECT_EQ(ori->attributes, V({"PRECIS"}));
  ParRelco* ilot = ParFindRelco("C_ILOT", m.relcos);
  EXPECT_EQ(ilot->kind, "ICO");
  EXPECT_EQ(ilot->members.back().name, "SURFACE");
}

TEST_F(ParModelRich, EquivItemsPointAtTheirRecords) {
  ParEquivCo* co = ParFindEquivCo("SYMB", "SYMBOLE", m.equivCos);
  ASSERT_NE(co, nullptr);
  EXPECT_EQ(co->compo, ParFindCompo("SYMB", m.compos));
  EXPECT_EQ(co->objet, ParFindObjet("SYMBOLE", m.objets));
  ASSERT_EQ(co->attrs.size(), 2u);
  const ParEquivCoAttr& angle = co->attrs.front();
  EXPECT_EQ(angle.dataName, "ANGLE");
  EXPECT_EQ(angle.attribute, ParFindAttri("ORIENT", m.attris));
  EXPECT_EQ(angle.data, ParFindDonnee("ANGLE", co->compo->data));
  EXPECT_EQ(angle.targetKind, "TNG");
  const ParEquivCoAttr& texte = co->attrs.back();
  EXPECT_EQ(texte.targetKind, "TGC");
  EXPECT_EQ(texte.targetNumber, "3");
  EXPECT_EQ(ParFindEquivCo("ZONE", "SURFACE", m.equivCos)->attrs.front().composed, "C");
  // The FED to EDIGeO direction keeps an absent kind.
  EXPECT_EQ(ParFindEquivCo("ROUTE", "TRONCON", m.equivCos)->kind, kParAbsent);

  ASSERT_EQ(m.equivRrs.size(), 5u);
  const ParEquivRr* sor = nullptr;
  for (const ParEquivRr& rr : m.equivRrs) {
    if (rr.relaName == "R_SOR") sor = &rr;
    if (rr.relaName == "R_RLS") {
      EXPECT_EQ(rr.direction, "DIR");
    }
    if (rr.relaName == "R_HIE") {
      EXPECT_EQ(rr.relse, nullptr);
      EXPECT_EQ(rr.relco, ParFindRelco("C_ILOT", m.relcos));
    }
  }
  ASSERT_NE(sor, nullptr);
  EXPECT_EQ(sor->compo, ParFindCompo("ENS", m.compos));
  ASSERT_EQ(sor->pairs.size(), 1u);
  EXPECT_EQ(sor->pairs.front().attribute, ParFindAttri("PRECIS", m.attris));
}

TEST_F(ParModelRich, LookUpsOverTheEquivalences) {
  EXPECT_EQ(ParEquivCoFindObject("ILOT", m.equivCos), ParFindObjet("ILOT", m.objets));
  EXPECT_EQ(ParEquivCoFindObject("ZZZ", m.equivCos), nullptr);
  EXPECT_EQ(ParEquivRrFindRelse("R_VOIS", m.equivRrs), ParFindRelse("R_VOIS", m.relses));
  EXPECT_EQ(ParEquivRrFindRelse("C_ILOT", m.equivRrs), nullptr);
  EXPECT_EQ(ParEquivRrFindRelco("C_ILOT", m.equivRrs), ParFindRelco("C_ILOT", m.relcos));
  // Correspondences are searched first, then the relation pairs.
  EXPECT_EQ(ParEquivFindAttribute("ORIENT", m.equivCos, m.equivRrs),
            ParFindAttri("ORIENT", m.attris));
  EXPECT_EQ(ParEquivFindAttribute("PRECIS", m.equivCos, m.equivRrs),
            ParFindAttri("PRECIS", m.attris));
  EXPECT_EQ(ParEquivFindAttribute("LARG_ATT", m.equivCos, m.equivRrs), nullptr);
  EXPECT_EQ(ParAllObjetExist(V({"TRONCON", "ILOT"}), m.objets), 0);
  EXPECT_EQ(ParAllObjetExist(V({"TRONCON", "ZZZ"}), m.objets), 1002);
  EXPECT_EQ(ParAllCompoExist(V({"ZZZ"}), m.compos), 1001);
  EXPECT_EQ(ParAllAttriExist(V({"PRECIS", "ORIENT"}), m.attris), 0);
  EXPECT_EQ(ParAllQualiExist(V({"Q_GEOM", "Q2"}), m.qualis), 1002);
  EXPECT_NE(ParFindTcar("2", m.general.tcars), nullptr);
  EXPECT_EQ(ParFindTcar("3", m.general.tcars), nullptr);
}

TEST(ParModel, EdigeoToFedGivesAnAbsentKindItsDefault) {
  ASSERT_TRUE(partest::SetDirection("EA"));
  ASSERT_EQ(partest::LoadHere(partest::Fixture("rich.par")), 0);
  ParModel& m = ParTheModel();
  EXPECT_EQ(ParFindEquivCo("ROUTE", "TRONCON", m.equivCos)->kind, "SEC");
  EXPECT_EQ(ParFindEquivCo("ENS", "POINT_E", m.equivCos)->kind, "OBJ");
  EXPECT_EQ(ParFindEquivCo("GROUPE", "ILOT", m.equivCos)->kind, "OBJ");
  EXPECT_EQ(ParFindEquivCo("SYMB", "SYMBOLE", m.equivCos)->kind, "OBJ");
  ASSERT_TRUE(partest::SetDirection("AE"));
}

TEST(ParModel, NamesCompareAsUnsignedBytes) {
  EXPECT_EQ(ParCompareNames("A", "B"), -1);
  EXPECT_EQ(ParCompareNames("AB", "A"), 1);
  EXPECT_EQ(ParCompareNames("A", "A"), 0);
  EXPECT_EQ(ParCompareNames("\xE9", "z"), 1);
  std::vector<std::string> names = V({"A1", "B2", "C3"});
  EXPECT_EQ(ParBsearchName("B2", names), &names[1]);
  EXPECT_EQ(ParBsearchName("B", names), nullptr);
  EXPECT_EQ(ParBsearchName("B2", {}), nullptr);
  EXPECT_EQ(ParNameIndex("C3", V({"C3", "A1", "C3"})), 0);
  EXPECT_EQ(ParNameIndex("B2", {}), -1);
}

// Scanner cases whose outcome is a stored value.
TEST(ParModel, ValuesAsTheScannerReadsThem) {
  ASSERT_TRUE(partest::SetDirection("AE"));
  const std::string minimal = partest::Fixture("minimal.par");
  const std::string dim = "DIMCOORD : 2 ;";
  struct Case {
    std::string extra;  // added after DIMCOORD
    std::string oriSymb;
    float mout;
  };
  const Case cases[] = {
      {"ORI_SYMB : ARE;", "ARE", 1.0f},
      {"ORI_SYMB : , ;", "_*_", 1.0f},
      {"ORI_SYMB : ORI ; MOUT : 0.5 ;", "ORI", 0.5f},
      {"MOUT : 10 ; ORI_SYMB : Ab ;", "Ab", 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    EXPECT_EQ(partest::LoadHere(partest::ChangeLine(minimal, dim, dim + " " + c.extra)), 0);
    EXPECT_EQ(ParTheModel().general.oriSymb, c.oriSymb);
    EXPECT_EQ(ParTheModel().general.mout, c.mout);
  }
  // A GRC number follows the word without a comma.
  EXPECT_EQ(partest::LoadHere(partest::ChangeLine(
                minimal, "DONNEE : NOM", "DONNEE : NOM, GRP, 5, 1 ; DONNEE : D1, GRC 5, 1 ;")),
            0);
  ParDonnee* d1 = ParFindDonnee("D1", ParTheModel().donnees);
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->second, "5");
  EXPECT_EQ(d1->tcar, "1");
}

TEST(ParModel, CarriageReturnsBeforeLineFeedsAreDropped) {
  ASSERT_TRUE(partest::SetDirection("AE"));
  std::string crlf;
  for (const std::string& line : partest::Lines(partest::Fixture("rich.par"))) {
    crlf += line + "\r\n";
  }
  EXPECT_EQ(partest::LoadHere(crlf), 0);
  EXPECT_EQ(ParTheModel().general.info, "Jeu d'essai complet");
}

TEST(ParModel, MissingFileLoadsNothing) { EXPECT_EQ(ParLoad("/nonexistent/t.par"), -1); }

}  // namespace

}  // namespace par_model_test
}  // namespace
