// EDIGeO to FED runs of nvt_edigeo on the exchange of a generated lot of 20 parcels, each with
// one block changed so that it says otherwise than what follows it or than the lot's own schema
// (SCD) allows: the exit status, the result line, the lines the run adds to the error log, and
// that the FED written holds every object GDAL reads of the exchange.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ea_model_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

struct Case {
  const char* name;
  const char* file;  // of the exchange
  std::string from, to;
  int status;
  int result;                      // "RE" 1 or 2
  std::vector<std::string> lines;  // in the error log, in this order
};

const std::string kBuilding = "LOT001;SeSPA_1;FEA;Objet_2";

std::vector<Case> Cases() {
  const std::string att = "LOT001;SeSD;ATT;";
  return {
      {"an arc announcing 2,147,483,647 points before its 5 (a hole of a parcel)",
       "LOT0010S.VEC",
       "PTCSN01:5\r\n",
       "PTCSN10:2147483647\r\n",
       0,
       1,
       {Message("NT", 41, {"LOT0010S.VEC", "Arc_1_3", "PAR", "PTC", "2147483647", "5"})}},
      {"an arc announcing attributes it does not have",
       "LOT0010S.VEC",
       "CORCC18:+1002.00;+2002.00;\r\nATCSN01:0\r\n",
       "CORCC18:+1002.00;+2002.00;\r\nATCSN10:2147483647\r\n",
       0,
       1,
       {Message("NT", 41, {"LOT0010S.VEC", "Arc_2", "PAR", "ATC", "2147483647", "0"})}},
      {"a link announcing members it does not have",
       "LOT0010S.VEC",
       "FTCSN01:2\r\n",
       "FTCSN10:2147483647\r\n",
       0,
       1,
       {Message("NT", 41,
                {"LOT0010S.VEC", "Compo_LPO_Arc_1_1_Face_1", "LNK", "FTC", "2147483647", "2"})}},
      {"a value of an attribute the schema does not define",
       "LOT0010S.VEC",
       "ATPCP24:" + att + "BTYP_ATT\r\n",
       "ATPCP23:" + att + "NOPE_id\r\n",
       255,
       2,
       {Message("ER", 376, {kBuilding, att + "NOPE_id", "DUR"}), Message("EA", 18, {"1"})}},
      {"a value of an attribute the schema gives another type",
       "LOT0010S.VEC",
       "ATPCP24:" + att + "BTYP_ATT\r\n",
       "ATPCP23:" + att + "NAT_ATT\r\n",
       255,
       2,
       {Message("ER", 377, {kBuilding, att + "NAT_ATT", "DUR", "LOT001;SeSD;OBJ;BATIMENT"}),
        Message("EA", 18, {"1"})}},
      {"a value longer than its attribute's length in the schema",
       "LOT0010S.VEC",
       "ATVSA03:DUR\r\n",
       "ATVSA12:DURDURDURDUR\r\n",
       255,
       2,
       {Message("ER", 378, {kBuilding, att + "BTYP_ATT", "DURDURDURDUR", "4"}),
        Message("EA", 18, {"1"})}},
  };
}

bool HaveGdal() { return std::system("command -v ogrinfo >/dev/null 2>&1") == 0; }

// The features GDAL reads in the exchange's parcel, building and stone layers.
int GdalFeatures(const fs::path& dir) {
  const std::string command =
      "cd '" + dir.string() + "' && ogrinfo -ro -so EDIGEOE1.THF PARCELLE BATIMENT BORNE 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  int count = 0;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    if (std::string(line).rfind("Feature Count: ", 0) == 0) count += std::atoi(line + 15);
  pclose(pipe);
  return count;
}

class EaModel : public nvt::Scratch {};

