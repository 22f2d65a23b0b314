// A whole EDIGeO to FED run of nvt_edigeo: an exchange made by the EDIGeO builder becomes FED
// files that the FED reader reads back, and the run leaves none of its temporary files.
#include <set>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "tests/edigeo/builder_testing.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ea_e2e_test {

namespace {

namespace fs = std::filesystem;

const char* const kLot = "LOT_001";
const char* const kScd = "SCD_01";

// Road section TRONCON (line object A_1_2_3) with its name NOM_ATT (attribute IDENT), built
// onto one arc by an IDB relation; one VEC subset T1 of structure 1.
bool Describe(buildertest::Exchange& x) {
  EdiDid road{};
  EdiDia name{};
  EdiObj obj{};
  EdiPge arc{};
  EdiAtt att{};
  EdiRel rel{};
  EdiDeg deg{};
  EdiGse gse{};
  const EdiPoint min{1000, 2000, 0};
  const EdiPoint max{1100, 2100, 0};
  return EdiCreateDeg("DEG_01", &deg) && EdiSetDegMin(&min, &deg) && EdiSetDegMax(&max, &deg) &&
         EdiAssignDegToGen(&deg, &x.gen) && EdiCreateGse("VEC_T1", &gse) &&
         EdiSetGseStructure(1, &gse) && EdiAssignGseToGen(&gse, &x.gen) &&
         EdiCreateDid("ID_N_OBJ_TRONCON", &road) &&
         EdiSetDidValues("A_1_2_3", "Troncon", EdiCharsetIrv, "", 0, &road) &&
         EdiAssignDidToDic(&road, &x.dic) && EdiCreateDia("ID_N_ATT_NOM", &name) &&
         EdiSetDiaValues("IDENT", "Nom", EdiCharsetIrv, "", 0, 'G', 'A', &name) &&
         EdiAssignDiaToDic(&name, &x.dic) && EdiCreateObj("TRONCON", &obj) &&
         EdiSetObjValues(kLot, "DIC_01", EdiBlockDID, "ID_N_OBJ_TRONCON", 3, &obj) &&
         EdiAddObjAttributeRef(kLot, kScd, EdiBlockATT, "NOM_ATT", &obj) &&
         EdiAssignObjToScd(&obj, &x.scd) && EdiCreatePge("ID_S_PRI_ARC", &arc) &&
         EdiSetPgeNature(2, &arc) && EdiAssignPgeToScd(&arc, &x.scd) &&
         EdiCreateAtt("NOM_ATT", 'A', &att) &&
         EdiSetAttValues(kLot, "DIC_01", EdiBlockDIA, "ID_N_ATT_NOM", 20, 0, 0, &att) &&
         EdiAssignAttToScd(&att, &x.scd) && EdiCreateRel("ID_S_RCO_TRONCON", &rel) &&
         EdiSetRelValues(2, 1, 0, &rel) &&
         EdiAddRelObjectRef(kLot, kScd, EdiBlockOBJ, "TRONCON", 1, &rel) &&
         EdiAddRelObjectRef(kLot, kScd, EdiBlockPGE, "ID_S_PRI_ARC", 0, &rel) &&
         EdiAssignRelToScd(&rel, &x.scd);
}

bool Element(const char* id, int type, int scdType, const char* scdBlock, EdiElement* e) {
  return EdiCreateElement(id, type, e) && EdiSetElementScdRef(kLot, kScd, scdType, scdBlock, e);
}

bool Fill(EdiVecSubset* vec) {
  const EdiPoint points[] = {{1000.5, 2000.25, 0}, {1010, 2000.25, 0}, {1010, 2010, 0}};
  EdiElement arc{};
  EdiElement road{};
  EdiElement link{};
  bool done = Element("A_1", EdiElementPAR, EdiBlockPGE, "ID_S_PRI_ARC", &arc);
  for (const EdiPoint& p : points) done = done && EdiAddElementPoint(&p, &arc);
  return done && EdiAssignElementToVec(&arc, vec) &&
         Element("TRONCON_1", EdiElementFEA, EdiBlockOBJ, "TRONCON", &road) &&
         EdiAddElementAttributeA(kLot, kScd, "NOM_ATT", "RUE_HAUTE", &road) &&
         EdiAssignElementToVec(&road, vec) &&
         Element("L_1", EdiElementLNK, EdiBlockREL, "ID_S_RCO_TRONCON", &link) &&
         EdiAddElementComponent(kLot, "VEC_T1", EdiBlockFEA, "TRONCON_1", '?', &link) &&
         EdiAddElementComponent(kLot, "VEC_T1", EdiBlockPAR, "A_1", 'P', &link) &&
         EdiAssignElementToVec(&link, vec);
}

bool BuildExchange() {
  buildertest::Exchange x;
  EdiVecSubset vec{};
  bool done = x.Start() && x.FillGeo() && Describe(x) &&
              EdiCreateVecSubset("T1", "VEC_T1", "LOT001", EdiCharsetIrv, 2, 2, 2, &vec) &&
              x.InsertSubsets() && Fill(&vec) && EdiInsertVecSubset(&vec, &x.lot) &&
              EdiInsertLot(&x.lot, &x.exchange) && EdiCloseExchange(&x.exchange);
  EdiFreeVecSubset(&vec);
  return done;
}

struct ReadBack {
  int opened = -1;
  std::vector<int> kinds;
  std::vector<FedRecord> records;  // only the fields copied below stay valid
  std::vector<std::vector<FedPoint>> points;
  std::vector<std::vector<FedRepr>> reprs;
};

ReadBack Read(const fs::path& path) {
  ReadBack r;
  r.opened = FedOpenInput(path.c_str());
  FedRecord record;
  int kind = 0;
  while (r.opened == 0 && FedNextRecord(&record, &kind) == kFedRecordRead) {
    r.kinds.push_back(kind);
    r.points.emplace_back(record.points.begin(), record.points.end());
    r.reprs.emplace_back(record.reprs.begin(), record.reprs.end());
    record.points = {};
    record.reprs = {};
    record.sections = {};
    record.states = {};
    record.list = {};
    r.records.push_back(record);
  }
  FedCloseInput();
  return r;
}

class EaEndToEnd : public nvt::Scratch {};

TEST_F(EaEndToEnd, ExchangeBecomesFedFilesThatReadBack) {
  const fs::path home = fs::current_path();
  fs::current_path(dir_);
  const bool built = BuildExchange();
  fs::current_path(home);
  ASSERT_TRUE(built);
  fs::copy_file(NORVA_TEST_DATA "/translator/ea_e2e.par", dir_ / "e2e.par");
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(dir_)) before.insert(e.path().filename());

  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "e2e", "-e", "E1", "-l", "LOT001", "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E1_echange.err"));

  const auto results = Log("E1_echange.res");
  std::vector<std::string> stages;  // the driver's stage messages, in log order
  for (const std::string& line : results)
    for (int n = 1; n <= 10; ++n)
      if (line == nvt::Message("EA", n)) stages.push_back(line);
  EXPECT_EQ(stages, (std::vector<std::string>{nvt::Message("EA", 1), nvt::Message("EA", 3),
                                              nvt::Message("EA", 5), nvt::Message("EA", 7),
                                              nvt::Message("EA", 9)}))
      << ::testing::PrintToString(results);
  // The summary of use counts follows the last stage: the component and the EDIGeO object
  // written once, the road's name and its attribute used once.
  const auto last = std::find(results.begin(), results.end(), nvt::Message("EA", 9));
  for (const std::string& line :
       {nvt::Message("AE", 709, {"1", "ROUTE"}), nvt::Message("AE", 710, {"1", "NOM"}),
        nvt::Message("AE", 709, {"1", "A_1_2_3"}), nvt::Message("AE", 713, {"1", "IDENT"})})
    EXPECT_NE(std::find(last, results.end(), line), results.end()) << line;
  EXPECT_NE(std::find(results.begin(), results.end(), nvt::Message("RE", 1)), results.end());
  const auto errors = Log("E1_echange.err");
  EXPECT_NE(std::find(errors.begin(), errors.end(), nvt::Message("RE", 1)), errors.end());

  const ReadBack asc = Read(dir_ / "OUT.ASC");
  ASSERT_EQ(asc.opened, 0);
  ASSERT_EQ(asc.kinds, std::vector<int>{kFedLineObject});
  const FedRecord& road = asc.records[0];
  EXPECT_EQ(road.component, "ROUTE");
  EXPECT_EQ(road.object, "RUE_HAUTE");
  EXPECT_EQ(road.created.day, 15);
  EXPECT_EQ(road.created.month, 3);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {100050, 200025}, {101000, 200025}, {101000, 201000}};
  ASSERT_EQ(asc.points[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(asc.points[0][i].x, expected[i].first) << i;
    EXPECT_EQ(asc.points[0][i].y, expected[i].second) << i;
  }
  ASSERT_EQ(asc.reprs[0].size(), 1u);
  EXPECT_EQ(asc.reprs[0][0].typeName, "TL");
  EXPECT_EQ(asc.reprs[0][0].label, "NOM");
  EXPECT_EQ(asc.reprs[0][0].text, "RUE_HAUTE");

  const ReadBack rlt = Read(dir_ / "OUT.RLT");
  EXPECT_EQ(rlt.opened, 0);
  EXPECT_TRUE(rlt.kinds.empty());

  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename());
  for (const char* name : {"OUT.ASC", "OUT.RLT", "init_echange.err", "E1_echange.err",
                           "E1_echange.res", "E1_echange.err.mtfl"})
    EXPECT_EQ(left.erase(name), 1u) << name;
  EXPECT_EQ(left, before);
}

}  // namespace

}  // namespace ea_e2e_test
}  // namespace
