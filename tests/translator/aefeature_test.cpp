// FED objects as features: the geometry a surface or line brings of its own, the faces of a
// represented object, symbol and non-graphic nodes, the quality descriptor, and the records that
// are passed over or fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/translator/aeread_run.h"
#include "translator/aerelation.h"

namespace {
namespace aefeature_test {

namespace {

using aeread::Element;
using aeread::Elements;
using aeread::Ids;
using aeread::Lines;

class AeFeature : public ::testing::Test {
 protected:
  static const aeread::Outcome& Translated() {
    static const aeread::Outcome outcome = aeread::Run(aeread::Fixture());
    return outcome;
  }
  static const std::vector<std::string>& Spatial() {
    static const std::vector<std::string> elements = Elements(Translated(), "LOT0010S.VEC");
    return elements;
  }
};

// The identifiers from `first` on, `count` of them; empty when `first` is absent.
std::vector<std::string> IdsFrom(const std::vector<std::string>& elements, const std::string& first,
                                 std::size_t count) {
  const std::vector<std::string> ids = Ids(elements);
  auto at = std::find(ids.begin(), ids.end(), first);
  if (at == ids.end()) return {};
  return std::vector<std::string>(at, at + std::min<std::size_t>(count, ids.end() - at));
}

const std::string kSpa = "=LOT001;SeSPA_1;";

TEST_F(AeFeature, SurfaceOfItsOwnGeometryTakesTheSideOfItsOuterSection) {
  // The fixture's failing records fail the run; its exchange is written all the same.
  ASSERT_EQ(Translated().result, -1);
  const std::vector<std::string>& spatial = Spatial();
  EXPECT_EQ(IdsFrom(spatial, "Arc_20", 5),
            (std::vector<std::string>{"Arc_20", "Face_20", "Compo_LPO_Arc_20_Face_20", "Objet_20",
                                      "Compo_IDB_Objet_20"}));
  EXPECT_EQ(Element(spatial, "Arc_20"),
            "Arc_20 SCP=LOT001;SeSD;PGE;ID_S_PRI_ARC COR=+10.00;+10.00;+0.00 "
            "COR=+20.00;+10.00;+0.00 COR=+20.00;+20.00;+0.00 COR=+10.00;+20.00;+0.00 "
            "COR=+10.00;+10.00;+0.00");
  EXPECT_EQ(Element(spatial, "Compo_LPO_Arc_20_Face_20"),
            "Compo_LPO_Arc_20_Face_20 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_GCHE FTP" + kSpa +
                "PAR;Arc_20 FTP" + kSpa + "PFE;Face_20");
  EXPECT_EQ(Element(spatial, "Objet_20"),
            "Objet_20 SCP=LOT001;SeSD;OBJ;SURFACE QAP=LOT001;SeQL;QUP;Actualite_Objet_20");
  EXPECT_EQ(Element(spatial, "Compo_IDB_Objet_20"),
            "Compo_IDB_Objet_20 SCP=LOT001;SeSD;REL;ID_S_RCO_SURFACE FTP" + kSpa +
                "FEA;Objet_20 FTP" + kSpa + "PFE;Face_20");
  // The same square run clockwise.
  EXPECT_EQ(Element(spatial, "Compo_RPO_Arc_22_Face_22"),
            "Compo_RPO_Arc_22_Face_22 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_DRTE FTP" + kSpa +
                "PAR;Arc_22 FTP" + kSpa + "PFE;Face_22");
  EXPECT_EQ(Element(spatial, "Compo_LPO_Arc_22_Face_22"), "");
}

TEST_F(AeFeature, RepresentedSurfaceIsComposedOfTheFacesOfItsLink) {
  const std::vector<std::string> second = Elements(Translated(), "LOT00101.VEC");
  EXPECT_EQ(Element(second, "Compo_IDB_Objet_21"),
            "Compo_IDB_Objet_21 SCP=LOT001;SeSD;REL;ID_S_RCO_SURFACE "
            "FTP=LOT001;SeTOP_2;FEA;Objet_21 FTP=LOT001;SeTOP_2;PFE;Face_7 "
            "FTP=LOT001;SeTOP_2;PFE;Face_9");
  EXPECT_NE(Element(second, "Objet_21"), "");
  for (const char* file : {"LOT00100.VEC", "LOT00101.VEC", "LOT0010S.VEC"}) {
    const std::vector<std::string> ids = Ids(Elements(Translated(), file));
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(),
                            [](const std::string& id) {
                              return id.find("_21") != std::string::npos && id.rfind("Arc", 0) == 0;
                            }),
              0)
        << file;
  }
}

TEST_F(AeFeature, LineSectionsOfType500GiveNoArc) {
  const std::vector<std::string>& spatial = Spatial();
  EXPECT_EQ(IdsFrom(spatial, "Arc_23_1", 2), (std::vector<std::string>{"Arc_23_1", "Arc_23_3"}));
  EXPECT_EQ(Element(spatial, "Arc_23_2"), "");
  EXPECT_EQ(Element(spatial, "Compo_IDR_Objet_23"),
            "Compo_IDR_Objet_23 SCP=LOT001;SeSD;REL;ID_S_RCO_TRONCON FTP" + kSpa +
                "FEA;Objet_23 FTP" + kSpa + "PAR;Arc_23_1 SNS=P FTP" + kSpa + "PAR;Arc_23_3 SNS=P");
}

TEST_F(AeFeature, SymbolsAndPointObjectsGetANodeAndALinkToIt) {
  const std::vector<std::string>& spatial = Spatial();
  EXPECT_EQ(IdsFrom(spatial, "Noeud_24", 3),
            (std::vector<std::string>{"Noeud_24", "Objet_24", "Compo_IDB_Objet_24"}));
  EXPECT_EQ(Element(spatial, "Noeud_24"),
            "Noeud_24 SCP=LOT001;SeSD;PGE;ID_S_PRI_NOD COR=+12.50;+34.00;+0.00");
  // ORI_SYMB names an attribute of the object type that no correspondence feeds: the orientation
  // in tenths of a degree becomes its value in degrees.
  EXPECT_EQ(Element(spatial, "Objet_24"),
            "Objet_24 SCP=LOT001;SeSD;OBJ;SYMBOLE ATP=LOT001;SeSD;ATT;ORIENT ATV=+45.000000 "
            "QAP=LOT001;SeQL;QUP;Actualite_Objet_24");
  EXPECT_EQ(Element(spatial, "Compo_IDB_Objet_24"),
            "Compo_IDB_Objet_24 SCP=LOT001;SeSD;REL;ID_S_RCO_SYMBOLE FTP" + kSpa +
                "FEA;Objet_24 FTP" + kSpa + "PNO;Noeud_24");
  EXPECT_EQ(Element(spatial, "Noeud_32"),
            "Noeud_32 SCP=LOT001;SeSD;PGE;ID_S_PRI_NOD COR=+1.00;+2.00;+5.60");
  // A non-graphic point sits at C_MIN as the parameter file gives it, unscaled.
  EXPECT_EQ(Element(spatial, "Noeud_27"),
            "Noeud_27 SCP=LOT001;SeSD;PGE;ID_S_PRI_NOD COR=+150.00;+250.00;+0.00");
  EXPECT_NE(Element(spatial, "Compo_IDB_Objet_27"), "");
}

TEST_F(AeFeature, ComplexNonGraphicObjectIsAFeatureOnly) {
  const std::vector<std::string>& spatial = Spatial();
  EXPECT_EQ(Element(spatial, "Objet_26"),
            "Objet_26 SCP=LOT001;SeSD;OBJ;ILOT QAP=LOT001;SeQL;QUP;Actualite_Objet_26");
  EXPECT_EQ(Element(spatial, "Noeud_26"), "");
  EXPECT_EQ(Element(spatial, "Compo_IDB_Objet_26"), "");
}

TEST_F(AeFeature, RecordsPassedOverLeaveNothing) {
  // 28 carries a schema name, 29 a component the model does not know; neither is reported.
  for (const char* file : {"LOT00100.VEC", "LOT00101.VEC", "LOT0010S.VEC"}) {
    const std::vector<std::string> ids = Ids(Elements(Translated(), file));
    for (const char* id : {"Objet_28", "Arc_28", "Objet_29", "Arc_29", "Objet_30"})
      EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << file << " " << id;
  }
}

TEST_F(AeFeature, QualityDescriptorCarriesTheRecordDates) {
  EXPECT_EQ(Element(Elements(Translated(), "LOT001SE.QAL"), "Actualite_Objet_20"),
            "Actualite_Objet_20 ODA=20200615 UTY=1 ULO=2 UDA=20200616 "
            "COP=LOT001;SeSD;OBJ;SURFACE");
}

// A FED base of only these object records.
aeread::Files WithObjects(const std::string& records) {
  aeread::Files files = aeread::Fixture();
  files["FED.ASC"] = "*****\n" + records + "FIN\n";
  files["FED.RLT"] = "FIN\n";
  // The fixture's REPRESPA links name objects these records do not hold.
  files["FED1.TOP"] = aeread::Replace(files["FED1.TOP"], ";REPRESPA", "");
  files["FED2.TOP"] = aeread::Replace(files["FED2.TOP"], ";REPRESPA", "");
  return files;
}

const std::string kDates = "15-06-2020,08:30:00,16-06-2020,09:45:30";

TEST_F(AeFeature, RecordOfAnotherComponentKindFails) {
  const aeread::Outcome run = aeread::Run(
      WithObjects(
          ";9          40,BORNE,B40;" + kDates + ";  ;\n1SEC           1,           2,\n" +
          "        1000,        1000,\n        2000,        1000,           0,           0;\n" +
          ";5          41,ROUTE,R41;" + kDates + ";  ;\n"),
      aeread::ReadStage);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.errors, Lines({{456, {"Objet_40", "SYM"}},
                               {331},
                               {741, {"FED.ASC", "2", "40"}},
                               {1000},
                               {456, {"Objet_41", "EDL"}},
                               {333},
                               {741, {"FED.ASC", "6", "41"}},
                               {1000}}));
}

