#include "objbase/recfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "scratch.h"

namespace {
namespace recfile_test {

namespace {

constexpr int kWords = 13;

class RecFileTest : public testing::Test {
 protected:
  void SetUp() override {
    RecFileResetSlots();
    BaseSetSwapMode(false);
    name_ = dir_.File("NAME.DIR");
  }
  void TearDown() override { BaseSetSwapMode(false); }

  int Open(int& clean) {
    int unit = 0;
    EXPECT_EQ(RecFileOpen(name_ + "      ", kWords, unit, clean), 0);
    return unit;
  }
  RecFileHeader Header(int unit) {
    RecFileHeader h;
    int status = 0;
    EXPECT_EQ(RecFileReadHeader(unit, 1, status, h), 0);
    return h;
  }
  // Closes, peeks at the header on disk, and reopens.
  RecFileHeader ClosedHeader(int& unit) {
    EXPECT_EQ(RecFileClose(unit), 0);
    int clean = 0;
    EXPECT_EQ(DaOpen(40, name_, 4 * kWords, DaOpenStatus::Old), 0);
    RecFileHeader h;
    int status = 0;
    EXPECT_EQ(RecFileReadHeader(40, 1, status, h), 0);
    DaClose(40, false);
    unit = Open(clean);
    EXPECT_EQ(clean, -1);
    return h;
  }
  static void WriteData(int unit, std::int32_t record) {
    std::vector<std::int32_t> w(kWords);
    for (int i = 0; i < kWords; ++i) w[i] = record * 100 + i;
    ASSERT_EQ(DaWriteWords(unit, record, w), 0);
  }
  static void ExpectData(int unit, std::int32_t record) {
    std::vector<std::int32_t> w(kWords, -9);
    std::int16_t status = 9;
    RecFileReadRecord(unit, record, w.data(), status);
    ASSERT_EQ(status, RecFileRead) << record;
    for (int i = 0; i < kWords; ++i) EXPECT_EQ(w[i], record * 100 + i) << record;
  }
  static std::int32_t Alloc(int unit) {
    std::int32_t r = -1;
    RecFileAllocRecord(unit, r);
    return r;
  }

  ScratchDir dir_;
  std::string name_;
};

}  // namespace

TEST_F(RecFileTest, NewFileHasItsHeaderAndReopensClean) {
  int clean = 0;
  int unit = Open(clean);
  EXPECT_EQ(clean, -1);
  EXPECT_GE(unit, DaFirstUnit);
  RecFileHeader h = Header(unit);
  EXPECT_EQ(h.nextRecord, 3);
  EXPECT_EQ(h.freeHead, 0);
  EXPECT_EQ(h.openFlag, -1);
  EXPECT_EQ(h.user[0], 0);
  EXPECT_EQ(h.user[2], 0);
  char stamp[16];
  FormatDateStamp(stamp, 16);
  EXPECT_EQ(std::string(h.date, 16), std::string(stamp, 16));
  std::int32_t two = 0;
  int status = 0;
  EXPECT_EQ(DaRead1(unit, 2, status, two), 0);
  EXPECT_EQ(two, 2);
  EXPECT_EQ(ClosedHeader(unit).openFlag, 0);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, UnitLimitsAndSlots) {
  int unit = 5, clean = 0;
  EXPECT_EQ(RecFileOpen(name_, 9, unit, clean), 1);
  EXPECT_EQ(unit, -2);
  EXPECT_EQ(RecFileOpen(name_, 16381, unit, clean), 1);
  EXPECT_EQ(unit, -2);
  int a = 0, b = 0;
  ASSERT_EQ(RecFileOpen(dir_.File("a"), 10, a, clean), 0);
  ASSERT_EQ(RecFileOpen(dir_.File("b"), 16380, b, clean), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(RecFileOpen(dir_.File("c"), 10, unit, clean), 1);
  EXPECT_EQ(unit, -1);
  EXPECT_EQ(RecFileClose(b), 0);
  EXPECT_EQ(RecFileOpen(dir_.File("c"), 10, unit, clean), 0);
  EXPECT_EQ(RecFileClose(unit), 0);
  EXPECT_EQ(RecFileOpen(dir_.File("no/such/dir/d"), 10, b, clean), 1);
  EXPECT_EQ(b, 0) << "a failed open keeps no slot";
  EXPECT_EQ(RecFileOpen(dir_.File("c"), 10, unit, clean), 0);
  EXPECT_EQ(RecFileClose(unit), 0);
  EXPECT_EQ(RecFileClose(a), 0);
  EXPECT_EQ(RecFileClose(44), 0) << "a unit without slot is ignored";
}

TEST_F(RecFileTest, AllocationReusesFreedRecordsAndShrinksAtTheEnd) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 6; ++r) {
    EXPECT_EQ(Alloc(unit), r);
    WriteData(unit, r);
  }
  RecFileFreeRecord(unit, 4);
  EXPECT_EQ(Alloc(unit), 4);
  WriteData(unit, 4);

