// The FED identifier table: entries by object number, what each operation sets and keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "translator/aeid.h"
#include "translator/aespill.h"

namespace {
namespace aeid_test {

namespace fs = std::filesystem;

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
  ASSERT_EQ(entry.count, 3);
  EXPECT_EQ(std::vector<int32_t>(entry.list, entry.list + 3), std::vector<int32_t>({4, 9, 12}));
  EXPECT_STREQ(entry.classCode, "");
  EXPECT_EQ(entry.done, 0);
}

TEST_F(AeIdTable, ListedNumberMetAsObjectKeepsItsFacesAndGainsItsCode) {
  const int32_t faces[] = {5};
  ASSERT_EQ(AeIdTableAdd("301", 1, 1, faces), 0);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableSetCode("301", "PARCELLE", &entry), 0);
  EXPECT_EQ(entry.subset, 1);
  ASSERT_EQ(entry.count, 1);
  EXPECT_EQ(entry.list[0], 5);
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

// The table keeps its own copy of a list: the caller's buffer may change or go.
TEST_F(AeIdTable, ListIsCopied) {
  std::vector<int32_t> faces = {3, 1, 4};
  ASSERT_EQ(AeIdTableAdd("5", 1, 3, faces.data()), 0);
  faces = {9, 9, 9};
  ASSERT_EQ(AeIdTableSetList("6", 3, faces.data()), -1);
  AeIdEntry entry;
  ASSERT_EQ(AeIdTableGet("5", &entry), 0);
  EXPECT_EQ(std::vector<int32_t>(entry.list, entry.list + entry.count),
            std::vector<int32_t>({3, 1, 4}));
}

const int32_t kFaces[] = {11, 12, 13, 14, 15, 16, 17};

// Entries are not moved by later ones: a lot past the first block keeps every object.
TEST_F(AeIdTable, ManyEntriesStayReachable) {
  const int n = 40000;
  for (int i = 0; i < n; ++i)
    ASSERT_EQ(AeIdTableAdd(std::to_string(i).c_str(), 1, i % 7, kFaces), 0);
  for (int i = 0; i < n; i += 997) {
    AeIdEntry entry;
    ASSERT_EQ(AeIdTableGet(std::to_string(i).c_str(), &entry), 0);
    ASSERT_EQ(entry.count, i % 7);
    if (i % 7 > 0) {
      EXPECT_EQ(entry.list[i % 7 - 1], kFaces[i % 7 - 1]);
    }
  }
}

// Numbers far apart, written with leading zeros or too large for the number index are kept
// apart and found again, each with its own entry.
TEST_F(AeIdTable, ScatteredAndUnusualNumbersAreEachTheirOwnKey) {
  std::vector<std::string> keys = {"7", "007", "0", "16777215", "16777216", "99999999999", "7a"};
  for (int i = 1; i <= 3000; ++i) keys.push_back(std::to_string(i * 65537));
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(AeIdTableAdd(keys[i].c_str(), 1, static_cast<int>(i % 7), kFaces), 0) << keys[i];
  ASSERT_EQ(AeIdTableAddDone("196611", "LAST"), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    AeIdEntry entry;
    ASSERT_EQ(AeIdTableGet(keys[i].c_str(), &entry), 0) << keys[i];
    if (keys[i] == "196611") {
      EXPECT_STREQ(entry.classCode, "LAST");
      EXPECT_EQ(entry.done, '1');
    } else {
      EXPECT_EQ(entry.count, static_cast<int>(i % 7)) << keys[i];
    }
  }
  AeIdEntry entry;
  EXPECT_EQ(AeIdTableGet("65536", &entry), -1);
  EXPECT_EQ(AeIdTableGet("70", &entry), -1);
}

// Past its memory bound the table keeps entries and lists in a scratch file. Random operations on
// keys plain and odd give what a map gives, with memory full from the start (0), or holding the
// first chunk and list block and then full (100000), or holding everything (the default).
class AeIdTablePastBound : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (GetParam() != nullptr) setenv("NORVA_AE_ID_BOUND", GetParam(), 1);
    ASSERT_EQ(AeIdTableCreate(32000), 1);
  }
  void TearDown() override {
    AeIdTableDestroy();
    unsetenv("NORVA_AE_ID_BOUND");
  }
};

struct Model {
  int subset = 0;
  std::vector<int32_t> list;
  std::string code;
  char done = 0;
};

