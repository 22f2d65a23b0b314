// The FED to EDIGeO driver's own stages: the exchange skeleton (subset names and identifiers,
// decimals, extent and geodesy), the stage failure codes, and the closing with its element counts
// and the summary of the model's use.
#include <string>
#include <utility>
#include <vector>

#include "tests/translator/ae_run.h"
#include "translator/ae.h"
#include "translator/aeschema.h"
#include "translator/aestate.h"

namespace {
namespace ae_driver_test {

namespace {

using aetest::Msg;

class Driver : public aetest::AeRun {
 protected:
  // driver.par with some GENERAL lines replaced ("KEYWORD" -> "values").
  void UsePar(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::string text;
    for (std::string line : aetest::Lines(aetest::Fixture("translator/driver.par"))) {
      for (const auto& [key, values] : changes)
        if (line.rfind(key + " :", 0) == 0) line = key + " : " + values + " ;";
      text += line + "\n";
    }
    Write("t.par", text);
  }

  void TopologyFiles(int count, int missing = 0) {
    for (int i = 1; i <= count; ++i)
      if (i != missing) Write("FED" + std::to_string(i) + ".TOP", "FIN\n");
  }

  // Stages 1 to 5, everything up to the reading of the FED files, and the GEN of no data.
  static int ModelStages() {
    if (AeCreateSupport() != 0) return 1;
    if (AeWriteGeodesy() != 0) return 2;
    if (AeWriteExtent() != 0) return 3;
    AeRunState& s = AeState();
    if (AeBuildSchema(&s.dic, &s.scd, &s.qal) != 0) return 4;
    if (AeInsertModelSubsets() != 0) return 5;
    if (AeWriteGen() != 0) return 6;
    return 0;
  }

