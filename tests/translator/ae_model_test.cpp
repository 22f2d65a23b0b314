// Whole FED to EDIGeO runs of nvt_edigeo on a generated lot of 20 parcels with a topology file
// (scripts/fedlot.py -t), each changed in one way that is well formed but does not fit the
// parameter model: the exit status, the result line, the error-log lines of the run, what GDAL
// reads of the exchange's parcels and their labels (count, values, areas, validity, parts), and
// how many relation elements the exchange holds (GDAL reads no semantic relation).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pattern.h"
#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ae_model_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

std::string Ae(int number, const std::vector<std::string>& params = {}) {
  return Message("AE", number, params);
}

// One change to a file of the lot: the first `from` becomes `to`; an empty `from` appends `to`.
struct Edit {
  const char* file;
  std::string from, to;
};

struct Case {
  const char* name;
  std::vector<Edit> edits;
  int status;
  int result;                       // "RE" 1 or 2
  std::vector<std::string> errors;  // error-log lines of the run, after the start report
  std::string parcels;              // GDAL's reading of the parcels (kParcels)
  int relations;                    // relation elements in the exchange
};

// The parcels of the exchange as GDAL reads them, through the SQLite dialect, which has the
// validity test.
const std::string kParcels =
    "SELECT COUNT(*) AS n, COUNT(NUM_ID) AS num, COUNT(NAT_ID) AS nat, "
    "SUM(ST_Area(GEOMETRY)) AS area, MIN(ST_IsValid(GEOMETRY)) AS valid, "
    "MAX(ST_NumGeometries(GEOMETRY)) AS parts, "
    "(SELECT COUNT(*) FROM PARCELLE_LABEL) AS labels FROM PARCELLE";

// The whole lot: 20 parcels of 7,825 m2 in all, each with its number (label) and nature (label
// and value), 20 buildings each tied to its parcel.
std::string Parcels(int n, int num, int nat, const char* area, int labels) {
  return "n,num,nat,area,valid,parts,labels\n\"" + std::to_string(n) + "\",\"" +
         std::to_string(num) + "\",\"" + std::to_string(nat) + "\"," + area + ",\"1\",\"1\",\"" +
         std::to_string(labels) + "\"\n";
}

const std::string kWhole = Parcels(20, 20, 20, "7825", 40);

const std::string kFirstNature = "2NAT,NG2,AB;\n";
const std::string kFirstNumber = "2NUM,TL7,101000,201000,-1799,RC1,TC5,P000001;\n";
const std::string kFirstRelation =
    ";SPLRELAT,               2,               2,               1,R_BATI  ;\n";
const std::string kRepresented = ";REPRESPA,           1,           1;\n";

std::vector<Case> Cases() {
  const std::string after = "lot.ASC";
  const std::string rlt = "lot.RLT";
  return {
      {"a face listed twice by REPRESPA links of one object",
       {{"lot1.TOP", "FIN\n", kRepresented + "FIN\n"}},
       0,
       1,
       {Ae(750, {"lot1.TOP", "547", "1", "1"})},
       kWhole,
       20},
      {"a value of a data name its component does not list",
       {{"lot.ASC", kFirstNature, "2NAX,NG2,AB;\n"}},
       0,
       1,
       {Ae(752, {after, "1", "NAX", "PARCEL"})},
       Parcels(20, 20, 19, "7825", 39),
       20},
      {"an object of a component the model does not know",
       {{"lot.ASC", "PARCEL,P000001", "PARCEX,P000001"}},
       0,
       1,
       {Ae(751, {after, "1", "PARCEX"}), Ae(753, {rlt, "1"})},
       Parcels(19, 19, 19, "7450", 38),
       19},
      {"one value given twice",
       {{"lot.ASC", kFirstNature, kFirstNature + kFirstNature}},
       0,
       1,
       {Ae(754, {after, "2", "1", "AB", "NAT"})},
       kWhole,
       20},
      {"one attribute given two values",
       {{"lot.ASC", kFirstNature, kFirstNature + "2NAT,NG2,BT;\n"}},
       255,
       2,
       {Ae(755, {after, "2", "1", "NAT", "AB", "BT"}), Ae(358, {"1"})},
       Parcels(20, 20, 19, "7825", 39),
       20},
      {"one label given two texts",
       {{"lot.ASC", kFirstNumber,
         kFirstNumber + "2NUM,TL7,101000,201000,-1799,RC1,TC5,P000009;\n"}},
       255,
       2,
       {Ae(755, {after, "2", "1", "NUM", "P000001", "P000009"}), Ae(358, {"1"})},
       Parcels(20, 19, 20, "7825", 39),
       20},
      {"one label placed twice",
       {{"lot.ASC", kFirstNumber, kFirstNumber + "2NUM,TL7,101500,201000,0,RC1,TC5,P000001;\n"}},
       0,
       1,
       {},
       Parcels(20, 20, 20, "7825", 41),
       20},
      {"a relation between components its definition does not join",
       {{"lot.RLT", kFirstRelation,
         ";SPLRELAT,               2,               4,               1,R_BATI  ;\n"}},
       255,
       2,
       {Ae(756, {rlt, "1", "R_BATI", "BATI", "PARCEL", "4", "PARCEL", "1", "PARCEL"}),
        Ae(358, {"1"})},
       kWhole,
       19},
      {"an object related to itself",
       {{"lot.RLT", kFirstRelation,
         ";SPLRELAT,               2,               2,               2,R_BATI  ;\n"}},
       255,
       2,
       {Ae(757, {rlt, "1", "2"}), Ae(358, {"1"})},
       kWhole,
       19},
      {"one relation given twice",
       {{"lot.RLT", kFirstRelation, kFirstRelation + kFirstRelation}},
       0,
       1,
       {Ae(758, {rlt, "2", "R_BATI", "2", "1"})},
       kWhole,
       20},
      {"a relation the model has nothing for",
       {{"lot.RLT", kFirstRelation,
         ";SPLRELAT,               2,               4,               1,  ;\n"}},
       0,
       1,
       {Ae(760, {rlt, "1", "SPLRELAT", "PARCEL", "PARCEL"})},
       kWhole,
       19},
      {"a record after the FIN line",
       {{"lot.ASC", "",
         ";9          99,PARCEL,P000099;15-06-2020,08:30:00,16-06-2020,09:45:30;  ;\n" +
             kFirstNature}},
       255,
       2,
       {Ae(759, {after, "470", "2", "469"}), Ae(358, {"1"})},
       kWhole,
       20},
      {"a value whose glued count is longer than its text",
       {{"lot.ASC", kFirstNature, "2NAT,NG9,AB;\n"}},
       0,
       1,
       {Ae(725, {after, "2", "1", "NAT", "AB", "2", "9"})},
       kWhole,
       20},
      {"a label whose glued count is longer than its text",
       {{"lot.ASC", kFirstNumber, "2NUM,TL9,101000,201000,-1799,RC1,TC9,P000001;\n"}},
       0,
       1,
       {Ae(725, {after, "2", "1", "NUM", "P000001", "7", "9"})},
       kWhole,
       20},
  };
}

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

