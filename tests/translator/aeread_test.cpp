// The FED reading stage: topology records as elements of their subset, the reading order and its
// stage failures, failed records reported and passed, relations between translated objects.
#include "translator/aeread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/translator/aeread_run.h"
#include "translator/aerelation.h"

namespace {
namespace aeread_test {

namespace {

using aeread::Ae;
using aeread::Element;
using aeread::Elements;
using aeread::Ids;
using aeread::Lines;

// The whole fixture translated once; several tests read what it wrote.
class AeRead : public ::testing::Test {
 protected:
  static const aeread::Outcome& Translated() {
    static const aeread::Outcome outcome = aeread::Run(aeread::Fixture());
    return outcome;
  }
};

// True when the lines hold `part` as consecutive lines.
bool HasRun(const std::vector<std::string>& lines, const std::vector<std::string>& part) {
  return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

TEST_F(AeRead, TopologyFileBecomesItsSubsetAfterTheUniverseFace) {
  const aeread::Outcome& run = Translated();
  // The fixture's failing records (FailedRecordsAreReportedAndReadingGoesOn) fail the run.
  ASSERT_EQ(run.result, -1);
  const std::string pge = " SCP=LOT001;SeSD;PGE;ID_S_PRI_";
  const std::string top = "=LOT001;SeTOP_1;";
  EXPECT_EQ(Elements(run, "LOT00100.VEC"),
            (std::vector<std::string>{
                "Face_0" + pge + "FAC",
                "Noeud_1" + pge + "NOD COR=+10.00;+20.00;+0.00",
                "Noeud_2" + pge + "NOD COR=+15.00;+25.00;+0.56",
                "Arc_3" + pge + "ARC COR=+10.00;+20.00;+0.00 COR=+15.00;+20.00;+0.00" +
                    " COR=+15.00;+25.00;+0.00",
                "Arc_5" + pge + "ARC COR=+15.00;+25.00;+0.00 COR=+10.00;+20.00;+0.00",
                "Face_4" + pge + "FAC",
                "Compo_IND_Arc_3_Noeud_1 SCP=LOT001;SeSD;REL;ID_S_RCO_NOD_INI FTP" + top +
                    "PAR;Arc_3 FTP" + top + "PNO;Noeud_1",
                "Compo_FND_Arc_3_Noeud_2 SCP=LOT001;SeSD;REL;ID_S_RCO_NOD_FIN FTP" + top +
                    "PAR;Arc_3 FTP" + top + "PNO;Noeud_2",
                "Compo_LPO_Arc_3_Face_4 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_GCHE FTP" + top +
                    "PAR;Arc_3 FTP" + top + "PFE;Face_4",
                "Compo_RPO_Arc_3_Face_0 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_DRTE FTP" + top +
                    "PAR;Arc_3 FTP" + top + "PFE;Face_0",
                "Compo_LPO_Arc_5_Face_4 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_GCHE FTP" + top +
                    "PAR;Arc_5 FTP" + top + "PFE;Face_4",
                "Compo_RPO_Arc_5_Face_0 SCP=LOT001;SeSD;REL;ID_S_RCO_FAC_DRTE FTP" + top +
                    "PAR;Arc_5 FTP" + top + "PFE;Face_0",
                "Objet_31 SCP=LOT001;SeSD;OBJ;TRONCON QAP=LOT001;SeQL;QUP;Actualite_Objet_31",
                "Compo_IDR_Objet_31 SCP=LOT001;SeSD;REL;ID_S_RCO_TRONCON FTP" + top +
                    "FEA;Objet_31 FTP" + top + "PAR;Arc_3 SNS=P",
            }));
  const std::vector<std::string> second = Ids(Elements(run, "LOT00101.VEC"));
  ASSERT_GE(second.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 5),
            (std::vector<std::string>{"Face_0", "Arc_11", "Arc_13", "Face_7", "Face_9"}));
}

TEST_F(AeRead, CoordinatesAreDividedByTheXyFactorZIncluded) {
  aeread::Files files = aeread::Fixture();
  files["ae.par"] = aeread::Replace(files["ae.par"], "FMULT", "FMULT : 10, 10 ;");
  const aeread::Outcome run = aeread::Run(files);
  ASSERT_EQ(run.result, -1);
  const std::vector<std::string> elements = Elements(run, "LOT00100.VEC");
  EXPECT_EQ(Element(elements, "Noeud_2"),
            "Noeud_2 SCP=LOT001;SeSD;PGE;ID_S_PRI_NOD COR=+150.0;+250.0;+5.6");
  EXPECT_EQ(Element(elements, "Arc_3"),
            "Arc_3 SCP=LOT001;SeSD;PGE;ID_S_PRI_ARC COR=+100.0;+200.0;+0.0 "
            "COR=+150.0;+200.0;+0.0 COR=+150.0;+250.0;+0.0");
}

// Every record passed over is reported (an object by its FED key) and counted: the exchange is
// written, but the run fails.
TEST_F(AeRead, FailedRecordsAreReportedAndReadingGoesOn) {
  const aeread::Outcome& run = Translated();
  ASSERT_EQ(run.result, -1);
  // Objet_30 fails (its only section joins rings, so it has no ring) and the object of a
  // component the model does not know is left out with a notice; then one relation names a
  // relation the model does not know, one an object the lot does not hold and one Objet_30, and
  // one joins components the model has no relation for (a notice).
  EXPECT_EQ(run.errors, Lines({{355, {"Objet_30"}},
                               {458, {"Objet_30"}},
                               {331},
                               {741, {"FED.ASC", "45", "30"}},
                               {1000},
                               {751, {"FED.ASC", "1", "INCONNU"}},
                               {643},
                               {338},
                               {729, {"FED.RLT", "4"}},
                               {1000},
                               {718, {"FED.RLT", "5", "99"}},
                               {635, {"Objet_30"}},
                               {338},
                               {729, {"FED.RLT", "6"}},
                               {1000},
                               {760, {"FED.RLT", "1", "GRAPHDBS", "BORNE", "ROUTE"}},
                               {742,
                                {"13", "150.00;250.00", "10000.00;10000.00",
                                 "Noeud_1>, <Noeud_2>, <Arc_3", "1.00;2.00", "10000.00;10000.00"}},
                               {358, {"4"}}}));
  EXPECT_TRUE(HasRun(run.results, Lines({{331}, {800}, {1000}})));
  EXPECT_EQ(std::count(run.results.begin(), run.results.end(), Lines({{338}})[0]), 2);
  EXPECT_EQ(std::count(run.results.begin(), run.results.end(), Lines({{800}})[0]), 3);
}

TEST_F(AeRead, RelationsJoinTranslatedObjectsInTheSubsetOfTheirFirstComponent) {
  const aeread::Outcome& run = Translated();
  const std::string spa = "=LOT001;SeSPA_1;FEA;";
  // FILSPERE 23 26: the parent first, a construction relation names b, then a.
  // SPLRELAT 23 20 without a name: the first of the two RLS relations in model order.
  // SPLRELAT 23 22 R_RLS2: the named one.
  // FILSPERE 31 26: into the subset of the parent, whatever the subset of the child.
  const std::vector<std::string> spatial = Elements(run, "LOT0010S.VEC");
  EXPECT_EQ(Element(spatial, "Comp_C_ILOT_Objet_26_Objet_23"),
            "Comp_C_ILOT_Objet_26_Objet_23 SCP=LOT001;SeSD;REL;C_ILOT FTP" + spa + "Objet_26 FTP" +
                spa + "Objet_23");
  EXPECT_EQ(Element(spatial, "Rel_R_VOIS_Objet_23_Objet_20"),
            "Rel_R_VOIS_Objet_23_Objet_20 SCP=LOT001;SeSD;ASS;R_VOIS FTP" + spa + "Objet_23 FTP" +
                spa + "Objet_20");
  EXPECT_NE(Element(spatial, "Rel_R_VOIS2_Objet_23_Objet_22"), "");
  EXPECT_EQ(Element(spatial, "Comp_C_ILOT_Objet_26_Objet_31"),
            "Comp_C_ILOT_Objet_26_Objet_31 SCP=LOT001;SeSD;REL;C_ILOT FTP" + spa +
                "Objet_26 FTP=LOT001;SeTOP_1;FEA;Objet_31");
  // SPLRELAT 21 31: objects of topology subsets 2 and 1, written into subset 2.
  EXPECT_EQ(Element(Elements(run, "LOT00101.VEC"), "Rel_R_VOIS_Objet_21_Objet_31"),
            "Rel_R_VOIS_Objet_21_Objet_31 SCP=LOT001;SeSD;ASS;R_VOIS "
            "FTP=LOT001;SeTOP_2;FEA;Objet_21 FTP=LOT001;SeTOP_1;FEA;Objet_31");
  // Nothing for an object never met (99), an unknown name, a failed object or a kind without
  // product relation (GRAPHDBS 24 23): four relation links in the spatial subset, one in subset 2.
  std::vector<std::string> links;
  for (const std::string& id : Ids(spatial))
    if (id.rfind("Rel_", 0) == 0 || id.rfind("Comp_", 0) == 0) links.push_back(id);
  EXPECT_EQ(links.size(), 4u);
}

TEST_F(AeRead, RelationsTheModelCannotDecideAreReported) {
  // A second hierarchy with GROUPE over ROUTE makes both FILSPERE records ambiguous; the EQUIV_RR
  // of R_RLS2 loses its semantic relation.
  const aeread::Outcome run = aeread::Run(aeread::Fixture(), AeTranslate, [] {
    ParRela hierarchy;
    hierarchy.name = "R_HIE2";
    hierarchy.kind = "HIE";
    hierarchy.groups = {{"GROUPE", "ROUTE"}};
    ParTheModel().relas.push_back(hierarchy);
    AeFindEquivRr("R_RLS2")->relse = nullptr;
  });
  EXPECT_EQ(run.result, -1);
  const std::vector<std::string> ambiguous = Lines({{200, {"GROUPE", "2", "ROUTE"}}});
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), ambiguous[0]), 2);
  EXPECT_TRUE(HasRun(
      run.errors,
      Lines({{642}, {644, {"Objet_23", "Objet_22"}}, {338}, {729, {"FED.RLT", "3"}}, {1000}})));
  const std::vector<std::string> ids = Ids(Elements(run, "LOT0010S.VEC"));
  for (const char* id : {"Comp_C_ILOT_Objet_26_Objet_23", "Comp_C_ILOT_Objet_26_Objet_31"})
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
}

