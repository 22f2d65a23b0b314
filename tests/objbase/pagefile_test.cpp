#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "objbase/conv.h"
#include "pagestore.h"

namespace {
namespace pagefile_test {

namespace {

std::string Stamp() {
  char s[16];
  FormatDateStamp(s, 16);
  return std::string(s, 16);
}

// The date of four header words written in the machine's byte order.
std::string HeaderDate(const std::vector<std::int32_t>& page, int word) {
  std::int16_t units[8];
  std::memcpy(units, &page[static_cast<std::size_t>(word)], sizeof units);
  char text[16];
  WordsToText2(text, units, 16);
  return std::string(text, 16);
}

}  // namespace

using PageFileTest = PageStoreTest;

TEST_F(PageFileTest, NewFileLayout) {
  int c = Open();
  ASSERT_EQ(c, 1);
  std::int32_t start = Create(c, 5, Words(10, 100));
  EXPECT_EQ(start, 3);

  auto header = Page(1);
  EXPECT_EQ(header[1], 0) << "0 while a new file is open";
  EXPECT_EQ(HeaderDate(header, 2), Stamp());
  for (int i : {6, 17, 18, 21, 1024}) EXPECT_EQ(header[i], 0) << i;
  auto map = Page(2);
  EXPECT_EQ(map[1], 2);
  EXPECT_EQ(map[2], 1024 - 12);
  for (int i = 3; i <= 1024; ++i) ASSERT_EQ(map[i], 1024) << i;
  auto data = Page(3);
  EXPECT_EQ(data[1], 12);
  EXPECT_EQ(data[2], 5);
  EXPECT_EQ(data[3], 100);
  EXPECT_EQ(data[12], 109);
  EXPECT_EQ(data[13], 0);

  EXPECT_EQ(PageFileClose(c), 0);
  header = Page(1);
  EXPECT_EQ(header[1], 3);
  EXPECT_EQ(HeaderDate(header, 18), Stamp());
}

TEST_F(PageFileTest, ReopeningMarksTheFileOpenAndClosingWritesTheCount) {
  int c = Open();
  for (std::int32_t id = 1; id <= 38; ++id) Create(c, id, Words(1022, id * 1000));
  EXPECT_EQ(PageFileClose(c), 0);
  EXPECT_EQ(Page(1)[1], 40);

  c = Open();
  EXPECT_EQ(Page(1)[1], -40);
  EXPECT_EQ(ReadAll(c, 40, 38), Words(1022, 38000));
  EXPECT_EQ(PageFileClose(c), 0);
  // The open started a fresh data page for the next record, since no page had room.
  EXPECT_EQ(Page(1)[1], 41);
  EXPECT_EQ(std::filesystem::file_size(name_), 41u * 4096);
}

TEST_F(PageFileTest, ThreeContextsAtMostAndNoBlankName) {
  int context = 0;
  EXPECT_EQ(PageFileOpen("    ", context), 1);
  EXPECT_EQ(PageFileOpen("", context), 1);
  int a = Open(dir_.File("a")), b = Open(dir_.File("b")), c = Open(dir_.File("c"));
  EXPECT_EQ(a + b + c, 6);
  EXPECT_EQ(PageFileOpen(dir_.File("d"), context), 1);
  EXPECT_EQ(PageFileSelect(0), 1);
  EXPECT_EQ(PageFileSelect(4), 1);

  // Records in every context, switching at each operation.
  std::int32_t sa = Create(a, 1, Words(50, 1));
  std::int32_t sb = Create(b, 1, Words(60, 2));
  std::int32_t sc = Create(c, 1, Words(2000, 3));
  std::int32_t start = 0;
  std::vector<std::int32_t> more = Words(5, 9);
  EXPECT_EQ(PageFileAppend(a, sa, 1, 5, more.data(), start), 0);
  EXPECT_EQ(ReadAll(b, sb, 1), Words(60, 2));
  EXPECT_EQ(ReadAll(c, sc, 1), Words(2000, 3));
  auto expect = Words(50, 1);
  expect.insert(expect.end(), more.begin(), more.end());
  EXPECT_EQ(ReadAll(a, sa, 1), expect);

  EXPECT_EQ(PageFileClose(b), 0);
  EXPECT_EQ(PageFileSelect(b), 1);
  EXPECT_EQ(Open(dir_.File("d")), b);
  EXPECT_EQ(PageFileClose(a), 0);
  EXPECT_EQ(PageFileClose(a), 1);
}

TEST_F(PageFileTest, MapPagesAreNotDataPages) {
  int c = Open();
  Create(c, 1, Words(10, 1));
  std::int32_t got = 0, word = 0;
  EXPECT_EQ(PageFileReadAt(c, 1026, 1, 1, 1, got, &word), 1);
  EXPECT_EQ(PageFileDeleteRecord(c, 1026, 1), 1);
  EXPECT_EQ(PageFileDeleteRecord(c, 2, 1), 1);
  EXPECT_EQ(ReadAll(c, 3, 1), Words(10, 1));
}

TEST_F(PageFileTest, FullMapPageStartsTheNextMapPage) {
  int c = Open();
  for (std::int32_t id = 1; id <= 1023; ++id) ASSERT_EQ(Create(c, id, Words(1022, id)), id + 2);
  EXPECT_EQ(Page(2)[1], 1024);
  std::int32_t start = Create(c, 5000, Words(300, 7));
  EXPECT_EQ(start, 1027);
  auto map = Page(1026);
  EXPECT_EQ(map[1], 2);
  EXPECT_EQ(map[2], 1024 - 302);
  EXPECT_EQ(map[3], 1024);
  EXPECT_EQ(ReadAll(c, 1027, 5000), Words(300, 7));
  EXPECT_EQ(ReadAll(c, 1025, 1023), Words(1022, 1023));

  // Room freed under the first map page is found again before the second one.
  EXPECT_EQ(PageFileDeleteRecord(c, 500, 498), 0);
  EXPECT_EQ(Create(c, 6000, Words(1000, 1)), 500);
}

// A search for room passes over the full pages it has seen once; a page that gets room back
// below them must still be found.
TEST_F(PageFileTest, RoomFreedBelowFullPagesIsFoundAgain) {
  int c = Open();
  for (std::int32_t id = 1; id <= 8; ++id) ASSERT_EQ(Create(c, id, Words(1022, id)), id + 2);
  EXPECT_EQ(Create(c, 9, Words(300, 9)), 11);
  EXPECT_EQ(Create(c, 10, Words(300, 10)), 11);
  EXPECT_EQ(PageFileDeleteRecord(c, 4, 2), 0);
  EXPECT_EQ(Create(c, 11, Words(1000, 11)), 4);
  EXPECT_EQ(Create(c, 12, Words(1000, 12)), 12);
  for (std::int32_t id : {1, 3, 8}) EXPECT_EQ(ReadAll(c, id + 2, id), Words(1022, id));
  EXPECT_EQ(ReadAll(c, 4, 11), Words(1000, 11));
}

// Pages left with a little room above the floor are passed over a group at a time once seen;
// room given back in such a group, or learnt again after a reopen, must still be found.
TEST_F(PageFileTest, RoomGivenBackAmongPagesPassedOverIsFoundAgain) {
  int c = Open();
  for (std::int32_t id = 1; id <= 8; ++id) ASSERT_EQ(Create(c, id, Words(1022, id)), id + 2);
  // Pages 11 to 110 hold two records each (ids 1000 + page and 2000 + page) and have 222 free
  // words: more than the floor, less than a 300-word record, which a new page takes.
  for (std::int32_t page = 11; page <= 110; ++page) {
    ASSERT_EQ(Create(c, 1000 + page, Words(400, page)), page);
    ASSERT_EQ(Create(c, 2000 + page, Words(398, page)), page);
  }
  EXPECT_EQ(Create(c, 3000, Words(300, 3000)), 111);
  struct Case {
    std::int32_t freed, words;
    bool reopen;
  };
  // The freed page is emptied; a record deleted on a page left with too little room for the new
  // one then makes that page the current one, so that the new record needs a search.
  const Case cases[] = {
      {50, 900, false},  // a group passed over gets its room back
      {70, 900, true},   // after a reopen, which knows nothing of the groups
      {80, 750, false},  // a group learnt again after the reopen gets its room back
  };
  std::int32_t mover = 12, id = 4000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.freed);
    if (k.reopen) {
      ASSERT_EQ(PageFileClose(c), 0);
      c = Open();
    }
    ASSERT_EQ(PageFileDeleteRecord(c, k.freed, 1000 + k.freed), 0);
    ASSERT_EQ(PageFileDeleteRecord(c, k.freed, 2000 + k.freed), 0);
    ASSERT_EQ(PageFileDeleteRecord(c, mover, 2000 + mover), 0);
    mover += 2;
    ++id;
    EXPECT_EQ(Create(c, id, Words(k.words, id)), k.freed);
    EXPECT_EQ(ReadAll(c, k.freed, id), Words(k.words, id));
  }
}

