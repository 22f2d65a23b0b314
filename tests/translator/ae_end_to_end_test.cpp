// A whole FED to EDIGeO run of nvt_edigeo on a small FED base (tests/data/translator/e2e: one
// topology set with nodes, arcs, a face and their links; a surface represented by that face, a
// line with its own geometry and a text label, a symbol, a labelled non-graphic object; one
// relation): the exchange it writes passes the independent metafile checker and, when GDAL's
// ogrinfo is installed, reads back with one layer per object type and the scaled geometry.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/translator/nvt_run.h"

namespace {
namespace ae_end_to_end_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

struct Output {
  int status = -1;
  std::string out;
};

// Runs a shell command in dir and gathers its standard output and error.
Output Shell(const fs::path& dir, const std::string& command) {
  Output result;
  const std::string line = "cd '" + dir.string() + "' && " + command + " 2>&1";
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

class EndToEnd : public nvt::Scratch {
 protected:
  void SetUp() override {
    nvt::Scratch::SetUp();
    for (const auto& entry : fs::directory_iterator(fs::path(NORVA_TEST_DATA) / "translator/e2e"))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    status_ = Run(NVT_EDIGEO, {"-s", "AE", "-p", "e2e", "-e", "E2", "-l", "LOT002", "-a", "e2e"});
  }
  int status_ = -1;
};

TEST_F(EndToEnd, TranslationSucceedsWithoutRecordFailures) {
  ASSERT_EQ(status_, 0) << nvt::Bytes(dir_ / "E2_echange.err");
  const auto results = Log("E2_echange.res");
  const auto errors = Log("E2_echange.err");
  ASSERT_GE(results.size(), 6u);
  EXPECT_EQ(results[results.size() - 6], Message("RE", 1));
  EXPECT_EQ(errors[errors.size() - 6], Message("RE", 1));
  // The start report, then "RE" 1 and the end report: no stage or record wrote to the error log.
  EXPECT_EQ(errors.size(), 11u + 1u + 5u) << nvt::Bytes(dir_ / "E2_echange.err");
  for (const std::string& line : results) EXPECT_NE(line, Message("AE", 800));
  // The library's log holds only the FED files in their reading order: no builder diagnostic.
  EXPECT_EQ(nvt::Bytes(dir_ / "E2_echange.err.mtfl"), "e2e1.TOP\ne2e.ASC\ne2e.RLT\n");

  for (const char* name : {"EDIGEOE2.THF", "LOT002SE.GEO", "LOT002SE.GEN", "LOT002SE.DIC",
                           "LOT002SE.SCD", "LOT002SE.QAL", "LOT00200.VEC", "LOT0020S.VEC"})
    EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  const std::string spatial = nvt::Bytes(dir_ / "LOT0020S.VEC");
  EXPECT_NE(spatial.find("Rel_R_VOIS_Objet_11_Objet_10"), std::string::npos);
}

TEST_F(EndToEnd, ExchangePassesTheIndependentMetafileChecker) {
  ASSERT_EQ(status_, 0);
  Output check = Shell(dir_, "'" NORVA_PYTHON3 "' '" NORVA_SOURCE_DIR
                             "/tests/edigeo/mtfl_check.py' "
                             "EDIGEOE2.THF LOT002*");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("8 of 8 metafiles conform"), std::string::npos) << check.out;
}

TEST_F(EndToEnd, GdalReadsOneLayerPerObjectTypeWithScaledGeometry) {
  ASSERT_EQ(status_, 0);
  if (!OnPath("ogrinfo")) GTEST_SKIP() << "ogrinfo not found";
  Output info = Shell(dir_, "ogrinfo -ro -so EDIGEOE2.THF");
  ASSERT_EQ(info.status, 0) << info.out;
  std::string layers;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') layers += line + "\n";
  EXPECT_EQ(layers,
            "1: SURFACE (Polygon)\n2: TRONCON (Line String)\n3: BORNE (Point)\n"
            "4: ID_S_OBJ_Z_1_2_2 (Point)\n5: POINT_E (Point)\n6: TRONCON_LABEL (Point)\n"
            "7: POINT_E_LABEL (Point)\n")
      << info.out;

  Output all = Shell(dir_, "ogrinfo -ro -al EDIGEOE2.THF");
  ASSERT_EQ(all.status, 0) << all.out;
  // The face of the topology set, bounded by its two arcs, and the line's own arc, both
  // divided by FMULT 100.
  EXPECT_NE(all.out.find("POLYGON ((0 0,100 0,100 100,0 100,0 0))"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("LINESTRING (10 20,15 20,15 25)"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("POINT (50 50)"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("NOM_ID (String) = Parc"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("CODE_ID (String) = 1"), std::string::npos) << all.out;
}

// The sample that scripts/demo.sh translates: a real translation, topology included.
using DemoSample = nvt::Scratch;
TEST_F(DemoSample, TranslatesWithoutRecordFailures) {
  for (const char* name : {"sample.par", "sample1.TOP", "sample.ASC", "sample.RLT"})
    fs::copy_file(fs::path(NORVA_SOURCE_DIR) / "examples" / name, dir_ / name);
  ASSERT_EQ(
      Run(NVT_EDIGEO, {"-s", "AE", "-p", "sample", "-e", "E1", "-l", "LOT001", "-a", "sample"}), 0)
      << nvt::Bytes(dir_ / "E1_echange.err");
  EXPECT_EQ(Log("E1_echange.err").size(), 11u + 1u + 5u) << nvt::Bytes(dir_ / "E1_echange.err");
  EXPECT_TRUE(fs::exists(dir_ / "EDIGEOE1.THF"));
  EXPECT_TRUE(fs::exists(dir_ / "LOT00100.VEC"));
}

}  // namespace

}  // namespace ae_end_to_end_test
}  // namespace
