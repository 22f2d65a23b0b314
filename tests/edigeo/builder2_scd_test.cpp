// The SCD subset: every descriptor kind written with its fields in order (golden file), the
// refusals of the descriptor calls, and a count the N format cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder2_testing.h"

namespace {
namespace builder2_scd_test {

using namespace buildertest;
using namespace builder2test;

namespace {

class ScdWrite : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

class ScdRefusal : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

bool Att(const char* id, char format, uint32_t digits, uint32_t decimals, uint32_t exponent,
         EdiScdSubset* scd) {
  EdiAtt att{};
  return EdiCreateAtt(id, format, &att) &&
         EdiSetAttValues("LOT_001", "DIC_01", EdiBlockDIA, id, digits, decimals, exponent, &att) &&
         EdiAssignAttToScd(&att, scd);
}

// Two OBJ of one identifier (a line with two attribute and one quality references, then an
// area without any), an arc PGE, ATT of formats I, R and E, an ASS and a REL of kind BET.
bool FillScd(EdiScdSubset* scd) {
  EdiObj line{};
  EdiObj area{};
  EdiPge arc{};
  EdiAss ass{};
  EdiRel rel{};
  return EdiCreateObj("OBJ_VOIE", &line) &&
         EdiSetObjValues("LOT_001", "DIC_01", EdiBlockDID, "OBJ_VOIE", 3, &line) &&
         EdiAddObjAttributeRef("LOT_001", "SCD_01", EdiBlockATT, "ATT_LARGEUR", &line) &&
         EdiAddObjAttributeRef("LOT_001", "SCD_01", EdiBlockATT, "ATT_NUMERO", &line) &&
         EdiAddObjQualityRef("LOT_001", "QAL_01", EdiBlockQLI, "QLI_01", &line) &&
         EdiAssignObjToScd(&line, scd) && EdiCreateObj("OBJ_VOIE", &area) &&
         EdiSetObjValues("LOT_001", "DIC_01", EdiBlockDID, "OBJ_PLACE", 4, &area) &&
         EdiAssignObjToScd(&area, scd) && EdiCreatePge("ID_S_PRI_ARC", &arc) &&
         EdiSetPgeNature(2, &arc) && EdiAssignPgeToScd(&arc, scd) &&
         Att("ATT_NUMERO", 'I', 6, 0, 0, scd) && Att("ATT_LARGEUR", 'R', 10, 3, 0, scd) &&
         Att("ATT_COEF", 'E', 12, 4, 2, scd) && EdiCreateAss("ASS_APPUI", &ass) &&
         EdiSetAssValues("LOT_001", "DIC_01", EdiBlockDIR, "REL_APPUI", 0, 2, &ass) &&
         EdiAddAssObjectRef("LOT_001", "SCD_01", EdiBlockOBJ, "OBJ_VOIE", 1, &ass) &&
         EdiAddAssObjectRef("LOT_001", "SCD_01", EdiBlockOBJ, "OBJ_BATI", 3, &ass) &&
         EdiAddAssAttributeRef("LOT_001", "SCD_01", EdiBlockATT, "ATT_NUMERO", &ass) &&
         EdiAssignAssToScd(&ass, scd) && EdiCreateRel("REL_ENTRE", &rel) &&
         EdiSetRelValues(9, 0, 0, &rel) &&
         EdiAddRelObjectRef("LOT_001", "SCD_01", EdiBlockOBJ, "OBJ_VOIE", 1, &rel) &&
         EdiAddRelObjectRef("LOT_001", "SCD_01", EdiBlockPGE, "ID_S_PRI_ARC", 0, &rel) &&
         EdiAddRelQualityRef("LOT_001", "QAL_01", EdiBlockQLI, "QLI_01", &rel) &&
         EdiAssignRelToScd(&rel, scd);
}

}  // namespace

TEST_F(ScdWrite, EveryDescriptorKindMatchesTheGoldenFile) {
  Exchange x;
  ASSERT_TRUE(x.Start() && FillScd(&x.scd));
  ASSERT_EQ(EdiInsertScdSubset(&x.scd, &x.lot), 1);
  EXPECT_EQ(x.scd.head.id, nullptr);
  EXPECT_EQ(x.lot.hasScd, 1);
  EXPECT_EQ(x.lot.scd.obj.count, 2);
  ExpectGolden("LOT001SC.SCD");
}

TEST_F(ScdWrite, BlocksCarryTheirFieldsInOrder) {
  Exchange x;
  ASSERT_TRUE(x.Start() && FillScd(&x.scd) && EdiInsertScdSubset(&x.scd, &x.lot));
  EXPECT_EQ(Blocks("LOT001SC.SCD", EdiBlockOBJ),
            (std::vector<Fields>{
                {"DIP=LOT_001;DIC_01;DID;OBJ_VOIE", "KND=LIN", "AAC=2",
                 "AAP=LOT_001;SCD_01;ATT;ATT_LARGEUR", "AAP=LOT_001;SCD_01;ATT;ATT_NUMERO", "QAC=1",
                 "QAP=LOT_001;QAL_01;QLI;QLI_01"},
                {"DIP=LOT_001;DIC_01;DID;OBJ_PLACE", "KND=ARE", "AAC=0", "QAC=0"}}));
  EXPECT_EQ(Blocks("LOT001SC.SCD", EdiBlockPGE),
            (std::vector<Fields>{{"KND=ARC", "AAC=0", "QAC=0"}}));
  EXPECT_EQ(Blocks("LOT001SC.SCD", EdiBlockATT),
            (std::vector<Fields>{
                {"DIP=LOT_001;DIC_01;DIA;ATT_NUMERO", "CAN=6", "UNI=", "AV1=", "AV2="},
                {"DIP=LOT_001;DIC_01;DIA;ATT_LARGEUR", "CAN=10", "CAD=3", "UNI=", "AV1=", "AV2="},
                {"DIP=LOT_001;DIC_01;DIA;ATT_COEF", "CAN=12", "CAD=4", "CAE=2",
                 "UNI=", "AV1=", "AV2="}}));
  EXPECT_EQ(
      Blocks("LOT001SC.SCD", EdiBlockREL),
      (std::vector<Fields>{{"KND=BET", "CA1=0", "CA2=0", "SCC=2", "SCP=LOT_001;SCD_01;OBJ;OBJ_VOIE",
                            "OCC=1", "SCP=LOT_001;SCD_01;PGE;ID_S_PRI_ARC", "OCC=0", "AAC=0",
                            "QAC=1", "QAP=LOT_001;QAL_01;QLI;QLI_01"}}));
}

TEST_F(ScdRefusal, DescriptorCallsRefuseWithTheirNumbers) {
  Exchange x;
  ASSERT_TRUE(x.Start());
  EdiAtt real{};
  EdiAtt exp{};
  EdiAtt unused{};
  EdiObj obj{};
  EdiPge pge{};
  EdiAss ass{};
  EdiRel rel{};
  ASSERT_TRUE(EdiCreateAtt("ATT_R", 'R', &real) && EdiCreateAtt("ATT_E", 'E', &exp) &&
              EdiCreateObj("OBJ_1", &obj) && EdiCreatePge("PGE_1", &pge) &&
              EdiSetPgeNature(1, &pge) && EdiCreateAss("ASS_1", &ass) &&
              EdiCreateRel("REL_1", &rel));
  ExpectRefusals({
      {"ATT of format C", 900, [&] { return EdiCreateAtt("ATT_C", 'C', &unused); }},
      {"R with as many decimals as digits", 921,
       [&] { return EdiSetAttValues("L", "D", EdiBlockDIA, "A", 10, 10, 0, &real); }},
      {"E without exponent digits", 922,
       [&] { return EdiSetAttValues("L", "D", EdiBlockDIA, "A", 10, 2, 0, &exp); }},
      {"E with as many exponent digits as digits", 923,
       [&] { return EdiSetAttValues("L", "D", EdiBlockDIA, "A", 4, 2, 4, &exp); }},
      {"no digits", 920,
       [&] { return EdiSetAttValues("L", "D", EdiBlockDIA, "A", 0, 0, 0, &real); }},
      {"dictionary reference of block type 30", 856,
       [&] { return EdiSetObjValues("L", "D", 30, "A", 1, &obj); }},
      {"dictionary reference with a blank block id", 857,
       [&] { return EdiSetObjValues("L", "D", EdiBlockDID, "A B", 1, &obj); }},
      {"OBJ kind 5", 858, [&] { return EdiSetObjValues("L", "D", EdiBlockDID, "A", 5, &obj); }},
      {"OBJ assigned without values", 847, [&] { return EdiAssignObjToScd(&obj, &x.scd); }},
      {"attribute reference with an empty lot", 861,
       [&] { return EdiAddObjAttributeRef("", "D", EdiBlockATT, "A", &obj); }},
      {"PGE nature set twice", 882, [&] { return EdiSetPgeNature(2, &pge); }},
      {"PGE nature 4", 883,
       [&] {
         EdiPge other{};
         int done = EdiCreatePge("PGE_2", &other) && EdiSetPgeNature(4, &other);
         EdiFreePge(&other);
         return done;
       }},
      {"ASS object reference of block type 0", 1007,
       [&] { return EdiAddAssObjectRef("L", "S", 0, "B", 1, &ass); }},
      {"REL kind 10", 1038, [&] { return EdiSetRelValues(10, 0, 0, &rel); }},
      {"REL assigned without kind", 1029, [&] { return EdiAssignRelToScd(&rel, &x.scd); }},
      {"REL quality reference on an unconstructed REL", 1054,
       [&] {
         EdiRel none{};
         return EdiAddRelQualityRef("L", "S", EdiBlockQLI, "B", &none);
       }},
  });
  EXPECT_FALSE(real.hasDictionary);
  EXPECT_FALSE(obj.hasDictionary);
  EXPECT_EQ(obj.attributes.count, 0);
  EXPECT_EQ(pge.nature, 1);
  EXPECT_EQ(x.scd.obj.count, 0);
  EdiFreeAtt(&real);
  EdiFreeAtt(&exp);
  EdiFreeObj(&obj);
  EdiFreePge(&pge);
  EdiFreeAss(&ass);
  EdiFreeRel(&rel);
}

// Minimum and maximum are set together, so only a record filled by hand reaches 991 and 992.
TEST_F(ScdRefusal, AssAssignmentChecksEachCardinality) {
  Exchange x;
  ASSERT_TRUE(x.Start());
  EdiAss ass{};
  ASSERT_TRUE(EdiCreateAss("ASS_1", &ass) &&
              EdiSetAssValues("L", "D", EdiBlockDIR, "R", 0, 1, &ass));
  ass.hasMaximum = 0;
  ExpectRefusals({{"maximum unset", 992, [&] { return EdiAssignAssToScd(&ass, &x.scd); }}});
  ass.hasMinimum = 0;
  ExpectRefusals({{"minimum unset", 991, [&] { return EdiAssignAssToScd(&ass, &x.scd); }}});
  EdiFreeAss(&ass);
}

// A count written as N cannot be negative: the SCD file is given up rather than written with
// a wrapped count, and the lot gets no SCD subset.
TEST_F(ScdRefusal, NegativeCardinalityFailsTheInsertion) {
  Exchange x;
  EdiRel rel{};
  ASSERT_TRUE(x.Start() && EdiCreateRel("REL_1", &rel) && EdiSetRelValues(1, 0, -1, &rel) &&
              EdiAssignRelToScd(&rel, &x.scd));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertScdSubset(&x.scd, &x.lot), 0); });
  EXPECT_NE(errors.find(EdiDiag(827)), std::string::npos) << errors;
  EXPECT_FALSE(x.lot.hasScd);
  EXPECT_EQ(ReadFile("LOT001SC.SCD"), "BOMT 12:LOT001SC.SCD\r\nCSET 03:IRV\r\n\r\nEOMT 00:\r\n");
}

}  // namespace builder2_scd_test
}  // namespace
