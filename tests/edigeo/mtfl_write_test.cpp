// Writing metafiles: exact bytes, cutting of long values, TEX records, and what the writer
// refuses so that no file it leaves can be misread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "edigeo/mtfl.h"
#include "tests/edigeo/mtfl_testing.h"

namespace {
namespace mtfl_write_test {

using namespace mtfltest;

namespace {

class MetafileWrite : public testing::Test {
 protected:
  void SetUp() override { EnterDir(MetafileDir()); }
};

// Writes one metafile of the given blocks; the caller's blocks are destroyed.
void WriteFile(const char* name, int charset, std::vector<MtflBlock*> blocks) {
  MtflHandle rank = MtflCreate(name);
  ASSERT_NE(rank, 0u);
  ASSERT_EQ(MtflSetCharset(rank, charset), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  for (MtflBlock* block : blocks) {
    EXPECT_EQ(MtflWriteBlock(rank, block), 1);
    MtflBlockDestroy(block);
  }
  EXPECT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(MtflDestroy(rank), 1);
}

MtflBlock OneFieldBlock(int type, const char* id, MtflField field) {
  MtflBlock block{};
  EXPECT_EQ(MtflBlockCreate(type, &block), 1);
  EXPECT_EQ(MtflBlockSetId(id, &block), 1);
  EXPECT_EQ(MtflBlockAddField(&field, &block), 1);
  return block;
}

struct FieldSpec {
  const char* name;
  char nature, format;
  std::string value;
  int charset;
};

// A block holding the fields, or one made to be written that is given them.
MtflBlock BlockOf(bool toWrite, int type, const char* id, const std::vector<FieldSpec>& fields) {
  MtflBlock block{};
  EXPECT_EQ(toWrite ? MtflBlockCreateToWrite(type, &block) : MtflBlockCreate(type, &block), 1);
  EXPECT_EQ(MtflBlockSetId(id, &block), 1);
  for (const FieldSpec& f : fields) {
    if (!toWrite) {
      MtflField field = MakeField(f.name, f.nature, f.format, f.value, f.charset);
      EXPECT_EQ(MtflBlockAddField(&field, &block), 1);
      continue;
    }
    MtflField field{};
    EXPECT_EQ(MtflFieldCreate(f.name, &field), 1);
    EXPECT_EQ(MtflFieldSetNature(f.nature, &field), 1);
    EXPECT_EQ(MtflFieldSetFormat(f.format, &field), 1);
    if (f.charset != 0) {
      EXPECT_EQ(MtflFieldSetCharset(f.charset, &field), 1);
    }
    EXPECT_EQ(MtflBlockPutField(&field, f.value.size(), f.value.data(), true, &block), 1);
  }
  return block;
}

// The lines between the blank line that follows RID and the blank line before EOM.
std::vector<std::string> FieldLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = bytes.find("\r\n\r\n", bytes.find("RID")) + 4;
  std::size_t end = bytes.find("\r\n\r\nEOM");
  for (std::size_t at = start; at < end + 2;) {
    std::size_t next = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, next - at));
    at = next + 2;
  }
  return lines;
}

}  // namespace

TEST_F(MetafileWrite, OneBlockOneFieldMatchesGolden) {
  MtflBlock block = OneFieldBlock(5, "GEO_01", MakeField("REL", 'S', 'A', "LAMB1"));
  WriteFile("ONEBLK.GEN", 2, {&block});
  EXPECT_EQ(ReadBytes("ONEBLK.GEN"),
            ReadBytes(std::filesystem::path(NORVA_TEST_DATA) / "edigeo" / "ONEBLK.GEN"));
}

TEST_F(MetafileWrite, FileWithoutBlocksHasHeadAndEom) {
  WriteFile("EMPTY.GEN", 2, {});
  EXPECT_EQ(ReadBytes("EMPTY.GEN"), "BOMT 09:EMPTY.GEN\r\nCSET 03:IRV\r\n\r\nEOMT 00:\r\n");
}

