// The name index on its own: hash and check values (part of the file format), overflow
// records and their reuse, growth by splits and shrinking by merges, and texts that are gone.
#include "objbase/bucket.h"
#include "objbase/names.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "tests/objbase/kernel_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
namespace kernel_names_test {

namespace {

class NamesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    ASSERT_EQ(NamesCreate("T.NOM", context_), 0);
  }
  void TearDown() override {
    if (context_ != 0) NamesClose(context_);
    KernelTest::TearDown();
  }
  std::int16_t Add(const std::string& name, std::int32_t owner) {
    std::int32_t pointer = 0;
    std::int16_t status = -1;
    EXPECT_EQ(NamesAdd(context_, name, owner, pointer, status), 0) << name;
    return status;
  }
  std::int32_t Find(const std::string& name) {
    std::int32_t pointer = 0, owner = -1, bucket = 0;
    EXPECT_EQ(NamesFind(context_, name, pointer, owner, bucket), 0) << name;
    return owner;
  }
  // Entries held in bucket slots, counted on disk.
  std::int32_t CountPrimary() {
    std::int32_t n = 0;
    for (std::int32_t b = 4; b < 4 + namesWork.bucketCount; ++b) {
      NameBucket bucket;
      EXPECT_EQ(BucketRead(b, bucket), 0);
      for (std::int32_t k : bucket.key) n += k != 0;
    }
    return n;
  }
  int context_ = 0;
};

TEST_F(NamesTest, HashAndCheckValuesOfTheFileFormat) {
  // The indexes made before the mixed hash keep the additive one.
  namesWork.hashKind = NamesHashKind::Additive;
  struct Case {
    const char* name;
    std::int32_t check;
    std::int32_t bucket;
  };
  const Case cases[] = {{"A", 66, 4}, {"AB", 197, 16}, {"ABCD", 0, 4}, {"ABCDE", 0, 11}};
  for (const Case& c : cases) {
    if (c.check != 0) {
      EXPECT_EQ(NamesCheckSum(c.name), c.check) << c.name;
    }
    EXPECT_EQ(NamesHash(c.name), c.bucket) << c.name;
  }
  EXPECT_EQ(NamesHashValue("ABCD"), 224739040);
  EXPECT_EQ(NamesHashValue("ABCDE"), 249229507);
  EXPECT_EQ(NamesHashValue(""), 0);
  // Level 1 once the split pointer has passed record 11.
  namesWork.level = 1;
  namesWork.splitPointer = 12;
  EXPECT_EQ(NamesHash("ABCDE"), 31);
  namesWork.splitPointer = 11;
  EXPECT_EQ(NamesHash("ABCDE"), 11);
  namesWork.level = 0;
  namesWork.splitPointer = 4;
  // The mixed hash, which new indexes are made with, is as much a part of the format.
  namesWork.hashKind = NamesHashKind::Mixed;
  // Values checked against a second implementation (Python, from the same definition).
  const std::pair<std::string, std::int32_t> mixed[] = {
      {"", 1630363022},         {"A", 1326655279},
      {"ABCDEFGH", 1590920179}, {"EXT01;FEA;Objet_0", 1109236897},
      {"caf\xE9", 1615800652},  {std::string(80, 'x'), 257361480}};
  for (const auto& [name, value] : mixed) EXPECT_EQ(NamesHashValue(name), value) << name;
  EXPECT_EQ(NamesHash("A"), 1326655279 % 20 + 4);
}

