// The field layer: typed values become fields with the right text, nature, format and
// charset, and a refused value leaves the block as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "edigeo/edifield.h"
#include "edigeo/feiv.h"
#include "edigeo/mtfl.h"
#include "tests/edigeo/mtfl_testing.h"

namespace {
namespace field_layer_test {

using namespace mtfltest;

namespace {

std::string EdiDiag(int number) { return "XXX_EDI FATAL C ERROR(" + std::to_string(number) + "):"; }

// Registers the builder's header as an exchange would and keeps one metafile alive.
class FieldLayer : public testing::Test {
 protected:
  void SetUp() override {
    EnterDir(MetafileDir());
    FeivInit();
    header_ = FeivCreateHeader("XXX_EDI");
    FeivSetHandling(header_, FeivFatal, FeivContinue, nullptr);
    FeivSetHandling(header_, FeivWarning, FeivContinue, nullptr);
    EdiSetHeaderRank(header_);
    metafile_ = MtflCreate("FIELDS.GEN");
    ASSERT_EQ(MtflBlockCreate(19, &block_), 1);
    ASSERT_EQ(MtflBlockSetId("OBJ_1", &block_), 1);
  }
  void TearDown() override {
    if (block_.type != 0) MtflBlockDestroy(&block_);
    MtflDestroy(metafile_);
    FeivDeleteHeader(header_);
    EdiSetHeaderRank(0);
  }

  FieldCopy Last() {
    BlockCopy copy = CopyBlock(block_);
    return copy.fields.empty() ? FieldCopy{} : copy.fields.back();
  }
  unsigned long Count() {
    unsigned long count = 0;
    MtflBlockFieldCount(&block_, &count);
    return count;
  }

  unsigned header_ = 0;
  MtflHandle metafile_ = 0;
  MtflBlock block_{};
};

char Lot[] = "L1", Subset[] = "S2", Id[] = "PAR_1", Bad[] = "a-b";

}  // namespace

TEST_F(FieldLayer, TypedValuesGetTheirTextNatureAndFormat) {
  EdiPoint point{1.5, 2.5, 3.0};
  EdiReference reference{Lot, Subset, 24, Id};
  struct Case {
    const char* what;
    int result;
    FieldCopy field;
  };
  const Case cases[] = {
      {"R no decimals", EdiAddFieldR("REA", 2.4, 0, &block_), {"REA", 'S', 'R', 0, "+2."}},
      {"C two dimensions",
       EdiAddFieldC("COR", &point, 2, 2, 1, &block_),
       {"COR", 'C', 'C', 0, "+1.50;+2.50;"}},
      {"C three dimensions",
       EdiAddFieldC("COR", &point, 3, 2, 1, &block_),
       {"COR", 'C', 'C', 0, "+1.50;+2.50;+3.0"}},
      {"E exponent digits",
       EdiAddFieldE("EXP", 123456.0, 2, 2, &block_),
       {"EXP", 'S', 'E', 0, "+1.23e+05"}},
      {"E negative exponent",
       EdiAddFieldE("EXP", 1.5e-12, 2, 2, &block_),
       {"EXP", 'S', 'E', 0, "+1.50e-12"}},
      {"I", EdiAddFieldI("INT", -12, &block_), {"INT", 'S', 'I', 0, "-12"}},
      {"N", EdiAddFieldN("NUM", 4000000000u, &block_), {"NUM", 'S', 'N', 0, "4000000000"}},
      {"P", EdiAddFieldP("REF", &reference, &block_), {"REF", 'C', 'P', 0, "L1;S2;PAR;PAR_1"}},
      {"A", EdiAddFieldA("IDE", "Ab_1", &block_), {"IDE", 'S', 'A', 0, "Ab_1"}},
      {"D", EdiAddFieldD("DAT", "20000229", &block_), {"DAT", 'S', 'D', 0, "20000229"}},
      {"empty P", EdiAddEmptyField("REF", 'P', &block_), {"REF", 'C', 'P', 0, ""}},
      {"empty N", EdiAddEmptyField("NUM", 'N', &block_), {"NUM", 'S', 'N', 0, ""}},
  };
  unsigned long count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, 1);
    ++count;
  }
  ASSERT_EQ(Count(), count);
  BlockCopy copy = CopyBlock(block_);
  for (std::size_t i = 0; i < copy.fields.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(copy.fields[i], cases[i].field);
  }
}