// A count that differs from the point lines would shift points between sections: the reader
// refuses the record, naming the section and both counts, before any memory is sized by it.
TEST_F(AeFeature, SectionClaimingMorePointsThanTheRecordHoldsFails) {
  // The header of the second section claims far more points than the record holds.
  const aeread::Outcome run = aeread::Run(
      WithObjects(
          ";9          42,ROUTE,R42;" + kDates + ";  ;\n1SEC           1,           2,\n" +
          "        1000,        1000,\n        2000,        1000,           0,           0;\n" +
          "1SEC           2,   999999999,\n        2000,        1000,\n" +
          "        3000,        1000,           0,           0;\n"),
      aeread::ReadStage);
  EXPECT_EQ(run.result, 0);
  const std::string claim = "section 2 : 999999999 points annonc\xE9s, 2 lignes de points";
  EXPECT_EQ(run.errors, Lines({{350, {"FED.ASC", "2", claim}}}));
  // A surface whose last section, one that joins rings, makes the same claim.
  const aeread::Outcome surface = aeread::Run(
      WithObjects(";9          44,ZONE,Z44;" + kDates + ";  ;\n1SEC           1,           3,\n" +
                  "        1000,        1000,\n        2000,        1000,\n" +
                  "        1000,        2000,           0,           0;\n" +
                  "1SEC           2,   999999999,\n        1000,        2000,\n" +
                  "        1000,        1000,         500,           0;\n"),
      aeread::ReadStage);
  EXPECT_EQ(surface.errors, Lines({{350, {"FED.ASC", "2", claim}}}));
}

