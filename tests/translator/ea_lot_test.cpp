// Whole runs on a generated lot: FED to EDIGeO to FED gives back every surface, label, stone and
// relation; and the runs of an exchange with faults that concern single objects, labels or
// blocks go through, say what they left out, and end as the user must be told.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ea_lot_test {

namespace {

namespace fs = std::filesystem;

class EaLot : public nvt::Scratch {
 protected:
  // A lot of 12 parcels made and translated to EDIGeO in dir_.
  void MakeExchange() {
    ASSERT_TRUE(fedlot::Generate(dir_, 12));
    ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}),
              0)
        << ::testing::PrintToString(Log("E1_echange.err"));
  }
  int Back(const std::string& parameters, const std::string& base) {
    return Run(NVT_EDIGEO, {"-s", "EA", "-p", parameters, "-e", "E1", "-l", "LOT001", "-a", base});
  }
  bool Logged(const std::string& log, const std::string& line) {
    const auto lines = Log(log);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(EaLot, RoundTripGivesBackEverySurfaceLabelStoneAndRelation) {
  MakeExchange();
  ASSERT_EQ(Back("lot", "back"), 0) << ::testing::PrintToString(Log("E1_echange.err"));
  const fedlot::View before = fedlot::Read(dir_ / "lot");
  const fedlot::View after = fedlot::Read(dir_ / "back");
  ASSERT_TRUE(before.read);
  ASSERT_TRUE(after.read);
  EXPECT_EQ(after.badRecords, 0);
  // 12 parcels, 12 buildings, 3 stones; 12 relations.
  EXPECT_EQ(before.objects.size(), 27u);
  EXPECT_EQ(before.relations.size(), 12u);
  const auto differences = fedlot::Differences(before, after);
  EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}

// The ASC's objects by key, for the cases' checks.
bool Holds(const fedlot::View& v, const std::string& key) { return v.objects.contains(key); }

bool NamesOnlyWrittenObjects(const fedlot::View& v) {
  for (const std::string& r : v.relations)
    if (r.find(" ?") != std::string::npos) return false;
  return true;
}

struct RunCase {
  const char* name;
  const char* parameters;
  // Changes the exchange; the identifiers are those of the FED to EDIGeO direction.
  std::function<bool(const fs::path& vec)> damage;
  int exit;
  int result;                       // "RE" 1 or 2
  std::vector<std::string> errors;  // lines the error log must hold
  bool fedKept;
  std::function<void(const fedlot::View&)> check;
};

TEST_F(EaLot, RunLevelCases) {
  MakeExchange();
  const std::string ref = "LOT001;SeSPA_1;FEA;";
  // clang-format off
  const std::vector<RunCase> cases = {
      {"parameters that leave out a labelled object type", "lotp", nullptr, 0, 1,
       {nvt::Message("NT", 4, {"24", "BATIMENT"})}, true,
       [](const fedlot::View& v) {
         EXPECT_EQ(v.objects.size(), 12u);
         EXPECT_TRUE(Holds(v, "PARCEL:P000012"));
         EXPECT_TRUE(v.relations.empty());
       }},
      {"an unclosed ring in a building that names its parcel", "lot",
       [](const fs::path& vec) {
         // Building B000002 (record 5): its last point moved off its first.
         return fedlot::PatchBlocks(vec, {"Arc_5"}, "+1022.00;+2002.00;\r\nATC",
                                    "+1022.00;+2003.00;\r\nATC");
       },
       255, 2,
       {nvt::Message("ER", 362, {ref + "Objet_5"}),
        nvt::Message("ER", 340, {ref + "Objet_5", "BATI"}),
        nvt::Message("ER", 365, {"Rel_R_BATPAR_Objet_5_Objet_4", ref + "Objet_5", ref + "Objet_4",
                                 ref + "Objet_5"}),
        nvt::Message("EA", 17, {"1", "1", "0"})},
       true,
       [](const fedlot::View& v) {
         EXPECT_FALSE(Holds(v, "BATI:B000002"));
         EXPECT_TRUE(Holds(v, "PARCEL:P000002"));
         EXPECT_EQ(v.objects.size(), 26u);
         EXPECT_EQ(v.relations.size(), 11u);
         EXPECT_TRUE(NamesOnlyWrittenObjects(v));
       }},
      {"a negative coordinate in a parcel named by a relation", "lot",
       [](const fs::path& vec) {
         return fedlot::PatchBlocks(vec, {"Arc_1_1"}, "+1000.00;+2000.00;", "-1000.00;+2000.00;");
       },
       255, 2,
       {nvt::Message("ER", 361, {ref + "Objet_1", "-100000", "200000"}),
        nvt::Message("ER", 340, {ref + "Objet_1", "PARCEL"}),
        nvt::Message("EA", 17, {"1", "1", "0"})},
       true,
       [](const fedlot::View& v) {
         EXPECT_FALSE(Holds(v, "PARCEL:P000001"));
         EXPECT_TRUE(Holds(v, "BATI:B000001"));
         EXPECT_EQ(v.objects.size(), 26u);
         EXPECT_EQ(v.relations.size(), 11u);
         EXPECT_TRUE(NamesOnlyWrittenObjects(v));
       }},
      {"an output stage that stops half-way", "lot",
       [](const fs::path& vec) {
         // The label of parcel P000002 (record 4) loses a pair of its placement.
         return fedlot::PatchBlocks(vec, {"Attribut_NUM_ATT_Objet_4"}, "ATCSN02:13",
                                    "ATCSN02:12");
       },
       255, 2, {nvt::Message("EA", 12), nvt::Message("EA", 10)}, false, nullptr},
      {"a stone whose blocks name another lot", "lot",
       [](const fs::path& vec) {
         return fedlot::PatchBlocks(vec, {"Objet_3", "Noeud_3", "Compo_IDB_Objet_3"},
                                    "LOT001;SeSD;", "LOT009;SeSD;");
       },
       255, 2,
       {nvt::Message("ER", 368, {"LOT0010S.VEC", "3"}), nvt::Message("EA", 17, {"0", "0", "3"})},
       true,
       [](const fedlot::View& v) {
         EXPECT_EQ(v.objects.size(), 26u);
         EXPECT_EQ(v.relations.size(), 12u);
       }},
      {"a stone whose feature alone names another lot", "lot",
       [](const fs::path& vec) {
         return fedlot::PatchBlocks(vec, {"Objet_3"}, "LOT001;SeSD;", "LOT009;SeSD;");
       },
       255, 2,
       {nvt::Message("ER", 368, {"LOT0010S.VEC", "1"}),
        nvt::Message("EA", 17, {"1", "0", "1"})},
       true,
       [](const fedlot::View& v) {
         EXPECT_EQ(v.objects.size(), 26u);
         EXPECT_EQ(v.relations.size(), 12u);
       }},
  };
  // clang-format on
  const fs::path exchange = dir_ / "exchange";
  fs::create_directory(exchange);
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.is_regular_file()) fs::copy_file(e.path(), exchange / e.path().filename());
  int n = 0;
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a fresh copy of the exchange.
    for (const auto& e : fs::directory_iterator(exchange))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::remove(dir_ / "E1_echange.err");
    fs::remove(dir_ / "E1_echange.res");
    if (c.damage) {
      ASSERT_TRUE(c.damage(dir_ / "LOT0010S.VEC"));
    }
    const std::string base = "out" + std::to_string(++n);
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(dir_)) before.insert(e.path().filename());

    EXPECT_EQ(Back(c.parameters, base), c.exit);
    const std::string result = nvt::Message("RE", c.result);
    EXPECT_TRUE(Logged("E1_echange.res", result));
    EXPECT_TRUE(Logged("E1_echange.err", result));
    for (const std::string& line : c.errors)
      EXPECT_TRUE(Logged("E1_echange.err", line) || Logged("E1_echange.res", line))
          << line << "\n"
          << ::testing::PrintToString(Log("E1_echange.err"));
    EXPECT_EQ(fs::exists(dir_ / (base + ".ASC")), c.fedKept);
    EXPECT_EQ(fs::exists(dir_ / (base + ".RLT")), c.fedKept);
    // Only the logs are new beside the FED files: no temporary file is left.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename());
    for (const std::string& name : {base + ".ASC", base + ".RLT", std::string("E1_echange.err"),
                                    std::string("E1_echange.res")})
      left.erase(name);
    for (const std::string& name : before) left.erase(name);
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    if (c.check) {
      const fedlot::View v = fedlot::Read(dir_ / base);
      ASSERT_TRUE(v.read);
      EXPECT_EQ(v.badRecords, 0);
      c.check(v);
    }
  }
}

