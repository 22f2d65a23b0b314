// Blocks and fields in memory: construction, set-once rules, value checks by format and
// charset, field access by rank, and diagnostics that quote values of any length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edigeo/mtfl.h"
#include "tests/edigeo/mtfl_testing.h"

namespace {
namespace mtfl_block_test {

using namespace mtfltest;

namespace {

// Keeps one metafile alive so that the MTFL_IO header exists while fields are checked.
class MetafileBlock : public testing::Test {
 protected:
  void SetUp() override { rank_ = MtflCreate("HEADER.GEN"); }
  void TearDown() override { MtflDestroy(rank_); }
  MtflHandle rank_ = 0;
};

MtflField Field(const char* name, char format) {
  MtflField field{};
  EXPECT_EQ(MtflFieldCreate(name, &field), 1);
  EXPECT_EQ(MtflFieldSetNature(format == 'C' || format == 'P' ? 'C' : 'S', &field), 1);
  EXPECT_EQ(MtflFieldSetFormat(format, &field), 1);
  return field;
}

}  // namespace

TEST_F(MetafileBlock, ValuesAreCheckedByFormat) {
  struct Case {
    char format;
    std::string value;
    bool accepted;
  };
  const Case cases[] = {
      {'A', "Ab_19", true},      {'A', "AB-1", false},     {'I', "+5", true},
      {'I', "5", false},         {'N', "12", true},        {'N', "-1", false},
      {'R', "+12.", true},       {'R', "+12", false},      {'E', "+1.5E-3", true},
      {'E', "+1E5", false},      {'C', "+1.;+2.;", true},  {'C', "+1.;+2.", false},
      {'D', "20000229", true},   {'D', "20010229", false}, {'P', "L1;S2;PAR;id_3", true},
      {'P', "L1;S2;PAR", false}, {'A', "", true},          {'D', "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.format) + " " + c.value);
    MtflField field = Field("VAL", c.format);
    std::string errors = CaptureErrors([&] {
      EXPECT_EQ(MtflFieldSetValue(c.value.size(), c.value.data(), &field), c.accepted ? 1 : 0);
    });
    EXPECT_EQ(errors.find(MtflDiag(144)) != std::string::npos, !c.accepted) << errors;
    EXPECT_EQ(MtflFieldDestroy(&field), 1);
  }
}

TEST_F(MetafileBlock, TextValuesAreCheckedOnlyAgainstAnOwnCharset) {
  MtflField free = Field("TXT", 'T');
  EXPECT_EQ(MtflFieldSetValue(3, "\x01\xC8\xFF", &free), 1);
  MtflFieldDestroy(&free);

  MtflField irv = Field("TXT", 'T');
  ASSERT_EQ(MtflFieldSetCharset(2, &irv), 1);
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflFieldSetValue(1, "\xC8", &irv), 0); });
  EXPECT_NE(errors.find(MtflDiag(145)), std::string::npos) << errors;
  EXPECT_NE(errors.find("jeu de caracteres 'IRV'"), std::string::npos) << errors;
  MtflFieldDestroy(&irv);
}

TEST_F(MetafileBlock, FieldPropertiesAreSetOnce) {
  MtflField field = Field("TXT", 'T');
  struct Case {
    const char* what;
    int (*call)(MtflField*);
    int message;
  };
  EXPECT_EQ(MtflFieldSetValue(0, "", &field), 1) << "an empty value does not count as set";
  EXPECT_EQ(MtflFieldSetValue(2, "ab", &field), 1);
  const Case cases[] = {
      {"nature again", [](MtflField* f) { return MtflFieldSetNature('C', f); }, 137},
      {"format again", [](MtflField* f) { return MtflFieldSetFormat('A', f); }, 140},
      {"value again", [](MtflField* f) { return MtflFieldSetValue(2, "cd", f); }, 143},
      {"charset after value", [](MtflField* f) { return MtflFieldSetCharset(3, f); }, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(c.call(&field), 0); });
    EXPECT_NE(errors.find(MtflDiag(c.message)), std::string::npos) << errors;
  }
  std::size_t length = 0;
  const char* value = nullptr;
  EXPECT_EQ(MtflFieldValue(&field, &length, &value), 1);
  EXPECT_EQ(std::string(value, length), "ab");
  MtflFieldDestroy(&field);
}

// A block whose second field of three was never constructed: its destruction fails there, and
// the block keeps the third field alone, which a second destruction gives back (the sanitizer
// build sees a value given back twice, or never).
int DestroyAroundAnUnconstructedField() {
  MtflBlock b{};
  MtflBlockCreate(1, &b);
  for (const char* value : {"a", static_cast<const char*>(nullptr), "c"}) {
    MtflField field{};
    if (value != nullptr) {
      field = Field("ABC", 'A');
      MtflFieldSetValue(1, value, &field);
    }
    MtflBlockAddField(&field, &b);
  }
  const int result = MtflBlockDestroy(&b);
  unsigned long count = 0;
  MtflField kept{};
  if (MtflBlockFieldCount(&b, &count) != 1 || count != 1 || MtflBlockField(1, &b, &kept) != 1 ||
      std::string(kept.value, kept.length) != "c" || MtflBlockDestroy(&b) != 1)
    return -1;
  return result;
}

