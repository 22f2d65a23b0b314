// Test helper for the FED to EDIGeO stages: runs a piece of the direction in a child process,
// in a scratch directory, as an AE run on "t.par" (session started, parameter file loaded), and
// gives back what it added to the two logs and the metafiles it wrote, read as blocks.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "session/session.h"

namespace aetest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// An "AE" (or other class) message line as the session writes it.
inline std::string Msg(int number, const std::vector<std::string>& params = {},
                       const char* className = "AE") {
  static int catalogue = MsgOpenCatalogue(NORVA_SOURCE_DIR "/adm/NorvaTraducteur.MES");
  int set = SesMessageClassNumber(className);
  return params.empty() ? MsgGetText(catalogue, set, number, " ")
                        : MsgFormatText(catalogue, set, number, " ", {}, {}, {}, params);
}

// One block of a metafile: its type, identifier and fields (code, value) in order.
struct Block {
  std::string type, id;
  std::vector<std::pair<std::string, std::string>> fields;

  std::vector<std::string> All(const std::string& code) const {
    std::vector<std::string> values;
    for (const auto& [c, v] : fields)
      if (c == code) values.push_back(v);
    return values;
  }
  // The first value of a field, "<none>" when the block has none.
  std::string Field(const std::string& code) const {
    auto values = All(code);
    return values.empty() ? "<none>" : values.front();
  }
};

// A metafile read as text: a record is a 3-character code, 2 characters of nature and format,
// a 2-digit length, ":" and the value; RTY opens a block and RID names it.
inline std::vector<Block> ReadBlocks(const fs::path& path) {
  std::vector<Block> blocks;
  for (const std::string& line : Lines(ReadFile(path))) {
    if (line.size() < 8 || line[7] != ':') continue;
    const std::string code = line.substr(0, 3), value = line.substr(8);
    if (code == "RTY") {
      blocks.push_back({value, "", {}});
    } else if (!blocks.empty()) {
      if (code == "RID")
        blocks.back().id = value;
      else
        blocks.back().fields.emplace_back(code, value);
    }
  }
  return blocks;
}

inline const Block* FindBlock(const std::vector<Block>& blocks, const std::string& type,
                              const std::string& id) {
  for (const Block& b : blocks)
    if (b.type == type && b.id == id) return &b;
  return nullptr;
}

inline std::string Fixture(const std::string& relative) {
  return ReadFile(fs::path(NORVA_TEST_DATA) / relative);
}

class AeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/ae_run_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    Write("FED.ASC", "*****\nFIN\n");
    Write("FED.RLT", "FIN\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Runs body as the rest of an AE run whose parameter file is "t.par" (lot LOT001, exchange
  // code XX, FED base FED); errors_ and results_ receive the lines the body added to the logs.
  // Returns the body's result, or -1000 when the run could not be set up.
  int RunAe(const std::function<int()>& body) {
    // A run never overwrites an exchange file: the files of an earlier run of the test go first.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && (name.rfind("LOT001", 0) == 0 || name == "EDIGEOXX.THF"))
        fs::remove(entry.path());
    }
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(100);
      setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
      const char* values[] = {"nvt_edigeo", "-s", "AE",     "-p", "t",   "-e",
                              "XX",         "-l", "LOT001", "-a", "FED", nullptr};
      if (SesStart(11, const_cast<char**>(values), "test") != 0) _exit(101);
      if (ParLoad("t.par") != 0) _exit(102);
      const auto errStart = fs::file_size("XX_echange.err");
      const auto resStart = fs::file_size("XX_echange.res");
      const int result = body();
      std::ofstream("marks") << result << ' ' << errStart << ' ' << resStart << '\n';
      // The stages' files are looked at after the run: an unfinished run would remove them.
      SesKeepOutputFiles();
      SesEnd(0);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    errors_.clear();
    results_.clear();
    std::ifstream marks(dir_ / "marks");
    int result = 0;
    std::size_t errStart = 0, resStart = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !(marks >> result >> errStart >> resStart)) {
      ADD_FAILURE() << "the AE run could not be set up, status " << status;
      return -1000;
    }
    errors_ = UpToEndReport(Lines(ReadFile(dir_ / "XX_echange.err").substr(errStart)));
    results_ = UpToEndReport(Lines(ReadFile(dir_ / "XX_echange.res").substr(resStart)));
    return result;
  }

  std::vector<Block> Blocks(const std::string& name) { return ReadBlocks(dir_ / name); }

  fs::path dir_;
  std::vector<std::string> errors_, results_;

 private:
  // The end report follows the body's lines: it opens with "TX" 1 and "TX" 10.
  static std::vector<std::string> UpToEndReport(std::vector<std::string> lines) {
    if (lines.size() >= 5 && lines[lines.size() - 5] == Msg(1, {}, "TX"))
      lines.resize(lines.size() - 5);
    return lines;
  }
};

}  // namespace aetest