// The line number (from 1) of the first line of the file that reads `line` (its CR LF aside),
// changed to `replacement`; 0 when no line reads so.
int ReplaceLine(const fs::path& file, const std::string& line, const std::string& replacement) {
  std::string bytes = nvt::Bytes(file);
  std::size_t start = 0;
  for (int number = 1; start < bytes.size(); ++number) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    if (bytes.compare(start, end - start, line) == 0) {
      bytes.replace(start, end - start, replacement);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
      return number;
    }
    start = end + 2;
  }
  return 0;
}

// An exchange file that cannot be opened or read is named with the file that names it, the line
// where reading stopped and the reason, in one line; the run stops and writes no FED file.
TEST_F(EaLot, AnUnreadableFileIsNamedWithItsLineAndReason) {
  MakeExchange();
  const std::string mtfl = "E1_echange.err.mtfl";
  struct ReadCase {
    const char* name;
    // Damages the exchange in dir and gives the line the error log must hold.
    std::function<std::string(const fs::path& dir)> damage;
  };
  const std::vector<ReadCase> cases = {
      {"a lot file the THF names is missing",
       [](const fs::path& dir) {
         fs::remove(dir / "LOT001SE.DIC");
         return nvt::Message("ER", 380, {"LOT001SE.DIC", "EDIGEOE1.THF", SesSystemReason(ENOENT)});
       }},
      {"a lot file that cannot be read",
       [](const fs::path& dir) {
         fs::remove(dir / "LOT001SE.DIC");
         fs::create_directory(dir / "LOT001SE.DIC");
         return nvt::Message("ER", 385, {"LOT001SE.DIC", "1", SesSystemReason(EISDIR)});
       }},
      {"a VEC file whose BOM names another file",
       [](const fs::path& dir) {
         const int line =
             ReplaceLine(dir / "LOT0010S.VEC", "BOMT 12:LOT0010S.VEC", "BOMT 12:LOT0019S.VEC");
         return nvt::Message(
             "ER", 382, {"LOT0010S.VEC", "EDIGEOE1.THF", std::to_string(line), "LOT0019S.VEC"});
       }},
      {"a record of the THF of an unknown nature",
       [&mtfl](const fs::path& dir) {
         const int line = ReplaceLine(dir / "EDIGEOE1.THF", "RTYSA03:GTL", "RTYXA03:GTL");
         return line == 0 ? ""
                          : nvt::Message("ER", 383,
                                         {"EDIGEOE1.THF", std::to_string(line),
                                          "Lecture physique de l'enregistrement 'RTY' dans le "
                                          "metafichier 'EDIGEOE1.THF' Nature 'X' de "
                                          "l'enregistrement non conforme",
                                          mtfl});
       }},
      {"a record in the middle of a VEC file without its colon",
       [&mtfl](const fs::path& dir) {
         const int line = ReplaceLine(dir / "LOT0010S.VEC", "RIDSA07:Noeud_3", "RIDSA07 Noeud_3");
         return line == 0 ? ""
                          : nvt::Message("ER", 383,
                                         {"LOT0010S.VEC", std::to_string(line),
                                          "Lecture physique de l'enregistrement 'RID' dans le "
                                          "metafichier 'LOT0010S.VEC' Delimiteur ' ' de "
                                          "l'enregistrement non conforme",
                                          mtfl});
       }},
      {"a VEC file cut in the middle of a record",
       [](const fs::path& dir) {
         const fs::path vec = dir / "LOT0010S.VEC";
         std::string bytes = nvt::Bytes(vec);
         bytes.resize(bytes.size() / 2);
         std::ofstream(vec, std::ios::binary | std::ios::trunc) << bytes;
         const long lines = std::count(bytes.begin(), bytes.end(), '\n');
         return nvt::Message("ER", 384, {"LOT0010S.VEC", std::to_string(lines + 1)});
       }},
      {"an empty schema file",
       [](const fs::path& dir) {
         std::ofstream(dir / "LOT001SE.SCD", std::ios::trunc);
         return nvt::Message("ER", 384, {"LOT001SE.SCD", "1"});
       }},
      {"a FED file of the output already there",
       [](const fs::path& dir) {
         nvt::Touch(dir / "back.RLT");
         return nvt::Message("ER", 386, {"back.RLT"});
       }},
  };
  const fs::path exchange = dir_ / "exchange";
  fs::create_directory(exchange);
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.is_regular_file()) fs::copy_file(e.path(), exchange / e.path().filename());
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "LOT001SE.DIC");
    for (const auto& e : fs::directory_iterator(exchange))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::remove(dir_ / "back.RLT");
    const std::string line = c.damage(dir_);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(Back("lot", "back"), 255);
    EXPECT_TRUE(Logged("E1_echange.err", line)) << line << "\n"
                                                << ::testing::PrintToString(Log("E1_echange.err"));
    EXPECT_TRUE(Logged("E1_echange.res", nvt::Message("RE", 2)));
    EXPECT_FALSE(fs::exists(dir_ / "back.ASC"));
  }
}

}  // namespace

}  // namespace ea_lot_test
}  // namespace