TEST_F(MetafileWrite, NexSplitsValuesPast72Bytes) {
  struct Case {
    std::size_t length;
    std::size_t records;
  };
  for (Case c : {Case{0, 1}, Case{72, 1}, Case{73, 2}, Case{144, 2}, Case{145, 3}}) {
    SCOPED_TRACE(c.length);
    std::string value;
    for (std::size_t i = 0; i < c.length; ++i) value += static_cast<char>('A' + i % 26);
    std::string name = "NEX" + std::to_string(c.length) + ".GEN";
    MtflBlock block = OneFieldBlock(19, "OBJ_1", MakeField("TXT", 'S', 'T', value));
    WriteFile(name.c_str(), 2, {&block});

    std::vector<std::string> lines = FieldLines(ReadBytes(name));
    ASSERT_EQ(lines.size(), c.records);
    EXPECT_EQ(lines[0].substr(0, 8), "TXTST" + std::string(c.length < 10 ? "0" : "") +
                                         std::to_string(std::min<std::size_t>(c.length, 72)) + ":");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 5), "NEXT ");

    bool ok = false;
    std::vector<BlockCopy> blocks = ReadAllBlocks(name.c_str(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].fields.size(), 1u);
    EXPECT_EQ(blocks[0].fields[0].value, value);
  }
}

TEST_F(MetafileWrite, TextInOtherCharsetGetsTexRecord) {
  MtflBlock block = OneFieldBlock(17, "DIA_1", MakeField("TXT", 'S', 'T', "caf\xE9", 3));
  WriteFile("TEXREC.DIC", 2, {&block});
  std::vector<std::string> lines = FieldLines(ReadBytes("TEXREC.DIC"));
  EXPECT_EQ(lines, (std::vector<std::string>{"TEXT 06:8859-1", "TXTST04:caf\xE9"}));

  bool ok = false;
  std::vector<BlockCopy> blocks = ReadAllBlocks("TEXREC.DIC", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].fields[0], (FieldCopy{"TXT", 'S', 'T', 3, "caf\xE9"}));
}

TEST_F(MetafileWrite, ValuesPast65535BytesAreKeptWhole) {
  std::string value(70001, 'x');
  value[70000] = 'y';
  MtflBlock block = OneFieldBlock(19, "BIG", MakeField("TXT", 'S', 'T', value));
  WriteFile("BIGVAL.VEC", 2, {&block});
  bool ok = false;
  std::vector<BlockCopy> blocks = ReadAllBlocks("BIGVAL.VEC", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].fields[0].value, value);
}

TEST_F(MetafileWrite, BlocksReadBackInOrderWithTheirFields) {
  MtflBlock first{};
  ASSERT_EQ(MtflBlockCreate(24, &first), 1);
  ASSERT_EQ(MtflBlockSetId("PAR_1", &first), 1);
  MtflField coords = MakeField("COR", 'C', 'C', "+1.50;+2.50;");
  MtflField count = MakeField("NBR", 'S', 'N', "2");
  MtflField empty = MakeField("ATV", 'S', 'R', "");
  ASSERT_EQ(MtflBlockAddField(&coords, &first), 1);
  ASSERT_EQ(MtflBlockAddField(&count, &first), 1);
  ASSERT_EQ(MtflBlockAddField(&empty, &first), 1);
  MtflBlock second = OneFieldBlock(28, "LNK_1", MakeField("FTP", 'C', 'P', "L1;S2;PAR;PAR_1"));
  WriteFile("ORDER.VEC", 2, {&first, &second});

  bool ok = false;
  std::vector<BlockCopy> blocks = ReadAllBlocks("ORDER.VEC", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].type, 24);
  EXPECT_EQ(blocks[0].id, "PAR_1");
  EXPECT_EQ(blocks[0].fields, (std::vector<FieldCopy>{{"COR", 'C', 'C', 0, "+1.50;+2.50;"},
                                                      {"NBR", 'S', 'N', 0, "2"},
                                                      {"ATV", 'S', 'R', 0, ""}}));
  EXPECT_EQ(blocks[1].type, 28);
  EXPECT_EQ(blocks[1].fields, (std::vector<FieldCopy>{{"FTP", 'C', 'P', 0, "L1;S2;PAR;PAR_1"}}));
}