TEST_F(NamesTest, BytesAbove127CountAsUnsignedCodes) {
  EXPECT_EQ(NamesCheckSum("\xE9"), 234);
  EXPECT_EQ(NamesCheckSum("a\xFF"), (255 + 2 * 97) % 1023 + 1);
  // One group: c1 + 128 c2 with c1 the last character.
  namesWork.hashKind = NamesHashKind::Additive;
  const std::int32_t a = 0xE9 + 128 * 0x61;
  std::int32_t q = a / 16384, r = a - 16384 * q;
  q %= 16384;
  EXPECT_EQ(NamesHashValue("a\xE9"), 2 * q * r + (r * r) / 16384 + ((q * q) % 16384) * 16384);
  namesWork.hashKind = NamesHashKind::Mixed;
  const std::vector<std::string> names = {"\xE9t\xE9", "caf\xE9", "\xFF\xFE\xFD\xFC\x80",
                                          "na\xEFve"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Add(names[i], 3 + i), 1);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Find(names[i]), 3 + i);
  std::array<char, 80> text;
  std::int32_t pointer = 0, owner = 0, bucket = 0;
  ASSERT_EQ(NamesFind(context_, names[2], pointer, owner, bucket), 0);
  ASSERT_EQ(NamesGet(context_, pointer, owner, text.data()), 0);
  EXPECT_EQ(std::string(text.data(), 5), names[2]);
  EXPECT_EQ(std::string(text.data() + 5, 75), std::string(75, ' '));
}

