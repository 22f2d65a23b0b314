// Reading metafiles: what the reader tolerates from other producers, what it refuses (with
// the numbered diagnostic), and moving back to a block already read.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "edigeo/mtfl.h"
#include "tests/edigeo/mtfl_testing.h"

namespace {
namespace mtfl_read_test {

using namespace mtfltest;

namespace {

const std::string Head = "BOMT 08:CASE.GEN\r\nCSET 03:IRV\r\n";
const std::string ObjHead = "\r\nRTYSA03:OBJ\r\nRIDSA02:O1\r\n\r\n";
const std::string Eom = "\r\nEOMT 00:\r\n";

// One block of type OBJ and identifier O1 around the given records.
std::string InBlock(const std::string& records) { return Head + ObjHead + records + Eom; }

class MetafileRead : public testing::Test {
 protected:
  void SetUp() override { EnterScratchDir(); }
};

enum class Stage { Open, Block };

struct Refusal {
  const char* what;
  std::string bytes;
  Stage stage;
  std::vector<int> messages;  // each must be reported
  const char* detail;         // a piece of the text that must appear, or ""
};

}  // namespace

TEST_F(MetafileRead, RefusedInputGivesNumberedDiagnosticAndFailure) {
  // clang-format off
  const std::vector<Refusal> cases = {
      {"control nature on data record", InBlock("ABCT 05:HELLO\r\n"), Stage::Block, {92, 70},
       "Nature : 'T', Format : ' ', Longueur : '5', Valeur : 'HELLO'"},
      {"data nature with blank format", InBlock("TXTS 03:abc\r\n"), Stage::Block, {92}, ""},
      {"length digit then blank", InBlock("TXTST7 :HELLO12\r\n"), Stage::Block, {85},
       "Longueur '7 '"},
      {"length above 72", InBlock("TXTST73:x\r\n"), Stage::Block, {85}, "Longueur '73'"},
      {"length not a digit", InBlock("TXTSTx5:HELLO\r\n"), Stage::Block, {85}, "Longueur 'x?'"},
      {"nature", InBlock("TXTXT03:abc\r\n"), Stage::Block, {83}, "Nature 'X'"},
      {"format", InBlock("TXTSZ03:abc\r\n"), Stage::Block, {84}, "Format 'Z'"},
      {"delimiter", InBlock("TXTST03;abc\r\n"), Stage::Block, {86}, "Delimiteur ';'"},
      {"record name", InBlock("Abc T 03:abc\r\n"), Stage::Block, {150, 82}, ""},
      {"EOM with a value", Head + ObjHead + "TXTST01:a\r\n\r\nEOMT 01:X\r\n", Stage::Block, {91},
       ""},
      {"empty NEX", InBlock("TXTST01:a\r\nNEXT 00:\r\n"), Stage::Block, {90}, ""},
      {"value cut by end of file", Head + ObjHead + "TXTST10:abc", Stage::Block, {81, 70}, ""},
      {"no EOM", Head + ObjHead + "TXTST03:abc\r\n", Stage::Block, {81, 70}, ""},
      {"unknown block type", Head + "\r\nRTYSA03:XYZ\r\nRIDSA02:O1\r\n" + Eom, Stage::Block,
       {64}, "'XYZ'"},
      {"RID missing", Head + "\r\nRTYSA03:OBJ\r\nTXTST01:a\r\n" + Eom, Stage::Block, {67}, ""},
      {"value against its format", InBlock("NBRSI01:5\r\n"), Stage::Block, {144, 123, 71}, ""},
      {"unknown TEX charset", InBlock("TEXT 03:FOO\r\nTXTST01:a\r\n"), Stage::Block, {163, 89},
       ""},
      {"T value against its TEX charset", InBlock("TEXT 03:IRV\r\nTXTST01:\xE9\r\n"),
       Stage::Block, {145, 123, 71}, ""},
      {"BOM other than the file name", "BOMT 08:OTHR.GEN\r\nCSET 03:IRV\r\n" + Eom, Stage::Open,
       {12}, "'OTHR.GEN'"},
      {"first record not BOM", "CSET 03:IRV\r\nBOMT 08:CASE.GEN\r\n" + Eom, Stage::Open, {11},
       ""},
      {"unknown CSE charset", "BOMT 08:CASE.GEN\r\nCSET 03:FOO\r\n" + Eom, Stage::Open,
       {162, 88, 13}, ""},
      {"second record not CSE", "BOMT 08:CASE.GEN\r\n" + ObjHead + Eom, Stage::Open, {14}, ""},
      {"empty file", "", Stage::Open, {81, 10}, ""},
      {"nothing after CSE", Head, Stage::Open, {81, 15}, ""},
  };
  // clang-format on
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("CASE.GEN", c.bytes);
    MtflHandle rank = MtflCreate("CASE.GEN");
    ASSERT_NE(rank, 0u);
    std::string errors = CaptureErrors([&] {
      int opened = MtflOpen(rank, MtflModeRead);
      if (c.stage == Stage::Open) {
        EXPECT_EQ(opened, 0);
        return;
      }
      ASSERT_EQ(opened, 1);
      MtflBlock block{};
      EXPECT_EQ(MtflReadBlock(rank, &block), 0);
      EXPECT_EQ(block.type, 0) << "a failed read leaves no block to destroy";
      EXPECT_EQ(MtflClose(rank), 1);
    });
    for (int number : c.messages) {
      const char* severity = number >= 161 ? "WARNING" : "FATAL";
      EXPECT_NE(errors.find(MtflDiag(number, severity)), std::string::npos) << number << "\n"
                                                                            << errors;
    }
    EXPECT_NE(errors.find(c.detail), std::string::npos) << errors;
    EXPECT_EQ(MtflDestroy(rank), 1) << "the metafile is left closed";
  }
}

// A failed open or read says where it stopped, for the caller's message: the line of the last
// byte read (the same with LF and CR LF line ends), whether the file ended there, the name a BOM
// gave in place of the file's own, and the system's reason when the file did not open.
TEST_F(MetafileRead, AFailedReadSaysWhereItStopped) {
  struct Stop {
    const char* what;
    std::string bytes;
    Stage stage;
    long line;
    bool atEnd;
    const char* bomName;
  };
  // Head takes lines 1 and 2, ObjHead 3 to 6: a block's first record is on line 7.
  const std::vector<Stop> cases = {
      {"nature", InBlock("TXTXT03:abc\r\n"), Stage::Block, 7, false, ""},
      {"delimiter after a good record", InBlock("TXTST01:a\r\nTXTST03;abc\r\n"), Stage::Block, 8,
       false, ""},
      {"value cut by end of file", Head + ObjHead + "TXTST10:abc", Stage::Block, 7, true, ""},
      {"no EOM", Head + ObjHead + "TXTST03:abc\r\n", Stage::Block, 7, true, ""},
      {"unknown block type", Head + "\r\nRTYSA03:XYZ\r\nRIDSA02:O1\r\n" + Eom, Stage::Block, 4,
       false, ""},
      {"RID missing", Head + "\r\nRTYSA03:OBJ\r\nTXTST01:a\r\n" + Eom, Stage::Block, 5, false, ""},
      {"BOM other than the file name", "BOMT 08:OTHR.GEN\r\nCSET 03:IRV\r\n" + Eom, Stage::Open, 1,
       false, "OTHR.GEN"},
      {"empty file", "", Stage::Open, 1, true, ""},
      {"nothing after CSE", Head, Stage::Open, 2, true, ""},
  };
  for (const Stop& c : cases) {
    for (bool lfOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (lfOnly ? ", LF only" : ""));
      std::string bytes = c.bytes;
      for (std::size_t at; lfOnly && (at = bytes.find("\r\n")) != std::string::npos;)
        bytes.erase(at, 1);
      WriteBytes("CASE.GEN", bytes);
      MtflHandle rank = MtflCreate("CASE.GEN");
      ASSERT_NE(rank, 0u);
      MtflReadStop stop;
      EXPECT_EQ(MtflLastReadStop(&stop), 0);
      CaptureErrors([&] {
        if (MtflOpen(rank, MtflModeRead) == 1) {
          MtflBlock block{};
          EXPECT_EQ(MtflReadBlock(rank, &block), 0);
          MtflClose(rank);
        }
      });
      ASSERT_EQ(MtflLastReadStop(&stop), 1);
      EXPECT_EQ(stop.file, "CASE.GEN");
      EXPECT_EQ(stop.error, 0);
      EXPECT_EQ(stop.line, c.line);
      EXPECT_EQ(stop.atEnd, c.atEnd);
      EXPECT_EQ(stop.bomName, c.bomName);
      EXPECT_EQ(MtflDestroy(rank), 1);
    }
  }
  MtflHandle rank = MtflCreate("ABSENT.GEN");
  CaptureErrors([&] { EXPECT_EQ(MtflOpen(rank, MtflModeRead), 0); });
  MtflReadStop stop;
  ASSERT_EQ(MtflLastReadStop(&stop), 1);
  EXPECT_EQ(stop.file, "ABSENT.GEN");
  EXPECT_EQ(stop.error, ENOENT);
  EXPECT_EQ(stop.line, 0);
  EXPECT_EQ(MtflDestroy(rank), 1);
}

