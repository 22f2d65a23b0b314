// A whole exchange built and closed: every file against its golden copy, then the THF file's
// GTS and GTL blocks and the exchange's life cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "edigeo/edifield.h"
#include "edigeo/edigeo.h"
#include "edigeo/edirecord.h"
#include "edigeo/pile.h"
#include "tests/edigeo/builder_testing.h"

namespace {
namespace builder_exchange_test {

using namespace buildertest;

namespace {

const std::filesystem::path Golden = std::filesystem::path(NORVA_TEST_DATA) / "edigeo" / "builder";

class ExchangeBuild : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

}  // namespace

TEST_F(ExchangeBuild, EveryFileMatchesItsGoldenCopy) {
  Exchange x;
  std::string errors = mtfltest::CaptureErrors([&] {
    ASSERT_TRUE(x.BuildAll());
    ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  });
  EXPECT_EQ(errors, "");
  for (const char* file :
       {"EDIGEOE1.THF", "LOT001GO.GEO", "LOT001GN.GEN", "LOT001DC.DIC", "LOT001SC.SCD"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(file), mtfltest::ReadBytes(Golden / file));
  }
}

TEST_F(ExchangeBuild, LotWithoutQualitySubsetHasEmptyQanAndNoQai) {
  Exchange x;
  ASSERT_TRUE(x.BuildAll());
  ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  std::string thf = ReadFile("EDIGEOE1.THF");
  EXPECT_NE(thf.find("\r\nQANSA00:\r\nDINSA02:DC\r\n"), std::string::npos);
  EXPECT_EQ(thf.find("QAI"), std::string::npos);
  EXPECT_EQ(FieldNames("EDIGEOE1.THF", EdiBlockGTL),
            "LON INF GNN GNI GON GOI QAN DIN DII SCN SCI GDC");
  EXPECT_EQ(FieldValue("EDIGEOE1.THF", EdiBlockGTL, "GDC"), "0");
}

TEST_F(ExchangeBuild, GtsCarriesFixedValuesAndTheCloseDate) {
  Exchange x;
  ASSERT_TRUE(x.BuildAll());
  ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  EXPECT_EQ(FieldNames("EDIGEOE1.THF", EdiBlockGTS),
            "AUT ADR LOC VOC SEC RDI VER VDA TRL EDN TDA INF");
  struct Case {
    const char* field;
    const char* value;
  };
  for (Case c : {Case{"LOC", "1"}, Case{"VOC", ""}, Case{"SEC", "7"}, Case{"RDI", ""},
                 Case{"VER", "1.0"}, Case{"VDA", "19920801"}, Case{"EDN", "1"},
                 Case{"TDA", "20240315"}, Case{"INF", "Essai du constructeur"}}) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(FieldValue("EDIGEOE1.THF", EdiBlockGTS, c.field), c.value);
  }
}

TEST_F(ExchangeBuild, TextsOfCharsetIrvCarryTexRecordsInAnotherCharset) {
  Exchange x;
  ASSERT_TRUE(x.Start(EdiCharset8859_1) && x.FillGeo() && x.FillGen() && x.FillDic() &&
              x.InsertSubsets() && EdiInsertLot(&x.lot, &x.exchange));
  ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  std::string thf = ReadFile("EDIGEOE1.THF");
  EXPECT_NE(thf.find("CSET 06:8859-1\r\n"), std::string::npos);
  EXPECT_NE(thf.find("TEXT 03:IRV\r\nVERST03:1.0\r\n"), std::string::npos);
  EXPECT_NE(thf.find("TEXT 03:IRV\r\nINFST21:Essai du constructeur\r\n"), std::string::npos);
  EXPECT_NE(thf.find("TEXT 03:IRV\r\nAUTST19:"), std::string::npos);
}

TEST_F(ExchangeBuild, ExchangeOfCharsetIrvWritesNoTexRecord) {
  Exchange x;
  ASSERT_TRUE(x.BuildAll());
  ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  EXPECT_EQ(ReadFile("EDIGEOE1.THF").find("TEX"), std::string::npos);
}

TEST_F(ExchangeBuild, CloseEndsTheExchangeSoANewOneCanStart) {
  {
    Exchange x;
    ASSERT_TRUE(x.BuildAll());
    ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
    EXPECT_EQ(EdiHeaderRank(), 0u);
    EXPECT_EQ(x.exchange.id, nullptr);
  }
  Exchange y;
  EXPECT_TRUE(y.BuildAll());
  EXPECT_EQ(EdiCloseExchange(&y.exchange), 1);
}

// The quality and vector subsets are put into the lot as their own insert calls leave them,
// so that the THF file's listing of them is checked here.
TEST_F(ExchangeBuild, GtlListsQualityAndVectorSubsetsInOrder) {
  Exchange x;
  ASSERT_TRUE(x.Start() && x.FillGeo() && x.FillGen() && x.FillDic() && x.InsertSubsets());
  x.lot.qal = EdiQalSubset{{0, "QA", EdiCopyText("QAL_01")}, 1, 0, 2, 1};
  x.lot.hasQal = 1;
  for (const char* name : {"V1", "V2"}) {
    EdiVecSubset vec{
        {0, "", EdiCopyText((std::string("VEC_") + name).c_str())}, 2, 0, 0, 0, 0, 0, 2, 1};
    std::memcpy(vec.head.name, name, 3);
    ASSERT_GT(PilePush(&x.lot.vec, &vec), 0);
  }
  ASSERT_EQ(EdiInsertLot(&x.lot, &x.exchange), 1);
  ASSERT_EQ(EdiCloseExchange(&x.exchange), 1);
  EXPECT_EQ(FieldNames("EDIGEOE1.THF", EdiBlockGTL),
            "LON INF GNN GNI GON GOI QAN QAI DIN DII SCN SCI GDC GDN GDI GDN GDI");
  std::string thf = ReadFile("EDIGEOE1.THF");
  EXPECT_NE(thf.find("QANSA02:QA\r\nQAISA06:QAL_01\r\n"), std::string::npos);
  EXPECT_NE(thf.find("GDCSN01:2\r\nGDNSA02:V1\r\nGDISA06:VEC_V1\r\nGDNSA02:V2\r\n"
                     "GDISA06:VEC_V2\r\n"),
            std::string::npos);
}

}  // namespace builder_exchange_test
}  // namespace
