// What a run checks of a lot beyond what it translates, through the real program: the GEO and
// QAL files of an exchange, which the FED takes nothing from, the extent an exchange declares
// against the data it holds, and refused values, whose reason stands in the main error log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace lotcheck_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::vector<std::string> kAe = {"-s", "AE", "-p",     "lot", "-e",
                                      "E1", "-l", "LOT001", "-a",  "lot"};
const std::vector<std::string> kEa = {"-s", "EA", "-p",     "lotp", "-e",
                                      "E1", "-l", "LOT001", "-a",   "out"};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The text with its first `from` replaced by `to`; empty when it has none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

// The text with its line that starts with `start` replaced by `line`; empty when it has none.
std::string LineReplaced(const std::string& text, const std::string& start,
                         const std::string& line) {
  const std::size_t at = text.rfind("\n" + start);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('\n', at + 1);
  return text.substr(0, at + 1) + line + text.substr(end);
}

class LotCheck : public nvt::Scratch {
 protected:
  // A generated lot of twelve parcels in `lot`, with its exchange when asked; no log left.
  void MakeLot(const fs::path& lot, bool exchange) {
    dir_ = lot;
    fs::create_directories(dir_);
    ASSERT_TRUE(fedlot::Generate(dir_, 12));
    if (exchange) {
      ASSERT_EQ(Run(NVT_EDIGEO, kAe), 0);
    }
    for (const char* log :
         {"init_echange.err", "E1_echange.err", "E1_echange.res", "E1_echange.err.mtfl"})
      fs::remove(dir_ / log);
  }
  // A fresh copy of the lot for one case, which the runs then use.
  void CopyLot(const fs::path& lot, const std::string& name) {
    dir_ = root_ / name;
    fs::create_directories(dir_);
    fs::copy(lot, dir_, fs::copy_options::recursive);
  }
  std::vector<std::string> Errors() const { return nvt::Lines(dir_ / "E1_echange.err"); }
  bool HasLineStarting(const std::string& start) const {
    const std::vector<std::string> lines = Errors();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }
};

// A GEO or QAL file cut at a block boundary, cut inside a block, damaged or missing: a notice
// names it with its reason, and the FED is the one the whole exchange gives.
TEST_F(LotCheck, GeoAndQalFilesThatAreCutOrMissingAreNotedAndTheFedIsTheSame) {
  const fs::path lot = root_ / "lot";
  MakeLot(lot, true);
  CopyLot(lot, "whole");
  ASSERT_EQ(Run(NVT_EDIGEO, kEa), 0);
  const fedlot::View whole = fedlot::Read(dir_ / "out");
  const std::string qal = nvt::Bytes(lot / "LOT001SE.QAL");
  const std::string geo = nvt::Bytes(lot / "LOT001SE.GEO");
  const std::size_t secondBlock = qal.find("RTYSA", qal.find("RTYSA") + 1);
  ASSERT_NE(secondBlock, std::string::npos);
  std::string damaged = qal;
  damaged.replace(qal.size() / 2, 50, std::string(50, '\x7f'));

  struct Case {
    const char* name;
    const char* file;
    std::string bytes;   // empty: the file is removed
    const char* reason;  // the start of the reason given
  };
  const Case cases[] = {
      {"QAL cut at a block boundary", "LOT001SE.QAL", qal.substr(0, secondBlock),
       "il s'arr\xEAte ligne "},
      {"QAL cut to 380 bytes", "LOT001SE.QAL", qal.substr(0, 380), "il s'arr\xEAte ligne "},
      {"QAL with 50 bytes overwritten", "LOT001SE.QAL", damaged, "ligne "},
      {"QAL missing", "LOT001SE.QAL", "", "fichier ou r\xE9pertoire absent"},
      {"GEO cut before its end", "LOT001SE.GEO", geo.substr(0, geo.rfind("EOM")),
       "il s'arr\xEAte ligne "},
      {"GEO missing", "LOT001SE.GEO", "", "fichier ou r\xE9pertoire absent"},
  };
  const std::string prefix = "du lot, nomm\xE9 par <EDIGEOE1.THF>, absent ou incomplet : ";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyLot(lot, "case" + std::to_string(++n));
    if (c.bytes.empty())
      fs::remove(dir_ / c.file);
    else
      Write(dir_ / c.file, c.bytes);
    EXPECT_EQ(Run(NVT_EDIGEO, kEa), 0);
    EXPECT_TRUE(
        HasLineStarting("Note : fichier <" + std::string(c.file) + "> " + prefix + c.reason));
    EXPECT_TRUE(fedlot::Differences(whole, fedlot::Read(dir_ / "out")).empty());
  }
  CopyLot(lot, "again");
  ASSERT_EQ(Run(NVT_EDIGEO, kEa), 0);
  EXPECT_FALSE(HasLineStarting("Note : fichier <LOT001SE."));
}