TEST_F(EaModel, ABlockThatSaysOtherwiseThanItsSchemaOrItsItemsIsTold) {
  const fs::path exchange = root_ / "exchange";
  fs::create_directories(exchange);
  ASSERT_TRUE(fedlot::Generate(dir_, 20));
  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}), 0);
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.is_regular_file() && e.path().filename().string().find("echange") == std::string::npos)
      fs::copy_file(e.path(), exchange / e.path().filename());
  const bool gdal = HaveGdal();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::copy(exchange, dir_);
    std::string text = nvt::Bytes(dir_ / c.file);
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "back"}),
              c.status);
    const std::vector<std::string> errors = Log("E1_echange.err");
    const std::vector<std::string> results = Log("E1_echange.res");
    EXPECT_NE(std::find(results.begin(), results.end(), Message("RE", c.result)), results.end());
    // The lines asked for, in order, and no other notice or error of the lot.
    std::vector<std::string> told;
    for (const std::string& line : errors)
      if (std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end() ||
          line.rfind("Note", 0) == 0 || line.rfind("Objet <", 0) == 0)
        told.push_back(line);
    EXPECT_EQ(told, c.lines);
    const fedlot::View back = fedlot::Read(dir_ / "back");
    ASSERT_TRUE(back.read);
    if (gdal) {
      EXPECT_EQ(static_cast<int>(back.objects.size()), GdalFeatures(dir_));
    }
  }
  if (!gdal) GTEST_SKIP() << "ogrinfo not found: the exchanges were not read by GDAL";
}

// Blocks of the VEC file repeated under their identifier, the copy changed or not: an exact
// repeat is read once, with a notice; when the blocks of one identifier do not all say the same,
// none is read (no one of them is the right one), each is named, and the rest is written.
struct Repeat {
  const char* name;
  const char* rid;  // the identifier record of the block copied
  // The changes of each copy, inserted one after another after the block (or after the file's
  // last block): an empty pair for an exact copy.
  std::vector<std::pair<std::string, std::string>> copies;
  bool last;
  int status;
  int result;
  std::vector<std::string> lines;  // in the error log, in this order
  // What the FED written lacks of the FED of the exchange without the repeats: object keys, and
  // relations (keyword and operands, as fedlot::View gives them).
  std::vector<std::string> objectsLost;
  std::vector<std::string> relationsLost;
};

std::vector<Repeat> Repeats() {
  const std::string vec = "LOT0010S.VEC";
  const auto same = [&](const char* id, const char* type, const char* number) {
    return Message("NT", 54, {vec, id, type, number});
  };
  const auto other = [&](const char* id, const char* type, const char* number, const char* count) {
    return Message("ER", 451, {vec, id, type, number, count});
  };
  const char* relation = "Rel_R_BATPAR_Objet_2_Objet_1";
  const std::string building = "LOT001;SeSPA_1;FEA;Objet_2";
  const std::string parcel = "LOT001;SeSPA_1;FEA;Objet_1";
  const std::string lost = "SPLRELAT BATI:B000001 PARCEL:P000001 R_BATI  ";
  const auto relationLeftOut = Message("ER", 365, {relation, building, parcel, building});
  const std::pair<std::string, std::string> exact;
  const std::pair<std::string, std::string> otherParcel = {"FEA;Objet_1\r\n", "FEA;Objet_3\r\n"};
  return {
      {"a relation between a building and its parcel, twice",
       "RIDSA28:Rel_R_BATPAR_Objet_2_Objet_1",
       {exact},
       false,
       0,
       1,
       {same(relation, "LNK", "548")},
       {},
       {}},
      {"a relation repeated naming another parcel",
       "RIDSA28:Rel_R_BATPAR_Objet_2_Objet_1",
       {otherParcel},
       false,
       255,
       2,
       {other(relation, "LNK", "547", "2"), other(relation, "LNK", "548", "2"),
        Message("EA", 19, {"2"})},
       {},
       {lost}},
      {"a relation three times, the last naming another parcel",
       "RIDSA28:Rel_R_BATPAR_Objet_2_Objet_1",
       {exact, otherParcel},
       false,
       255,
       2,
       {other(relation, "LNK", "547", "3"), other(relation, "LNK", "548", "3"),
        other(relation, "LNK", "549", "3"), Message("EA", 19, {"3"})},
       {},
       {lost}},
      {"a building twice",
       "RIDSA07:Objet_2",
       {exact},
       false,
       0,
       1,
       {same("Objet_2", "FEA", "20")},
       {},
       {}},
      {"a building repeated with another value",
       "RIDSA07:Objet_2",
       {{"ATVSA03:DUR", "ATVSA03:MUR"}},
       false,
       255,
       2,
       {other("Objet_2", "FEA", "19", "2"), other("Objet_2", "FEA", "20", "2"), relationLeftOut,
        Message("EA", 17, {"0", "1", "0"}), Message("EA", 19, {"2"})},
       {"BATI:B000001"},
       {lost}},
      {"an arc repeated with a point moved",
       "RIDSA05:Arc_2",
       {{"+1009.00;+2002.00;", "+1019.00;+2002.00;"}},
       false,
       255,
       2,
       {other("Arc_2", "PAR", "16", "2"), other("Arc_2", "PAR", "17", "2"),
        Message("ER", 374, {building, "LOT001;SeSPA_1;PAR;Arc_2"}), relationLeftOut,
        Message("EA", 17, {"1", "1", "0"}), Message("EA", 19, {"2"})},
       {"BATI:B000001"},
       {lost}},
      {"a node twice",
       "RIDSA30:Noeud_Attribut_NUM_ATT_Objet_1",
       {exact},
       false,
       0,
       1,
       {same("Noeud_Attribut_NUM_ATT_Objet_1", "PNO", "8")},
       {},
       {}},
      {"a face twice",
       "RIDSA06:Face_1",
       {exact},
       false,
       0,
       1,
       {same("Face_1", "PFE", "4")},
       {},
       {}},
      // The face block carries nothing the FED needs (its rings come from the arcs' links):
      // the two are left out and named, and nothing else is lost.
      {"a face repeated with one attribute more",
       "RIDSA06:Face_1",
       {{"QACSN01:0\r\n", "QACSN01:0\r\nATPCP24:LOT001;SeSD;ATT;BTYP_ATT\r\nATVSA03:DUR\r\n"}},
       false,
       255,
       2,
       {other("Face_1", "PFE", "3", "2"), other("Face_1", "PFE", "4", "2"),
        Message("EA", 19, {"2"})},
       {},
       {}},
      {"the first arc repeated after the last block",
       "RIDSA07:Arc_1_1",
       {exact},
       true,
       0,
       1,
       {same("Arc_1_1", "PAR", "567")},
       {},
       {}},
  };
}

