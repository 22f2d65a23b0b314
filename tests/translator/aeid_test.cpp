// The FED identifier table: entries by object number, what each operation sets and keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/aeid.h"

namespace {

class AeIdTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AeIdTableCreate(32000), 1); }
  void TearDown() override { AeIdTableDestroy(); }
};

TEST_F(AeIdTable, NumberNeverEnteredIsNotFound) {
  AeIdEntry entry;
  EXPECT_EQ(AeIdTableGet("17", &entry), -1);
  EXPECT_EQ(AeIdTableMarkDone("17"), -1);
}

TEST_F(AeIdTable, AddedEntryHasItsFieldsAndNothingElse) {
  const int32_t faces[] = {4, 9, 12};
  ASSERT_EQ(AeIdTableAdd("17", 2, 3, faces), 0);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableGet("17", &entry), 0);
  EXPECT_EQ(entry.subset, 2);
  EXPECT_EQ(entry.count, 3);
  EXPECT_EQ(entry.list, faces);
  EXPECT_STREQ(entry.classCode, "");
  EXPECT_EQ(entry.done, 0);
}

TEST_F(AeIdTable, ListedNumberMetAsObjectKeepsItsFacesAndGainsItsCode) {
  const int32_t faces[] = {5};
  ASSERT_EQ(AeIdTableAdd("301", 1, 1, faces), 0);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableSetCode("301", "PARCELLE", &entry), 0);
  EXPECT_EQ(entry.subset, 1);
  EXPECT_EQ(entry.count, 1);
  EXPECT_EQ(entry.list, faces);
  EXPECT_STREQ(entry.classCode, "PARCELLE");
  ASSERT_EQ(AeIdTableMarkDone("301"), 0);
  ASSERT_EQ(AeIdTableGet("301", &entry), 0);
  EXPECT_EQ(entry.done, '1');
  EXPECT_STREQ(entry.classCode, "PARCELLE");
}

TEST_F(AeIdTable, CodeOfUnlistedNumberMakesAnEntryWithoutFaces) {
  AeIdEntry entry;
  entry.subset = 99;
  ASSERT_EQ(AeIdTableSetCode("8", "BATI", &entry), 0);
  EXPECT_EQ(entry.subset, 0);
  EXPECT_EQ(entry.count, 0);
  EXPECT_EQ(entry.list, nullptr);
  EXPECT_STREQ(entry.classCode, "BATI");
  EXPECT_EQ(entry.done, 0);
  AeIdEntry again;
  ASSERT_EQ(AeIdTableGet("8", &again), 0);
  EXPECT_STREQ(again.classCode, "BATI");
}

TEST_F(AeIdTable, ClassCodeKeepsAtMostEightCharacters) {
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableSetCode("8", "ABCDEFGHIJ", &entry), 0);
  EXPECT_STREQ(entry.classCode, "ABCDEFGH");
}

TEST_F(AeIdTable, AddDoneReplacesTheKeysEarlierEntry) {
  const int32_t faces[] = {1, 2};
  ASSERT_EQ(AeIdTableAdd("40", 3, 2, faces), 0);
  ASSERT_EQ(AeIdTableAddDone("40", "SYMB"), 0);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableGet("40", &entry), 0);
  EXPECT_EQ(entry.subset, 0);
  EXPECT_EQ(entry.count, 0);
  EXPECT_EQ(entry.list, nullptr);
  EXPECT_STREQ(entry.classCode, "SYMB");
  EXPECT_EQ(entry.done, '1');
}

TEST_F(AeIdTable, KeysAreWholeTexts) {
  ASSERT_EQ(AeIdTableAddDone("12", "A"), 0);
  ASSERT_EQ(AeIdTableAddDone("120", "B"), 0);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableGet("12", &entry), 0);
  EXPECT_STREQ(entry.classCode, "A");
  EXPECT_EQ(AeIdTableGet("1", &entry), -1);
}

// Entries are not moved by later ones: a lot past the first block keeps every object.
TEST_F(AeIdTable, ManyEntriesStayReachable) {
  const int n = 40000;
  for (int i = 0; i < n; ++i) ASSERT_EQ(AeIdTableAdd(std::to_string(i).c_str(), 1, i, nullptr), 0);
  for (int i = 0; i < n; i += 997) {
    AeIdEntry entry;
    ASSERT_EQ(AeIdTableGet(std::to_string(i).c_str(), &entry), 0);
    EXPECT_EQ(entry.count, i);
  }
}

// Numbers far apart, written with leading zeros or too large for the number index are kept
// apart and found again, each with its own entry.
TEST_F(AeIdTable, ScatteredAndUnusualNumbersAreEachTheirOwnKey) {
  std::vector<std::string> keys = {"7", "007", "0", "16777215", "16777216", "99999999999", "7a"};
  for (int i = 1; i <= 3000; ++i) keys.push_back(std::to_string(i * 65537));
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(AeIdTableAdd(keys[i].c_str(), 1, static_cast<int>(i), nullptr), 0) << keys[i];
  ASSERT_EQ(AeIdTableAddDone("196611", "LAST"), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    AeIdEntry entry;
    ASSERT_EQ(AeIdTableGet(keys[i].c_str(), &entry), 0) << keys[i];
    if (keys[i] == "196611") {
      EXPECT_STREQ(entry.classCode, "LAST");
      EXPECT_EQ(entry.done, '1');
    } else {
      EXPECT_EQ(entry.count, static_cast<int>(i)) << keys[i];
    }
  }
  AeIdEntry entry;
  EXPECT_EQ(AeIdTableGet("65536", &entry), -1);
  EXPECT_EQ(AeIdTableGet("70", &entry), -1);
}

TEST(AeIdTableLife, DestroyedTableFindsNothing) {
  ASSERT_EQ(AeIdTableCreate(10), 1);
  ASSERT_EQ(AeIdTableAddDone("1", "X"), 0);
  AeIdTableDestroy();
  AeIdEntry entry;
  EXPECT_EQ(AeIdTableGet("1", &entry), -1);
  EXPECT_EQ(AeIdTableAddDone("1", "X"), -1);
}

}  // namespace
