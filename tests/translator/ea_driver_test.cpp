// The EDIGeO to FED driver: the first failing stage ends the direction with its stage message,
// and the model check fails without one.
#include "translator/translator.h"

#include <cerrno>
#include <cstring>

#include "tests/translator/ea_testing.h"

namespace {
namespace ea_driver_test {

namespace {

class EaDriver : public eatest::Session {
 protected:
  // The lots written here have no GEO and QAL files, which the THF names: each is noted.
  std::vector<std::string> NoGeoNorQal() {
    std::vector<std::string> lines;
    for (const char* file : {"LOT001GO.GEO", "LOT001QA.QAL"})
      lines.push_back(Message("NT", 46, {file, "EDIGEOE1.THF", SesSystemReason(ENOENT)}));
    return lines;
  }
};

TEST_F(EaDriver, UnreadableThfStopsBeforeAnyOtherStage) {
  EXPECT_EQ(EaTranslate(), kSesReported);
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          Message("ER", 380, {"EDIGEOE1.THF", "-e E1", SesSystemReason(ENOENT)}),
                          Message("EA", 2)}));
  EXPECT_EQ(Results(), std::vector<std::string>{Message("EA", 2)});
}

TEST_F(EaDriver, ModelObjectMissingFromTheSchemaFailsWithoutStageMessage) {
  eatest::FillModel();
  ParModel& m = ParTheModel();
  m.objets.push_back({"ROUTE", "R_1_1_0", "", "LIN", {}, {}, 0});
  ParEquivCo route;
  route.compoCode = "ROUT";
  route.objetName = "ROUTE";
  route.objet = &m.objets.back();
  m.equivCos.push_back(route);
  eatest::WriteLot();
  EXPECT_EQ(EaTranslate(), kSesReported);
  std::vector<std::string> expected = NoGeoNorQal();
  expected.push_back(Message("ER", 320, {"ROUTE"}));
  EXPECT_EQ(Errors(), expected);
  EXPECT_EQ(Results(),
            (std::vector<std::string>{Message("EA", 1), Message("EA", 3), Message("EA", 5)}));
}

TEST_F(EaDriver, DictionaryFailureGivesItsStageMessage) {
  eatest::FillModel();
  eatest::WriteThf();
  eatest::WriteGen();
  EXPECT_EQ(EaTranslate(), kSesReported);
  std::vector<std::string> expected = NoGeoNorQal();
  expected.push_back(Message("ER", 380, {"LOT001DC.DIC", "EDIGEOE1.THF", SesSystemReason(ENOENT)}));
  expected.push_back(Message("EA", 4));
  EXPECT_EQ(Errors(), expected);
  EXPECT_EQ(Results(), (std::vector<std::string>{Message("EA", 1), Message("EA", 4)}));
}

}  // namespace

}  // namespace ea_driver_test
}  // namespace