TEST_F(EaModel, ABlockRepeatingAnIdentifierIsReadOnceOrLeftOutAndNamed) {
  const fs::path exchange = root_ / "exchange";
  fs::create_directories(exchange);
  ASSERT_TRUE(fedlot::Generate(dir_, 20));
  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}), 0);
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.is_regular_file() && e.path().filename().string().find("echange") == std::string::npos)
      fs::copy_file(e.path(), exchange / e.path().filename());
  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "once"}),
            0);
  const fedlot::View once = fedlot::Read(dir_ / "once");
  ASSERT_TRUE(once.read);
  for (const Repeat& c : Repeats()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::copy(exchange, dir_);
    std::string text = nvt::Bytes(dir_ / "LOT0010S.VEC");
    const std::size_t rid = text.find(std::string(c.rid) + "\r\n");
    ASSERT_NE(rid, std::string::npos);
    const std::size_t start = text.rfind("RTYSA03:", rid);
    const std::size_t end = text.find("RTYSA03:", rid);
    ASSERT_NE(end, std::string::npos);
    const std::string block = text.substr(start, end - start);
    std::string copies;
    for (const auto& [from, to] : c.copies) {
      std::string copy = block;
      if (!from.empty()) {
        const std::size_t at = copy.find(from);
        ASSERT_NE(at, std::string::npos);
        copy.replace(at, from.size(), to);
      }
      copies += copy;
    }
    text.insert(c.last ? text.rfind("EOM") : end, copies);
    std::ofstream(dir_ / "LOT0010S.VEC", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "back"}),
              c.status);
    const std::vector<std::string> results = Log("E1_echange.res");
    EXPECT_NE(std::find(results.begin(), results.end(), Message("RE", c.result)), results.end());
    std::vector<std::string> told;
    for (const std::string& line : Log("E1_echange.err"))
      if (std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end() ||
          line.rfind("Note", 0) == 0 || line.rfind("Objet <", 0) == 0 ||
          line.rfind("Fichier <", 0) == 0 || line.rfind("Lien <", 0) == 0)
        told.push_back(line);
    EXPECT_EQ(told, c.lines);
    const fedlot::View back = fedlot::Read(dir_ / "back");
    ASSERT_TRUE(back.read);
    fedlot::View expected = once;
    for (const std::string& key : c.objectsLost) EXPECT_EQ(expected.objects.erase(key), 1u) << key;
    for (const std::string& relation : c.relationsLost) {
      const auto at = expected.relations.find(relation);
      ASSERT_NE(at, expected.relations.end()) << relation;
      expected.relations.erase(at);
    }
    EXPECT_EQ(back.objects, expected.objects);
    EXPECT_EQ(back.relations, expected.relations);
  }
}

}  // namespace

}  // namespace ea_model_test
}  // namespace
