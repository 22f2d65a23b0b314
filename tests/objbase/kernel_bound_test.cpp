// A work base bounded in memory keeps within the bound it is given however large it grows, once
// its name index has taken back the room that the pages of its texts had until it needed it.
// Measured in a program of its own (objbase_bound_probe), built plain: what is read is the
// resident memory that glibc's allocator leaves, which the sanitizers' allocator would not show.
#include "tests/objbase/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
namespace kernel_bound_test {

namespace {

// The probe's answer: how far the engine's anonymous resident memory rose, in KiB; -1 when the
// probe failed.
long ProbeKiB(const std::string& folder, int mib, int objects) {
  const std::string command = std::string(NORVA_BOUND_PROBE) + " '" + folder + "' " +
                              std::to_string(mib) + " " + std::to_string(objects);
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  char line[64] = {};
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  return pclose(out) == 0 && got ? std::atol(line) : -1;
}

}  // namespace

// Rows large enough that the name index fills its places and the text pages give their room
// back. The allowance past the bound (an eighth, and 256 KiB) is for what the allocator keeps
// of blocks freed on the way and the engine's fixed buffers; a base that held the texts' pages
// and the index's places both took about a third more than its bound.
TEST(BoundTest, ABoundedWorkBaseKeepsWithinItsBoundAsItsNameIndexGrows) {
  struct Row {
    int mib;
    int objects;
  } rows[] = {{2, 150000}, {4, 150000}};
  for (const Row& row : rows) {
    ScratchDir dir;
    const long kib = ProbeKiB(dir.File(""), row.mib, row.objects);
    const long bound = row.mib * 1024L;
    ASSERT_GE(kib, 0) << row.mib << " MiB, " << row.objects << " objects: the probe failed";
    EXPECT_LE(kib, bound + bound / 8 + 256)
        << row.mib << " MiB, " << row.objects << " objects: the engine held " << kib << " KiB";
  }
}

}  // namespace kernel_bound_test
}  // namespace
