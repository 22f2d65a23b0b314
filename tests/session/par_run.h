// Runs the parameter-file reader on a text the way nvt_edigeo does (session started on a command
// line, then ParLoad) in a child process and a scratch directory, and gives back its result and
// the lines it added to the error and result logs. Expected lines are formatted through the
// shipped catalogue, so a test states messages as class, number and parameters.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/par.h"
#include "session/ses.h"

namespace partest {

struct Message {
  std::string cls;
  int number;
  std::vector<std::string> params;
};

struct Run {
  int result = 0;
  int status = 0;  // of the child process
  std::vector<std::string> errors;
  std::vector<std::string> results;
};

inline std::string AdmDir() { return std::string(NORVA_SOURCE_DIR) + "/adm"; }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline long FileSize(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The lines of the text through the catalogue.
inline std::vector<std::string> Format(const std::vector<Message>& messages) {
  static int catalogue = -1;
  if (catalogue < 0) catalogue = MsgOpenCatalogue((AdmDir() + "/NorvaTraducteur.MES").c_str());
  std::vector<std::string> lines;
  for (const Message& m : messages) {
    int set = SesMessageClassNumber(m.cls);
    lines.push_back(m.params.empty()
                        ? MsgGetText(catalogue, set, m.number, " ")
                        : MsgFormatText(catalogue, set, m.number, " ", {}, {}, {}, m.params));
  }
  return lines;
}

// The argument vector of a run in the direction given; its texts live until the next call.
inline char** Arguments(const char* direction) {
  static std::string args[11];
  static char* ptrs[12];
  const char* values[] = {"nvt_edigeo", "-s", direction, "-p", "t",  "-e",
                          "XX",         "-l", "LOT001",  "-a", "FED"};
  for (int i = 0; i < 11; ++i) ptrs[i] = (args[i] = values[i]).data();
  ptrs[11] = nullptr;
  return ptrs;
}

// Sets the direction of this process's run, as a command line of that direction does.
inline bool SetDirection(const char* direction) {
  namespace fs = std::filesystem;
  char dirTemplate[] = "/tmp/par_dir_XXXXXX";
  fs::path dir = mkdtemp(dirTemplate);
  fs::path back = fs::current_path();
  WriteFile(dir / "t.par", "");
  WriteFile(dir / (std::string(direction) == "AE" ? "FED.ASC" : "EDIGEOXX.THF"), "");
  fs::current_path(dir);
  int r = SesParseCommandLine(11, Arguments(direction));
  fs::current_path(back);
  fs::remove_all(dir);
  return r == 0;
}

// Loads text in this process, with no log open: the model is then the test's to read.
inline int LoadHere(const std::string& text) {
  char name[] = "/tmp/par_here_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return -100;
  close(fd);
  WriteFile(name, text);
  int result = ParLoad(name);
  std::filesystem::remove(name);
  return result;
}

// Loads text as the parameter file of a run in the direction given ("AE" or "EA").
inline Run Load(const std::string& text, const char* direction) {
  namespace fs = std::filesystem;
  char dirTemplate[] = "/tmp/par_test_XXXXXX";
  fs::path dir = mkdtemp(dirTemplate);
  WriteFile(dir / "t.par", text);
  WriteFile(dir / "FED.ASC", "*****\n");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(100);
    setenv("TAVO_ADM", AdmDir().c_str(), 1);
    // The session starts as an AE run, which needs no work base; an EA run then takes over the
    // command line with the files that direction asks for.
    if (SesStart(11, Arguments("AE"), "test") != 0) _exit(101);
    if (std::string(direction) == "EA") {
      std::filesystem::remove("FED.ASC");
      WriteFile("EDIGEOXX.THF", "");
      if (SesParseCommandLine(11, Arguments("EA")) != 0) _exit(102);
    }
    long errStart = FileSize("XX_echange.err");
    long resStart = FileSize("XX_echange.res");
    int result = ParLoad("t.par");
    long errEnd = FileSize("XX_echange.err");
    long resEnd = FileSize("XX_echange.res");
    std::ofstream("marks") << result << ' ' << errStart << ' ' << errEnd << ' ' << resStart << ' '
                           << resEnd << '\n';
    SesEnd(0);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Run run;
  run.result = -100;
  run.status = status;
  std::ifstream marks(dir / "marks");
  long errStart = 0, errEnd = 0, resStart = 0, resEnd = 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      (marks >> run.result >> errStart >> errEnd >> resStart >> resEnd)) {
    run.errors = Lines(ReadFile(dir / "XX_echange.err").substr(errStart, errEnd - errStart));
    run.results = Lines(ReadFile(dir / "XX_echange.res").substr(resStart, resEnd - resStart));
  }
  fs::remove_all(dir);
  return run;
}

// The parameter file of a fixture.
inline std::string Fixture(const std::string& name) {
  return ReadFile(std::string(NORVA_TEST_DATA) + "/session/par/" + name);
}

// The text with its first line that contains "from" replaced by "to" (a whole line).
inline std::string ChangeLine(const std::string& text, const std::string& from,
                              const std::string& to) {
  std::vector<std::string> lines = Lines(text);
  std::string out;
  bool done = false;
  for (const std::string& line : lines) {
    if (!done && line.find(from) != std::string::npos) {
      done = true;
      if (!to.empty()) out += to + "\n";
      continue;
    }
    out += line + "\n";
  }
  return done ? out : std::string("line not found: ") + from;
}

}  // namespace partest