TEST_F(NamesTest, EleventhNameOfABucketGoesToAnOverflowRecordThatIsReusedOnceFreed) {
  std::vector<std::string> same;
  for (int i = 0; same.size() < 12; ++i) {
    std::string n = "Nm" + std::to_string(i);
    if (NamesHash(n) == 4) same.push_back(n);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Add(same[i], 3 + i), 1);
  NameBucket b;
  ASSERT_EQ(BucketRead(4, b), 0);
  EXPECT_EQ(b.link, 0);
  EXPECT_EQ(Add(same[10], 13), 1);
  ASSERT_EQ(BucketRead(4, b), 0);
  EXPECT_EQ(b.link, 3);
  NameOverflow e;
  ASSERT_EQ(OverflowRead(3, e), 0);
  EXPECT_EQ(e.owner, 13);
  EXPECT_EQ(e.next, 0);
  EXPECT_EQ(Find(same[10]), 13);

  std::int16_t status = -1;
  ASSERT_EQ(NamesDelete(context_, same[10], status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(namesWork.freeHead, 3);
  EXPECT_EQ(namesWork.highWater, 4);
  ASSERT_EQ(OverflowRead(3, e), 0);
  EXPECT_EQ(e.key, 0);
  EXPECT_EQ(e.next, -4);
  EXPECT_EQ(Find(same[10]), 0);

  EXPECT_EQ(Add(same[11], 14), 1);
  ASSERT_EQ(OverflowRead(3, e), 0);
  EXPECT_EQ(e.owner, 14);
  EXPECT_EQ(namesWork.freeHead, 4);
  EXPECT_EQ(namesWork.highWater, 4);
}

TEST_F(NamesTest, BlanksCaseDuplicatesAndAbsentNames) {
  EXPECT_EQ(Add("Name", 3), 1);
  EXPECT_EQ(Find("Name     "), 3);
  EXPECT_EQ(Find("NAME"), 0);
  EXPECT_EQ(Add("Name", 4), 0);
  EXPECT_EQ(Find("Name"), 3);
  EXPECT_EQ(Add("NAME", 4), 1);
  std::int16_t status = -1;
  ASSERT_EQ(NamesDelete(context_, "Other", status), 0);
  EXPECT_EQ(status, 0);
  std::int32_t pointer = 0;
  EXPECT_EQ(NamesAdd(context_, "", 5, pointer, status), 1);
  EXPECT_EQ(NamesAdd(context_, std::string(81, 'x'), 5, pointer, status), 1);
  EXPECT_EQ(Add(std::string(80, 'x'), 5), 1);
  EXPECT_EQ(Find(std::string(80, 'x')), 5);
}

// A find that misses is most often followed by the adding of that name, which then does not
// search again: whatever changed the index in between must be seen by the add.
TEST_F(NamesTest, ANameAFindMissedIsAddedWhereTheIndexStandsWhenItIsAdded) {
  const std::string missed = "EXT01;FEA;Missed";
  auto other = [](int i) { return "EXT01;FEA;Other_" + std::to_string(i); };
  struct Case {
    const char* between;
    std::function<void()> change;
    std::int16_t added;  // status of the add of the missed name by owner 5
    std::int32_t owner;  // who bears it then
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, 1, 5},
      {"the name given to another", [&] { EXPECT_EQ(Add(missed, 4), 1); }, 0, 4},
      {"the name given and taken back",
       [&] {
         EXPECT_EQ(Add(missed, 4), 1);
         std::int16_t status = 0;
         EXPECT_EQ(NamesDelete(context_, missed, status), 0);
         EXPECT_EQ(status, 1);
       },
       1, 5},
      {"splits that move its bucket",
       [&] {
         for (int i = 0; i < 2000; ++i) EXPECT_EQ(Add(other(i), 6 + i), 1);
       },
       1, 5},
      {"another name missed", [&] { EXPECT_EQ(Find(other(-1)), 0); }, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ASSERT_EQ(NamesClose(context_), 0);
    context_ = 0;
    std::remove("T.NOM");
    std::remove("T.NOM.DEB");
    std::remove("T.NOM.ZON");
    ASSERT_EQ(NamesCreate("T.NOM", context_), 0);
    ASSERT_EQ(Find(missed), 0);
    c.change();
    EXPECT_EQ(Add(missed, 5), c.added);
    EXPECT_EQ(Find(missed), c.owner);
    EXPECT_EQ(namesWork.primary, CountPrimary());
    const std::int32_t buckets = namesWork.bucketCount;
    ASSERT_EQ(NamesClose(context_), 0);
    ASSERT_EQ(NamesOpen("T.NOM", context_), 0);
    EXPECT_EQ(namesWork.bucketCount, buckets);
    EXPECT_EQ(Find(missed), c.owner);
  }
}

TEST_F(NamesTest, SplitsAndMergesKeepEveryNameAcrossAReopen) {
  const int n = 6000;
  auto name = [](int i) { return "EXT01;FEA;Objet_" + std::to_string(i); };
  for (int i = 0; i < n; ++i) ASSERT_EQ(Add(name(i), 3 + i), 1);
  EXPECT_GT(namesWork.bucketCount, 20);
  EXPECT_EQ(namesWork.primary, CountPrimary());
  for (int i = 0; i < n; i += 2) {
    std::int16_t status = 0;
    ASSERT_EQ(NamesDelete(context_, name(i), status), 0);
    ASSERT_EQ(status, 1);
  }
  EXPECT_EQ(namesWork.primary, CountPrimary());
  const std::int32_t buckets = namesWork.bucketCount;
  ASSERT_EQ(NamesClose(context_), 0);
  ASSERT_EQ(NamesOpen("T.NOM", context_), 0);
  EXPECT_EQ(namesWork.bucketCount, buckets);
  for (int i = 0; i < n; ++i) ASSERT_EQ(Find(name(i)), i % 2 ? 3 + i : 0) << i;
  for (int i = 1; i < n; i += 2) {
    std::int16_t status = 0;
    ASSERT_EQ(NamesDelete(context_, name(i), status), 0);
  }
  EXPECT_EQ(namesWork.primary, 0);
  EXPECT_EQ(CountPrimary(), 0);
  EXPECT_EQ(namesWork.overflowInUse, 0);
}

TEST_F(NamesTest, SplitDropsOnlyAnEntryWhoseTextIsGoneAndKeepsTheCountRight) {
  auto name = [](int i) { return "Lost" + std::to_string(i); };
  ASSERT_EQ(Add(name(0), 3), 1);
  std::int32_t pointer = 0, owner = 0, bucket = 0;
  ASSERT_EQ(NamesFind(context_, name(0), pointer, owner, bucket), 0);
  ASSERT_EQ(PageFileDeleteRecord(namesWork.zonContext, pointer, 3), 0);
  for (int i = 1; i < 400; ++i) ASSERT_EQ(Add(name(i), 3 + i), 1);
  EXPECT_GT(namesWork.bucketCount, 20);
  EXPECT_EQ(namesWork.primary, CountPrimary());
  EXPECT_EQ(Find(name(0)), 0);
  for (int i = 1; i < 400; ++i) EXPECT_EQ(Find(name(i)), 3 + i);
}

// A bounded index keeps its buckets with their used slots alone: with about twice as many
// buckets as its places, the buckets a search leaves in memory outnumber the places well (a
// place of every slot keeps one bucket, at most as many as the places), and each of them,
// kept, handed over and read again, is what an unbounded index of the same names writes.
TEST_F(NamesTest, ABoundedIndexKeepsMoreBucketsThanPlacesAndWritesWhatAnUnboundedOneDoes) {
  auto name = [](int i) { return "EXT01;FEA;Objet_" + std::to_string(i); };
  const std::int32_t places = 400;
  int bounded = 0;
  ASSERT_EQ(NamesCreate("B.NOM", bounded), 0);
  ASSERT_EQ(BucketSetBound(places), 0);
  const int n = 9000;
  auto both = [&](auto&& operation) {
    for (int context : {context_, bounded}) operation(context);
  };
  for (int i = 0; i < n; ++i)
    both([&](int context) {
      std::int32_t pointer = 0;
      std::int16_t status = -1;
      ASSERT_EQ(NamesAdd(context, name(i), 3 + i, pointer, status), 0);
      ASSERT_EQ(status, 1);
    });
  // Holes in the slots, in the overflow chains and in the middle of kept buckets.
  for (int i = 0; i < n; i += 3)
    both([&](int context) {
      std::int16_t status = -1;
      ASSERT_EQ(NamesDelete(context, name(i), status), 0);
      ASSERT_EQ(status, 1);
    });
  std::mt19937 random(42);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  for (int i : order) {
    std::int32_t pointer = 0, owner = -1, bucket = 0;
    ASSERT_EQ(NamesFind(bounded, name(i), pointer, owner, bucket), 0);
    ASSERT_EQ(owner, i % 3 ? 3 + i : 0) << i;
  }
  ASSERT_GE(namesWork.bucketCount, 2 * places * 4 / 5);
  int kept = 0;
  for (std::int32_t b = NamesFirstBucket; b < NamesFirstBucket + namesWork.bucketCount; ++b) {
    NameBucket bucket;
    kept += BucketReadKept(b, bucket);
  }
  EXPECT_GE(kept, places * 5 / 4) << "of " << namesWork.bucketCount << " buckets";
  ASSERT_EQ(NamesClose(bounded), 0);
  ASSERT_EQ(NamesClose(context_), 0);
  context_ = 0;
  for (const char* suffix : {".NOM", ".NOM.DEB"}) {
    auto bytes = [&](const std::string& file) {
      std::ifstream in(file, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> unbounded = bytes(std::string("T") + suffix);
    EXPECT_FALSE(unbounded.empty());
    EXPECT_TRUE(bytes(std::string("B") + suffix) == unbounded) << suffix;
  }
}

TEST_F(NamesTest, AnIndexWithAnotherFormatOrAnImpossibleHeaderIsRefused) {
  ASSERT_EQ(NamesClose(context_), 0);
  context_ = 0;
  struct Patch {
    const char* file;
    long offset;
    std::int32_t value;
    int bytes;
  };
  const Patch patches[] = {
      {"T.NOM", 2 * 84 + 4, 12, 2},    // ten slots per bucket become twelve
      {"T.NOM", 0, 1000000, 4},        // more buckets than the file holds
      {"T.NOM.DEB", 8, 100000000, 4},  // a high-water mark far past the file's end
  };
  for (const Patch& p : patches) {
    std::vector<char> saved;
    {
      std::ifstream in(p.file, std::ios::binary);
      saved.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::FILE* f = std::fopen(p.file, "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, p.offset, SEEK_SET);
    std::fwrite(&p.value, static_cast<std::size_t>(p.bytes), 1, f);
    std::fclose(f);
    int context = -1;
    EXPECT_EQ(NamesOpen("T.NOM", context), 1) << p.file << " " << p.offset;
    EXPECT_EQ(context, 0);
    std::ofstream(p.file, std::ios::binary)
        .write(saved.data(), static_cast<std::streamsize>(saved.size()));
  }
  ASSERT_EQ(NamesOpen("T.NOM", context_), 0);
}

}  // namespace

}  // namespace kernel_names_test
}  // namespace