  // Records 4 and 5 free (5 first, linking to 4) and 6 the last: freeing 6 empties the list.
  RecFileFreeRecord(unit, 4);
  RecFileFreeRecord(unit, 5);
  RecFileFreeRecord(unit, 6);
  RecFileHeader h = ClosedHeader(unit);
  EXPECT_EQ(h.nextRecord, 4);
  EXPECT_EQ(h.freeHead, 0);
  EXPECT_EQ(Alloc(unit), 4);
  EXPECT_EQ(Alloc(unit), 5);

  // Freeing record 2, the next record or a record beyond it changes nothing.
  RecFileFreeRecord(unit, 2);
  RecFileFreeRecord(unit, 6);
  RecFileFreeRecord(unit, 60);
  EXPECT_EQ(Alloc(unit), 6);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, FreeingTheLastRecordUnlinksFreeRecordsInTheMiddleOfTheList) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 8; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  // List 3 -> 6 -> 7 -> 4; freeing 8 drops 7 and 6 from its middle.
  RecFileFreeRecord(unit, 4);
  RecFileFreeRecord(unit, 7);
  RecFileFreeRecord(unit, 6);
  RecFileFreeRecord(unit, 3);
  RecFileFreeRecord(unit, 8);
  EXPECT_EQ(ClosedHeader(unit).nextRecord, 6);
  EXPECT_EQ(Alloc(unit), 3);
  EXPECT_EQ(Alloc(unit), 4);
  EXPECT_EQ(Alloc(unit), 6);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, ReadStatusesTellFreeBadAndUnreadableRecords) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 5; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  RecFileFreeRecord(unit, 4);
  struct Case {
    int unit;
    std::int32_t record;
    std::int16_t status;
  };
  const Case cases[] = {
      {unit, 3, RecFileRead},
      {unit, 4, RecFileFree},
      {unit, 2, RecFileBadNumber},
      {unit, 0, RecFileBadNumber},
      {unit, 6, RecFileNotReadable},
      {unit, 600, RecFileNotReadable},
      {unit + 1, 3, RecFileNotReadable},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> w(kWords, 55);
    std::int16_t status = 9;
    RecFileReadRecord(c.unit, c.record, w.data(), status);
    EXPECT_EQ(status, c.status) << c.record;
    if (c.status != RecFileRead && c.status != RecFileFree) {
      EXPECT_EQ(w[0], 0);
    }
  }
  ExpectData(unit, 5);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, UserWordsAndHeaderPeek) {
  int clean = 0;
  int unit = Open(clean);
  const std::int32_t words[3] = {11, -22, 33};
  EXPECT_EQ(RecFileSetUserWords(unit, words), 0);
  std::int32_t back[3] = {};
  EXPECT_EQ(RecFileGetUserWords(unit, back), 0);
  EXPECT_EQ(back[1], -22);
  Alloc(unit);
  Alloc(unit);
  EXPECT_EQ(Header(unit).nextRecord, 3) << "the header lags until flushed";
  EXPECT_EQ(RecFileFlushHeader(unit), 0);
  EXPECT_EQ(Header(unit).nextRecord, 5);
  EXPECT_EQ(RecFileGetUserWords(unit + 1, back), 1);
  EXPECT_EQ(RecFileClose(unit), 0);

  std::int32_t peek[3] = {};
  EXPECT_EQ(RecFilePeekHeader(name_ + "   ", peek), 0);
  EXPECT_EQ(peek[0], 11);
  EXPECT_EQ(peek[2], 33);
  EXPECT_EQ(RecFilePeekHeader(dir_.File("missing"), peek), 1);
  std::ofstream(dir_.File("short"), std::ios::binary) << std::string(39, 'x');
  EXPECT_EQ(RecFilePeekHeader(dir_.File("short"), peek), 1);
  std::ofstream(dir_.File("forty"), std::ios::binary) << std::string(40, 'x');
  EXPECT_EQ(RecFilePeekHeader(dir_.File("forty"), peek), 0);
}