  std::vector<std::string> GseIds() {
    std::vector<std::string> ids;
    for (const aetest::Block& b : Blocks("LOT001SE.GEN"))
      if (b.type == "GSE") ids.push_back(b.id + ":" + b.Field("STR"));
    return ids;
  }
};

TEST(DriverNames, SubsetCodesRunFromDigitsToLetters) {
  const std::pair<int, const char*> cases[] = {
      {1, "00"},   {10, "09"},  {11, "10"},  {12, "11"},   {100, "99"}, {101, "A0"}, {110, "A9"},
      {111, "AA"}, {136, "AZ"}, {137, "B0"}, {1036, "ZZ"}, {1037, ""},  {0, ""},
  };
  for (const auto& [i, code] : cases) EXPECT_EQ(AeSubsetCode(i), code) << i;
}

TEST_F(Driver, WithoutTopologyTheSpatialSubsetIsTheOnlyVecSubset) {
  UsePar();
  ASSERT_EQ(RunAe(ModelStages), 0);
  EXPECT_EQ(GseIds(), (std::vector<std::string>{"SeSPA_1:3"}));
  std::vector<std::string> vecFiles;
  for (const auto& entry : aetest::fs::directory_iterator(dir_))
    if (entry.path().extension() == ".VEC") vecFiles.push_back(entry.path().filename());
  EXPECT_EQ(vecFiles, (std::vector<std::string>{"LOT0010S.VEC"}));
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(Driver, TwelveTopologySetsAreNamed00To11) {
  UsePar({{"NB_SE_TOPO", "12"}});
  TopologyFiles(12);
  ASSERT_EQ(RunAe(ModelStages), 0);
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back("SeTOP_" + std::to_string(i) + ":1");
  expected.push_back("SeSPA_1:3");
  EXPECT_EQ(GseIds(), expected);
  for (const char* code : {"00", "01", "09", "10", "11", "0S"})
    EXPECT_TRUE(aetest::fs::exists(dir_ / (std::string("LOT001") + code + ".VEC"))) << code;
  EXPECT_FALSE(aetest::fs::exists(dir_ / "LOT00112.VEC"));
}

// The extent is written unscaled, with the lot's decimals: those of FMULT for x and y, and for z
// those of the z factor in three dimensions only.
TEST_F(Driver, ExtentDecimalsFollowTheFactorsAndTheDimension) {
  struct Case {
    const char* fmult;
    const char* dim;
    const char* sys;
    const char* cmin;
    const char* cmax;
  };
  const Case cases[] = {
      {"100, 1000", "2", "MAP, \"LAMB1\", \"m\", 2, , ,", "+0.00;+0.00;", "+1000.00;+2000.00;"},
      {"1, ", "2", "MAP, \"LAMB1\", \"m\", 2, , ,", "+0.;+0.;", "+1000.;+2000.;"},
      {"1000, 10", "3", "MAP, \"LAMB1\", \"m\", 1, 1, \"NGF84\", \"m\"", "+0.000;+0.000;-100.0",
       "+1000.000;+2000.000;+30.0"},
  };
  for (const Case& c : cases) {
    UsePar({{"FMULT", c.fmult},
            {"DIMCOORD", c.dim},
            {"SYSCOORD", c.sys},
            {"C_MIN", "0, 0, -100"},
            {"C_MAX", "1000, 2000, 30"}});
    ASSERT_EQ(RunAe(ModelStages), 0) << c.fmult;
    const auto gen = Blocks("LOT001SE.GEN");
    const aetest::Block* deg = aetest::FindBlock(gen, "DEG", "EMPRISE_LOT001");
    ASSERT_NE(deg, nullptr);
    EXPECT_EQ(deg->Field("CM1"), c.cmin) << c.fmult;
    EXPECT_EQ(deg->Field("CM2"), c.cmax) << c.fmult;
  }
}

TEST_F(Driver, WithoutAltitudeSystemTheExtentHasNoHeightAndGeodesyNoAltimetry) {
  UsePar({{"C_MIN", "0, 0, -100"},
          {"C_MAX", "1000, 2000, 30"},
          {"SYSCOORD", "MAP, \"LAMB1\", \"m\", 2, , ,"}});
  ASSERT_EQ(RunAe([] {
              if (AeCreateSupport() != 0 || AeWriteGeodesy() != 0 || AeWriteExtent() != 0 ||
                  AeInsertModelSubsets() != 0 || AeWriteGen() != 0)
                return 1;
              const EdiDeg& deg = AeState().lot.gen.deg;
              if (deg.min.z != 0 || deg.max.z != 0 || deg.max.y != 2000) return 2;
              return 0;
            }),
            0);
  const auto geo = Blocks("LOT001SE.GEO");
  const aetest::Block* d = aetest::FindBlock(geo, "GEO", "GEODESIE_LOT001");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Field("RET"), "MAP");
  EXPECT_EQ(d->Field("REL"), "LAMB1");
  EXPECT_EQ(d->Field("DIM"), "2");
  EXPECT_EQ(d->Field("ALS"), "2");
  EXPECT_EQ(d->Field("ALN"), "<none>");
}

TEST_F(Driver, AltitudeSystemInUseGoesIntoTheGeodesy) {
  UsePar({{"DIMCOORD", "3"},
          {"FMULT", "100, 10"},
          {"C_MIN", "0, 0, -100"},
          {"C_MAX", "1000, 2000, 30"},
          {"SYSCOORD", "MAP, \"LAMB1\", \"m\", 1, 1, \"NGF84\", \"m\""}});
  ASSERT_EQ(RunAe(ModelStages), 0);
  const auto geo = Blocks("LOT001SE.GEO");
  const aetest::Block* d = aetest::FindBlock(geo, "GEO", "GEODESIE_LOT001");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Field("DIM"), "3");
  EXPECT_EQ(d->Field("ALS"), "1");
  EXPECT_EQ(d->Field("ALN"), "NGF84");
  EXPECT_EQ(d->Field("UNV"), "m");
}

TEST_F(Driver, MissingTopologyFileFailsTheFirstStage) {
  UsePar({{"NB_SE_TOPO", "4"}});
  TopologyFiles(4, 3);
  EXPECT_EQ(RunAe(AeTranslate), -1);
  EXPECT_EQ(errors_, (std::vector<std::string>{Msg(346, {"FED3.TOP"}), Msg(223), Msg(224, {"4"}),
                                               Msg(201)}));
  EXPECT_EQ(results_, (std::vector<std::string>{Msg(199)}));
  EXPECT_FALSE(aetest::fs::exists(dir_ / "EDIGEOXX.THF"));
}

// A THF text that the exchange's character set cannot hold stops the run before any file of
// the exchange is written.
TEST_F(Driver, ThfTextOutsideTheCharsetStopsTheRunBeforeAnyFile) {
  UsePar();
  EXPECT_EQ(RunAe([] {
              ParTheModel().general.destina = "Mairie de B\xE9ziers";
              return AeTranslate();
            }),
            -1);
  EXPECT_EQ(errors_, (std::vector<std::string>{Msg(357, {"DESTINA", "Mairie de B\xE9ziers"}),
                                               Msg(208), Msg(201)}));
  for (const auto& entry : aetest::fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.rfind("LOT001", 0) != 0 && name.rfind("EDIGEO", 0) != 0) << name;
  }
}

TEST_F(Driver, FactorBelowOneFailsTheFirstStageWithItsLogarithm) {
  UsePar({{"DIMCOORD", "3"},
          {"FMULT", "100, 10"},
          {"C_MIN", "0, 0, -100"},
          {"C_MAX", "1000, 2000, 30"},
          {"SYSCOORD", "MAP, \"LAMB1\", \"m\", 1, 1, \"NGF84\", \"m\""}});
  EXPECT_EQ(RunAe([] {
              ParTheModel().general.zFactor = 0;
              return AeTranslate();
            }),
            -1);
  EXPECT_EQ(errors_, (std::vector<std::string>{Msg(215), Msg(216, {"-inf"}), Msg(201)}));
  EXPECT_EQ(results_, (std::vector<std::string>{Msg(199)}));
}

// A file of the exchange already there is never overwritten: the run stops before it writes
// anything.
TEST_F(Driver, ExistingLotFileStopsTheRunBeforeAnyFileIsWritten) {
  UsePar();
  aetest::fs::create_directory(dir_ / "LOT001SE.DIC");
  EXPECT_EQ(RunAe(AeTranslate), -1);
  EXPECT_EQ(errors_,
            (std::vector<std::string>{Msg(16, {"LOT001SE.DIC"}, "AR"), Msg(208), Msg(201)}));
  EXPECT_EQ(results_, (std::vector<std::string>{Msg(199)}));
  EXPECT_FALSE(aetest::fs::exists(dir_ / "LOT001SE.GEN"));
  EXPECT_TRUE(aetest::fs::is_directory(dir_ / "LOT001SE.DIC"));
}

int WriteFace(EdiVecSubset* subset, const char* id) {
  EdiElement face{};
  const bool done = EdiCreateElement(id, EdiElementPFE, &face) &&
                    EdiSetElementScdRef("LOT001", "SeSD", EdiBlockPGE, "ID_S_PRI_FAC", &face) &&
                    EdiAssignElementToVec(&face, subset);
  EdiFreeElement(&face);
  return done ? 0 : 1;
}

std::vector<std::string> SubsetCounts(const char* name, const char* faces) {
  return {Msg(1000),         Msg(701, {name}), Msg(1000),       Msg(702, {"0"}), Msg(703, {"0"}),
          Msg(704, {faces}), Msg(705, {"0"}),  Msg(706, {"0"}), Msg(1000)};
}

TEST_F(Driver, ClosingReportsEachSubsetThenTheModelUseAndWritesTheThf) {
  UsePar({{"NB_SE_TOPO", "1"}});
  TopologyFiles(1);
  ASSERT_EQ(RunAe([] {
              if (ModelStages() != 0) return 1;
              if (WriteFace(AeTopSubset(1), "Face_0") != 0) return 2;
              if (WriteFace(&AeState().spatial, "Face_1") != 0) return 3;
              if (WriteFace(&AeState().spatial, "Face_2") != 0) return 4;
              ParModel& model = ParTheModel();
              model.compos.front().mark = 3;
              model.compos.front().data.front().mark = 2;
              model.relas.front().mark = 1;
              model.objets.front().mark = 3;
              model.attris.front().mark = 5;
              model.relses.front().mark = 1;
              return AeCloseExchange();
            }),
            0);
  std::vector<std::string> expected = SubsetCounts("00", "1");
  for (const std::string& line : SubsetCounts("0S", "2")) expected.push_back(line);
  for (const std::string& line : std::vector<std::string>{
           Msg(1000), Msg(1000), Msg(709, {"3", "ROUTE"}), Msg(710, {"2", "NOM"}),
           Msg(711, {"1", "R_RLS"}), Msg(1000), Msg(712), Msg(1000), Msg(709, {"3", "A_1_2_3"}),
           Msg(713, {"5", "IDENT"}), Msg(714, {"1", "R_VOIS"}), Msg(1000), Msg(1000)})
    expected.push_back(line);
  EXPECT_EQ(results_, expected);
  EXPECT_TRUE(errors_.empty()) << errors_.front();

  const auto thf = Blocks("EDIGEOXX.THF");
  const aetest::Block* gts = aetest::FindBlock(thf, "GTS", "SUPPORT_XX");
  ASSERT_NE(gts, nullptr);
  EXPECT_EQ(gts->Field("AUT"), "Norva");
  EXPECT_EQ(gts->Field("ADR"), "Essais");
  EXPECT_EQ(gts->Field("TRL"), "XX");
  EXPECT_EQ(gts->Field("INF"), "Essai du pilote");
  const aetest::Block* gtl = aetest::FindBlock(thf, "GTL", "LOT001");
  ASSERT_NE(gtl, nullptr);
  EXPECT_EQ(gtl->All("GDN"), (std::vector<std::string>{"00", "0S"}));
  EXPECT_EQ(gtl->All("GDI"), (std::vector<std::string>{"SeTOP_1", "SeSPA_1"}));
  EXPECT_EQ(gtl->Field("QAN"), "");  // no quality block was written: no quality subset
}

TEST_F(Driver, UseReportStopsWhereTheModelHasNoItems) {
  UsePar();
  EXPECT_EQ(RunAe([] {
              ParTheModel().compos.clear();
              return AeReportCounts();
            }),
            -1);
  EXPECT_EQ(results_, (std::vector<std::string>{Msg(1000), Msg(1000)}));
  EXPECT_EQ(errors_, (std::vector<std::string>{Msg(249)}));

  EXPECT_EQ(RunAe([] {
              ParTheModel().objets.clear();
              return AeReportCounts();
            }),
            -1);
  EXPECT_EQ(results_, (std::vector<std::string>{Msg(1000), Msg(1000), Msg(709, {"0", "ROUTE"}),
                                                Msg(710, {"0", "NOM"}), Msg(711, {"0", "R_RLS"}),
                                                Msg(1000), Msg(712), Msg(1000)}));
  EXPECT_EQ(errors_, (std::vector<std::string>{Msg(249)}));
}

}  // namespace

}  // namespace ae_driver_test
}  // namespace