// The trailer is optional: a record without one has an empty schema name and is translated.
TEST_F(AeRead, ObjectWithoutTrailerIsTranslated) {
  aeread::Files files = aeread::Fixture();
  files["FED.ASC"] = aeread::Replace(files["FED.ASC"], ";9          22,ZONE,Z22;",
                                     ";9          22,ZONE,Z22;15-06-2020,08:30:00,16-06-2020,"
                                     "09:45:30;");
  const aeread::Outcome run = aeread::Run(files);
  EXPECT_EQ(run.errors, Translated().errors);
  const std::vector<std::string> ids = Ids(Elements(run, "LOT0010S.VEC"));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Objet_22"), 1);
}

TEST_F(AeRead, MissingFilesStopTheStage) {
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<int()> body;
    std::vector<Ae> errors;
  };
  const Case cases[] = {
      {"topology file gone after the check",
       {},
       [] {
         if (AeCreateSupport() != 0) return -100;
         std::filesystem::remove("FED2.TOP");
         return AeReadFed(&AeState().spatial, &AeState().qal);
       },
       {{353, {"FED2.TOP", SesSystemReason(ENOENT)}}, {316}}},
      {"no .ASC file",
       [] { std::filesystem::remove("FED.ASC"); },
       AeTranslate,
       {{353, {"FED.ASC", SesSystemReason(ENOENT)}}, {329}, {205}}},
      {"no .RLT file",
       [] { std::filesystem::remove("FED.RLT"); },
       AeTranslate,
       {{355, {"Objet_30"}},
        {458, {"Objet_30"}},
        {331},
        {741, {"FED.ASC", "45", "30"}},
        {1000},
        {751, {"FED.ASC", "1", "INCONNU"}},
        {353, {"FED.RLT", SesSystemReason(ENOENT)}},
        {336},
        {205}}},
      {"more topology sets than subsets",
       {},
       [] {
         if (AeCreateSupport() != 0) return -100;
         std::filesystem::copy_file("FED2.TOP", "FED3.TOP");
         ParTheModel().general.nbSeTopo = 3;
         return AeReadFed(&AeState().spatial, &AeState().qal);
       },
       {{317}}},
      {"topology file number outside the sets",
       {},
       [] { return AeOpenTopFile(3) == -1 && AeOpenTopFile(0) == -1 ? -1 : 0; },
       {{348}, {348}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const aeread::Outcome run = aeread::Run(aeread::Fixture(), c.body, c.before);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.errors, Lines(c.errors));
  }
}

}  // namespace

}  // namespace aeread_test
}  // namespace
