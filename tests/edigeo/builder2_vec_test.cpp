// VEC subsets and their elements: every element type and attribute format written as
// assigned (golden file), coordinates by dimension and decimals, reuse of an element record,
// refusals, the empty subset, and an element whose block cannot be built.
#include <gtest/gtest.h>

#include <string>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder2_testing.h"

namespace {
namespace builder2_vec_test {

using namespace buildertest;
using namespace builder2test;

namespace {

class VecWrite : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

class VecRefusal : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

bool Scd(const char* id, int type, EdiElement* e) {
  const int block = type == EdiElementFEA   ? EdiBlockOBJ
                    : type == EdiElementLNK ? EdiBlockREL
                                            : EdiBlockPGE;
  return EdiCreateElement(id, type, e) &&
         EdiSetElementScdRef("LOT_001", "SCD_01", block, "SCD_ID", e);
}

// Arc of three points, node of type 2, face, object with one value of each format and a
// quality reference, link with senses M, none and P. The PAR record is reused for the face.
bool FillVec(EdiVecSubset* vec) {
  EdiElement e{};
  const EdiPoint points[] = {
      {600000.126, 120000.5, 0}, {600010, 120005.25, 0}, {600020.5, 119999.994, 0}};
  bool done = Scd("PAR_1", EdiElementPAR, &e);
  for (const EdiPoint& point : points) done = done && EdiAddElementPoint(&point, &e);
  const EdiPoint node{600000.126, 120000.5, 0};
  return done && EdiAssignElementToVec(&e, vec) && e.id == nullptr && e.points.count == 0 &&
         Scd("PNO_1", EdiElementPNO, &e) && EdiSetElementNodeType(2, &e) &&
         EdiAddElementPoint(&node, &e) && EdiAssignElementToVec(&e, vec) &&
         Scd("PFE_1", EdiElementPFE, &e) && EdiAssignElementToVec(&e, vec) &&
         Scd("FEA_1", EdiElementFEA, &e) &&
         EdiAddElementAttributeA("LOT_001", "SCD_01", "ATT_A", "", &e) &&
         EdiAddElementAttributeA("LOT_001", "SCD_01", "ATT_A", "BATI_01", &e) &&
         EdiAddElementAttributeD("LOT_001", "SCD_01", "ATT_D", "20240315", &e) &&
         EdiAddElementAttributeE("LOT_001", "SCD_01", "ATT_E", 12345.678, 3, 2, &e) &&
         EdiAddElementAttributeI("LOT_001", "SCD_01", "ATT_I", -42, &e) &&
         EdiAddElementAttributeN("LOT_001", "SCD_01", "ATT_N", 42, &e) &&
         EdiAddElementAttributeP("LOT_001", "SCD_01", "ATT_P", "LOT_001", "V1", EdiBlockPNO,
                                 "PNO_1", &e) &&
         EdiAddElementAttributeR("LOT_001", "SCD_01", "ATT_R", 2.45, 1, &e) &&
         EdiAddElementAttributeT("LOT_001", "SCD_01", "ATT_T",
                                 "\xC9"
                                 "cole",
                                 EdiCharset8859_1, &e) &&
         EdiAddElementQualityRef("LOT_001", "QAL_01", EdiBlockQUP, "QUP_01", &e) &&
         EdiAssignElementToVec(&e, vec) && Scd("LNK_1", EdiElementLNK, &e) &&
         EdiAddElementComponent("LOT_001", "V1", EdiBlockFEA, "FEA_1", 'M', &e) &&
         EdiAddElementComponent("LOT_001", "V1", EdiBlockPFE, "PFE_1", '?', &e) &&
         EdiAddElementComponent("LOT_001", "V1", EdiBlockPAR, "PAR_1", 'P', &e) &&
         EdiAssignElementToVec(&e, vec);
}

}  // namespace

TEST_F(VecWrite, EveryElementTypeMatchesTheGoldenFile) {
  Exchange x;
  EdiVecSubset vec{};
  ASSERT_TRUE(x.Start() &&
              EdiCreateVecSubset("V1", "VEC_01", "LOT001", EdiCharsetIrv, 2, 2, 1, &vec) &&
              FillVec(&vec));
  EXPECT_EQ(vec.parCount + vec.pnoCount + vec.pfeCount + vec.feaCount + vec.lnkCount, 5u);
  ASSERT_EQ(EdiInsertVecSubset(&vec, &x.lot), 1);
  EXPECT_EQ(vec.head.id, nullptr);
  ASSERT_EQ(x.lot.vec.count, 1);
  ExpectGolden("LOT001V1.VEC");
  const std::vector<Fields> blocks = Blocks("LOT001V1.VEC");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], (Fields{"SCP=LOT_001;SCD_01;PGE;SCD_ID", "CM1=", "CM2=", "TYP=1", "PTC=3",
                               "COR=+600000.13;+120000.50;", "COR=+600010.00;+120005.25;",
                               "COR=+600020.50;+119999.99;", "ATC=0", "QAC=0"}));
  EXPECT_EQ(blocks[1], (Fields{"SCP=LOT_001;SCD_01;PGE;SCD_ID", "TYP=2",
                               "COR=+600000.13;+120000.50;", "ATC=0", "QAC=0"}));
  EXPECT_EQ(blocks[4], (Fields{"SCP=LOT_001;SCD_01;REL;SCD_ID", "FTC=3", "FTP=LOT_001;V1;FEA;FEA_1",
                               "SNS=M", "FTP=LOT_001;V1;PFE;PFE_1", "FTP=LOT_001;V1;PAR;PAR_1",
                               "SNS=P", "ATC=0", "QAC=0"}));
}