// A line end inside a value would be read as the end of the record by other readers.
// A block made to be written formats each field as it is given: the file is the one a block
// holding the same fields gives, TEX and NEX records included, and it reads back the same.
TEST_F(MetafileWrite, ABlockMadeToBeWrittenGivesTheBytesOfOneHoldingItsFields) {
  const std::vector<FieldSpec> fields = {
      {"SCP", 'C', 'P', "LOT001;SeSCD_1;OBJ;PARCELLE_id", 0},
      {"CM1", 'C', 'C', "", 0},
      {"PTC", 'S', 'N', "3", 0},
      {"COR", 'C', 'C', "+1000.00;+2000.00;", 0},
      {"ATV", 'S', 'T', "caf\xE9", 3},
      {"TXT", 'S', 'T', std::string(145, 'n'), 0},
      {"TXT", 'S', 'T', std::string(150, 'm'), 3},
      {"EMP", 'S', 'A', "", 0},
      {"BIG", 'S', 'T', std::string(70001, 'x'), 0},
  };
  MtflBlock held = BlockOf(false, 19, "OBJ_1", fields);
  WriteFile("HELD.VEC", 2, {&held});
  MtflBlock made = BlockOf(true, 19, "OBJ_1", fields);
  unsigned long count = 9;
  EXPECT_EQ(MtflBlockFieldCount(&made, &count), 1);
  EXPECT_EQ(count, 0u);  // its fields are records already
  WriteFile("MADE.VEC", 2, {&made});
  EXPECT_EQ(ReadBytes("MADE.VEC").substr(sizeof "BOMT 08:MADE.VEC"),
            ReadBytes("HELD.VEC").substr(sizeof "BOMT 08:HELD.VEC"));

  bool ok = false;
  std::vector<BlockCopy> blocks = ReadAllBlocks("MADE.VEC", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].fields.size(), fields.size());
  EXPECT_EQ(blocks[0].fields[4], (FieldCopy{"ATV", 'S', 'T', 3, "caf\xE9"}));
  EXPECT_EQ(blocks[0].fields[8].value, fields[8].value);
}

// A field refused by a block made to be written leaves nothing of it in the block: a line end
// (no diagnostic, as the field layer reports it), a value outside its format or charset (the
// diagnostics of a field's value), the checks passed over only for values our formatters wrote.
TEST_F(MetafileWrite, ABlockMadeToBeWrittenRefusesWhatAFieldRefuses) {
  const struct {
    char format;
    int charset;
    const char* value;
    int diagnostic;  // 0: none
  } cases[] = {
      {'T', 0, "two\nlines", 0}, {'A', 0, "carriage\rreturn", 0}, {'A', 0, "not an id", 144},
      {'N', 0, "12a", 144},      {'T', 2, "caf\xE9", 145},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Made while its metafile is open, as a writer makes it.
    MtflHandle rank = MtflCreate("REFUSED.VEC");
    ASSERT_EQ(MtflSetCharset(rank, 2), 1);
    ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
    MtflBlock block{};
    ASSERT_EQ(MtflBlockCreateToWrite(19, &block), 1);
    ASSERT_EQ(MtflBlockSetId("OBJ_1", &block), 1);
    MtflField field{};
    ASSERT_EQ(MtflFieldCreate("VAL", &field), 1);
    ASSERT_EQ(MtflFieldSetNature('S', &field), 1);
    ASSERT_EQ(MtflFieldSetFormat(c.format, &field), 1);
    if (c.charset != 0) {
      ASSERT_EQ(MtflFieldSetCharset(c.charset, &field), 1);
    }
    const std::string errors = CaptureErrors([&] {
      EXPECT_EQ(MtflBlockPutField(&field, std::strlen(c.value), c.value, true, &block), 0);
    });
    if (c.diagnostic == 0)
      EXPECT_EQ(errors, "");
    else
      EXPECT_NE(errors.find(MtflDiag(c.diagnostic)), std::string::npos) << errors;
    EXPECT_EQ(MtflWriteBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    EXPECT_EQ(MtflClose(rank), 1);
    MtflDestroy(rank);
    EXPECT_EQ(
        ReadBytes("REFUSED.VEC"),
        "BOMT 11:REFUSED.VEC\r\nCSET 03:IRV\r\n\r\nRTYSA03:OBJ\r\nRIDSA05:OBJ_1\r\n\r\n\r\nEOMT "
        "00:\r\n");
    std::filesystem::remove("REFUSED.VEC");
  }
  // A formatted value is taken as it is.
  MtflBlock block{};
  ASSERT_EQ(MtflBlockCreateToWrite(19, &block), 1);
  MtflField field{};
  ASSERT_EQ(MtflFieldCreate("PTC", &field), 1);
  ASSERT_EQ(MtflFieldSetNature('S', &field), 1);
  ASSERT_EQ(MtflFieldSetFormat('N', &field), 1);
  EXPECT_EQ(MtflBlockPutField(&field, 2, "17", false, &block), 1);
  EXPECT_EQ(MtflBlockDestroy(&block), 1);
}

TEST_F(MetafileWrite, LineEndInValueIsRefusedAndNothingOfTheBlockWritten) {
  for (const char* value : {"two\nlines", "carriage\rreturn"}) {
    SCOPED_TRACE(value);
    MtflHandle rank = MtflCreate("LINEND.GEN");
    ASSERT_EQ(MtflSetCharset(rank, 3), 1);
    ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
    MtflBlock block = OneFieldBlock(19, "OBJ_1", MakeField("TXT", 'S', 'T', value));
    std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflWriteBlock(rank, &block), 0); });
    EXPECT_NE(errors.find(MtflDiag(54)), std::string::npos) << errors;
    MtflBlockDestroy(&block);
    EXPECT_EQ(MtflClose(rank), 1);
    MtflDestroy(rank);
    EXPECT_EQ(ReadBytes("LINEND.GEN"), "BOMT 10:LINEND.GEN\r\nCSET 06:8859-1\r\n\r\nEOMT 00:\r\n");
  }
}

