// Helpers of the SCD, QAL and VEC builder tests, which all write into the folder that the
// metafile checker reads: the blocks of a written file as "NAME=value" lists, golden copies in
// tests/data/edigeo/builder2, and a table of calls that must be refused with one diagnostic.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder_testing.h"

namespace builder2test {

using Fields = std::vector<std::string>;

// The fields of every block of `type` (0: every block) in a file of the working directory.
inline std::vector<Fields> Blocks(const char* file, int type = 0) {
  bool ok = false;
  std::vector<Fields> blocks;
  for (const mtfltest::BlockCopy& block : mtfltest::ReadAllBlocks(file, &ok)) {
    if (type != 0 && block.type != type) continue;
    blocks.emplace_back();
    for (const mtfltest::FieldCopy& field : block.fields)
      blocks.back().push_back(field.name + "=" + field.value);
  }
  EXPECT_TRUE(ok) << file;
  return blocks;
}

// The written file equals its golden copy byte for byte.
inline void ExpectGolden(const char* file) {
  const std::string golden =
      mtfltest::ReadBytes(std::string(NORVA_TEST_DATA) + "/edigeo/builder2/" + file);
  ASSERT_FALSE(golden.empty()) << "no golden copy of " << file;
  EXPECT_EQ(mtfltest::ReadBytes(file), golden) << file;
}

// A call that must be refused: it returns 0 and prints diagnostic `number` and no other.
struct Refusal {
  const char* what;
  int number;
  std::function<int()> call;
};

inline void ExpectRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    int result = -1;
    std::string errors = mtfltest::CaptureErrors([&] { result = r.call(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors.find(buildertest::EdiDiag(r.number)), 0u) << errors;
    EXPECT_EQ(errors.find("C ERROR(", errors.find("C ERROR(") + 1), std::string::npos) << errors;
  }
}

}  // namespace builder2test