TEST_F(RecFileTest, SwapModeStoresHeaderAndRecordsInTheOtherOrder) {
  BaseSetSwapMode(true);
  int clean = 0;
  int unit = Open(clean);
  const std::int32_t words[3] = {1, 2, 3};
  EXPECT_EQ(RecFileSetUserWords(unit, words), 0);
  EXPECT_EQ(Alloc(unit), 3);
  std::vector<std::int32_t> w(kWords, 0);
  w[0] = 0x01020304;
  for (auto& x : w) x = SwapInt32(x);
  ASSERT_EQ(DaWriteWords(unit, 3, w), 0);
  std::int16_t status = 0;
  RecFileReadRecord(unit, 3, w.data(), status);
  EXPECT_EQ(status, RecFileRead);
  EXPECT_EQ(w[0], 0x01020304);
  EXPECT_EQ(RecFileClose(unit), 0);

  std::ifstream in(name_, std::ios::binary);
  unsigned char b[40];
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(b), 40));
  if (std::endian::native == std::endian::little) {
    const unsigned char nextRecord[4] = {0, 0, 0, 4};
    EXPECT_EQ(std::memcmp(b, nextRecord, 4), 0);
    const unsigned char user[12] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    EXPECT_EQ(std::memcmp(b + 28, user, 12), 0);
  }
  std::int32_t peek[3];
  EXPECT_EQ(RecFilePeekHeader(name_, peek), 0);
  EXPECT_EQ(peek[0], SwapInt32(1)) << "peeked words come as stored";

  unit = Open(clean);
  EXPECT_EQ(clean, -1);
  EXPECT_EQ(Alloc(unit), 4);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, KilledWriterIsRepairedAtTheNextOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int clean = 0, unit = 0;
    if (RecFileOpen(name_, kWords, unit, clean) != 0) _exit(3);
    for (std::int32_t r = 3; r <= 12; ++r) {
      std::int32_t got = 0;
      RecFileAllocRecord(unit, got);
      WriteData(unit, got);
    }
    RecFileFreeRecord(unit, 5);
    RecFileFreeRecord(unit, 7);
    RecFileFreeRecord(unit, 10);
    RecFileFreeRecord(unit, 11);
    RecFileFreeRecord(unit, 12);  // the last: 11 and 10 go with it
    char done = 'k';
    if (write(fds[1], &done, 1) != 1) _exit(4);
    pause();
    _exit(0);
  }
  close(fds[1]);
  char got = 0;
  ASSERT_EQ(read(fds[0], &got, 1), 1);
  close(fds[0]);
  kill(pid, SIGKILL);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFSIGNALED(wstatus));

  int clean = 5;
  int unit = Open(clean);
  EXPECT_EQ(clean, 0);
  for (std::int32_t r : {3, 4, 6, 8, 9}) ExpectData(unit, r);
  for (std::int32_t r : {5, 7}) {
    std::vector<std::int32_t> w(kWords);
    std::int16_t status = 0;
    RecFileReadRecord(unit, r, w.data(), status);
    EXPECT_EQ(status, RecFileFree) << r;
  }
  // The free list runs from the highest free record down; the trailing ones are dropped.
  EXPECT_EQ(Alloc(unit), 7);
  EXPECT_EQ(Alloc(unit), 5);
  EXPECT_EQ(Alloc(unit), 10);
  EXPECT_EQ(Alloc(unit), 11);
  RecFileHeader h = ClosedHeader(unit);
  EXPECT_EQ(h.nextRecord, 12);
  EXPECT_EQ(h.freeHead, 0);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, RepairWithTrailingFreeRecordsOnlyEndsAfterTheLastRecordInUse) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 7; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  // Leave free marks by hand, as a writer that died mid-way could: 4, 6 and 7.
  for (std::int32_t r : {4, 6, 7}) ASSERT_EQ(DaWrite2(unit, r, -1, 0), 0);
  DaClose(unit, false);  // no header rewrite: the open flag stays set
  RecFileResetSlots();

  unit = Open(clean);
  EXPECT_EQ(clean, 0);
  EXPECT_EQ(Alloc(unit), 4);
  EXPECT_EQ(Alloc(unit), 6);
  EXPECT_EQ(Alloc(unit), 7);
  EXPECT_EQ(Alloc(unit), 8);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, DamagedFreeListIsAbandonedNotFollowed) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 6; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  RecFileFreeRecord(unit, 4);
  // The free record's next link points far outside the file.
  ASSERT_EQ(DaWrite2(unit, 4, -1, 999999), 0);
  EXPECT_EQ(Alloc(unit), 7);
  // A list head that lost its free mark is abandoned as well.
  RecFileFreeRecord(unit, 5);
  WriteData(unit, 5);
  EXPECT_EQ(Alloc(unit), 8);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, ImpossibleHeaderIsRepairedLikeAnUncleanOne) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 5; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  EXPECT_EQ(RecFileClose(unit), 0);
  ASSERT_EQ(DaOpen(40, name_, 4 * kWords, DaOpenStatus::Old), 0);
  RecFileHeader h;
  int status = 0;
  ASSERT_EQ(RecFileReadHeader(40, 1, status, h), 0);
  h.nextRecord = 1;  // would hand out the header itself
  ASSERT_EQ(RecFileWriteHeader(40, 1, h), 0);
  DaClose(40, false);

  unit = Open(clean);
  EXPECT_EQ(clean, 0);
  EXPECT_EQ(Alloc(unit), 6);
  ExpectData(unit, 5);
  EXPECT_EQ(RecFileClose(unit), 0);
}