TEST_F(MetafileWrite, InvalidIdentifierIsRefusedBeforeAnyRecord) {
  MtflHandle rank = MtflCreate("BADID.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  MtflBlock block{};
  ASSERT_EQ(MtflBlockCreate(5, &block), 1);
  std::string errors = CaptureErrors([&] { EXPECT_EQ(MtflWriteBlock(rank, &block), 0); });
  EXPECT_NE(errors.find(MtflDiag(48)), std::string::npos) << errors;
  MtflBlockDestroy(&block);
  EXPECT_EQ(MtflClose(rank), 1);
  MtflDestroy(rank);
  EXPECT_EQ(ReadBytes("BADID.GEN"), "BOMT 09:BADID.GEN\r\nCSET 03:IRV\r\n\r\nEOMT 00:\r\n");
}

namespace {

// Writes the block and closes the metafile with the files limited to limit bytes, as a full
// file system would cut them (the signal ignored, so the write fails instead); both must fail.
// Returns what they reported.
std::string WriteBlockAndCloseWithin(rlim_t limit, MtflHandle rank, MtflBlock* block) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  rlimit saved{};
  if (sigaction(SIGXFSZ, &ignore, &previous) != 0 || getrlimit(RLIMIT_FSIZE, &saved) != 0) {
    ADD_FAILURE() << "cannot limit the file size";
    return {};
  }
  rlimit small = saved;
  small.rlim_cur = limit;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string errors = CaptureErrors([&] {
    EXPECT_EQ(MtflWriteBlock(rank, block), 0);
    EXPECT_EQ(MtflClose(rank), 0);
  });
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(sigaction(SIGXFSZ, &previous, nullptr), 0);
  return errors;
}

}  // namespace