TEST_F(MetafileRead, ToleratedInputReadsAsWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<FieldCopy> fields;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"blank first length digit", InBlock("TXTST 7:HELLO12\r\n"),
       {{"TXT", 'S', 'T', 0, "HELLO12"}}},
      {"bytes without capitals between records",
       Head + ObjHead + "  lower case; 12 +\r\n\r\r\nTXTST03:abc  and more\r\n" + Eom,
       {{"TXT", 'S', 'T', 0, "abc"}}},
      {"CR LF inside a value", InBlock("TXTST05:AB\r\nCD\r\n"), {{"TXT", 'S', 'T', 0, "AB\nCD"}}},
      {"LF inside a value", InBlock("TXTST05:AB\nCD\r\n"), {{"TXT", 'S', 'T', 0, "AB\nCD"}}},
      {"byte 255 in an 8859-1 value", InBlock("TEXT 06:8859-1\r\nTXTST03:a\xFF" "b\r\n"),
       {{"TXT", 'S', 'T', 3, "a\xFF" "b"}}},
      {"no line ends at all", Head + "RTYSA03:OBJRIDSA02:O1NBRSN01:7EOMT 00:",
       {{"NBR", 'S', 'N', 0, "7"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("CASE.GEN", c.bytes);
    bool ok = false;
    std::vector<BlockCopy> blocks = ReadAllBlocks("CASE.GEN", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, 19);
    EXPECT_EQ(blocks[0].id, "O1");
    EXPECT_EQ(blocks[0].fields, c.fields);
  }
}

TEST_F(MetafileRead, FileWithoutBlocksIsAtEndOnceOpened) {
  WriteBytes("CASE.GEN", Head + Eom);
  MtflHandle rank = MtflCreate("CASE.GEN");
  ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
  EXPECT_EQ(MtflAtEnd(rank), 1);
  int charset = 0;
  EXPECT_EQ(MtflCharset(rank, &charset), 1);
  EXPECT_EQ(charset, 2);
  MtflBlock block{};
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflReadBlock(rank, &block), 0); });
  EXPECT_NE(errors.find(MtflDiag(80)), std::string::npos) << errors;
  EXPECT_NE(errors.find(MtflDiag(63)), std::string::npos) << errors;
  EXPECT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(MtflDestroy(rank), 1);
}