// The GEN's extent is the parameter file's C_MIN and C_MAX widened to the data written (the
// twelve parcels lie from 1000;2000 to 1060;2080), with a notice naming the first elements
// that lay outside; unchanged when the data lie inside it.
TEST_F(LotCheck, TheExtentWrittenCoversTheData) {
  const fs::path lot = root_ / "lot";
  MakeLot(lot, false);
  const std::string par = nvt::Bytes(lot / "lot.par");
  struct Case {
    const char* name;
    const char* cMin;
    const char* cMax;
    const char* cm1;
    const char* cm2;
    const char* outside;  // how many elements, and the first named; null: no notice
  };
  const Case cases[] = {
      {"data inside", "0, 0", "1100, 2100", "+0.00;+0.00;", "+1100.00;+2100.00;", nullptr},
      {"C_MAX 10 m from C_MIN", "1000, 2000", "1010, 2010", "+1000.00;+2000.00;",
       "+1060.00;+2080.00;", "Arc_1_1"},
      {"900 km away", "901000, 2000000", "902000, 2001000", "+1000.00;+2000.00;",
       "+902000.00;+2001000.00;", "Arc_1_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyLot(lot, c.name);
    std::string text = LineReplaced(par, "C_MIN : ", std::string("C_MIN : ") + c.cMin + ", ;");
    text = LineReplaced(text, "C_MAX : ", std::string("C_MAX : ") + c.cMax + ", ;");
    ASSERT_FALSE(text.empty());
    Write(dir_ / "lot.par", text);
    ASSERT_EQ(Run(NVT_EDIGEO, kAe), 0);
    const std::string gen = nvt::Bytes(dir_ / "LOT001SE.GEN");
    EXPECT_NE(gen.find(std::string(c.cm1) + "\r\n"), std::string::npos) << gen;
    EXPECT_NE(gen.find(std::string(c.cm2) + "\r\n"), std::string::npos) << gen;
    const std::vector<std::string> errors = Errors();
    const auto notice = std::find_if(errors.begin(), errors.end(), [](const std::string& line) {
      return line.find("hors de l'emprise du fichier de param\xE8tres") != std::string::npos;
    });
    if (c.outside == nullptr) {
      EXPECT_EQ(notice, errors.end());
    } else {
      ASSERT_NE(notice, errors.end());
      EXPECT_NE(notice->find(std::string("dont <") + c.outside + ">"), std::string::npos)
          << *notice;
    }
  }
}

// A value the reading refuses: the main log's line names the file, the line and the value with
// what is wrong with it, not only the library log where the full diagnostic also goes.
TEST_F(LotCheck, EachRefusedValueHasItsReasonInTheMainLog) {
  const fs::path lot = root_ / "lot";
  MakeLot(lot, true);
  const std::string digits61 = "+1000." + std::string(55, '0');
  struct Case {
    const char* name;
    const char* file;
    std::string from, to;
    std::string said;  // in the log's line, with the file's name
  };
  const std::vector<Case> cases = {
      {"nan coordinate", "LOT0010S.VEC", "CORCC18:+1000.00;+2000.00;", "CORCC18:+1000.00;+nan.000;",
       "'+1000.00;+nan.000;'"},
      {"61-digit coordinate", "LOT0010S.VEC", "CORCC18:+1000.00;+2000.00;",
       "CORCC" + std::to_string(digits61.size() + 9) + ":" + digits61 + ";+2000.00;",
       "'" + digits61 + ";+2000.00"},
      {"word for a coordinate", "LOT0010S.VEC", "CORCC18:+1000.00;+2000.00;",
       "CORCC18:+1000.00;+abcd.ef;", "'+1000.00;+abcd.ef;'"},
      {"word for a count in the THF", "EDIGEOE1.THF", "GDCSN01:1", "GDCSN01:x", "'x'"},
      {"word for a structure in the GEN", "LOT001SE.GEN", "STRSN01:3", "STRSN01:z", "'z'"},
      {"nan extent in the GEN", "LOT001SE.GEN", "CM1CC12:+0.00;+0.00;", "CM1CC12:+0.00;nan.0;",
       "'+0.00;nan.0;'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyLot(lot, c.name);
    const std::string changed = Replaced(nvt::Bytes(dir_ / c.file), c.from, c.to);
    ASSERT_FALSE(changed.empty());
    Write(dir_ / c.file, changed);
    EXPECT_EQ(Run(NVT_EDIGEO, kEa), 255);
    const std::vector<std::string> errors = Errors();
    const auto line = std::find_if(errors.begin(), errors.end(), [&](const std::string& l) {
      return l.rfind("Fichier <" + std::string(c.file) + ">, ligne ", 0) == 0;
    });
    ASSERT_NE(line, errors.end());
    EXPECT_NE(line->find(c.said), std::string::npos) << *line;
    EXPECT_NE(line->find("lecture impossible : "), std::string::npos) << *line;
  }
}

// A FED value longer than its EDIGeO attribute holds: the value, its record's line, its length and
// the attribute's limit in the one line.
TEST_F(LotCheck, AValueTooLongForItsAttributeIsNamedWithItsLineAndTheLimit) {
  MakeLot(root_ / "lot", false);
  const std::string asc =
      Replaced(nvt::Bytes(dir_ / "lot.ASC"), "2NUM,TL7,101000,201000,-1799,RC1,TC5,P000001;",
               "2NUM,TL9,101000,201000,-1799,RC1,TC5,P00000001;");
  ASSERT_FALSE(asc.empty());
  Write(dir_ / "lot.ASC", asc);
  EXPECT_NE(Run(NVT_EDIGEO, kAe), 0);
  const std::vector<std::string> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      Message("AE", 620, {"lot.ASC", "2", "P00000001", "9", "NUM_ATT", "8"})),
            errors.end());
}

}  // namespace

}  // namespace lotcheck_test
}  // namespace