TEST_F(PageFileTest, GapInAPageIsSteppedOverAndCompactedWhenChosenForRoom) {
  int c = Open();
  EXPECT_EQ(Create(c, 1, Words(98, 1000)), 3);  // words 1-100
  EXPECT_EQ(Create(c, 2, Words(98, 2000)), 3);  // words 101-200
  EXPECT_EQ(Create(c, 3, Words(98, 3000)), 3);  // words 201-300
  EXPECT_EQ(Create(c, 4, Words(1022, 4000)), 4);
  EXPECT_EQ(PageFileClose(c), 0);
  PokeWords(3, 101, std::vector<std::int32_t>(100, 0));  // record 2 zeroed in place

  c = Open();
  EXPECT_EQ(ReadAll(c, 3, 3), Words(98, 3000)) << "the entry after the gap";
  EXPECT_EQ(Create(c, 5, Words(1022, 5000)), 5);
  EXPECT_EQ(Create(c, 6, Words(700, 6000)), 3);
  auto data = Page(3);
  EXPECT_EQ(data[101], 100) << "record 3 moved down over the gap";
  EXPECT_EQ(data[102], 3);
  EXPECT_EQ(data[201], 702);
  EXPECT_EQ(data[903], 0);
  EXPECT_EQ(Page(2)[2], 1024 - 200 - 702);
  EXPECT_EQ(ReadAll(c, 3, 1), Words(98, 1000));
  EXPECT_EQ(ReadAll(c, 3, 3), Words(98, 3000));
  EXPECT_EQ(ReadAll(c, 3, 6), Words(700, 6000));
}