namespace {

std::string ThreeBlocks() {
  return Head + "\r\nRTYSA03:OBJ\r\nRIDSA02:O1\r\n\r\nNBRSN01:1\r\n" +
         "\r\nRTYSA03:OBJ\r\nRIDSA02:O2\r\n\r\nNBRSN01:2\r\nTXTST72:" + std::string(72, 'a') +
         "\r\nNEXT 08:bbbbbbbb\r\n" + "\r\nRTYSA03:PNO\r\nRIDSA02:N3\r\n\r\n" + Eom;
}

std::string WithoutCr(std::string bytes) {
  std::erase(bytes, '\r');
  return bytes;
}

}  // namespace

TEST_F(MetafileRead, LfOnlyCopyReadsLikeCrLfCopy) {
  WriteBytes("CASE.GEN", ThreeBlocks());
  bool ok = false;
  std::vector<BlockCopy> crlf = ReadAllBlocks("CASE.GEN", &ok);
  ASSERT_TRUE(ok);
  WriteBytes("CASE.GEN", WithoutCr(ThreeBlocks()));
  std::vector<BlockCopy> lf = ReadAllBlocks("CASE.GEN", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(crlf.size(), 3u);
  ASSERT_EQ(lf.size(), crlf.size());
  for (std::size_t i = 0; i < lf.size(); ++i) EXPECT_TRUE(lf[i].SameContent(crlf[i])) << i;
  EXPECT_EQ(crlf[1].fields[1].value, std::string(72, 'a') + "bbbbbbbb");
  EXPECT_EQ(crlf[2].type, 25);
  EXPECT_TRUE(crlf[2].fields.empty());
}

TEST_F(MetafileRead, SeekingBackToABlockReadsItAgain) {
  for (const std::string& bytes : {ThreeBlocks(), WithoutCr(ThreeBlocks())}) {
    WriteBytes("CASE.GEN", bytes);
    MtflHandle rank = MtflCreate("CASE.GEN");
    ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
    MtflBlock block{};
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    BlockCopy second = CopyBlock(block);
    MtflBlockDestroy(&block);
    EXPECT_EQ(bytes[second.position - 1], 'R');
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    EXPECT_EQ(MtflAtEnd(rank), 1) << "EOM was read ahead with the last block";

    ASSERT_EQ(MtflRewind(rank), 1);
    EXPECT_EQ(MtflAtEnd(rank), 0);
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    ASSERT_EQ(MtflSeekBlock(rank, second.position - 1), 1);
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    BlockCopy again = CopyBlock(block);
    MtflBlockDestroy(&block);
    EXPECT_TRUE(again.SameContent(second));
    EXPECT_EQ(again.position, second.position);
    EXPECT_EQ(MtflClose(rank), 1);
    EXPECT_EQ(MtflDestroy(rank), 1);
  }
}

TEST_F(MetafileRead, ReadingUntilAtEndVisitsEveryBlockOnce) {
  WriteBytes("CASE.GEN", ThreeBlocks());
  MtflHandle rank = MtflCreate("CASE.GEN");
  ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
  std::vector<std::string> ids;
  while (!MtflAtEnd(rank)) {
    MtflBlock block{};
    ASSERT_EQ(MtflReadBlock(rank, &block), 1);
    const char* id = nullptr;
    MtflBlockId(&block, &id);
    ids.push_back(id);
    MtflBlockDestroy(&block);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"O1", "O2", "N3"}));
  EXPECT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(MtflDestroy(rank), 1);
}

