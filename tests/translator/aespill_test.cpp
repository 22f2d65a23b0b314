// Scratch storage of the FED to EDIGeO direction, past its memory bounds: sets of keys scattered
// so that they outgrow their bitmaps and spill into runs, and sequences sorted through runs more
// than one merge can take, each checked against the standard containers. The scratch files are
// unnamed: the working directory stays empty throughout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "translator/aespill.h"

namespace {
namespace aespill_test {

namespace fs = std::filesystem;

namespace {

class AeSpill : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("aespill_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    saved_ = fs::current_path();
    fs::current_path(dir_);
    AeScratchReset();
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  bool DirectoryEmpty() const { return fs::is_empty(dir_); }

  fs::path dir_, saved_;
};

// How the keys of a set spread: one after the other, or each in a bitmap of its own (2^20 apart,
// which outgrows the bitmaps), or at random. Each spread is a test of its own, run beside the
// others.
struct KeySpread {
  const char* name;
  std::uint64_t step;  // between keys; 0 for random keys
};

void PrintTo(const KeySpread& spread, std::ostream* out) { *out << spread.name; }

// The set's bounds made small, in the proportions of the run's own: 4 bitmaps, runs of 1,024
// keys that stay in memory, and a merged run that goes to its scratch file.
class AeSpillKeySet : public AeSpill, public ::testing::WithParamInterface<KeySpread> {
 protected:
  void SetUp() override {
    setenv("NORVA_AE_KEY_BITMAPS", "4", 1);
    setenv("NORVA_AE_KEYS_HELD", "1024", 1);
    setenv("NORVA_AE_SPOOL_BYTES", "24576", 1);
    AeSpill::SetUp();
  }
  void TearDown() override {
    for (const char* name : {"NORVA_AE_KEY_BITMAPS", "NORVA_AE_KEYS_HELD", "NORVA_AE_SPOOL_BYTES"})
      unsetenv(name);
    AeScratchReset();
    AeSpill::TearDown();
  }
};

TEST_P(AeSpillKeySet, AnswersAsASetWhateverItsKeysSpreadOver) {
  const std::uint64_t step = GetParam().step;
  ASSERT_EQ(AeBounds().keysHeld, 1024u);
  std::mt19937_64 random(7);
  AeKeySet set;
  std::unordered_set<std::uint64_t> expected;
  // Enough scattered keys for more runs than are kept apart; every eighth key comes twice.
  for (int i = 0; i < 11000; ++i) {
    const std::uint64_t key =
        step != 0 ? std::uint64_t(i - (i % 8 == 7)) * step : random() % 2000000000;
    EXPECT_EQ(set.Insert(key), expected.insert(key).second) << key;
    // Every so often, a key looked for that may or may not be there.
    if (i % 97 == 0) {
      const std::uint64_t probe = step != 0 ? std::uint64_t(i) * step : random() % 2000000000;
      EXPECT_EQ(set.Contains(probe), expected.count(probe) != 0) << probe;
    }
  }
  for (const std::uint64_t key : expected) ASSERT_TRUE(set.Contains(key)) << key;
  EXPECT_TRUE(DirectoryEmpty());
  EXPECT_FALSE(AeScratchFailed());
}

INSTANTIATE_TEST_SUITE_P(Spreads, AeSpillKeySet,
                         ::testing::Values(KeySpread{"Dense", 1},
                                           KeySpread{"AKeyPerBitmap", std::uint64_t{1} << 20},
                                           KeySpread{"Random", 0}));

TEST_F(AeSpill, SortedSequenceHoldsEveryRecordInOrder) {
  // Records of 256 bytes, so that a memory's worth is 2,048 of them: every bound is crossed
  // with few records to sort. The filling says which record it came with.
  struct Record {
    std::int32_t key;
    std::int32_t order;
    unsigned char fill[248];
  };
  ASSERT_EQ(AeSpool<Record>::Held(), 2048u);
  // Held in memory, in a few runs, and in more runs than one merge takes.
  for (const std::size_t count :
       {std::size_t{1000}, AeSpool<Record>::Held() * 3 + 5, AeSpool<Record>::Held() * 20}) {
    SCOPED_TRACE(count);
    std::mt19937 random(11);
    AeSpool<Record> spool;
    std::vector<Record> expected;
    for (std::size_t i = 0; i < count; ++i) {
      Record r{
          static_cast<std::int32_t>(random() % 100000) - 50000, static_cast<std::int32_t>(i), {}};
      std::fill(std::begin(r.fill), std::end(r.fill), static_cast<unsigned char>(i * 7));
      spool.Add(r);
      expected.push_back(r);
    }
    const auto before = [](const Record& a, const Record& b) {
      return a.key < b.key || (a.key == b.key && a.order < b.order);
    };
    const auto sorted = AeSorted(spool, before);
    std::sort(expected.begin(), expected.end(), before);
    ASSERT_EQ(sorted->size(), expected.size());
    AeSpool<Record>::Reader reader(*sorted);
    Record r{};
    for (const Record& e : expected) {
      ASSERT_TRUE(reader.Next(r));
      ASSERT_EQ(r.key, e.key);
      ASSERT_EQ(r.order, e.order);
      ASSERT_EQ(std::memcmp(r.fill, e.fill, sizeof r.fill), 0) << r.order;
    }
    EXPECT_FALSE(reader.Next(r));
    EXPECT_TRUE(DirectoryEmpty());
  }
  EXPECT_FALSE(AeScratchFailed());
}

// A scratch file that cannot be made (its folder is gone) is one failure, said once: the set
// then answers nothing from what it could not keep, and every later call does nothing.
TEST_F(AeSpill, AScratchFileThatCannotBeMadeFailsTheChecks) {
  fs::remove_all(dir_);
  AeSpool<std::uint64_t> spool;
  for (std::uint64_t i = 0; i < AeSpool<std::uint64_t>::Held() + 1; ++i) spool.Add(i);
  EXPECT_TRUE(AeScratchFailed());
  std::uint64_t first = 1;
  EXPECT_FALSE(spool.ReadAt(0, 1, &first));
  EXPECT_FALSE(AeSpool<std::uint64_t>::Reader(spool).Next(first));
  AeScratchReset();
  EXPECT_FALSE(AeScratchFailed());
  fs::create_directories(dir_);
}

}  // namespace

}  // namespace aespill_test
}  // namespace
