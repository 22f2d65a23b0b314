// What the GEO, GEN and DIC subsets write: the fields each descriptor gives its block, by case.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder_testing.h"

namespace {
namespace builder_subset_test {

using namespace buildertest;

namespace {

class SubsetWrite : public testing::Test {
 protected:
  void SetUp() override { EnterWrittenDir(); }
};

// Names and values of the fields of every block of `type`, one "NAME=value" per field.
std::vector<std::vector<std::string>> Blocks(const char* file, int type) {
  bool ok = false;
  std::vector<std::vector<std::string>> blocks;
  for (const mtfltest::BlockCopy& block : mtfltest::ReadAllBlocks(file, &ok)) {
    if (block.type != type) continue;
    blocks.emplace_back();
    for (const mtfltest::FieldCopy& field : block.fields)
      blocks.back().push_back(field.name + "=" + field.value);
  }
  EXPECT_TRUE(ok) << file;
  return blocks;
}

using Fields = std::vector<std::string>;

}  // namespace

TEST_F(SubsetWrite, GeoBlockFieldsFollowDimensionAndAltitudeSystem) {
  struct Case {
    const char* name;  // subset name, so each case has its own file
    int type, dimension, use;
    const char* code;
    const char* altimetric;  // none when use is 2
    Fields fields;
  };
  const Case cases[] = {
      {"G1",
       3,
       2,
       2,
       "LAMB1",
       nullptr,
       {"RET=MAP", "REN=", "REL=LAMB1", "DIM=2", "ALS=2", "UNH=m"}},
      {"G2",
       1,
       2,
       1,
       "NTF",
       "NGF84",
       {"RET=CAR", "REN=", "REL=NTF", "DIM=2", "ALS=1", "ALT=1", "ALN=NGF84", "ALL=NGF84",
        "UNH=m"}},
      {"G3",
       2,
       3,
       1,
       "NTFG  ",
       "IGN69",
       {"RET=GEO", "REN=", "REL=NTFG", "DIM=3", "ALS=1", "ALT=1", "ALN=IGN69", "ALL=IGN69", "UNH=m",
        "UNV=m"}},
  };
  Exchange x;
  ASSERT_TRUE(x.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdiGeoSubset geo{};
    EdiGeoDescriptor d{};
    ASSERT_TRUE(EdiCreateGeoSubset(c.name, "GEO_1", "LOT001", 2, &geo) &&
                EdiCreateGeoDescriptor("GEO_D1", &d) &&
                EdiSetGeoReferenceType(c.type, c.dimension, c.use, &d) &&
                EdiSetGeoCrsCode(c.code, "m", 2, &d));
    if (c.altimetric != nullptr) {
      ASSERT_EQ(EdiSetGeoAltimetricCode(1, c.altimetric, "m", 2, &d), 1);
    }
    EdiLot lot{};
    ASSERT_TRUE(EdiAssignGeoDescriptorToGeo(&d, &geo) && EdiCreateLot("LOT001", "L", 0, 0, &lot) &&
                EdiInsertGeoSubset(&geo, &lot));
    EXPECT_EQ(geo.head.id, nullptr);
    std::string file = std::string("LOT001") + c.name + ".GEO";
    EXPECT_EQ(Blocks(file.c_str(), EdiBlockGEO), std::vector<Fields>{c.fields});
    EdiFreeLot(&lot);
  }
}

TEST_F(SubsetWrite, DegTakesTheGeoDimensionAndTheLotDecimals) {
  struct Case {
    const char* lot;
    int dimension;
    uint16_t xy, z;
    Fields fields;
  };
  const Case cases[] = {
      {"LOT2D0", 2, 2, 0, {"CM1=+0.00;+0.00;", "CM2=+10.50;-3.25;"}},
      {"LOT3D0", 3, 1, 3, {"CM1=+0.0;+0.0;+5.000", "CM2=+10.5;-3.2;+7.125"}},
  };
  Exchange x;
  ASSERT_TRUE(x.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lot);
    EdiLot lot{};
    EdiGeoSubset geo{};
    EdiGeoDescriptor d{};
    EdiGenSubset gen{};
    EdiDeg deg{};
    EdiGse gse{};
    const EdiPoint min{0, 0, 5};
    const EdiPoint max{10.5, -3.25, 7.125};
    ASSERT_TRUE(
        EdiCreateLot(c.lot, "L", c.xy, c.z, &lot) &&
        EdiCreateGeoSubset("GO", "GEO_1", c.lot, 2, &geo) && EdiCreateGeoDescriptor("GEO_D1", &d) &&
        EdiSetGeoReferenceType(1, c.dimension, 1, &d) && EdiSetGeoCrsCode("LAMB1", "m", 2, &d) &&
        EdiSetGeoAltimetricCode(1, "NGF84", "m", 2, &d) && EdiAssignGeoDescriptorToGeo(&d, &geo) &&
        EdiInsertGeoSubset(&geo, &lot));
    ASSERT_TRUE(EdiCreateGenSubset("GN", "GEN_1", c.lot, 2, &gen) && EdiCreateDeg("DEG_1", &deg) &&
                EdiSetDegMin(&min, &deg) && EdiSetDegMax(&max, &deg) &&
                EdiAssignDegToGen(&deg, &gen) && EdiCreateGse("GSE_1", &gse) &&
                EdiSetGseStructure(5, &gse) && EdiAssignGseToGen(&gse, &gen) &&
                EdiInsertGenSubset(&gen, &lot));
    std::string file = std::string(c.lot) + "GN.GEN";
    EXPECT_EQ(Blocks(file.c_str(), EdiBlockDEG), std::vector<Fields>{c.fields});
    EXPECT_EQ(Blocks(file.c_str(), EdiBlockGSE), (std::vector<Fields>{{"INF=", "STR=5", "REG="}}));
    EdiFreeLot(&lot);
  }
}

TEST_F(SubsetWrite, GseBlocksFollowAssignmentOrder) {
  Exchange x;
  ASSERT_TRUE(x.BuildAll());
  EXPECT_EQ(Blocks("LOT001GN.GEN", EdiBlockGSE),
            (std::vector<Fields>{{"INF=", "STR=1", "REG="}, {"INF=", "STR=3", "REG="}}));
}

TEST_F(SubsetWrite, DuplicateDidCodeKeepsTheFirstDescriptorSilently) {
  Exchange x;
  ASSERT_TRUE(x.Start());
  EdiDid first{};
  EdiDid second{};
  ASSERT_TRUE(EdiCreateDid("OBJ_1", &first) &&
              EdiSetDidValues("A_1_0_0", "Premier", 2, "", 0, &first) &&
              EdiAssignDidToDic(&first, &x.dic) && EdiCreateDid("OBJ_2", &second) &&
              EdiSetDidValues("A_1_0_0", "Second", 2, "Source", 2, &second));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiAssignDidToDic(&second, &x.dic), 1); });
  EXPECT_EQ(errors, "");
  EXPECT_EQ(second.id, nullptr);
  ASSERT_EQ(EdiInsertDicSubset(&x.dic, &x.lot), 1);
  EXPECT_EQ(Blocks("LOT001DC.DIC", EdiBlockDID),
            (std::vector<Fields>{{"LAB=A_1_0_0", "DEF=Premier", "ORI="}}));
}

