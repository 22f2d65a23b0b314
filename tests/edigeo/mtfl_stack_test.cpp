// The metafile stack: ranks and their reuse, the MTFL_IO header's life, and the open, close
// and destroy rules of one metafile.
#include <gtest/gtest.h>

#include <string>

#include "edigeo/mtfl.h"
#include "tests/edigeo/mtfl_testing.h"

namespace {
namespace mtfl_stack_test {

using namespace mtfltest;

namespace {

class MetafileStack : public testing::Test {
 protected:
  void SetUp() override { EnterDir(MetafileDir()); }
};

}  // namespace

TEST_F(MetafileStack, FreedRanksAreReusedAndTheLastSlotIsRemoved) {
  MtflHandle a = MtflCreate("A.GEN");
  MtflHandle b = MtflCreate("B.GEN");
  MtflHandle c = MtflCreate("C.GEN");
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(c, 3u);
  ASSERT_EQ(MtflDestroy(b), 1);
  MtflHandle d = MtflCreate("D.GEN");
  EXPECT_EQ(d, 2u);
  ASSERT_EQ(MtflDestroy(c), 1);
  MtflHandle e = MtflCreate("E.GEN");
  EXPECT_EQ(e, 3u);

  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflDestroy(c + 1), 0); });
  EXPECT_NE(errors.find(MtflDiag(34)), std::string::npos) << errors;
  for (MtflHandle rank : {a, d, e}) EXPECT_EQ(MtflDestroy(rank), 1);
}

TEST_F(MetafileStack, HeaderIsReleasedWithTheLastMetafileAndRegisteredAgain) {
  MtflHandle a = MtflCreate("A.GEN");
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(a + 1, MtflModeRead), 0); });
  EXPECT_NE(errors.find(MtflDiag(6)), std::string::npos) << errors;
  ASSERT_EQ(MtflDestroy(a), 1);

  // With no metafile alive there is no MTFL_IO header: FEIV reports the unknown header.
  errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(a, MtflModeRead), 0); });
  EXPECT_EQ(errors.find("MTFL_IO"), std::string::npos) << errors;
  EXPECT_NE(errors.find("FEIV (PrintError) WARNING C ERROR(3):"), std::string::npos) << errors;

  a = MtflCreate("A.GEN");
  errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(a + 1, MtflModeRead), 0); });
  EXPECT_NE(errors.find(MtflDiag(6)), std::string::npos) << errors;
  ASSERT_EQ(MtflDestroy(a), 1);
}

TEST_F(MetafileStack, FileNamesMustBeBomValuesOfAtMost15Characters) {
  MtflHandle rank = MtflCreate("ABCDEFGHIJK.GEN");
  EXPECT_EQ(rank, 1u);
  EXPECT_EQ(MtflDestroy(rank), 1);
  for (const char* name : {"ABCDEFGHIJKL.GEN", "lower.GEN", "A.B.C", ".GEN", "GEN.", "", "../X"}) {
    SCOPED_TRACE(name);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflCreate(name), 0u); });
    EXPECT_NE(errors.find(MtflDiag(2)), std::string::npos) << errors;
  }
}

TEST_F(MetafileStack, OpenForWritingWithoutCharsetFailsAfterCreatingTheFile) {
  EnterScratchDir();
  std::filesystem::remove("NOCSET.GEN");
  MtflHandle rank = MtflCreate("NOCSET.GEN");
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(rank, MtflModeWrite), 0); });
  EXPECT_NE(errors.find(MtflDiag(19)), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::exists("NOCSET.GEN"));
  errors = CaptureErrors([&] { EXPECT_EQ(MtflClose(rank), 0); });
  EXPECT_NE(errors.find(MtflDiag(24)), std::string::npos) << "left closed: " << errors;
  EXPECT_EQ(MtflDestroy(rank), 1);
}

TEST_F(MetafileStack, ReopeningForWritingNeedsTheCharsetAgain) {
  MtflHandle rank = MtflCreate("REOPEN.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  ASSERT_EQ(MtflClose(rank), 1);
  int charset = -1;
  EXPECT_EQ(MtflCharset(rank, &charset), 1);
  EXPECT_EQ(charset, 0);
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(rank, MtflModeWrite), 0); });
  EXPECT_NE(errors.find(MtflDiag(19)), std::string::npos) << errors;
  ASSERT_EQ(MtflSetCharset(rank, 3), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  ASSERT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(MtflDestroy(rank), 1);
  EXPECT_EQ(ReadBytes("REOPEN.GEN"), "BOMT 10:REOPEN.GEN\r\nCSET 06:8859-1\r\n\r\nEOMT 00:\r\n");
}

TEST_F(MetafileStack, CallsOutOfTheirModeAreRefused) {
  MtflHandle rank = MtflCreate("MODES.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  MtflBlock block{};
  ASSERT_EQ(MtflBlockCreate(1, &block), 1);
  ASSERT_EQ(MtflBlockSetId("GTS_1", &block), 1);
  struct Case {
    const char* what;
    int (*call)(MtflHandle, MtflBlock*);
    int result;
    int message;
  };
  const Case closed[] = {
      {"at end", [](MtflHandle r, MtflBlock*) { return MtflAtEnd(r); }, 1, 39},
      {"rewind", [](MtflHandle r, MtflBlock*) { return MtflRewind(r); }, 0, 29},
      {"seek", [](MtflHandle r, MtflBlock*) { return MtflSeekBlock(r, 0); }, 0, 77},
      {"read block", [](MtflHandle r, MtflBlock* b) { return MtflReadBlock(r, b); }, 0, 62},
      {"write block", [](MtflHandle r, MtflBlock* b) { return MtflWriteBlock(r, b); }, 0, 41},
      {"close", [](MtflHandle r, MtflBlock*) { return MtflClose(r); }, 0, 24},
      {"bad mode", [](MtflHandle r, MtflBlock*) { return MtflOpen(r, 3); }, 0, 7},
      {"bad charset", [](MtflHandle r, MtflBlock*) { return MtflSetCharset(r, 13); }, 0, 126},
  };
  for (const Case& c : closed) {
    SCOPED_TRACE(c.what);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(c.call(rank, &block), c.result); });
    EXPECT_NE(errors.find(MtflDiag(c.message)), std::string::npos) << errors;
  }

  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  const Case writing[] = {
      {"at end", [](MtflHandle r, MtflBlock*) { return MtflAtEnd(r); }, 1, 39},
      {"read block", [](MtflHandle r, MtflBlock* b) { return MtflReadBlock(r, b); }, 0, 62},
      {"open again", [](MtflHandle r, MtflBlock*) { return MtflOpen(r, MtflModeRead); }, 0, 8},
      {"destroy", [](MtflHandle r, MtflBlock*) { return MtflDestroy(r); }, 0, 35},
  };
  for (const Case& c : writing) {
    SCOPED_TRACE(c.what);
    std::string errors = CaptureErrors([&] { EXPECT_EQ(c.call(rank, &block), c.result); });
    EXPECT_NE(errors.find(MtflDiag(c.message)), std::string::npos) << errors;
  }
  std::string errors = CaptureErrors([&] { MtflOpen(rank, MtflModeRead); });
  EXPECT_NE(errors.find("deja ouvert en mode 'ecriture'"), std::string::npos) << errors;

  EXPECT_EQ(MtflWriteBlock(rank, &block), 1);
  MtflBlockDestroy(&block);
  EXPECT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(MtflDestroy(rank), 1);
}

}  // namespace mtfl_stack_test
}  // namespace