std::string Shell(const fs::path& dir, const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(("cd '" + dir.string() + "' && " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The relation elements of the exchange's vector files: one identifier line each.
int RelationElements(const fs::path& dir) {
  static const textpattern::Pattern element("RIDSA[0-9]{2}:Rel_R_BATPAR_");
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".VEC") continue;
    const std::string text = nvt::Bytes(entry.path());
    count += static_cast<int>(element.FindAll(text).size());
  }
  return count;
}

class AeModel : public nvt::Scratch {};

// Each case is a test of its own, run beside the others.
using Row = nvt::Row<&Cases>;

class AeModelCase : public AeModel, public ::testing::WithParamInterface<Row> {};

TEST_P(AeModelCase, ARecordThatDoesNotFitTheModelIsToldAndTheExchangeHoldsTheRest) {
  const Case c = Cases()[GetParam().index];
  ASSERT_TRUE(fedlot::Generate(dir_, 20, true));
  for (const Edit& edit : c.edits) {
    std::string text = nvt::Bytes(dir_ / edit.file);
    if (edit.from.empty()) {
      text += edit.to;
    } else {
      const std::size_t at = text.find(edit.from);
      ASSERT_NE(at, std::string::npos) << edit.from;
      text.replace(at, edit.from.size(), edit.to);
    }
    std::ofstream(dir_ / edit.file, std::ios::binary | std::ios::trunc) << text;
  }
  EXPECT_EQ(Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}),
            c.status);
  ASSERT_NO_FATAL_FAILURE(ExpectLogs("E1", c.result, c.errors));
  EXPECT_EQ(RelationElements(dir_), c.relations);
  if (!HaveGdal()) GTEST_SKIP() << "ogr2ogr not found: the exchange was not read back";
  EXPECT_EQ(Shell(dir_, "ogr2ogr -f CSV /vsistdout/ EDIGEOE1.THF -dialect SQLite -sql '" +
                            kParcels + "'"),
            c.parcels);
}

INSTANTIATE_TEST_SUITE_P(Lots, AeModelCase, ::testing::ValuesIn(nvt::Rows<&Cases>()));

// Names of components the model does not translate are the lot's own text: the first thousand
// are told one by one, the others together, so that what is kept to tell them stays bounded.
TEST_F(AeModel, UnmappedNamesPastAThousandAreCountedTogether) {
  ASSERT_TRUE(fedlot::Generate(dir_, 2, true));
  std::string objects;
  for (int n = 1001; n <= 2002; ++n)
    objects += ";5 " + std::to_string(n) + ",C" + std::to_string(n) +
               ",X;15-06-2020,08:30:00,16-06-2020,09:45:30;  ;\n";
  std::string asc = nvt::Bytes(dir_ / "lot.ASC");
  asc.replace(asc.rfind("FIN\n"), 4, objects + "FIN\n");
  std::ofstream(dir_ / "lot.ASC", std::ios::binary | std::ios::trunc) << asc;
  EXPECT_EQ(Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}), 0);
  const std::vector<std::string> errors = Log("E1_echange.err");
  const std::string one = Ae(751, {"lot.ASC", "1", "C1000"});
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [&](const std::string& line) {
                            return line.substr(0, 40) == one.substr(0, 40) &&
                                   line.find(" 1 objet(s) du composant <C") != std::string::npos;
                          }),
            1000);
  EXPECT_NE(std::find(errors.begin(), errors.end(), Ae(761, {"lot.ASC", "2"})), errors.end());
}

}  // namespace

}  // namespace ae_model_test
}  // namespace
