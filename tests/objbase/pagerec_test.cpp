#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "objbase/page.h"
#include "pagestore.h"

namespace {
namespace pagerec_test {

class PageRecordTest : public PageStoreTest {
 protected:
  // check: each change and read is checked against the model; without, the same operations
  // only make the file.
  void RandomOperations(const std::string& name, bool check = true);
};

TEST_F(PageRecordTest, FragmentBoundaryAt1022Words) {
  int c = Open();
  EXPECT_EQ(Create(c, 1, Words(1022, 1)), 3);
  auto page = Page(3);
  EXPECT_EQ(page[1], 1024);
  EXPECT_EQ(page[2], 1);

  // 1023 words: a full fragment on an empty page, the last 2 words elsewhere.
  std::int32_t start = Create(c, 2, Words(1023, 1));
  EXPECT_EQ(start, 5);
  auto full = Page(5);
  EXPECT_EQ(full[1], 1024);
  EXPECT_EQ(full[2], -2);
  EXPECT_EQ(full[3], 4);
  EXPECT_EQ(full[4], 1);
  EXPECT_EQ(full[1024], 1021);
  auto final = Page(4);
  EXPECT_EQ(final[1], 4);
  EXPECT_EQ(final[2], 2);
  EXPECT_EQ(final[3], 1022);
  EXPECT_EQ(final[4], 1023);

  std::int32_t length = 0;
  EXPECT_EQ(PageFileRecordLength(c, start, 2, length), 0);
  EXPECT_EQ(length, 1023);
  std::int32_t id = 0;
  EXPECT_EQ(PageFileFindStart(c, 2, id), 0);
  EXPECT_EQ(id, 5);
}

TEST_F(PageRecordTest, ReadsStopAtTheRecordEnd) {
  int c = Open();
  std::int32_t start = Create(c, 7, Words(1023, 1));
  std::vector<std::int32_t> w(10, -1);
  std::int32_t got = -1;
  EXPECT_EQ(PageFileReadAt(c, start, 7, 1020, 10, got, w.data()), 0);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(std::vector<std::int32_t>(w.begin(), w.begin() + 4), Words(4, 1020));
  EXPECT_EQ(w[4], -1);
  EXPECT_EQ(PageFileReadAt(c, start, 7, 1024, 10, got, w.data()), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(PageFileReadAt(c, start, 8, 1, 10, got, w.data()), 1) << "no such id";
  EXPECT_EQ(PageFileReadAt(c, start, 7, 0, 10, got, w.data()), 1) << "offset 0";
  EXPECT_EQ(PageFileReadAt(c, 2, 7, 1, 10, got, w.data()), 1) << "hint below 3";
}

TEST_F(PageRecordTest, SmallRecordsShareThePageWhileItKeepsItsFloor) {
  int c = Open();
  // Entries of 100 words: the page keeps at least 153 free words up to the ninth.
  for (std::int32_t id = 1; id <= 9; ++id) EXPECT_EQ(Create(c, id, Words(98, id)), 3) << id;
  EXPECT_EQ(Page(2)[2], 124);
  EXPECT_EQ(Create(c, 10, Words(98, 10)), 4);
  EXPECT_EQ(Create(c, 11, Words(10, 11)), 4);
}

TEST_F(PageRecordTest, WriteAtOverwritesAcrossFragmentsButNeverPastTheEnd) {
  int c = Open();
  std::int32_t start = Create(c, 3, Words(2500, 0));
  std::vector<std::int32_t> patch(100, -5);
  EXPECT_EQ(PageFileWriteAt(c, start, 3, 1000, 100, patch.data()), 0);
  auto expect = Words(2500, 0);
  std::fill(expect.begin() + 999, expect.begin() + 1099, -5);
  EXPECT_EQ(ReadAll(c, start, 3), expect);

  EXPECT_EQ(PageFileWriteAt(c, start, 3, 2450, 100, patch.data()), 1);
  EXPECT_EQ(PageFileWriteAt(c, start, 3, 2000, 600, std::vector<std::int32_t>(600).data()), 1);
  EXPECT_EQ(PageFileWriteAt(c, start, 3, 2501, 1, patch.data()), 1);
  EXPECT_EQ(ReadAll(c, start, 3), expect);
  EXPECT_EQ(PageFileWriteAt(c, start, 3, 2401, 100, patch.data()), 0);
  std::fill(expect.begin() + 2400, expect.end(), -5);
  EXPECT_EQ(ReadAll(c, start, 3), expect);
}

TEST_F(PageRecordTest, PiecewiseAccessForwardAndBackward) {
  int c = Open();
  std::int32_t start = Create(c, 5, Words(4500, 0));
  std::int32_t other = Create(c, 6, Words(100, 45000));  // beside the final fragment
  auto expect = Words(4500, 0);
  for (int offset = 1; offset <= 4500; offset += 53) {
    int n = std::min(53, 4501 - offset);
    std::vector<std::int32_t> w(static_cast<std::size_t>(n), -offset);
    ASSERT_EQ(PageFileWriteAt(c, start, 5, offset, n, w.data()), 0) << offset;
    std::fill(expect.begin() + offset - 1, expect.begin() + offset - 1 + n, -offset);
  }
  for (int offset : {1, 4490, 2000, 1021, 1022, 3064, 3063}) {
    std::vector<std::int32_t> w(37);
    std::int32_t got = 0;
    ASSERT_EQ(PageFileReadAt(c, start, 5, offset, 37, got, w.data()), 0);
    int n = std::min(37, 4501 - offset);
    ASSERT_EQ(got, n);
    EXPECT_TRUE(std::equal(w.begin(), w.begin() + n, expect.begin() + offset - 1)) << offset;
  }
  for (int offset = 1; offset <= 4500; offset += 37) {
    std::vector<std::int32_t> w(37);
    std::int32_t got = 0;
    ASSERT_EQ(PageFileReadAt(c, start, 5, offset, 37, got, w.data()), 0);
    ASSERT_TRUE(std::equal(w.begin(), w.begin() + got, expect.begin() + offset - 1)) << offset;
  }
  EXPECT_EQ(other, 3);
  EXPECT_EQ(ReadAll(c, other, 6), Words(100, 45000));
}

TEST_F(PageRecordTest, AppendKeepsTheStartWhileThePageHasRoomAndMovesItOtherwise) {
  int c = Open();
  std::int32_t start = Create(c, 1, Words(10, 0));
  Create(c, 2, Words(20, 100));  // a neighbour after it on the page
  std::int32_t after = 0;
  auto five = Words(5, 10);
  EXPECT_EQ(PageFileAppend(c, start, 1, 5, five.data(), after), 0);
  EXPECT_EQ(after, start);
  EXPECT_EQ(ReadAll(c, start, 1), Words(15, 0));
  EXPECT_EQ(ReadAll(c, 3, 2), Words(20, 100));

  auto more = Words(2000, 15);
  EXPECT_EQ(PageFileAppend(c, start, 1, 2000, more.data(), after), 0);
  EXPECT_NE(after, start);
  EXPECT_EQ(ReadAll(c, after, 1), Words(2015, 0));
  EXPECT_EQ(ReadAll(c, 3, 2), Words(20, 100));
  std::int32_t found = 0;
  EXPECT_EQ(PageFileFindStart(c, 1, found), 0);
  EXPECT_EQ(found, after);

  // A multi-fragment record keeps its start page: only its tail moves.
  auto tail = Words(900, 2015);
  std::int32_t again = 0;
  EXPECT_EQ(PageFileAppend(c, after, 1, 900, tail.data(), again), 0);
  EXPECT_EQ(again, after);
  EXPECT_EQ(ReadAll(c, after, 1), Words(2915, 0));
}

// Appends to a long record go to its remembered last fragment: with the chain cut on disk
// behind the store's back they still land; after a reopen the chain is walked once again.
TEST_F(PageRecordTest, LongRecordAppendsGoToTheRememberedTailAcrossAReopen) {
  int c = Open();
  std::int32_t start = Create(c, 1, Words(2, 0));
  Create(c, 2, Words(30, 500));
  std::int32_t moved = 0;
  for (std::int32_t n = 2; n < 6000; n += 2) {
    auto pair = Words(2, n);
    ASSERT_EQ(PageFileAppend(c, start, 1, 2, pair.data(), moved), 0) << n;
    start = moved;
  }
  ASSERT_EQ(ReadAll(c, start, 1), Words(6000, 0));

  // The first fragment's link to the next one, as stored.
  auto linkOf = [&](std::int32_t page) {
    auto w = Page(page);
    for (int pos = 1; pos <= 1024 && w[static_cast<std::size_t>(pos)] > 0;
         pos += w[static_cast<std::size_t>(pos)])
      if (w[static_cast<std::size_t>(pos) + 1] == -1) return pos + 2;
    return 0;
  };
  int link = linkOf(start);
  ASSERT_GT(link, 0);
  const std::int32_t next = Page(start)[static_cast<std::size_t>(link)];
  ASSERT_NE(next, start);
  PokeWords(start, link, {start});
  auto pair = Words(2, 6000);
  ASSERT_EQ(PageFileAppend(c, start, 1, 2, pair.data(), moved), 0);
  EXPECT_EQ(moved, start);
  PokeWords(start, link, {next});
  EXPECT_EQ(ReadAll(c, start, 1), Words(6002, 0));

  ASSERT_EQ(PageFileClose(c), 0);
  PageFileInitAll();
  c = Open();
  for (std::int32_t n = 6002; n < 9000; n += 2) {
    pair = Words(2, n);
    ASSERT_EQ(PageFileAppend(c, start, 1, 2, pair.data(), moved), 0) << n;
    ASSERT_EQ(moved, start);
  }
  EXPECT_EQ(ReadAll(c, start, 1), Words(9000, 0));
  EXPECT_EQ(ReadAll(c, 3, 2), Words(30, 500));
  std::int32_t found = 0;
  EXPECT_EQ(PageFileFindStart(c, 1, found), 0);
  EXPECT_EQ(found, start);
}

// A record that keeps growing among small new ones gets a page of its own for its tail once it
// has to move: new records then go elsewhere, and its appends leave their words in place.
TEST_F(PageRecordTest, AGrowingRecordsAppendsLeaveTheRecordsMadeMeanwhileInPlace) {
  int c = Open();
  std::int32_t hub = Create(c, 1, Words(2, 0));
  std::map<std::int32_t, std::int32_t> small;  // id, start
  std::int32_t moved = 0;
  int checked = 0;
  for (std::int32_t n = 2, id = 100; n < 5000; n += 2, ++id) {
    small[id] = Create(c, id, Words(4, id * 10));
    const auto before = Page(small[id]);
    auto pair = Words(2, n);
    ASSERT_EQ(PageFileAppend(c, hub, 1, 2, pair.data(), moved), 0) << n;
    hub = moved;
    if (n >= 2048) {  // long past its first move
      EXPECT_EQ(Page(small[id]), before) << "record " << id << " moved by append " << n;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(ReadAll(c, hub, 1), Words(5000, 0));
  for (auto [id, start] : small) EXPECT_EQ(ReadAll(c, start, id), Words(4, id * 10)) << id;
}

TEST_F(PageRecordTest, RewriteFromCutsAndAppends) {
  int c = Open();
  std::int32_t start = Create(c, 4, Words(1023, 0));
  std::int32_t after = 0;
  auto fresh = Words(30, 500);
  EXPECT_EQ(PageFileRewriteFrom(c, start, 4, 1, 30, fresh.data(), after), 0);
  EXPECT_NE(after, start);
  EXPECT_EQ(ReadAll(c, after, 4), fresh);

  start = Create(c, 5, Words(1023, 0));
  // Offset 1022 is the first word of the final fragment: the full one becomes final.
  auto three = Words(3, -3);
  EXPECT_EQ(PageFileRewriteFrom(c, start, 5, 1022, 3, three.data(), after), 0);
  auto expect = Words(1021, 0);
  expect.insert(expect.end(), three.begin(), three.end());
  EXPECT_EQ(ReadAll(c, after, 5), expect);

  // Cutting inside the full fragment drops the chain after it.
  start = Create(c, 6, Words(3000, 0));
  EXPECT_EQ(PageFileRewriteFrom(c, start, 6, 501, 3, three.data(), after), 0);
  expect = Words(500, 0);
  expect.insert(expect.end(), three.begin(), three.end());
  EXPECT_EQ(ReadAll(c, after, 6), expect);

  // An offset beyond the end appends without a gap.
  EXPECT_EQ(PageFileRewriteFrom(c, after, 6, 9000, 3, three.data(), after), 0);
  expect.insert(expect.end(), three.begin(), three.end());
  EXPECT_EQ(ReadAll(c, after, 6), expect);
}

TEST_F(PageRecordTest, CreateTwoDeleteTheSecondCreateAndReadAThird) {
  int c = Open();
  std::int32_t a = Create(c, 1, Words(40, 1));
  std::int32_t b = Create(c, 2, Words(50, 2));
  ASSERT_EQ(a, b);
  EXPECT_EQ(PageFileDeleteRecord(c, b, 2), 0);
  EXPECT_EQ(Page(2)[2], 1024 - 42) << "the last entry's words are given back";
  std::int32_t s = Create(c, 3, Words(60, 3));
  EXPECT_EQ(s, a);
  EXPECT_EQ(ReadAll(c, s, 3), Words(60, 3));
  EXPECT_EQ(ReadAll(c, a, 1), Words(40, 1));
  std::int32_t length = 0;
  EXPECT_EQ(PageFileRecordLength(c, b, 2, length), 1);
}

TEST_F(PageRecordTest, FindStartRejectsForkedChains) {
  int c = Open();
  EXPECT_EQ(Create(c, 7, Words(1023, 0)), 4);  // final on 3, full on 4
  EXPECT_EQ(Create(c, 8, Words(1023, 0)), 5);  // final on 3, full on 5
  std::int32_t start = -1;
  EXPECT_EQ(PageFileFindStart(c, 8, start), 0);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(PageFileFindStart(c, 99, start), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(PageFileClose(c), 0);
  PokeWords(5, 2, {-7, 3});  // page 5 now also claims to lead to record 7's final fragment
  c = Open();
  start = -1;
  EXPECT_EQ(PageFileFindStart(c, 7, start), 0);
  EXPECT_EQ(start, 0);
}

TEST_F(PageRecordTest, LoopingChainFailsInsteadOfHanging) {
  int c = Open();
  std::int32_t start = Create(c, 7, Words(1023, 0));  // full on 4, final (length 4) on 3
  EXPECT_EQ(PageFileClose(c), 0);
  PokeWords(3, 1, {4, -7, 4});  // the final fragment now leads back to the first
  c = Open();
  std::int32_t length = 0, after = 0, got = 0;
  EXPECT_EQ(PageFileRecordLength(c, start, 7, length), 1);
  std::vector<std::int32_t> w(5000);
  EXPECT_EQ(PageFileReadAt(c, start, 7, 1, 5000, got, w.data()), 1);
  EXPECT_EQ(PageFileAppend(c, start, 7, 5, w.data(), after), 1);
  EXPECT_EQ(PageFileWriteAt(c, start, 7, 1, 5000, w.data()), 1);
  EXPECT_EQ(PageFileRewriteFrom(c, start, 7, 3000, 5, w.data(), after), 1);
  // The store stays usable.
  std::int32_t s = Create(c, 9, Words(10, 9));
  EXPECT_EQ(ReadAll(c, s, 9), Words(10, 9));
}

TEST_F(PageRecordTest, LyingMapCountCannotOverrunAPage) {
  int c = Open();
  std::int32_t start = Create(c, 1, Words(1000, 0));
  EXPECT_EQ(PageFileClose(c), 0);
  PokeWords(2, 2, {500});  // the page really has 22 free words
  c = Open();
  std::int32_t after = 0;
  auto more = Words(200, 1000);
  EXPECT_EQ(PageFileAppend(c, start, 1, 200, more.data(), after), 1);
  EXPECT_EQ(ReadAll(c, start, 1), Words(1000, 0));
}

// Free words are crossed several at a time: a run of every length from 0 to 19 words, starting
// anywhere from the page's head to its last word, must end on the same word as a walk word by
// word, in either byte order of the used word that ends it; a page with no used word after the
// start ends past its last word.
TEST(PageFreeRuns, EveryRunEndsOnTheWordAWalkFindsWithWordsOfBothByteOrders) {
  for (const std::int32_t used : {1, 0x01000000, -7}) {
    for (int start = 1; start <= PageWords; start += start < 40 || start > PageWords - 40 ? 1 : 97)
      for (int run = 0; run < 20; ++run) {
        std::vector<std::int32_t> words(PageWords, used);
        for (int i = start; i < start + run && i <= PageWords; ++i) words[i - 1] = 0;
        int walked = start;
        while (walked <= PageWords && words[walked - 1] == 0) ++walked;
        const auto* bytes = reinterpret_cast<const std::byte*>(words.data());
        ASSERT_EQ(PageNextUsedWord(bytes, start), walked)
            << "used word " << used << ", run of " << run << " from word " << start;
      }
    std::vector<std::int32_t> empty(PageWords, 0);
    empty[0] = used;
    EXPECT_EQ(PageNextUsedWord(reinterpret_cast<const std::byte*>(empty.data()), 2), PageWords + 1);
  }
}

// Words of a clean file overwritten at random, mostly in entry and map headers: every operation
// must come back, with whatever status, and never step outside a page.
TEST_F(PageRecordTest, DamagedPagesNeverHangOrOverrun) {
  const std::map<std::int32_t, int> sizes = {{1, 5},    {2, 300}, {3, 1022}, {4, 1023},
                                             {5, 2500}, {6, 40},  {7, 4000}};
  std::map<std::int32_t, std::int32_t> starts;
  int c = Open();
  for (const auto& [id, n] : sizes) starts[id] = Create(c, id, Words(n, id * 10000));
  ASSERT_EQ(PageFileClose(c), 0);
  std::string clean;
  {
    std::ifstream in(name_, std::ios::binary);
    clean.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto pages = static_cast<std::int32_t>(clean.size() / 4096);
  const std::int32_t odd[] = {0,    1,    2,    3,    4,    -1,        -2,       -4, 153,
                              1021, 1022, 1023, 1024, 1025, 2048,      -1024,    7,  -7,
                              5,    -5,   4096, 1026, 1027, INT32_MAX, INT32_MIN};
  std::mt19937 rng(4242);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::int32_t> w(6000, 1);
  for (int round = 0; round < 400; ++round) {
    std::ofstream(name_, std::ios::binary | std::ios::trunc) << clean;
    for (int k = uniform(1, 6); k > 0; --k) {
      std::int32_t page = uniform(0, 3) == 0 ? 2 : uniform(1, pages);
      int word = uniform(0, 1) == 0 ? uniform(1, 6) : uniform(1, 1024);
      std::int32_t value = uniform(0, 3) == 0 ? static_cast<std::int32_t>(rng())
                                              : odd[uniform(0, std::size(odd) - 1)];
      PokeWords(page, word, {value});
    }
    PageFileInitAll();
    int context = 0;
    if (PageFileOpen(name_, context) != 0) continue;
    for (const auto& [id, start] : starts) {
      std::int32_t length = 0, got = 0, after = 0, found = 0;
      PageFileRecordLength(context, start, id, length);
      PageFileReadAt(context, start, id, uniform(1, 4500), 5000, got, w.data());
      ASSERT_LE(got, 5000);
      PageFileWriteAt(context, start, id, uniform(1, 4500), uniform(1, 1500), w.data());
      PageFileFindStart(context, id, found);
      switch (uniform(0, 3)) {
        case 0: PageFileAppend(context, start, id, uniform(1, 3000), w.data(), after); break;
        case 1:
          PageFileRewriteFrom(context, start, id, uniform(1, 4500), uniform(1, 3000), w.data(),
                              after);
          break;
        case 2: PageFileDeleteRecord(context, start, id); break;
        default: PageFileCreateRecord(context, id + 100, uniform(1, 3000), w.data(), after);
      }
    }
    PageFileClose(context);
  }
}

TEST_F(PageRecordTest, BadArgumentsChangeNothing) {
  int c = Open();
  std::int32_t start = Create(c, 1, Words(10, 0));
  std::int32_t out = 0;
  std::vector<std::int32_t> w(10, 0);
  EXPECT_EQ(PageFileCreateRecord(c, 0, 10, w.data(), out), 1);
  EXPECT_EQ(PageFileCreateRecord(c, 2, 0, w.data(), out), 1);
  EXPECT_EQ(PageFileCreateRecord(9, 2, 10, w.data(), out), 1);
  EXPECT_EQ(PageFileAppend(c, start, 1, 0, w.data(), out), 1);
  EXPECT_EQ(PageFileWriteAt(c, start, 1, 0, 1, w.data()), 1);
  EXPECT_EQ(PageFileRewriteFrom(c, start, 1, 1, 0, w.data(), out), 1);
  EXPECT_EQ(PageFileDeleteRecord(c, 1, 1), 1);
  EXPECT_EQ(ReadAll(c, start, 1), Words(10, 0));
}

// Random operations on records of 1 to 5000 words, checked against a model in memory, on the
// file of the given name.
void PageRecordTest::RandomOperations(const std::string& name, bool check) {
  struct Record {
    std::int32_t start;
    std::vector<std::int32_t> words;
  };
  std::map<std::int32_t, Record> model;
  std::mt19937 rng(20261216);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // One draw seeds each record's words: a draw per word cost a third of the test.
  auto randomWords = [&](int n) {
    std::vector<std::int32_t> w(static_cast<std::size_t>(n));
    std::uint64_t x = rng();
    std::int32_t* word = w.data();
    for (int i = 0; i < n; ++i) {
      x += 0x9E3779B97F4A7C15u;
      std::uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      word[i] = static_cast<std::int32_t>(z >> 32);
    }
    return w;
  };
  // Mostly small records, as the base keeps them, with a share of long ones.
  auto randomSize = [&] { return uniform(0, 3) == 0 ? uniform(1, 5000) : uniform(1, 300); };
  auto pick = [&]() -> std::pair<const std::int32_t, Record>& {
    auto it = model.begin();
    std::advance(it, uniform(0, static_cast<int>(model.size()) - 1));
    return *it;
  };

  std::vector<std::int32_t> readBuffer(3001);
  std::int32_t sentinel;
  std::memset(&sentinel, kUnread, sizeof sentinel);

  // The store reaches its steady mix well before each half ends (records of over 8,000 words
  // and a file of some 250 pages by the ten thousandth operation): more only repeats it.
  constexpr int kOperations = 50000;
  std::int32_t nextId = 1;
  int c = Open(name);
  for (int op = 0; op < kOperations; ++op) {
    if (op == kOperations / 2) {
      ASSERT_EQ(PageFileClose(c), 0);
      PageFileInitAll();
      c = Open(name);
    }
    int kind = model.size() < 40 ? 0 : uniform(0, 5);
    if (model.size() > 150 && kind == 0) kind = 4;
    std::int32_t touched = 0;
    switch (kind) {
      case 0: {
        auto w = randomWords(randomSize());
        std::int32_t start = 0;
        ASSERT_EQ(
            PageFileCreateRecord(c, nextId, static_cast<std::int32_t>(w.size()), w.data(), start),
            0);
        model[nextId] = {start, std::move(w)};
        touched = nextId++;
        break;
      }
      case 1: {
        auto& [id, r] = pick();
        if (r.words.size() > 8000) break;
        auto w = randomWords(uniform(1, 200) * (uniform(0, 9) == 0 ? 20 : 1));
        ASSERT_EQ(
            PageFileAppend(c, r.start, id, static_cast<std::int32_t>(w.size()), w.data(), r.start),
            0);
        r.words.insert(r.words.end(), w.begin(), w.end());
        touched = id;
        break;
      }
      case 2: {
        auto& [id, r] = pick();
        int n = static_cast<int>(r.words.size());
        int offset = uniform(1, n);
        int count = uniform(1, n - offset + 1);
        auto w = randomWords(count);
        ASSERT_EQ(PageFileWriteAt(c, r.start, id, offset, count, w.data()), 0);
        std::copy(w.begin(), w.end(), r.words.begin() + offset - 1);
        if (uniform(0, 3) == 0) {  // and one that runs past the end
          ASSERT_EQ(PageFileWriteAt(c, r.start, id, n, 2, w.data()), 1);
        }
        touched = id;
        break;
      }
      case 3: {
        auto& [id, r] = pick();
        int offset = uniform(1, static_cast<int>(r.words.size()) + 2);
        auto w = randomWords(randomSize());
        ASSERT_EQ(PageFileRewriteFrom(c, r.start, id, offset, static_cast<std::int32_t>(w.size()),
                                      w.data(), r.start),
                  0);
        r.words.resize(std::min(r.words.size(), static_cast<std::size_t>(offset - 1)));
        r.words.insert(r.words.end(), w.begin(), w.end());
        touched = id;
        break;
      }
      case 4: {
        auto& [id, r] = pick();
        ASSERT_EQ(PageFileDeleteRecord(c, r.start, id), 0);
        model.erase(id);
        break;
      }
      default: {
        auto& [id, r] = pick();
        int n = static_cast<int>(r.words.size());
        int offset = uniform(1, n + 1);
        int count = uniform(1, 3000);
        if (!check) break;
        std::memset(readBuffer.data(), kUnread, readBuffer.size() * sizeof(std::int32_t));
        std::int32_t got = -1;
        ASSERT_EQ(PageFileReadAt(c, r.start, id, offset, count, got, readBuffer.data()), 0);
        ASSERT_EQ(got, std::min(count, n - offset + 1)) << "op " << op;
        ASSERT_TRUE(
            std::equal(readBuffer.begin(), readBuffer.begin() + got, r.words.begin() + offset - 1))
            << "op " << op;
        // Nothing past what the read says it gave.
        ASSERT_EQ(readBuffer[static_cast<std::size_t>(got)], sentinel) << "op " << op;
        break;
      }
    }
    if (check && touched != 0) {
      const Record& r = model[touched];
      ASSERT_EQ(ReadAll(c, r.start, touched), r.words) << "op " << op << " kind " << kind;
      // A record just made, found by a walk through the whole file while the page buffers
      // may still hold it: now and then, as each walk reads every page.
      if (kind == 0 && op % 64 == 0) {
        std::int32_t start = 0;
        ASSERT_EQ(PageFileFindStart(c, touched, start), 0);
        ASSERT_EQ(start, r.start) << "op " << op;
      }
    }
  }
  if (!check) {
    ASSERT_EQ(PageFileClose(c), 0);
    return;
  }
  for (const auto& [id, r] : model) ASSERT_EQ(ReadAll(c, r.start, id), r.words) << id;
  ASSERT_EQ(PageFileClose(c), 0);
  c = Open(name);
  for (const auto& [id, r] : model) {
    ASSERT_EQ(ReadAll(c, r.start, id), r.words) << id;
    std::int32_t start = 0;
    ASSERT_EQ(PageFileFindStart(c, id, start), 0);
    ASSERT_EQ(start, r.start) << id;
  }
  ASSERT_EQ(PageFileClose(c), 0);
}

TEST_F(PageRecordTest, RandomOperationsMatchAModel) { RandomOperations(name_); }

// Pages held in memory between flushes, few enough to be written back many times on the way,
// or all of them, leave the file as writing each change at once does; so do page buffers
// written only when they move to another page (a work base's). The file written through,
// which the test above checks, is made meanwhile by a child process.
struct Holding {
  int pages;
  bool buffers;
};

// The case's name: the pages, and "HeldBuffers".
void PrintTo(const Holding& holding, std::ostream* out) {
  *out << holding.pages << (holding.buffers ? "HeldBuffers" : "");
}

class HeldPageRecordTest : public PageRecordTest, public testing::WithParamInterface<Holding> {};

TEST_P(HeldPageRecordTest, EndsInTheSameFileAsWrittenThrough) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RandomOperations(name_, false);
    std::fflush(stdout);  // what failed, said before the exit that flushes nothing
    _exit(HasFailure() ? 1 : 0);
  }
  const int pages = GetParam().pages;
  PageFileHoldPages(pages);
  PageFileHoldBuffers(GetParam().buffers);
  PageFileInitAll();
  const std::string held = dir_.File("HELD.DAT");
  RandomOperations(held);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run written through";
  if (HasFatalFailure()) return;
  const std::string through = Bytes(name_);
  ASSERT_GT(through.size(), 100u * 4096);
  const std::string bytes = Bytes(held);
  EXPECT_EQ(bytes.size(), through.size()) << pages;
  EXPECT_TRUE(bytes == through) << pages;
}

INSTANTIATE_TEST_SUITE_P(Pages, HeldPageRecordTest,
                         testing::Values(Holding{7, false}, Holding{PageFileHeldPages, false},
                                         Holding{7, true}, Holding{PageFileHeldPages, true}),
                         [](const auto& held) { return testing::PrintToString(held.param); });

}  // namespace pagerec_test
}  // namespace