TEST_F(MetafileRead, MissingFileFailsToOpenAndStaysClosed) {
  MtflHandle rank = MtflCreate("ABSENT.GEN");
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflOpen(rank, MtflModeRead), 0); });
  EXPECT_NE(errors.find(MtflDiag(9)), std::string::npos) << errors;
  EXPECT_EQ(MtflDestroy(rank), 1);
}

// The reader takes the file a 64 KiB piece at a time: a CR LF, a record or a block that stands
// across the end of a piece reads as anywhere else, and going back to a block, in the current
// piece or before it, gives the same block. (The last block reads EOM ahead, after which only
// a rewind lets reading go on.)
TEST_F(MetafileRead, RecordsAcrossTheReadersPiecesReadWhole) {
  const std::string first = "\r\nRTYSA03:OBJ\r\nRIDSA02:O1\r\n\r\nATVSA03:ABC\r\n";
  const std::string second = "\r\nRTYSA03:OBJ\r\nRIDSA02:O2\r\n\r\nATVSA03:DEF\r\n";
  for (int shift = -40; shift <= 4; ++shift) {
    SCOPED_TRACE(shift);
    // Blanks between CSE and the first block put the CR of its last line at 65535 + shift.
    const std::size_t filler = 65535 - Head.size() - (first.size() - 2) + shift;
    const std::string bytes = Head + std::string(filler, ' ') + first + second + Eom;
    WriteBytes("CASE.GEN", bytes);
    MtflHandle rank = MtflCreate("CASE.GEN");
    ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
    std::vector<BlockCopy> blocks;
    while (MtflAtEnd(rank) == 0) {
      MtflBlock block{};
      ASSERT_EQ(MtflReadBlock(rank, &block), 1);
      blocks.push_back(CopyBlock(block));
      MtflBlockDestroy(&block);
    }
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].id, "O1");
    EXPECT_EQ(blocks[1].id, "O2");
    ASSERT_EQ(blocks[0].fields.size(), 1u);
    ASSERT_EQ(blocks[1].fields.size(), 1u);
    EXPECT_EQ(blocks[0].fields[0].value, "ABC");
    EXPECT_EQ(blocks[1].fields[0].value, "DEF");
    EXPECT_EQ(blocks[0].position, static_cast<long>(Head.size() + filler + 3));
    EXPECT_EQ(blocks[1].position, static_cast<long>(Head.size() + filler + first.size() + 3));
    ASSERT_EQ(MtflRewind(rank), 1);
    for (const BlockCopy& expected : {blocks[0], blocks[0], blocks[1]}) {
      MtflBlock block{};
      ASSERT_EQ(MtflSeekBlock(rank, expected.position - 1), 1);
      ASSERT_EQ(MtflReadBlock(rank, &block), 1);
      EXPECT_TRUE(CopyBlock(block).SameContent(expected));
      MtflBlockDestroy(&block);
    }
    EXPECT_EQ(MtflClose(rank), 1);
    EXPECT_EQ(MtflDestroy(rank), 1);
  }
}