// A file cut short by a failed write must not end with EOM, or it would read as complete.
TEST(MetafileWriteFailure, FailedWriteLeavesNoEomAndCloseFails) {
  EnterScratchDir();
  MtflHandle rank = MtflCreate("FULL.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  MtflBlock block = OneFieldBlock(19, "OBJ_1", MakeField("TXT", 'S', 'T', std::string(4000, 'z')));
  // Far below the block, far above the captured diagnostics (the capture is a file too).
  std::string errors = WriteBlockAndCloseWithin(2000, rank, &block);
  MtflBlockDestroy(&block);
  MtflDestroy(rank);

  EXPECT_NE(errors.find(MtflDiag(93)), std::string::npos) << errors;
  EXPECT_NE(errors.find(MtflDiag(56)), std::string::npos) << errors;
  EXPECT_NE(errors.find(MtflDiag(26)), std::string::npos) << errors;
  std::string bytes = ReadBytes("FULL.GEN");
  EXPECT_LE(bytes.size(), 2000u);
  EXPECT_EQ(bytes.find("EOM"), std::string::npos);
}

// Each block reaches the file whole when the call that writes it returns; a write cut in the
// middle of a block (a full file system, here the file size limit) names the first record it
// cut and the file, and leaves the blocks before it readable and no EOM.
TEST(MetafileWriteFailure, WriteCutInsideABlockKeepsEarlierBlocksAndNoEom) {
  EnterScratchDir();
  const std::string value(30, 'V');
  // A block of ten fields F01..F10 and the bytes it takes in the file.
  auto makeBlock = [&](int n, std::string* bytes) {
    MtflBlock block{};
    const std::string id = "OBJ_" + std::to_string(n);
    EXPECT_EQ(MtflBlockCreate(19, &block), 1);
    EXPECT_EQ(MtflBlockSetId(id.c_str(), &block), 1);
    *bytes = "\r\nRTYSA03:OBJ\r\nRIDSA05:" + id + "\r\n\r\n";
    for (int f = 1; f <= 10; ++f) {
      const std::string name = (f < 10 ? "F0" : "F") + std::to_string(f);
      MtflField field = MakeField(name.c_str(), 'S', 'A', value);
      EXPECT_EQ(MtflBlockAddField(&field, &block), 1);
      *bytes += name + "SA30:" + value + "\r\n";
    }
    return block;
  };

  MtflHandle rank = MtflCreate("CUT.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  std::string expected = "BOMT 07:CUT.GEN\r\nCSET 03:IRV\r\n";
  EXPECT_EQ(ReadBytes("CUT.GEN"), expected);
  for (int n = 1; n <= 3; ++n) {
    std::string bytes;
    MtflBlock block = makeBlock(n, &bytes);
    EXPECT_EQ(MtflWriteBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    expected += bytes;
    EXPECT_EQ(ReadBytes("CUT.GEN"), expected) << "block " << n;
  }
  std::string fourth;
  MtflBlock block = makeBlock(4, &fourth);
  const std::size_t cut = fourth.find("F04") + 20;
  std::string errors = WriteBlockAndCloseWithin(expected.size() + cut, rank, &block);
  MtflBlockDestroy(&block);

  EXPECT_NE(errors.find(MtflDiag(93) + "\n\nEcriture physique de l'enregistrement 'F04' dans le "
                                       "metafichier 'CUT.GEN'"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Ecriture physique impossible de l'enregistrement de rang '1' du champ "
                        "'F04'"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(MtflDiag(26)), std::string::npos) << errors;
  EXPECT_EQ(ReadBytes("CUT.GEN"), expected + fourth.substr(0, cut));

  // The three whole blocks read back; the cut one does not pass for a block.
  ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
  for (int n = 1; n <= 3; ++n) {
    MtflBlock read{};
    ASSERT_EQ(MtflReadBlock(rank, &read), 1);
    const char* id = nullptr;
    MtflBlockId(&read, &id);
    EXPECT_EQ(std::string(id), "OBJ_" + std::to_string(n));
    MtflBlockDestroy(&read);
  }
  MtflBlock rest{};
  CaptureErrors([&] { EXPECT_EQ(MtflReadBlock(rank, &rest), 0); });
  EXPECT_EQ(MtflClose(rank), 1);
  MtflDestroy(rank);
}

// The record a cut write names is the first one it did not finish, wherever in the block the cut
// falls: RTY, RID (with its empty line), the TEX record of a text in another charset, a field's
// main record, or one of its NEX records. The file keeps what was written before and no EOM.
TEST(MetafileWriteFailure, ACutWriteNamesTheRecordItFellIn) {
  EnterScratchDir();
  const std::string text(150, 't');
  const std::string bytes =
      "\r\nRTYSA03:OBJ\r\nRIDSA05:OBJ_2\r\n\r\nTEXT 06:8859-1\r\nTXTST72:" + text.substr(0, 72) +
      "\r\nNEXT 72:" + text.substr(72, 72) + "\r\nNEXT 06:" + text.substr(144) + "\r\n";
  const std::size_t rid = bytes.find("RID"), tex = bytes.find("TEX"), main = bytes.find("TXT");
  const std::size_t nex = bytes.find("NEX"), lastNex = bytes.rfind("NEX");
  const std::string ofRid = "de l'enregistrement de rang '1' du champ RID";
  auto ofText = [](int rank) {
    return "de l'enregistrement de rang '" + std::to_string(rank) + "' du champ 'TXT'";
  };
  const struct {
    std::size_t cut;  // bytes of the block that reach the file
    const char* record;
    std::string says;
  } cases[] = {
      {0, "RTY", "de l'enregistrement RTY"},
      {rid - 1, "RTY", "de l'enregistrement RTY"},
      {rid, "RID", ofRid},
      {tex - 1, "RID", ofRid},
      {tex, "TEX", ofText(1)},
      {main, "TXT", ofText(2)},
      {nex - 1, "TXT", ofText(2)},
      {nex, "NEX", ofText(3)},
      {lastNex + 3, "NEX", ofText(4)},
      {bytes.size() - 1, "NEX", ofText(4)},
  };
  int n = 0;
  for (bool toWrite : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.cut);
      SCOPED_TRACE(toWrite ? "block made to be written" : "block holding its fields");
      const std::string name = "CUT" + std::to_string(++n) + ".GEN";
      MtflHandle rank = MtflCreate(name.c_str());
      ASSERT_EQ(MtflSetCharset(rank, 2), 1);
      ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
      // A first block keeps the size limit far above the captured diagnostics (a file too).
      MtflBlock first =
          OneFieldBlock(19, "OBJ_1", MakeField("TXT", 'S', 'T', std::string(4000, 'f')));
      EXPECT_EQ(MtflWriteBlock(rank, &first), 1);
      MtflBlockDestroy(&first);
      const std::string before = ReadBytes(name);
      MtflBlock block = BlockOf(toWrite, 19, "OBJ_2", {{"TXT", 'S', 'T', text, 3}});
      std::string errors = WriteBlockAndCloseWithin(before.size() + c.cut, rank, &block);
      MtflBlockDestroy(&block);
      MtflDestroy(rank);

      EXPECT_NE(errors.find(MtflDiag(93) + "\n\nEcriture physique de l'enregistrement '" +
                            c.record + "' dans le metafichier '" + name + "'"),
                std::string::npos)
          << errors;
      EXPECT_NE(errors.find("Ecriture physique impossible " + c.says), std::string::npos) << errors;
      EXPECT_NE(errors.find(MtflDiag(26)), std::string::npos) << errors;
      EXPECT_EQ(ReadBytes(name), before + bytes.substr(0, c.cut));
    }
}

// A batched metafile (a scratch file read back once closed) gathers its blocks: the file holds
// only its head until the close, then every block, each at the position MtflWrittenPosition gave
// when it was written.
TEST(MetafileWriteBatched, BlocksReachTheFileAtCloseWhereTheirPositionsSay) {
  EnterScratchDir();
  MtflHandle rank = MtflCreate("BATCH.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  long none = -1;
  EXPECT_EQ(MtflBatchWrites(rank), 0);  // not open for writing
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  ASSERT_EQ(MtflBatchWrites(rank), 1);
  EXPECT_EQ(MtflWrittenPosition(rank, &none), 0);
  const std::string head = ReadBytes("BATCH.GEN");
  std::vector<long> positions;
  for (int n = 1; n <= 5; ++n) {
    MtflBlock block = OneFieldBlock(19, ("OBJ_" + std::to_string(n)).c_str(),
                                    MakeField("TXT", 'S', 'T', std::string(100 * n, 'x')));
    EXPECT_EQ(MtflWriteBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    long position = 0;
    EXPECT_EQ(MtflWrittenPosition(rank, &position), 1);
    positions.push_back(position);
  }
  EXPECT_EQ(ReadBytes("BATCH.GEN"), head);
  ASSERT_EQ(MtflClose(rank), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeRead), 1);
  for (int n = 1; n <= 5; ++n) {
    MtflBlock read{};
    ASSERT_EQ(MtflReadBlock(rank, &read), 1);
    long position = 0;
    MtflBlockPosition(&read, &position);
    EXPECT_EQ(position, positions[static_cast<std::size_t>(n - 1)]) << "block " << n;
    MtflBlockDestroy(&read);
  }
  EXPECT_EQ(MtflClose(rank), 1);
  MtflDestroy(rank);
}

// A batch of a size given: the blocks gathered reach the file once they hold that many bytes,
// all of them, and the rest at the close.
TEST(MetafileWriteBatched, BlocksGoOutOnceTheBatchHoldsItsSize) {
  EnterScratchDir();
  MtflHandle rank = MtflCreate("SIZED.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  EXPECT_EQ(MtflBatchWrites(rank, 0), 0);
  ASSERT_EQ(MtflBatchWrites(rank, 1000), 1);
  std::string expected = ReadBytes("SIZED.GEN");
  std::string gathered;
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const std::string id = "OBJ_" + std::to_string(n);
    const std::string value(60, static_cast<char>('a' + n));
    MtflBlock block = BlockOf(n % 2 == 0, 19, id.c_str(),
                              {{"TX1", 'S', 'T', value, 0},
                               {"TX2", 'S', 'T', value, 0},
                               {"TX3", 'S', 'T', value, 0},
                               {"TX4", 'S', 'T', value, 0}});
    EXPECT_EQ(MtflWriteBlock(rank, &block), 1);
    MtflBlockDestroy(&block);
    gathered += "\r\nRTYSA03:OBJ\r\nRIDSA05:" + id + "\r\n\r\n";
    for (int f = 1; f <= 4; ++f) gathered += "TX" + std::to_string(f) + "ST60:" + value + "\r\n";
    if (gathered.size() >= 1000) {
      expected += gathered;
      gathered.clear();
    }
    EXPECT_EQ(ReadBytes("SIZED.GEN"), expected);
  }
  EXPECT_FALSE(gathered.empty());
  ASSERT_EQ(MtflClose(rank), 1);
  EXPECT_EQ(ReadBytes("SIZED.GEN"), expected + gathered + "\r\nEOMT 00:\r\n");
  MtflDestroy(rank);
}

// A batch whose write is cut (a full file system) names the record the cut fell in, keeps the
// bytes written before it, and the close fails without EOM.
TEST(MetafileWriteBatched, ACutBatchNamesTheRecordItFellIn) {
  EnterScratchDir();
  MtflHandle rank = MtflCreate("CUTB.GEN");
  ASSERT_EQ(MtflSetCharset(rank, 2), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  ASSERT_EQ(MtflBatchWrites(rank), 1);
  const std::string head = ReadBytes("CUTB.GEN");
  const std::string small = "\r\nRTYSA03:OBJ\r\nRIDSA05:OBJ_1\r\n\r\nTXTST03:abc\r\n";
  MtflBlock first = OneFieldBlock(19, "OBJ_1", MakeField("TXT", 'S', 'T', "abc"));
  EXPECT_EQ(MtflWriteBlock(rank, &first), 1);
  MtflBlockDestroy(&first);
  // Past the batch size: its write goes out at once, with the block gathered before it.
  MtflBlock large = OneFieldBlock(19, "OBJ_2", MakeField("TXT", 'S', 'T', std::string(70000, 'y')));
  const std::size_t cut = 5000;
  std::string errors = WriteBlockAndCloseWithin(head.size() + small.size() + cut, rank, &large);
  MtflBlockDestroy(&large);
  MtflDestroy(rank);

  EXPECT_NE(errors.find(MtflDiag(93) + "\n\nEcriture physique de l'enregistrement 'NEX' dans le "
                                       "metafichier 'CUTB.GEN'"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(MtflDiag(26)), std::string::npos) << errors;
  const std::string bytes = ReadBytes("CUTB.GEN");
  EXPECT_EQ(bytes.size(), head.size() + small.size() + cut);
  EXPECT_EQ(bytes.substr(0, head.size() + small.size()), head + small);
  EXPECT_EQ(bytes.find("EOM"), std::string::npos);
}

}  // namespace mtfl_write_test
}  // namespace