TEST_F(VecWrite, CoordinatesFollowTheSubsetDimensionAndDecimals) {
  struct Case {
    const char* name;
    int dimension;
    uint16_t xy, z;
    const char* cor;
  };
  const Case cases[] = {
      {"D2", 2, 0, 3, "COR=+10.;-3.;"},
      {"D3", 3, 1, 3, "COR=+10.5;-3.2;+7.125"},
  };
  Exchange x;
  ASSERT_TRUE(x.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdiVecSubset vec{};
    EdiElement node{};
    const EdiPoint point{10.5, -3.25, 7.125};
    ASSERT_TRUE(EdiCreateVecSubset(c.name, "VEC_1", "LOT001", EdiCharsetIrv, c.dimension, c.xy, c.z,
                                   &vec) &&
                Scd("PNO_1", EdiElementPNO, &node) && EdiSetElementNodeType(1, &node) &&
                EdiAddElementPoint(&point, &node) && EdiAssignElementToVec(&node, &vec) &&
                EdiInsertVecSubset(&vec, &x.lot));
    std::string file = std::string("LOT001") + c.name + ".VEC";
    EXPECT_EQ(Blocks(file.c_str()).at(0).at(2), c.cor);
  }
}

TEST_F(VecRefusal, ElementCallsRefuseWithTheirNumbers) {
  Exchange x;
  EdiVecSubset vec{};
  EdiElement par{};
  EdiElement pno{};
  EdiElement fea{};
  EdiElement lnk{};
  EdiElement spare{};
  const EdiPoint point{1, 2, 3};
  ASSERT_TRUE(x.Start() &&
              EdiCreateVecSubset("V1", "VEC_01", "LOT001", EdiCharsetIrv, 2, 2, 1, &vec) &&
              Scd("PAR_1", EdiElementPAR, &par) && EdiAddElementPoint(&point, &par) &&
              EdiCreateElement("PNO_1", EdiElementPNO, &pno) &&
              EdiSetElementScdRef("L", "S", EdiBlockPGE, "B", &pno) &&
              EdiCreateElement("FEA_1", EdiElementFEA, &fea) && Scd("LNK_1", EdiElementLNK, &lnk) &&
              EdiAddElementComponent("L", "S", EdiBlockFEA, "F", 'M', &lnk));
  ExpectRefusals({
      {"element type 6", 1078, [&] { return EdiCreateElement("E", 6, &spare); }},
      {"PAR with one point", 1085, [&] { return EdiAssignElementToVec(&par, &vec); }},
      {"PNO without node type", 1083, [&] { return EdiAssignElementToVec(&pno, &vec); }},
      {"PNO without point", 1084,
       [&] { return EdiSetElementNodeType(1, &pno) * 0 + EdiAssignElementToVec(&pno, &vec); }},
      {"node type on an arc", 1127, [&] { return EdiSetElementNodeType(1, &par); }},
      {"second point on a node", 1133,
       [&] { return EdiAddElementPoint(&point, &pno) * 0 + EdiAddElementPoint(&point, &pno); }},
      {"point on an object", 1132, [&] { return EdiAddElementPoint(&point, &fea); }},
      {"FEA naming a PGE", 1123,
       [&] { return EdiSetElementScdRef("L", "S", EdiBlockPGE, "B", &fea); }},
      {"FEA naming a PGE by a blank identifier", 1123,
       [&] { return EdiSetElementScdRef("L", "S", EdiBlockPGE, "B B", &fea); }},
      {"FEA naming an OBJ by a blank identifier", 1124,
       [&] { return EdiSetElementScdRef("L", "S", EdiBlockOBJ, "B B", &fea); }},
      {"LNK naming an OBJ", 1123,
       [&] {
         EdiElement other{};
         int done = EdiCreateElement("LNK_2", EdiElementLNK, &other) &&
                    EdiSetElementScdRef("L", "S", EdiBlockOBJ, "B", &other);
         EdiFreeElement(&other);
         return done;
       }},
      {"component on an arc", 1137,
       [&] { return EdiAddElementComponent("L", "S", EdiBlockPNO, "N", 'M', &par); }},
      {"sense X", 1142,
       [&] { return EdiAddElementComponent("L", "S", EdiBlockPNO, "N", 'X', &lnk); }},
      {"LNK of one component", 1086, [&] { return EdiAssignElementToVec(&lnk, &vec); }},
      {"A value holding a blank", 1149,
       [&] { return EdiAddElementAttributeA("L", "S", "A", "A B", &fea); }},
      {"D value of day 32", 1156,
       [&] { return EdiAddElementAttributeD("L", "S", "A", "20240132", &fea); }},
      {"P value of block type 0", 1183,
       [&] { return EdiAddElementAttributeP("L", "S", "A", "L", "S", 0, "B", &fea); }},
      {"T value of charset 13", 1197,
       [&] { return EdiAddElementAttributeT("L", "S", "A", "t", 13, &fea); }},
      {"R value for an empty ATT identifier", 1190,
       [&] { return EdiAddElementAttributeR("L", "S", "", 1.0, 2, &fea); }},
      {"empty subset", 1073, [&] { return EdiInsertVecSubset(&vec, &x.lot); }},
  });
  EXPECT_EQ(par.points.count, 1);
  EXPECT_EQ(pno.points.count, 1);
  EXPECT_EQ(fea.attributes.count, 0);
  EXPECT_FALSE(fea.hasScd);
  EXPECT_EQ(lnk.components.count, 1);
  EXPECT_EQ(x.lot.vec.count, 0);
  for (EdiElement* e : {&par, &pno, &fea, &lnk}) EdiFreeElement(e);
  EdiFreeVecSubset(&vec);
}

