#include "edigeo/feiv.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace feiv_test {

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

std::string OwnMessage(int number) {
  return "FEIV (PrintError) WARNING C ERROR(" + std::to_string(number) + "):\n\n" +
         FeivMessageTable[number - 1] + "\n\n";
}

int handlerCalls = 0;
void CountCall() { ++handlerCalls; }

class FeivReporter : public ::testing::Test {
 protected:
  void SetUp() override {
    FeivInit();
    handlerCalls = 0;
  }
  void TearDown() override { FeivTerminate(); }

  // A header that continues after both severities, as the library's modules register theirs.
  unsigned ContinuingHeader(const char* name) {
    const unsigned rank = FeivCreateHeader(name);
    FeivSetHandling(rank, FeivWarning, FeivContinue, nullptr);
    FeivSetHandling(rank, FeivFatal, FeivContinue, nullptr);
    return rank;
  }
};

TEST_F(FeivReporter, PrintErrorWritesTheFixedFormat) {
  const unsigned rank = ContinuingHeader("MTFL_IO");
  CaptureStderr();
  PrintError(rank, FeivFatal, 144, "x");
  PrintError(rank, FeivWarning, 12, "line one\nline two");
  EXPECT_EQ(GetCapturedStderr(),
            "MTFL_IO FATAL C ERROR(144):\n\nx\n\n"
            "MTFL_IO WARNING C ERROR(12):\n\nline one\nline two\n\n");
}

TEST_F(FeivReporter, ReleasedRanksAreReusedAndLastHeaderShrinksList) {
  const unsigned a = FeivCreateHeader("A");
  const unsigned b = FeivCreateHeader("B");
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 3u);
  FeivDeleteHeader(a);
  const unsigned c = FeivCreateHeader("C");
  EXPECT_EQ(c, 2u);
  FeivDeleteHeader(b);
  EXPECT_EQ(FeivCreateHeader("D"), 3u);

  FeivSetHandling(c, FeivWarning, FeivContinue, nullptr);
  CaptureStderr();
  PrintError(c, FeivWarning, 5, "t");
  EXPECT_EQ(GetCapturedStderr(), "C WARNING C ERROR(5):\n\nt\n\n");
}

TEST_F(FeivReporter, NameLengthIsLimitedToFiftyCharacters) {
  const std::string fifty(50, 'N');
  CaptureStderr();
  EXPECT_EQ(FeivCreateHeader(fifty.c_str()), 2u);
  EXPECT_EQ(GetCapturedStderr(), "");

  CaptureStderr();
  EXPECT_EQ(FeivCreateHeader((fifty + "N").c_str()), 0u);
  EXPECT_EQ(GetCapturedStderr(), OwnMessage(7));

  const unsigned rank = ContinuingHeader(fifty.c_str());
  CaptureStderr();
  PrintError(rank, FeivWarning, 1, "t");
  EXPECT_EQ(GetCapturedStderr(), fifty + " WARNING C ERROR(1):\n\nt\n\n");
}

TEST_F(FeivReporter, NullNameGivesEmptyName) {
  const unsigned rank = ContinuingHeader(nullptr);
  CaptureStderr();
  PrintError(rank, FeivWarning, 3, "t");
  EXPECT_EQ(GetCapturedStderr(), " WARNING C ERROR(3):\n\nt\n\n");
}

TEST_F(FeivReporter, MisuseIsReportedUnderOwnHeader) {
  const unsigned rank = ContinuingHeader("H");
  const unsigned released = FeivCreateHeader("R");
  FeivCreateHeader("LAST");
  FeivDeleteHeader(released);

  struct Case {
    const char* what;
    void (*call)(unsigned rank, unsigned released);
    int message;
  };
  const Case cases[] = {
      {"print on rank 0", [](unsigned, unsigned) { PrintError(0, FeivWarning, 1, "t"); }, 3},
      {"print above count", [](unsigned, unsigned) { PrintError(99, FeivWarning, 1, "t"); }, 3},
      {"print on released", [](unsigned, unsigned r) { PrintError(r, FeivWarning, 1, "t"); }, 3},
      {"print severity 2", [](unsigned h, unsigned) { PrintError(h, 2, 1, "t"); }, 6},
      {"delete rank 0", [](unsigned, unsigned) { FeivDeleteHeader(0); }, 3},
      {"delete released", [](unsigned, unsigned r) { FeivDeleteHeader(r); }, 3},
      {"display 2", [](unsigned h, unsigned) { FeivSetDisplay(h, 2); }, 4},
      {"display unknown", [](unsigned, unsigned) { FeivSetDisplay(99, 1); }, 3},
      {"handling 3", [](unsigned h, unsigned) { FeivSetHandling(h, FeivFatal, 3, nullptr); }, 5},
      {"severity -1", [](unsigned h, unsigned) { FeivSetHandling(h, -1, 0, nullptr); }, 6},
      {"handling released", [](unsigned, unsigned r) { FeivSetHandling(r, FeivFatal, 0, nullptr); },
       3},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    c.call(rank, released);
    EXPECT_EQ(GetCapturedStderr(), OwnMessage(c.message)) << c.what;
  }

  // The refused handling left FATAL on continue: this returns.
  CaptureStderr();
  PrintError(rank, FeivFatal, 9, "still here");
  EXPECT_EQ(GetCapturedStderr(), "H FATAL C ERROR(9):\n\nstill here\n\n");
}

