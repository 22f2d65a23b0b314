// The QAL subset: QLI and QUP blocks written as they are assigned (golden file), the empty
// subset that disappears on insertion, refusals, and a block that cannot be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder2_testing.h"

namespace {
namespace builder2_qal_test {

using namespace buildertest;
using namespace builder2test;

namespace {

class QalWrite : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

class QalRefusal : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

// One QLI (an empty COL, an HIS in 8859-1, two references), then two QUP: one with an
// observation date and a rate, one with the other two dates and no rate. The QLI record is
// used twice: assignment releases it.
bool FillQal(EdiQalSubset* qal) {
  EdiQli qli{};
  EdiQup qup{};
  return EdiCreateQli("QLI_01", &qli) &&
         EdiSetQliValues("Service du cadastre", EdiCharsetIrv, "", 0, "Numerisation", EdiCharsetIrv,
                         "Mise \xE0 jour 2023", EdiCharset8859_1, &qli) &&
         EdiAddQliMcdRef("LOT_001", "SCD_01", EdiBlockOBJ, "OBJ_VOIE", &qli) &&
         EdiAddQliMcdRef("LOT_001", "SCD_01", EdiBlockATT, "ATT_NUMERO", &qli) &&
         EdiAssignQliToQal(&qli, qal) && qli.id == nullptr && qli.references.count == 0 &&
         EdiCreateQup("QUP_01", &qup) && EdiSetQupValues("20230115", 1, 2, "", 0.5, "", &qup) &&
         EdiAddQupMcdRef("LOT_001", "SCD_01", EdiBlockOBJ, "OBJ_VOIE", &qup) &&
         EdiAssignQupToQal(&qup, qal) && EdiCreateQup("QUP_02", &qup) &&
         EdiSetQupValues("", 0, 1, "20240101", -1.0, "20301231", &qup) &&
         EdiAssignQupToQal(&qup, qal);
}

}  // namespace

TEST_F(QalWrite, QliAndQupBlocksMatchTheGoldenFile) {
  Exchange x;
  EdiQalSubset qal{};
  ASSERT_TRUE(x.Start() &&
              EdiCreateQalSubset("QA", "QAL_01", "LOT001", EdiCharsetIrv, 2, 1, &qal) &&
              FillQal(&qal));
  EXPECT_EQ(qal.qliCount, 1u);
  EXPECT_EQ(qal.qupCount, 2u);
  ASSERT_EQ(EdiInsertQalSubset(&qal, &x.lot), 1);
  EXPECT_EQ(qal.head.id, nullptr);
  EXPECT_EQ(x.lot.hasQal, 1);
  EXPECT_EQ(x.lot.qal.xyDecimals, 2);
  ExpectGolden("LOT001QA.QAL");
  EXPECT_EQ(Blocks("LOT001QA.QAL"),
            (std::vector<Fields>{
                {"SOU=Service du cadastre", "COL=", "TRA=Numerisation", "HIS=Mise \xE0 jour 2023",
                 "COC=2", "COP=LOT_001;SCD_01;OBJ;OBJ_VOIE", "COP=LOT_001;SCD_01;ATT;ATT_NUMERO"},
                {"ODA=20230115", "UTY=1", "ULO=2", "UDA=", "RAT=+0.5000", "EDA=", "COC=1",
                 "COP=LOT_001;SCD_01;OBJ;OBJ_VOIE"},
                {"ODA=", "UTY=0", "ULO=1", "UDA=20240101", "RAT=", "EDA=20301231", "COC=0"}}));
}

TEST_F(QalWrite, EmptySubsetIsDeletedAndTheLotListsNone) {
  Exchange x;
  EdiQalSubset qal{};
  ASSERT_TRUE(x.Start() && EdiCreateQalSubset("QA", "QAL_01", "LOT001", EdiCharsetIrv, 2, 1, &qal));
  ASSERT_TRUE(std::filesystem::exists("LOT001QA.QAL"));
  ASSERT_EQ(EdiInsertQalSubset(&qal, &x.lot), 1);
  EXPECT_FALSE(std::filesystem::exists("LOT001QA.QAL"));
  EXPECT_EQ(x.lot.hasQal, 0);
  EXPECT_EQ(qal.head.id, nullptr);
  ASSERT_TRUE(x.FillGeo() && x.FillGen() && x.FillDic() && x.InsertSubsets() &&
              EdiInsertLot(&x.lot, &x.exchange) && EdiCloseExchange(&x.exchange));
  EXPECT_EQ(FieldNames("EDIGEOE1.THF", EdiBlockGTL),
            "LON INF GNN GNI GON GOI QAN DIN DII SCN SCI GDC");
  EXPECT_EQ(FieldValue("EDIGEOE1.THF", EdiBlockGTL, "QAN"), "");
}

TEST_F(QalRefusal, CallsRefuseWithTheirNumbers) {
  Exchange x;
  EdiQalSubset qal{};
  EdiQli qli{};
  EdiQli empty{};
  EdiQup qup{};
  EdiQup other{};
  EdiLot lot{};
  ASSERT_TRUE(x.Start() &&
              EdiCreateQalSubset("QA", "QAL_01", "LOT001", EdiCharsetIrv, 0, 0, &qal) &&
              EdiCreateQli("QLI_01", &qli) && EdiCreateQli("QLI_02", &empty) &&
              EdiSetQliValues("", 0, "", 0, "", 0, "", 0, &empty) && EdiCreateQup("QUP_01", &qup) &&
              EdiCreateQup("QUP_02", &other) && EdiSetQupValues("", 0, 1, "", 2.0, "", &other));
  ExpectRefusals({
      {"empty COL with charset 2", 301,
       [&] { return EdiSetQliValues("S", 2, "", 2, "T", 2, "H", 2, &qli); }},
      {"text with charset 13", 303,
       [&] { return EdiSetQliValues("S", 2, "", 0, "T", 2, "H", 13, &qli); }},
      {"second values after empty ones", 296,
       [&] { return EdiSetQliValues("S", 2, "", 0, "", 0, "", 0, &empty); }},
      {"reference of block type 30", 308, [&] { return EdiAddQliMcdRef("L", "S", 30, "B", &qli); }},
      {"negative rate", 341, [&] { return EdiSetQupValues("", 0, 1, "", -0.5, "", &qup); }},
      {"observation date of month 13", 337,
       [&] { return EdiSetQupValues("20231301", 0, 1, "", -1.0, "", &qup); }},
      {"update type 4", 338, [&] { return EdiSetQupValues("", 4, 1, "", -1.0, "", &qup); }},
      {"permanence 3", 339, [&] { return EdiSetQupValues("", 0, 3, "", -1.0, "", &qup); }},
      {"rate set twice", 333, [&] { return EdiSetQupValues("", 0, 1, "", 1.0, "", &other); }},
      {"QUP without permanence", 316, [&] { return EdiAssignQupToQal(&qup, &qal); }},
      {"QLI not constructed", 281,
       [&] {
         EdiQli none{};
         return EdiAssignQliToQal(&none, &qal);
       }},
      {"insert into an unconstructed lot", 271, [&] { return EdiInsertQalSubset(&qal, &lot); }},
  });
  EXPECT_EQ(qup.permanence, 0);
  EXPECT_EQ(qup.rate, -1.0);
  EXPECT_EQ(qal.qliCount + qal.qupCount, 0u);
  EdiFreeQli(&qli);
  EdiFreeQli(&empty);
  EdiFreeQup(&qup);
  EdiFreeQup(&other);
  EdiFreeQalSubset(&qal);
}

// A QLI whose block cannot be built stays as it was and nothing reaches the file; the subset
// goes on with the next descriptor.
TEST_F(QalWrite, UnwritableQliIsKeptAndTheFileGoesOn) {
  Exchange x;
  EdiQalSubset qal{};
  EdiQli qli{};
  ASSERT_TRUE(
      x.Start() && EdiCreateQalSubset("QB", "QAL_01", "LOT001", EdiCharsetIrv, 0, 0, &qal) &&
      EdiCreateQli("QLI_01", &qli) &&
      EdiSetQliValues("S", EdiCharsetIrv, "", 0, "", 0, "Mise \xE0 jour", EdiCharsetIrv, &qli));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiAssignQliToQal(&qli, &qal), 0); });
  std::size_t text = errors.find(EdiDiag(1217));
  ASSERT_NE(text, std::string::npos) << errors;
  EXPECT_NE(errors.find(EdiDiag(288), text), std::string::npos) << errors;
  EXPECT_EQ(qal.qliCount, 0u);
  EXPECT_NE(qli.id, nullptr);
  EdiFreeQli(&qli);
  EdiQup qup{};
  ASSERT_TRUE(EdiCreateQup("QUP_01", &qup) && EdiSetQupValues("", 3, 2, "", -1.0, "", &qup) &&
              EdiAssignQupToQal(&qup, &qal) && EdiInsertQalSubset(&qal, &x.lot));
  EXPECT_EQ(Blocks("LOT001QB.QAL").size(), 1u);
}

TEST_F(QalRefusal, EmptyFileThatCannotBeDeletedIsReported) {
  Exchange x;
  EdiQalSubset qal{};
  ASSERT_TRUE(x.Start() && EdiCreateQalSubset("QC", "QAL_01", "LOT001", EdiCharsetIrv, 0, 0, &qal));
  ASSERT_TRUE(std::filesystem::remove("LOT001QC.QAL"));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertQalSubset(&qal, &x.lot), 0); });
  EXPECT_EQ(errors.find(EdiDiag(276)), 0u) << errors;
  EXPECT_EQ(x.lot.hasQal, 0);
  EdiFreeQalSubset(&qal);
}

}  // namespace builder2_qal_test
}  // namespace