TEST_F(AeFeature, RepresentationsGiveValuesAndLabelsAndOneThatFailsIsReported) {
  // A plain value, the same data item under a type its kind refuses, and a text label.
  const aeread::Outcome run = aeread::Run(WithObjects(
      ";9          43,ROUTE,R43;" + kDates + ";  ;\n1SEC           1,           2,\n" +
      "        1000,        1000,\n        2000,        1000,           0,           0;\n" +
      "2CODE_R,NG2,AB;\n2CODE_R,TL2,1500,1000,0,RC1,TC1,XY;\n" +
      "2NOM,TL3,1500,1200,900,RC1,TC1,Rue;\n"));
  // The value left out is reported and fails the run; the object is written without it.
  EXPECT_EQ(run.result, -1);
  // The fixture's points lie outside its parameter file's extent, which the GEN widens.
  EXPECT_EQ(run.errors,
            Lines({{499, {"CODE_ATT"}},
                   {662, {"Objet_43"}},
                   {1000},
                   {742,
                    {"8", "150.00;250.00", "10000.00;10000.00", "Noeud_1>, <Noeud_2>, <Arc_3",
                     "10.00;10.00", "10000.00;10000.00"}},
                   {358, {"1"}}}));
  const std::vector<std::string> spatial = Elements(run, "LOT0010S.VEC");
  EXPECT_EQ(Element(spatial, "Objet_43"),
            "Objet_43 SCP=LOT001;SeSD;OBJ;TRONCON ATP=LOT001;SeSD;ATT;CODE_ATT ATV=AB "
            "ATP=LOT001;SeSD;ATT;NOM_ATT ATV=Rue QAP=LOT001;SeQL;QUP;Actualite_Objet_43");
  // The label's text object follows the feature it labels, before the feature's composition.
  EXPECT_EQ(
      IdsFrom(spatial, "Objet_43", 6),
      (std::vector<std::string>{"Objet_43", "Noeud_Attribut_NOM_ATT_Objet_43",
                                "Attribut_NOM_ATT_Objet_43", "Compo_IDB_Attribut_NOM_ATT_Objet_43",
                                "Rel_IWW_Attribut_NOM_ATT_Objet_43", "Compo_IDR_Objet_43"}));
}

TEST_F(AeFeature, SymbolOfANonPointObjectTypeFails) {
  const aeread::Outcome run = aeread::Run(
      WithObjects(";3          24,BORNE, ,        1250,        3400,         450;" + kDates +
                  ";  ;\n"),
      aeread::ReadStage,
      [] { AeFindEquivCo("BORNE")->objet = ParFindObjet("TRONCON", ParTheModel().objets); });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.errors,
            Lines({{464}, {458, {"Objet_24"}}, {332}, {741, {"FED.ASC", "2", "24"}}, {1000}}));
}

}  // namespace

}  // namespace aefeature_test
}  // namespace