TEST_F(FeivReporter, OwnHeaderCannotBeChangedOrDeleted) {
  CaptureStderr();
  FeivDeleteHeader(1);
  FeivSetDisplay(1, 1);
  FeivSetHandling(1, FeivWarning, FeivExit, nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");

  CaptureStderr();
  PrintError(1, FeivWarning, 3, "own");
  EXPECT_EQ(GetCapturedStderr(), "FEIV (PrintError) WARNING C ERROR(3):\n\nown\n\n");
}

TEST_F(FeivReporter, SilentHeaderPrintsNothingButCallsHandler) {
  const unsigned rank = FeivCreateHeader("QUIET");
  FeivSetDisplay(rank, 1);
  FeivSetHandling(rank, FeivFatal, FeivCallHandler, CountCall);
  CaptureStderr();
  PrintError(rank, FeivFatal, 10, "t");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(handlerCalls, 1);

  FeivSetDisplay(rank, 0);
  CaptureStderr();
  PrintError(rank, FeivFatal, 10, "t");
  EXPECT_EQ(GetCapturedStderr(), "QUIET FATAL C ERROR(10):\n\nt\n\n");
  EXPECT_EQ(handlerCalls, 2);
}

TEST_F(FeivReporter, ContinueOrExitHandlingClearsHandler) {
  const unsigned rank = ContinuingHeader("H");
  FeivSetHandling(rank, FeivWarning, FeivCallHandler, CountCall);
  FeivSetDisplay(rank, 1);
  PrintError(rank, FeivWarning, 1, "t");
  EXPECT_EQ(handlerCalls, 1);
  FeivSetHandling(rank, FeivWarning, FeivContinue, CountCall);
  PrintError(rank, FeivWarning, 1, "t");
  EXPECT_EQ(handlerCalls, 1);
}

TEST_F(FeivReporter, WarningReturnsAndFatalEndsProcessWithNumber) {
  const unsigned rank = FeivCreateHeader("MTFL_IO");
  CaptureStderr();
  PrintError(rank, FeivWarning, 144, "w");
  EXPECT_EQ(GetCapturedStderr(), "MTFL_IO WARNING C ERROR(144):\n\nw\n\n");
  EXPECT_EXIT(PrintError(rank, FeivFatal, 144, "x"), ::testing::ExitedWithCode(144),
              "^MTFL_IO FATAL C ERROR\\(144\\):\n\nx\n\n$");
}

TEST_F(FeivReporter, SilentHeaderStillEndsProcess) {
  const unsigned rank = FeivCreateHeader("QUIET");
  FeivSetDisplay(rank, 1);
  EXPECT_EXIT(PrintError(rank, FeivFatal, 7, "x"), ::testing::ExitedWithCode(7), "^$");
}

TEST(FeivNotInitialised, OperationsReportMessageOneAndDoNothing) {
  CaptureStderr();
  EXPECT_EQ(FeivCreateHeader("A"), 0u);
  PrintError(2, FeivFatal, 5, "lost");
  FeivSetDisplay(2, 1);
  FeivTerminate();
  EXPECT_EQ(GetCapturedStderr(), OwnMessage(1) + OwnMessage(1) + OwnMessage(1));
}

TEST(FeivNotInitialised, InitTwiceKeepsHeaders) {
  FeivInit();
  const unsigned rank = FeivCreateHeader("A");
  FeivInit();
  EXPECT_EQ(FeivCreateHeader("B"), rank + 1);
  FeivTerminate();
  FeivInit();
  EXPECT_EQ(FeivCreateHeader("C"), 2u);
  FeivTerminate();
}

}  // namespace

}  // namespace feiv_test
}  // namespace