TEST_F(RecFileTest, CloseReportsAHeaderThatCannotBeRewritten) {
  int clean = 0;
  int unit = Open(clean);
  DaClose(unit, false);  // the unit goes away under the layer
  EXPECT_EQ(RecFileClose(unit), 1);
  unit = Open(clean);
  EXPECT_EQ(clean, 0) << "the header still says open";
  EXPECT_EQ(RecFileClose(unit), 0);
}

// Headers and free records overwritten at random: opening, allocating, freeing and reading must
// come back, never touching the header or record 2, and never looping.
TEST_F(RecFileTest, DamagedFilesNeverHangOrHandOutReservedRecords) {
  int clean = 0;
  int unit = Open(clean);
  for (std::int32_t r = 3; r <= 30; ++r) {
    Alloc(unit);
    WriteData(unit, r);
  }
  for (std::int32_t r : {4, 9, 10, 17, 29}) RecFileFreeRecord(unit, r);
  ASSERT_EQ(RecFileClose(unit), 0);
  std::string pristine;
  {
    std::ifstream in(name_, std::ios::binary);
    pristine.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::int32_t odd[] = {0, 1, 2, 3, -1, -2, 4, 29, 30, 31, 32, 1000, INT32_MAX, INT32_MIN};
  std::mt19937 rng(99);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    std::ofstream(name_, std::ios::binary | std::ios::trunc) << pristine;
    {
      std::fstream io(name_, std::ios::binary | std::ios::in | std::ios::out);
      for (int k = uniform(1, 5); k > 0; --k) {
        int record = uniform(0, 2) == 0 ? 1 : uniform(3, 31);
        int word = uniform(1, record == 1 ? 7 : 3);
        std::int32_t value = odd[uniform(0, static_cast<int>(std::size(odd)) - 1)];
        io.seekp(static_cast<std::streamoff>(record - 1) * 4 * kWords + (word - 1) * 4);
        io.write(reinterpret_cast<const char*>(&value), 4);
      }
    }
    RecFileResetSlots();
    if (RecFileOpen(name_, kWords, unit, clean) != 0) continue;
    for (int i = 0; i < 20; ++i) {
      std::int32_t r = Alloc(unit);
      ASSERT_TRUE(r == 0 || r >= 3) << r;
      if (uniform(0, 2) == 0) RecFileFreeRecord(unit, uniform(1, 40));
      std::vector<std::int32_t> w(kWords);
      std::int16_t status = 0;
      RecFileReadRecord(unit, uniform(1, 40), w.data(), status);
    }
    RecFileClose(unit);
  }
}

}  // namespace recfile_test
}  // namespace
