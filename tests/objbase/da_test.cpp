#include "objbase/da.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "objbase/conv.h"
#include "objbase/daword.h"
#include "scratch.h"

namespace {
namespace da_test {

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(DirectAccess, OpenStatusesFollowTheFileExistence) {
  ScratchDir dir;
  std::string name = dir.File("a.dat");
  bool exists = true;
  EXPECT_EQ(DaInquireName(name + "   ", exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_NE(DaOpen(15, name, 16, DaOpenStatus::Old), 0);
  EXPECT_FALSE(DaIsOpen(15));
  ASSERT_EQ(DaOpen(15, name + "  ", 16, DaOpenStatus::New), 0);
  EXPECT_TRUE(DaIsOpen(15));
  EXPECT_NE(DaOpen(15, name, 16, DaOpenStatus::Unknown), 0) << "unit already open";
  EXPECT_EQ(DaInquireName(name, exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_NE(DaOpen(16, name, 16, DaOpenStatus::New), 0) << "file already there";
  EXPECT_EQ(DaOpen(16, name, 16, DaOpenStatus::Old), 0);
  EXPECT_EQ(DaClose(16, false), 0);
  EXPECT_NE(DaOpen(14, name, 16, DaOpenStatus::Old), 0) << "unit below 15";
  EXPECT_NE(DaOpen(46, name, 16, DaOpenStatus::Old), 0) << "unit above 45";
  EXPECT_NE(DaOpen(16, "    ", 16, DaOpenStatus::Unknown), 0);
  EXPECT_EQ(DaClose(15, true), 0);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_NE(DaClose(15, false), 0);
}

TEST(DirectAccess, ReadsBeyondTheEndReportEndOfFile) {
  ScratchDir dir;
  std::string name = dir.File("b.dat");
  ASSERT_EQ(DaOpen(17, name, 12, DaOpenStatus::Unknown), 0);
  EXPECT_TRUE(DaAtEnd(17));
  std::array<std::int32_t, 3> w{};
  EXPECT_EQ(DaReadWords(17, 1, w), DaEndOfFile);
  const std::array<std::int32_t, 1> one{7};
  // A short record at the end is padded, so the file holds whole records.
  ASSERT_EQ(DaWriteWords(17, 3, one), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 36u);
  EXPECT_EQ(DaRecordCount(17), 3);
  EXPECT_TRUE(DaAtEnd(17));
  EXPECT_EQ(DaReadWords(17, 1, w), 0) << "a hole reads as zeros";
  EXPECT_EQ(w[0], 0);
  EXPECT_FALSE(DaAtEnd(17));
  EXPECT_EQ(DaReadWords(17, 3, w), 0);
  EXPECT_EQ(w[0], 7);
  EXPECT_EQ(DaReadWords(17, 4, w), DaEndOfFile);
  EXPECT_NE(DaReadWords(17, 0, w), 0);
  std::array<std::int32_t, 4> tooLong{};
  EXPECT_NE(DaReadWords(17, 1, tooLong), 0);
  EXPECT_NE(DaWriteWords(17, 1, tooLong), 0);
  EXPECT_EQ(DaClose(17, false), 0);
}

TEST(DirectAccess, RecordsPastTwoGibibytesWork) {
  ScratchDir dir;
  std::string name = dir.File("big.dat");
  ASSERT_EQ(DaOpen(18, name, 4096, DaOpenStatus::New), 0);
  const std::int32_t record = 600000;  // offset 2,457,595,904
  std::vector<std::int32_t> page(1024);
  for (int i = 0; i < 1024; ++i) page[i] = i * 7 - 3;
  ASSERT_EQ(DaWriteWords(18, record, page), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 4096ull * record);
  std::vector<std::int32_t> back(1024);
  EXPECT_EQ(DaReadWords(18, record, back), 0);
  EXPECT_EQ(back, page);
  EXPECT_EQ(DaReadWords(18, record + 1, back), DaEndOfFile);
  EXPECT_EQ(DaClose(18, true), 0);
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Held records found, evicted and reused through many rounds of a small bound, reads and
// writes in a scattered order, flushes between them: every read gives what was last written,
// and the file, read back without holding, ends the same.
TEST(DirectAccess, HeldRecordsGiveWhatWasWrittenThroughEvictions) {
  ScratchDir dir;
  std::string name = dir.File("held.dat");
  ASSERT_EQ(DaOpen(19, name, 8, DaOpenStatus::New), 0);
  ASSERT_EQ(DaSetHeld(19, 16), 0);
  std::vector<std::array<std::int32_t, 2>> model(301, {0, 0});
  std::uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  for (int step = 0; step < 20000; ++step) {
    const auto record = static_cast<std::int32_t>(1 + (next() >> 8) % 300);
    const auto at = static_cast<std::size_t>(record);
    if (next() % 3 == 0) {
      model[at] = {record, static_cast<std::int32_t>(step)};
      ASSERT_EQ(DaWriteWords(19, record, model[at]), 0) << step;
    } else if (record <= DaRecordCount(19)) {
      std::array<std::int32_t, 2> w{-1, -1};
      ASSERT_EQ(DaReadWords(19, record, w), 0) << step;
      ASSERT_EQ(w, model[at]) << "record " << record << " at step " << step;
    }
    if (step % 997 == 0) {
      ASSERT_EQ(DaFlush(19), 0);
    }
  }
  const std::int64_t records = DaRecordCount(19);
  ASSERT_EQ(DaClose(19, false), 0);
  ASSERT_EQ(DaOpen(19, name, 8, DaOpenStatus::Old), 0);
  ASSERT_EQ(DaRecordCount(19), records);
  for (std::int32_t r = 1; r <= records; ++r) {
    std::array<std::int32_t, 2> w{-1, -1};
    ASSERT_EQ(DaReadWords(19, r, w), 0);
    EXPECT_EQ(w, model[static_cast<std::size_t>(r)]) << "record " << r;
  }
  EXPECT_EQ(DaClose(19, true), 0);
}

// A run of records written in one call lands where record-by-record writes would, whether the
// unit holds records or not, and a run past the end leaves the records it skips as zeros.
TEST(DirectAccess, RunsOfRecordsLandWhereSingleWritesWould) {
  for (const int held : {0, 4}) {
    SCOPED_TRACE(held);
    ScratchDir dir;
    const std::string name = dir.File("runs.dat");
    ASSERT_EQ(DaOpen(19, name, 4, DaOpenStatus::New), 0);
    ASSERT_EQ(DaSetHeld(19, held), 0);
    std::vector<std::int32_t> model(21, 0);
    auto writeRun = [&](std::int32_t first, std::int32_t count) {
      std::vector<std::byte> bytes(static_cast<std::size_t>(4 * count));
      for (std::int32_t k = 0; k < count; ++k) {
        model[static_cast<std::size_t>(first + k)] = 100 * first + k;
        std::memcpy(&bytes[static_cast<std::size_t>(4 * k)],
                    &model[static_cast<std::size_t>(first + k)], 4);
      }
      return DaWriteRecords(19, first, count, bytes);
    };
    ASSERT_EQ(writeRun(1, 5), 0);
    ASSERT_EQ(writeRun(12, 3), 0);  // past the end: 6 to 11 stay zeros
    ASSERT_EQ(writeRun(4, 6), 0);
    ASSERT_EQ(writeRun(20, 1), 0);
    EXPECT_NE(DaWriteRecords(19, 1, 2, std::vector<std::byte>(7)), 0) << "not whole records";
    ASSERT_EQ(DaClose(19, false), 0);
    ASSERT_EQ(DaOpen(19, name, 4, DaOpenStatus::Old), 0);
    ASSERT_EQ(DaRecordCount(19), 20);
    for (std::int32_t r = 1; r <= 20; ++r) {
      std::array<std::int32_t, 1> w{-1};
      ASSERT_EQ(DaReadWords(19, r, w), 0);
      EXPECT_EQ(w[0], model[static_cast<std::size_t>(r)]) << "record " << r;
    }
    EXPECT_EQ(DaClose(19, true), 0);
  }
}

// A record whose read fails is not held as zeros: once the file can be read again, the
// record reads as stored.
TEST(DirectAccess, ARecordThatCouldNotBeReadIsNotHeldAsZeros) {
  ScratchDir dir;
  std::string name = dir.File("unread.dat");
  ASSERT_EQ(DaOpen(20, name, 8, DaOpenStatus::New), 0);
  const std::array<std::int32_t, 2> stored{41, 42};
  ASSERT_EQ(DaWriteWords(20, 5, stored), 0);
  ASSERT_EQ(DaSetHeld(20, 4), 0);
  // The unit's descriptor, found as the one open on the file, closed behind its back.
  int fd = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::path(name))
      fd = std::stoi(entry.path().filename().string());
  }
  ASSERT_GE(fd, 0);
  const int saved = dup(fd);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(close(fd), 0);
  std::array<std::int32_t, 2> w{};
  EXPECT_NE(DaReadWords(20, 5, w), 0);
  ASSERT_EQ(dup2(saved, fd), fd);
  ASSERT_EQ(close(saved), 0);
  EXPECT_EQ(DaReadWords(20, 5, w), 0);
  EXPECT_EQ(w, stored);
  EXPECT_EQ(DaClose(20, true), 0);
}

TEST(WordRecords, SwapModeWritesTheOtherByteOrder) {
  ScratchDir dir;
  std::string name = dir.File("w.dat");
  ASSERT_EQ(DaOpen(19, name, 16, DaOpenStatus::New), 0);
  BaseSetSwapMode(true);
  std::int32_t one = 1, two = 2, three = 3;
  EXPECT_EQ(DaWrite3(19, 1, one, two, three), 0);
  EXPECT_EQ(one, 1) << "the caller's words are left alone";
  std::int32_t a = 0, b = 0, c = 0;
  int status = 99;
  EXPECT_EQ(DaRead3(19, 1, status, a, b, c), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  BaseSetSwapMode(false);
  EXPECT_EQ(DaWrite4(19, 2, one, two, three, -2), 0);
  std::int32_t d = 0;
  EXPECT_EQ(DaRead4(19, 2, status, a, b, c, d), 0);
  EXPECT_EQ(d, -2);
  EXPECT_EQ(DaRead1(19, 3, status, a), 1);
  EXPECT_NE(status, 0);
  EXPECT_EQ(DaRead2(19, 3, status, a, b), 1);
  EXPECT_EQ(DaClose(19, false), 0);

  auto bytes = FileBytes(name);
  ASSERT_GE(bytes.size(), 32u);
  const unsigned char big[12] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  if (std::endian::native == std::endian::little) {
    EXPECT_EQ(std::memcmp(bytes.data(), big, 12), 0);
    const unsigned char little[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes.data() + 28, little, 4), 0);
  }
}

// What the files hold while a kept base is between operations is what a killed process leaves:
// replaying the journal over them must give the file every record the operations made, even
// one they left all zeros (an empty bucket at the end of the name index).
TEST(DirectAccessJournal, ARecordOfZerosPastTheEndReachesTheFileThroughTheJournal) {
  ScratchDir dir;
  const std::string name = dir.File("z.dat"), journal = dir.File("z.jnl"),
                    mapped = dir.File("z.jnm");
  ASSERT_EQ(DaOpen(20, name, 16, DaOpenStatus::New), 0);
  const std::array<std::int32_t, 4> first{1, 2, 3, 4}, zeros{};
  ASSERT_EQ(DaWriteWords(20, 1, first), 0);
  ASSERT_EQ(DaJournalStart(journal, mapped), 0);
  ASSERT_EQ(DaJournalEnrol(20, 0, 64), 0);
  ASSERT_EQ(DaWriteWords(20, 2, first), 0);
  ASSERT_EQ(DaJournalCommit(), 0);
  ASSERT_EQ(DaWriteWords(20, 3, zeros), 0);
  ASSERT_EQ(DaJournalCommit(), 0);
  EXPECT_EQ(DaRecordCount(20), 3);
  int replayed = 0;
  const std::string files[] = {name};
  const int lengths[] = {16};
  ASSERT_EQ(DaJournalReplay(journal, mapped, files, lengths, replayed), 0);
  EXPECT_EQ(replayed, 2);
  EXPECT_EQ(std::filesystem::file_size(name), 3u * 16u);
  EXPECT_EQ(DaJournalStop(journal, mapped, true), 0);
  EXPECT_EQ(DaClose(20, true), 0);
}

}  // namespace da_test
}  // namespace
