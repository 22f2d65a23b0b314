// The survey of repeated blocks of a metafile: on files small enough to be sorted in memory and
// on files whose identifiers go through scratch files, which blocks are named a repeat, whether
// identical or unlike, with how many blocks share their type and identifier, and that the file
// is then read again from its first block.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ea_testing.h"
#include "translator/eafile.h"
#include "translator/earepeat.h"

namespace {
namespace earepeat_test {

namespace {

// A block copied into the file: placed before the block of index `at` of the plain file (its
// size for the end), a copy of block `of`, its value changed when `value` is not empty, its
// type changed when `type` is not 0.
struct Copy {
  std::size_t at;
  std::size_t of;
  std::string value;
  int type = 0;
};

struct Verdict {
  EaRepeat repeat;
  std::uint64_t count;
  bool operator==(const Verdict&) const = default;
};

struct Case {
  const char* name;
  std::size_t blocks;  // of the plain file, each of an identifier of its own
  std::vector<Copy> copies;
  // By index in the file written (copies included); every other block is kNone.
  std::map<std::size_t, Verdict> verdicts;
};

// More identifiers than the survey holds in memory (21,845 entries of 24 bytes): they are
// sorted in runs on scratch files and merged.
constexpr std::size_t kSpilled = 25000;

std::vector<Case> Cases() {
  const EaRepeat same = EaRepeat::kSame, other = EaRepeat::kOther;
  return {
      {"no repeat", 50, {}, {}},
      {"an exact copy right after its block", 50, {{10, 9, ""}}, {{10, {same, 2}}}},
      {"a copy with another value right after its block",
       50,
       {{10, 9, "changed"}},
       {{9, {other, 2}}, {10, {other, 2}}}},
      {"two exact copies and one unlike: none is the right one",
       50,
       {{0, 20, ""}, {30, 20, ""}, {50, 20, "changed"}},
       {{0, {other, 4}}, {21, {other, 4}}, {31, {other, 4}}, {52, {other, 4}}}},
      {"an arc and a node of one identifier are two blocks", 50, {{5, 4, "", EdiBlockPAR}}, {}},
      {"among many blocks, copies of the first after the last and of the last before the first",
       kSpilled,
       {{0, kSpilled - 1, ""}, {kSpilled, 0, ""}},
       {{kSpilled, {same, 2}}, {kSpilled + 1, {same, 2}}}},
      {"among many blocks, an unlike copy far from its block",
       kSpilled,
       {{kSpilled / 2, 7, "changed"}},
       {{7, {other, 2}}, {kSpilled / 2, {other, 2}}}},
  };
}

eatest::Block Node(const std::string& id, const std::string& value, int type = EdiBlockPNO) {
  return {type, id, {{"SCP", 'P', "LOT001;SD;PGE;NOD"}, {"CM1", 'T', value}}};
}

class EaRepeatsTest : public eatest::Session {};

TEST_F(EaRepeatsTest, RepeatsAreFoundWhereverTheyLieAndTheFileIsReadAgainFromItsStart) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<eatest::Block> plain;
    for (std::size_t i = 0; i < c.blocks; ++i) plain.push_back(Node("n" + std::to_string(i), "v"));
    std::vector<eatest::Block> blocks;
    for (std::size_t i = 0; i <= c.blocks; ++i) {
      for (const Copy& copy : c.copies) {
        if (copy.at != i) continue;
        eatest::Block b = plain[copy.of];
        if (!copy.value.empty()) b.fields[1].value = copy.value;
        if (copy.type != 0) b.type = copy.type;
        blocks.push_back(b);
      }
      if (i < c.blocks) blocks.push_back(plain[i]);
    }
    eatest::WriteMetafile("T.VEC", blocks);
    MtflHandle file = 0;
    int charset = 0;
    ASSERT_EQ(EaFileOpen("T.VEC", kEaOpenRead, &file, &charset), 0);
    EaRepeats repeats;
    ASSERT_EQ(repeats.Survey(file, "T.VEC"), 0);
    std::map<std::size_t, Verdict> found;
    std::size_t index = 0;
    std::string firstId;
    for (; MtflAtEnd(file) == 0; ++index) {
      MtflBlock block{};
      int type = 0;
      std::string id;
      unsigned long count = 0;
      ASSERT_EQ(EaNextBlock(file, &block, &type, &id, &count), 0);
      if (index == 0) firstId = id;
      std::uint64_t shared = 0;
      const EaRepeat repeat = repeats.At(block.position, &shared);
      if (repeat != EaRepeat::kNone) found[index] = {repeat, shared};
      MtflBlockDestroy(&block);
    }
    EXPECT_EQ(EaFileClose(file), 0);
    EXPECT_EQ(index, blocks.size());
    EXPECT_EQ(firstId, blocks.front().id);
    EXPECT_EQ(found, c.verdicts);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
  }
}

}  // namespace

}  // namespace earepeat_test
}  // namespace