// The refused empty subset stays open: an element assigned afterwards lets it in.
TEST_F(VecWrite, EmptySubsetIsRefusedAndStaysUsable) {
  Exchange x;
  EdiVecSubset vec{};
  EdiElement face{};
  ASSERT_TRUE(x.Start() &&
              EdiCreateVecSubset("V2", "VEC_02", "LOT001", EdiCharsetIrv, 2, 0, 0, &vec));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertVecSubset(&vec, &x.lot), 0); });
  EXPECT_EQ(errors.find(EdiDiag(1073)), 0u) << errors;
  ASSERT_TRUE(Scd("PFE_1", EdiElementPFE, &face) && EdiAssignElementToVec(&face, &vec));
  EXPECT_EQ(EdiInsertVecSubset(&vec, &x.lot), 1);
  EXPECT_EQ(x.lot.vec.count, 1);
}

// An element whose block cannot be built keeps what it owns and leaves the file as it was.
TEST_F(VecWrite, UnwritableElementIsKeptAndTheFileGoesOn) {
  Exchange x;
  EdiVecSubset vec{};
  EdiElement fea{};
  ASSERT_TRUE(x.Start() &&
              EdiCreateVecSubset("V3", "VEC_03", "LOT001", EdiCharsetIrv, 2, 0, 0, &vec) &&
              Scd("FEA_1", EdiElementFEA, &fea) &&
              EdiAddElementAttributeT("L", "S", "A",
                                      "\xC9"
                                      "cole",
                                      EdiCharsetIrv, &fea));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiAssignElementToVec(&fea, &vec), 0); });
  std::size_t text = errors.find(EdiDiag(1217));
  ASSERT_NE(text, std::string::npos) << errors;
  EXPECT_NE(errors.find(EdiDiag(1112), text), std::string::npos) << errors;
  EXPECT_NE(errors.find("type 'T' de rang '1'"), std::string::npos) << errors;
  EXPECT_EQ(vec.feaCount, 0u);
  EXPECT_EQ(fea.attributes.count, 1);
  EdiFreeElement(&fea);
  ASSERT_TRUE(Scd("FEA_2", EdiElementFEA, &fea) && EdiAssignElementToVec(&fea, &vec) &&
              EdiInsertVecSubset(&vec, &x.lot));
  ASSERT_EQ(Blocks("LOT001V3.VEC").size(), 1u);
}

}  // namespace builder2_vec_test
}  // namespace