void ExpectSame(const std::string& key, const AeIdEntry& entry, const Model& model) {
  EXPECT_EQ(entry.subset, model.subset) << key;
  ASSERT_EQ(entry.count, static_cast<int>(model.list.size())) << key;
  EXPECT_EQ(std::vector<int32_t>(entry.list, entry.list + entry.count), model.list) << key;
  EXPECT_EQ(std::string(entry.classCode), model.code) << key;
  EXPECT_EQ(entry.done, model.done) << key;
}

TEST_P(AeIdTablePastBound, GivesWhatAMapGives) {
  // Twice the first hash table's half, so that the file's table doubles twice.
  const int numbers = 20000;
  std::vector<std::string> keys;
  for (int n = 1; n <= numbers; ++n)
    keys.push_back(n % 97 == 0   ? "0" + std::to_string(n)
                   : n % 89 == 0 ? "-" + std::to_string(n)
                                 : std::to_string(n));
  std::mt19937 random(30);
  const auto pick = [&](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  const auto randomList = [&] {
    std::vector<int32_t> list(static_cast<std::size_t>(pick(8) == 0 ? 400 : pick(6)));
    for (int32_t& face : list) face = pick(1000000);
    return list;
  };
  std::map<std::string, Model> model;
  for (int op = 0; op < 120000; ++op) {
    const std::string& key = keys[static_cast<std::size_t>(pick(numbers))];
    const auto found = model.find(key);
    const bool known = found != model.end();
    switch (pick(6)) {
      case 0: {
        const std::vector<int32_t> list = randomList();
        const int subset = 1 + pick(3);
        ASSERT_EQ(AeIdTableAdd(key.c_str(), subset, static_cast<int>(list.size()), list.data()), 0);
        model[key] = Model{subset, list, "", 0};
        break;
      }
      case 1: {
        const std::vector<int32_t> list = randomList();
        ASSERT_EQ(AeIdTableSetList(key.c_str(), static_cast<int>(list.size()), list.data()),
                  known ? 0 : -1);
        if (known) found->second.list = list;
        break;
      }
      case 2: {
        const std::string code = "C" + std::to_string(pick(1000));
        AeIdEntry entry;
        ASSERT_EQ(AeIdTableSetCode(key.c_str(), code.c_str(), &entry), 0);
        model[key].code = code;
        ExpectSame(key, entry, model[key]);
        break;
      }
      case 3:
        ASSERT_EQ(AeIdTableMarkDone(key.c_str()), known ? 0 : -1);
        if (known) found->second.done = '1';
        break;
      case 4:
        ASSERT_EQ(AeIdTableAddDone(key.c_str(), "FAIT"), 0);
        model[key] = Model{0, {}, "FAIT", '1'};
        break;
      default: {
        AeIdEntry entry;
        ASSERT_EQ(AeIdTableGet(key.c_str(), &entry), known ? 0 : -1) << key;
        if (known) ExpectSame(key, entry, found->second);
      }
    }
  }
  for (const auto& [key, expected] : model) {
    AeIdEntry entry;
    ASSERT_EQ(AeIdTableGet(key.c_str(), &entry), 0) << key;
    ExpectSame(key, entry, expected);
  }
  AeIdEntry entry;
  for (const char* missing : {"0", "20001", "x", ""}) EXPECT_EQ(AeIdTableGet(missing, &entry), -1);
}

INSTANTIATE_TEST_SUITE_P(Bounds, AeIdTablePastBound,
                         ::testing::Values("0", "100000", static_cast<const char*>(nullptr)));

// A scratch file that cannot be made (its folder is gone) fails the call that needed it and every
// later one: the run stops on the failure, said once by the scratch file.
TEST(AeIdTableScratch, AFileThatCannotBeMadeFailsTheTable) {
  const fs::path dir = fs::temp_directory_path() / ("aeid_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  fs::remove_all(dir);
  AeScratchReset();
  setenv("NORVA_AE_ID_BOUND", "0", 1);
  ASSERT_EQ(AeIdTableCreate(32000), 1);
  EXPECT_EQ(AeIdTableAddDone("1", "X"), -1);
  EXPECT_TRUE(AeScratchFailed());
  AeIdEntry entry;
  EXPECT_EQ(AeIdTableGet("1", &entry), -1);
  EXPECT_EQ(AeIdTableSetCode("2", "Y", &entry), -1);
  AeIdTableDestroy();
  unsetenv("NORVA_AE_ID_BOUND");
  AeScratchReset();
  fs::current_path(saved);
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

}  // namespace aeid_test
}  // namespace
