// EDIGeO to FED runs of nvt_edigeo on the exchange of a generated lot of 20 parcels, each with
// one block changed so that it says otherwise than what follows it or than the lot's own schema
// (SCD) allows: the exit status, the result line, the lines the run adds to the error log, and
// that the FED written holds every object GDAL reads of the exchange.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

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

}  // namespace