TEST_F(SubsetWrite, DiaBlocksCarryUnitAndPrecodedValuesInOrder) {
  Exchange x;
  ASSERT_TRUE(x.Start());
  EdiDia listed{};
  EdiDia upper{};
  EdiDia lower{};
  EdiDia real{};
  EdiDid did{};
  ASSERT_TRUE(EdiCreateDia("ATT_1", &listed) &&
              EdiSetDiaValues("ETAT", "Etat", 2, "", 0, 'P', 'A', &listed) &&
              EdiAddDiaPrecodedValue("B", "Bon", 2, &listed) &&
              EdiAddDiaPrecodedValue("A", "", 2, &listed) && EdiAssignDiaToDic(&listed, &x.dic));
  ASSERT_TRUE(
      EdiCreateDia("ATT_2", &upper) && EdiSetDiaValues("NOM", "", 0, "", 0, 'G', 'T', &upper) &&
      EdiAssignDiaToDic(&upper, &x.dic) && EdiCreateDia("ATT_3", &lower) &&
      EdiSetDiaValues("nom", "", 0, "", 0, 'G', 'T', &lower) && EdiAssignDiaToDic(&lower, &x.dic));
  ASSERT_TRUE(EdiCreateDia("ATT_4", &real) &&
              EdiSetDiaValues("SURF", "", 0, "", 0, 'G', 'R', &real) &&
              EdiSetDiaUnit("m2", 2, &real) && EdiAssignDiaToDic(&real, &x.dic));
  ASSERT_TRUE(EdiCreateDid("OBJ_1", &did) && EdiSetDidValues("A_1_0_0", "", 99, "", 0, &did) &&
              EdiAssignDidToDic(&did, &x.dic) && EdiInsertDicSubset(&x.dic, &x.lot));
  const std::vector<Fields> expected{
      {"LAB=ETAT", "DEF=Etat", "ORI=", "CAT=P", "TYP=A", "UNI=", "AVC=2", "AVL=B", "AVD=Bon",
       "AVL=A", "AVD="},
      {"LAB=NOM", "DEF=", "ORI=", "CAT=G", "TYP=T", "UNI=", "AVC=0"},
      {"LAB=nom", "DEF=", "ORI=", "CAT=G", "TYP=T", "UNI=", "AVC=0"},
      {"LAB=SURF", "DEF=", "ORI=", "CAT=G", "TYP=R", "UNI=m2", "AVC=0"},
  };
  EXPECT_EQ(Blocks("LOT001DC.DIC", EdiBlockDIA), expected);
  EXPECT_EQ(Blocks("LOT001DC.DIC", EdiBlockDID),
            (std::vector<Fields>{{"LAB=A_1_0_0", "DEF=", "ORI="}}));
}

// Each assignment looks its code up among those listed: a dictionary of 100,000 attributes, each
// given twice, is built in time proportional to its size (a walk of the list at every
// assignment took over two minutes). The bound only catches a quadratic build.
TEST_F(SubsetWrite, DictionaryOfManyDescriptorsIsBuiltInLinearTime) {
  constexpr int kAttributes = 100000;
  Exchange x;
  ASSERT_TRUE(x.Start());
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kAttributes; ++i) {
      const std::string code = "ATT" + std::to_string(i);
      const std::string id = "ID_" + std::to_string(round) + "_" + code;
      EdiDia dia{};
      ASSERT_TRUE(EdiCreateDia(id.c_str(), &dia) &&
                  EdiSetDiaValues(code.c_str(), "", 0, "", 0, 'G', 'T', &dia) &&
                  EdiAssignDiaToDic(&dia, &x.dic));
      ASSERT_EQ(dia.id, nullptr);
    }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(x.dic.dia.count, kAttributes);
  EdiDia last{};
  ASSERT_EQ(PileGet(&x.dic.dia, kAttributes, &last), 1);
  EXPECT_STREQ(last.id, ("ID_0_ATT" + std::to_string(kAttributes - 1)).c_str());
}

}  // namespace builder_subset_test
}  // namespace
