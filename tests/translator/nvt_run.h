// Test helper: runs nvt_edigeo (or its stub build) as a child process in a scratch directory and
// reads back what it wrote; expected log lines are formed through the shipped catalogue.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "session/session.h"

namespace nvt {

namespace fs = std::filesystem;

using Env = std::vector<std::pair<std::string, std::string>>;

inline std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Touch(const fs::path& path) { std::ofstream(path) << "*\n"; }

// The catalogue line of a message, as the session writes it.
inline std::string Message(const char* className, int number,
                           const std::vector<std::string>& params = {}) {
  static int catalogue = MsgOpenCatalogue(NORVA_SOURCE_DIR "/adm/NorvaTraducteur.MES");
  int set = SesMessageClassNumber(className);
  return params.empty() ? MsgGetText(catalogue, set, number, " ")
                        : MsgFormatText(catalogue, set, number, " ", {}, {}, {}, params);
}

inline const std::vector<std::string>& Banner() {
  static const std::vector<std::string> lines = {
      std::string(61, '-'),  "          nvt_edigeo",    "          Traducteur EDIGeO <-> FED.",
      "          Norva/NT.", "          Version 1.5.1", std::string(61, '-')};
  return lines;
}

inline std::vector<std::string> FailedStartConsole() {
  std::vector<std::string> lines = Banner();
  lines.push_back(">>>>> Initialisation de la session impossible !");
  lines.push_back(">>>>> Execution du traducteur annulee !");
  return lines;
}

// A test name made of a case's words: "two arcs given one number" gives TwoArcsGivenOneNumber.
inline std::string CaseName(const std::string& words) {
  std::string name;
  bool start = true;
  for (const char c : words) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum) name += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    start = !alnum;
  }
  return name;
}

// The cases Table() gives, made once a process: every test of a program registers its rows by
// name when the program starts, also in a process that runs one other test.
template <auto Table>
const auto& TableOnce() {
  static const auto table = Table();
  return table;
}

// A row of a table of cases (Table() gives the cases, each with its words in `name`), printed
// by its case's words so that each row is a ctest test of a name that stays the same.
template <auto Table>
struct Row {
  std::size_t index;
  friend void PrintTo(const Row& row, std::ostream* out) {
    *out << CaseName(TableOnce<Table>()[row.index].name);
  }
};

template <auto Table>
std::vector<Row<Table>> Rows() {
  std::vector<Row<Table>> rows;
  for (std::size_t i = 0; i < TableOnce<Table>().size(); ++i) rows.push_back({i});
  return rows;
}

// A scratch directory per test; the console output of a run goes to console.out beside it.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("nvt_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(root_);
    dir_ = root_ / "work";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The console goes to console.out, or to the descriptor given.
  pid_t Start(const char* exe, const std::vector<std::string>& args, const Env& env = {},
              rlim_t fileSizeLimit = RLIM_INFINITY, int console = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir_.c_str()) != 0) _exit(120);
    int out = open((root_ / "console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((root_ / "console.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (console >= 0) out = console;
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (fileSizeLimit != RLIM_INFINITY) {
      rlimit limit{fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe, argv.data());
    _exit(123);
  }

  // The exit status, or 1000 + the signal that killed the process.
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  int Run(const char* exe, const std::vector<std::string>& args, const Env& env = {}) {
    return Wait(Start(exe, args, env));
  }

  // Waits up to 20 seconds for a file to appear.
  bool AwaitFile(const std::string& name) {
    for (int i = 0; i < 2000; ++i) {
      if (fs::exists(dir_ / name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::vector<std::string> Log(const std::string& name) { return Lines(dir_ / name); }

  // The result line of exchange E's logs and its error lines between the error log's 11-line
  // head and 6-line tail. Call through ASSERT_NO_FATAL_FAILURE.
  void ExpectLogs(const std::string& exchange, int result,
                  const std::vector<std::string>& errorLines) {
    const std::vector<std::string> errors = Log(exchange + "_echange.err");
    const std::vector<std::string> results = Log(exchange + "_echange.res");
    ASSERT_GE(errors.size(), 11u + 6u);
    ASSERT_GE(results.size(), 6u);
    EXPECT_EQ(results[results.size() - 6], Message("RE", result));
    EXPECT_EQ(std::vector<std::string>(errors.begin() + 11, errors.end() - 6), errorLines);
  }
  std::vector<std::string> Console() { return Lines(root_ / "console.out"); }

  std::vector<std::string> TempBaseFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".nv_", 0) == 0) names.push_back(e.path().filename());
    return names;
  }

  fs::path root_;
  fs::path dir_;
};

}  // namespace nvt