TEST_F(MetafileBlock, MalformedFieldsAreRefused) {
  struct Case {
    const char* what;
    int (*call)();
    int message;
  };
  // clang-format off
  const Case cases[] = {
      {"name", [] { MtflField f{}; return MtflFieldCreate("Ab1", &f); }, 128},
      {"long name", [] { MtflField f{}; return MtflFieldCreate("ABCD", &f); }, 128},
      {"nature", [] { MtflField f{}; MtflFieldCreate("ABC", &f); return MtflFieldSetNature('T', &f); }, 138},
      {"format", [] { MtflField f{}; MtflFieldCreate("ABC", &f); return MtflFieldSetFormat(' ', &f); }, 141},
      {"value without format", [] { MtflField f{}; MtflFieldCreate("ABC", &f); return MtflFieldSetValue(1, "a", &f); }, 146},
      {"charset", [] { MtflField f{}; MtflFieldCreate("ABC", &f); return MtflFieldSetCharset(0, &f); }, 149},
      {"charset of non-text", [] { MtflField f = Field("ABC", 'A'); int c; return MtflFieldCharset(&f, &c); }, 134},
      {"destroy unconstructed", [] { MtflField f{}; return MtflFieldDestroy(&f); }, 129},
      {"value of unconstructed", [] { MtflField f{}; return MtflFieldSetValue(1, "a", &f); }, 142},
      {"block type", [] { MtflBlock b{}; return MtflBlockCreate(30, &b); }, 95},
      {"destroy unconstructed block", [] { MtflBlock b{}; return MtflBlockDestroy(&b); }, 96},
      {"identifier", [] { MtflBlock b{}; MtflBlockCreate(1, &b); int r = MtflBlockSetId("a-b", &b); MtflBlockDestroy(&b); return r; }, 107},
      {"destroy block holding an unconstructed field", DestroyAroundAnUnconstructedField, 98},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(c.call(), 0); });
    EXPECT_NE(errors.find(MtflDiag(c.message)), std::string::npos) << errors;
  }
}

TEST_F(MetafileBlock, FieldsAreReachedByRankFromOne) {
  MtflBlock block{};
  ASSERT_EQ(MtflBlockCreate(19, &block), 1);
  ASSERT_EQ(MtflBlockSetId("OBJ_1", &block), 1);
  for (const char* value : {"one", "two"}) {
    MtflField field = Field("TXT", 'T');
    ASSERT_EQ(MtflFieldSetValue(3, value, &field), 1);
    ASSERT_EQ(MtflBlockAddField(&field, &block), 1);
  }
  unsigned long count = 0;
  EXPECT_EQ(MtflBlockFieldCount(&block, &count), 1);
  EXPECT_EQ(count, 2u);
  MtflField field{};
  ASSERT_EQ(MtflBlockField(2, &block, &field), 1);
  EXPECT_EQ(std::string(field.value, field.length), "two");
  for (unsigned long rank : {0ul, 3ul}) {
    std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflBlockField(rank, &block, &field), 0); });
    EXPECT_NE(errors.find(MtflDiag(104)), std::string::npos) << errors;
    EXPECT_NE(errors.find("ne comporte que '2' champs"), std::string::npos) << errors;
  }
  EXPECT_EQ(MtflBlockDestroy(&block), 1);
  int type = -1;
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflBlockType(&block, &type), 0); });
  EXPECT_EQ(type, 0);
  EXPECT_NE(errors.find(MtflDiag(99)), std::string::npos) << errors;
}

TEST_F(MetafileBlock, DiagnosticsQuoteLongValuesCut) {
  std::string value = "+" + std::string(100000, '1');
  MtflField field = Field("VAL", 'I');
  ASSERT_EQ(MtflFieldSetValue(value.size(), value.data(), &field), 1);
  std::string again(100000, 'x');
  std::string errors =
      CaptureErrors([&] { EXPECT_EQ(MtflFieldSetValue(again.size(), again.data(), &field), 0); });
  EXPECT_NE(errors.find(MtflDiag(143)), std::string::npos);
  EXPECT_LT(errors.size(), 400u) << errors;
  EXPECT_NE(errors.find("xxx..."), std::string::npos) << errors;
  MtflFieldDestroy(&field);
}

// Values given back are taken again by later fields: lengths on both sides of the size kept for
// short values, freed and set again in turns, each read back whole (the sanitizer build would
// also see a value written past storage taken back for a shorter one).
TEST_F(MetafileBlock, ValuesGivenBackAndTakenAgainKeepEveryByte) {
  const std::size_t lengths[] = {0, 1, 71, 72, 78, 79, 80, 81, 150, 5000};
  for (int round = 0; round < 3; ++round) {
    std::vector<MtflField> fields;
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < 40; ++k) {
      const std::size_t length = lengths[(k * 7 + static_cast<std::size_t>(round)) % 10];
      texts.emplace_back(length, static_cast<char>('a' + (k + round) % 26));
      fields.push_back(Field("TXT", 'T'));
      ASSERT_EQ(MtflFieldSetValue(texts.back().size(), texts.back().data(), &fields.back()), 1);
    }
    // Every other one given back first, so the next round's fields mix old and new storage.
    for (std::size_t k = 0; k < fields.size(); k += 2) EXPECT_EQ(MtflFieldDestroy(&fields[k]), 1);
    for (std::size_t k = 1; k < fields.size(); k += 2) {
      std::size_t length = 0;
      const char* value = nullptr;
      ASSERT_EQ(MtflFieldValue(&fields[k], &length, &value), 1);
      EXPECT_EQ(std::string(value, length), texts[k]) << "field " << k << ", round " << round;
      EXPECT_EQ(value[length], '\0');
      EXPECT_EQ(MtflFieldDestroy(&fields[k]), 1);
    }
  }
}

}  // namespace mtfl_block_test
}  // namespace