// A skim gives each block's type, identifier and position as a read does, and fails where the
// read fails, whatever stands in the values it passes over: a CR LF (one byte of the value), a
// value or head across the end of the reader's 64 KiB piece, an identifier continued in NEX
// records, a data record under a control record's name.
TEST_F(MetafileRead, ASkimFindsWhatAReadFindsAndFailsWhereItFails) {
  struct Skimmed {
    int type;
    std::string id;
    long position;
    bool operator==(const Skimmed&) const = default;
  };
  auto skimAll = [](bool* ok) {
    std::vector<Skimmed> found;
    *ok = false;
    MtflHandle rank = MtflCreate("CASE.GEN");
    if (MtflOpen(rank, MtflModeRead) != 1) return found;
    bool read = true;
    CaptureErrors([&] {
      while (read && MtflAtEnd(rank) == 0) {
        Skimmed s{};
        read = MtflSkimBlock(rank, &s.type, &s.id, &s.position) == 1;
        if (read) found.push_back(s);
      }
    });
    *ok = read;
    MtflClose(rank);
    MtflDestroy(rank);
    return found;
  };
  const std::string second = "\r\nRTYSA03:PNO\r\nRIDSA02:N2\r\n\r\nCORCC08:+1.;+2.;\r\n";
  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"CR LF inside a value", Head + ObjHead + "TXTST05:AB\r\nCD\r\n" + second + Eom},
      {"lone CR inside a value", Head + ObjHead + "TXTST05:AB\rCD\r\n" + second + Eom},
      {"identifier continued",
       Head + "\r\nRTYSA03:OBJ\r\nRIDSA02:O1\r\nNEXT 02:X2\r\nTXTST03:abc\r\n" + second + Eom},
      {"no line ends at all", Head + "RTYSA03:OBJRIDSA02:O1NBRSN01:7" + second + "EOMT 00:"},
      {"data record under the name EOM", Head + ObjHead + "EOMSA03:abc\r\n" + second + Eom},
      {"data record under the name NEX", Head + ObjHead + "NEXSA03:abc\r\n" + second + Eom},
      {"head cut short", Head + ObjHead + "TXTST0" + second + Eom},
  };
  // The same again past a first data record, where a skim no longer looks for the identifier's
  // continuation and passes over records in the buffer.
  const std::size_t hazards = cases.size();
  for (std::size_t i = 0; i < hazards; ++i) {
    std::string bytes = cases[i].bytes;
    const std::size_t body = bytes.find(":O1\r\n") + 5;
    if (body < 5 || bytes.compare(body, 4, "NEXT") == 0) continue;
    bytes.insert(body, "\r\nATPSA01:X\r\n");
    cases.push_back({cases[i].what + ", past a first data record", bytes});
  }
  for (int shift = -12; shift <= 2; ++shift) {
    const std::string first = "\r\nRTYSA03:OBJ\r\nRIDSA02:O1\r\n\r\nATVSA10:ABCDEFGHIJ\r\n";
    const std::size_t filler = 65535 - Head.size() - (first.size() - 2) + shift;
    cases.push_back({"value across a piece's end, shift " + std::to_string(shift),
                     Head + std::string(filler, ' ') + first + second + Eom});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("CASE.GEN", c.bytes);
    bool readOk = false, skimOk = false;
    std::vector<BlockCopy> blocks;
    CaptureErrors([&] { blocks = ReadAllBlocks("CASE.GEN", &readOk); });
    const std::vector<Skimmed> skimmed = skimAll(&skimOk);
    EXPECT_EQ(skimOk, readOk);
    if (!readOk) continue;
    std::vector<Skimmed> expected;
    for (const BlockCopy& b : blocks) expected.push_back({b.type, b.id, b.position});
    EXPECT_EQ(skimmed, expected);
  }
}

}  // namespace mtfl_read_test
}  // namespace
