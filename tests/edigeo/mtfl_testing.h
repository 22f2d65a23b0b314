// Helpers shared by the metafile and field-layer tests. Metafiles are named without a
// directory and live in the working directory, so each test runs inside one of two folders of
// the build tree: "metafiles" for every file a test writes as a valid metafile (the
// independent checker reads them all afterwards) and "scratch" for hand-made or broken input.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "edigeo/mtfl.h"

namespace mtfltest {

inline std::filesystem::path MetafileDir() {
  return std::filesystem::path(NORVA_BINARY_DIR) / "tests" / "edigeo" / "metafiles";
}

inline std::filesystem::path ScratchDir() {
  return std::filesystem::path(NORVA_BINARY_DIR) / "tests" / "edigeo" / "scratch";
}

inline void EnterDir(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  ASSERT_EQ(chdir(dir.c_str()), 0) << dir;
}

// A scratch folder of the running test's own: tests run in parallel and reuse file names.
inline void EnterScratchDir() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  EnterDir(ScratchDir() / (std::string(test->test_suite_name()) + "." + test->name()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Joins lines with CR LF after each, as the writer ends them.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The head line of a numbered metafile-layer diagnostic.
inline std::string MtflDiag(int number, const char* severity = "FATAL") {
  return std::string("MTFL_IO ") + severity + " C ERROR(" + std::to_string(number) + "):";
}

// Runs `body` with the standard error stream captured and returns what it printed.
template <typename Body>
std::string CaptureErrors(Body body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

struct FieldCopy {
  std::string name;
  char nature;
  char format;
  int charset;
  std::string value;
  bool operator==(const FieldCopy&) const = default;
};

struct BlockCopy {
  int type;
  std::string id;
  long position;
  std::vector<FieldCopy> fields;
  // Positions differ between copies of a file with other line ends; content does not.
  bool SameContent(const BlockCopy& other) const {
    return type == other.type && id == other.id && fields == other.fields;
  }
};

inline BlockCopy CopyBlock(const MtflBlock& block) {
  BlockCopy copy{block.type, block.id == nullptr ? "" : block.id, block.position, {}};
  unsigned long count = 0;
  MtflBlockFieldCount(&block, &count);
  for (unsigned long rank = 1; rank <= count; ++rank) {
    MtflField field{};
    MtflBlockField(rank, &block, &field);
    copy.fields.push_back({field.name, field.nature, field.format, field.charset,
                           std::string(field.value, field.length)});
  }
  return copy;
}

// Every block of a metafile of the working directory; `ok` tells whether all reads succeeded.
inline std::vector<BlockCopy> ReadAllBlocks(const char* name, bool* ok) {
  std::vector<BlockCopy> blocks;
  *ok = false;
  MtflHandle rank = MtflCreate(name);
  if (rank == 0) return blocks;
  if (MtflOpen(rank, MtflModeRead)) {
    *ok = true;
    while (*ok && !MtflAtEnd(rank)) {
      MtflBlock block{};
      *ok = MtflReadBlock(rank, &block) == 1;
      if (*ok) {
        blocks.push_back(CopyBlock(block));
        MtflBlockDestroy(&block);
      }
    }
    MtflClose(rank);
  }
  MtflDestroy(rank);
  return blocks;
}

// A field built through the metafile layer; value checked as the layer checks it.
inline MtflField MakeField(const char* name, char nature, char format, const std::string& value,
                           int charset = 0) {
  MtflField field{};
  EXPECT_EQ(MtflFieldCreate(name, &field), 1);
  EXPECT_EQ(MtflFieldSetNature(nature, &field), 1);
  EXPECT_EQ(MtflFieldSetFormat(format, &field), 1);
  if (charset != 0) {
    EXPECT_EQ(MtflFieldSetCharset(charset, &field), 1);
  }
  EXPECT_EQ(MtflFieldSetValue(value.size(), value.data(), &field), 1);
  return field;
}

}  // namespace mtfltest