TEST_F(FieldLayer, TextInAnotherCharsetKeepsItsOwnCharset) {
  char accented[] = "caf\xE9", plain[] = "cafe", empty[] = "";
  struct Case {
    EdiText text;
    int charset;  // expected on the field
  };
  const Case cases[] = {{{accented, 3}, 3}, {{plain, 2}, 0}, {{plain, 0}, 0}, {{empty, 3}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.text);
    ASSERT_EQ(EdiAddFieldT("TXT", &c.text, 2, &block_), 1);
    EXPECT_EQ(Last(), (FieldCopy{"TXT", 'S', 'T', c.charset, c.text.text}));
  }

  // Written into an IRV metafile, the 8859-1 text alone gets its TEX record.
  ASSERT_EQ(MtflSetCharset(metafile_, 2), 1);
  ASSERT_EQ(MtflOpen(metafile_, MtflModeWrite), 1);
  ASSERT_EQ(MtflWriteBlock(metafile_, &block_), 1);
  ASSERT_EQ(MtflClose(metafile_), 1);
  std::string bytes = ReadBytes("FIELDS.GEN");
  EXPECT_NE(bytes.find("TEXT 06:8859-1\r\nTXTST04:caf\xE9\r\nTXTST04:cafe\r\n"), std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find("TEX"), bytes.rfind("TEX"));
}

TEST_F(FieldLayer, RefusedValuesLeaveTheBlockAsItWas) {
  char high[] = "\xE9t\xE9", twoLines[] = "two\nlines", carriage[] = "cr\rhere";
  EdiText highIrv{high, 0}, linesText{twoLines, 3}, crText{carriage, 0};
  EdiReference badType{Lot, Subset, 30, Id}, badId{Lot, Subset, 24, Bad};
  struct Case {
    const char* what;
    std::function<int()> call;
    int message;
    int mtflMessage;  // the metafile layer's own diagnostic first, 0 when none
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"byte above 127 in the IRV metafile", [&] { return EdiAddFieldT("TXT", &highIrv, 2, &block_); }, 1217, 0},
      {"LF in a text", [&] { return EdiAddFieldT("TXT", &linesText, 2, &block_); }, 1222, 0},
      {"CR in a text", [&] { return EdiAddFieldT("TXT", &crText, 3, &block_); }, 1222, 0},
      {"LF through the common step", [&] { return EdiAddField("TXT", 'S', 'T', "a\nb", &block_); }, 1209, 0},
      {"identifier", [&] { return EdiAddFieldA("IDE", "a-b", &block_); }, 1209, 144},
      {"field code", [&] { return EdiAddFieldA("ide", "ab", &block_); }, 1206, 128},
      {"nature", [&] { return EdiAddField("IDE", 'X', 'A', "ab", &block_); }, 1207, 138},
      {"format", [&] { return EdiAddField("IDE", 'S', 'Z', "ab", &block_); }, 1208, 141},
      {"reference type", [&] { return EdiAddFieldP("REF", &badType, &block_); }, 1215, 0},
      {"reference part", [&] { return EdiAddFieldP("REF", &badId, &block_); }, 1215, 0},
      {"exponent too wide", [&] { return EdiAddFieldE("EXP", 1e100, 2, 2, &block_); }, 1212, 0},
      {"no block", [&] { MtflBlock none{}; return EdiAddFieldA("IDE", "ab", &none); }, 1210, 108},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(c.call(), 0); });
    EXPECT_NE(errors.find(EdiDiag(c.message)), std::string::npos) << errors;
    EXPECT_EQ(EdiLastError(), c.message);
    if (c.mtflMessage != 0) {
      EXPECT_NE(errors.find(MtflDiag(c.mtflMessage)), std::string::npos) << errors;
      EXPECT_LT(errors.find(MtflDiag(c.mtflMessage)), errors.find(EdiDiag(c.message)));
    }
    EXPECT_EQ(Count(), 0u);
  }
}

}  // namespace field_layer_test
}  // namespace