TEST_F(PageFileTest, SwapModeWritesEveryWordInTheOtherOrder) {
  BaseSetSwapMode(true);
  int c = Open();
  std::int32_t start = Create(c, 9, Words(3, 0x01020304));
  EXPECT_EQ(PageFileClose(c), 0);
  auto data = Page(start);
  EXPECT_EQ(data[1], SwapInt32(5));
  EXPECT_EQ(data[2], SwapInt32(9));
  EXPECT_EQ(data[3], SwapInt32(0x01020304));
  if (std::endian::native == std::endian::little) {
    const unsigned char big[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(&data[3], big, 4), 0);
    // The creation date reads in text order on disk.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Page(1)[2]), 16), Stamp());
  }
  EXPECT_EQ(Page(1)[1], SwapInt32(3));
  c = Open();
  EXPECT_EQ(ReadAll(c, start, 9), Words(3, 0x01020304));
  std::int32_t s2 = 0;
  std::vector<std::int32_t> more = Words(2000, 5);
  EXPECT_EQ(PageFileAppend(c, start, 9, 2000, more.data(), s2), 0);
  EXPECT_EQ(ReadAll(c, s2, 9).size(), 2003u);
}

TEST_F(PageFileTest, FailedPageWritesAreReported) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Pages 1 and 2 are written at open; page 3 lies past the size limit.
    signal(SIGXFSZ, SIG_IGN);
    int context = 0;
    char results[3] = {9, 9, 9};
    if (PageFileOpen(name_, context) == 0) {
      rlimit limit{2 * 4096, 2 * 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::vector<std::int32_t> w(10, 1);
      std::int32_t start = 0;
      results[0] = static_cast<char>(PageFileCreateRecord(context, 1, 10, w.data(), start));
      results[1] = static_cast<char>(PageFileFlush(context));
      results[2] = static_cast<char>(PageFileClose(context));
    }
    _exit(write(fds[1], results, 3) == 3 ? 0 : 1);
  }
  close(fds[1]);
  char results[3] = {};
  EXPECT_EQ(read(fds[0], results, 3), 3);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(results[0], 1) << "create";
  EXPECT_EQ(results[1], 1) << "flush";
  EXPECT_EQ(results[2], 1) << "close";
}

}  // namespace pagefile_test
}  // namespace
