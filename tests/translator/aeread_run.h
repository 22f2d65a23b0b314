// Test helper of the FED reading stage and the object features: runs an "AE" translation (or a
// stage of it) in a child process inside a scratch directory of the build tree filled with the FED
// base of tests/data/translator/aeread, then gives back the lines the run added to the two logs and
// the elements of the VEC files it wrote, read back through the metafile reader.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "session/session.h"
#include "tests/edigeo/mtfl_testing.h"
#include "tests/translator/nvt_run.h"
#include "translator/ae.h"
#include "translator/aestate.h"

namespace aeread {

namespace fs = std::filesystem;

// File name to content.
using Files = std::map<std::string, std::string>;

// The FED base and parameter file of the fixture folder.
inline Files Fixture() {
  Files files;
  for (const auto& entry : fs::directory_iterator(fs::path(NORVA_TEST_DATA) / "translator/aeread"))
    if (entry.path().filename() != "README.md")
      files[entry.path().filename().string()] = nvt::Bytes(entry.path());
  return files;
}

// The text with its first line that contains `from` replaced by the line `to`.
inline std::string Replace(const std::string& text, const std::string& from,
                           const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return text;
  const auto start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  const auto end = text.find('\n', at);
  return text.substr(0, start) + to + text.substr(end);
}

struct Outcome {
  int result = -100;
  std::vector<std::string> errors;   // error-log lines written by the body
  std::vector<std::string> results;  // result-log lines written by the body
  fs::path dir;
};

// Runs the session of "nvt_edigeo -s AE -p ae -e XX -l LOT001 -a FED" in a child process:
// session start, parameter file, `before` (which may change the model or the files), then the
// body (the whole translation unless told otherwise).
inline Outcome Run(const Files& files, const std::function<int()>& body = AeTranslate,
                   const std::function<void()>& before = {}) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Outcome outcome;
  outcome.dir = fs::path(NORVA_BINARY_DIR) / "tests/translator/aeread" /
                (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(outcome.dir);
  fs::create_directories(outcome.dir);
  for (const auto& [name, content] : files) {
    std::ofstream out(outcome.dir / name, std::ios::binary);
    out << content;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(outcome.dir.c_str()) != 0) _exit(100);
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    std::string args[] = {"nvt_edigeo", "-s", "AE",     "-p", "ae", "-e",
                          "XX",         "-l", "LOT001", "-a", "FED"};
    char* argv[12];
    for (int i = 0; i < 11; ++i) argv[i] = args[i].data();
    argv[11] = nullptr;
    if (SesStart(11, argv, "test") != 0) _exit(101);
    if (ParLoad("ae.par") != 0) _exit(102);
    if (before) before();
    const auto errStart = fs::file_size("XX_echange.err");
    const auto resStart = fs::file_size("XX_echange.res");
    const int result = body();
    std::ofstream("marks") << result << ' ' << errStart << ' ' << fs::file_size("XX_echange.err")
                           << ' ' << resStart << ' ' << fs::file_size("XX_echange.res") << '\n';
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream marks(outcome.dir / "marks");
  std::size_t errStart = 0, errEnd = 0, resStart = 0, resEnd = 0;
  if (marks >> outcome.result >> errStart >> errEnd >> resStart >> resEnd) {
    auto part = [&](const char* name, std::size_t from, std::size_t to) {
      std::vector<std::string> lines;
      std::istringstream in(nvt::Bytes(outcome.dir / name).substr(from, to - from));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    };
    outcome.errors = part("XX_echange.err", errStart, errEnd);
    outcome.results = part("XX_echange.res", resStart, resEnd);
  }
  return outcome;
}

// The catalogue lines of "AE" messages.
struct Ae {
  int number;
  std::vector<std::string> params = {};
};
inline std::vector<std::string> Lines(const std::vector<Ae>& messages) {
  std::vector<std::string> lines;
  for (const Ae& m : messages) lines.push_back(nvt::Message("AE", m.number, m.params));
  return lines;
}

// The elements of a metafile that the run wrote, one text each: the identifier followed by the
// fields that say what the element is and what it refers to, as "NAME=value".
inline std::vector<std::string> Elements(const Outcome& outcome, const std::string& file) {
  static const std::set<std::string> shown = {"SCP", "COR", "FTP", "SNS", "ATP", "ATV",
                                              "QAP", "ODA", "UTY", "ULO", "UDA", "COP"};
  const fs::path back = fs::current_path();
  fs::current_path(outcome.dir);
  bool ok = false;
  std::vector<std::string> elements;
  for (const mtfltest::BlockCopy& block : mtfltest::ReadAllBlocks(file.c_str(), &ok)) {
    std::string text = block.id;
    for (const mtfltest::FieldCopy& field : block.fields)
      if (shown.count(field.name) != 0) text += " " + field.name + "=" + field.value;
    elements.push_back(text);
  }
  fs::current_path(back);
  EXPECT_TRUE(ok) << file;
  return elements;
}

// The element of an identifier, empty when the file holds none.
inline std::string Element(const std::vector<std::string>& elements, const std::string& id) {
  for (const std::string& element : elements)
    if (element == id || element.rfind(id + " ", 0) == 0) return element;
  return "";
}

// The identifiers of the elements, in file order.
inline std::vector<std::string> Ids(const std::vector<std::string>& elements) {
  std::vector<std::string> ids;
  for (const std::string& element : elements) ids.push_back(element.substr(0, element.find(' ')));
  return ids;
}

// The FED reading stage alone, after the first driver stage made the exchange and its subsets.
inline int ReadStage() {
  if (AeCreateSupport() != 0) return -100;
  return AeReadFed(&AeState().spatial, &AeState().qal);
}

}  // namespace aeread
