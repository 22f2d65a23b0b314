// Test helper: runs a piece of the EDIGeO to FED direction inside a real "EA" session (logs,
// catalogue, temporary work base) in a child process and a scratch directory. The body writes
// what it observes as lines to a stream; the parent gets those lines back together with the
// error-log lines and console lines written while the body ran, and the files left behind.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/session.h"

namespace splittest {

namespace fs = std::filesystem;

struct SessionRun {
  bool ran = false;                  // the child started its session and finished the body
  std::vector<std::string> seen;     // the body's observations
  std::vector<std::string> errors;   // error-log lines written by the body
  std::vector<std::string> results;  // result-log lines written by the body
  std::vector<std::string> console;  // standard output lines written by the body
  std::set<std::string> leftFiles;   // files in the scratch directory after the session's end
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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

// A catalogue line, as the session writes it.
inline std::string Message(const char* className, int number,
                           const std::vector<std::string>& params = {}) {
  static int catalogue = MsgOpenCatalogue(NORVA_SOURCE_DIR "/adm/NorvaTraducteur.MES");
  int set = SesMessageClassNumber(className);
  return params.empty() ? MsgGetText(catalogue, set, number, " ")
                        : MsgFormatText(catalogue, set, number, " ", {}, {}, {}, params);
}

// Runs body(seen) in an "EA" session on the exchange code given, lot "LOT001"; the session then
// ends normally, removing its temporary files. The body may create files in the working
// directory; it finds an empty THF file there.
inline SessionRun RunInSession(const std::function<void(std::ostream&)>& body,
                               const std::string& code = "XX") {
  char dirTemplate[] = "/tmp/ea_session_XXXXXX";
  const fs::path dir = mkdtemp(dirTemplate);
  const std::string errorLog = code + "_echange.err", resultLog = code + "_echange.res";
  std::ofstream(dir / "t.par") << "";
  std::ofstream(dir / ("EDIGEO" + code + ".THF")) << "";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(100);
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (console < 0 || dup2(console, STDOUT_FILENO) < 0) _exit(101);
    std::string args[11] = {"nvt_edigeo", "-s", "EA",     "-p", "t",  "-e",
                            code,         "-l", "LOT001", "-a", "FED"};
    char* argv[12];
    for (int i = 0; i < 11; ++i) argv[i] = args[i].data();
    argv[11] = nullptr;
    if (SesStart(11, argv, "test") != 0) _exit(102);
    long marks[3] = {FileSize(errorLog.c_str()), FileSize(resultLog.c_str()),
                     FileSize("console.txt")};
    std::ostringstream seen;
    body(seen);
    long ends[3] = {FileSize(errorLog.c_str()), FileSize(resultLog.c_str()),
                    FileSize("console.txt")};
    std::ofstream("seen.txt") << seen.str();
    std::ofstream out("marks.txt");
    for (int i = 0; i < 3; ++i) out << marks[i] << ' ' << ends[i] << ' ';
    out.close();
    SesEnd(0);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  SessionRun run;
  std::ifstream marks(dir / "marks.txt");
  long m[6] = {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      (marks >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> m[5])) {
    run.ran = true;
    run.seen = Lines(ReadFile(dir / "seen.txt"));
    run.errors = Lines(ReadFile(dir / errorLog).substr(m[0], m[1] - m[0]));
    run.results = Lines(ReadFile(dir / resultLog).substr(m[2], m[3] - m[2]));
    run.console = Lines(ReadFile(dir / "console.txt").substr(m[4], m[5] - m[4]));
  }
  for (const auto& entry : fs::directory_iterator(dir))
    run.leftFiles.insert(entry.path().filename().string());
  fs::remove_all(dir);
  return run;
}

}  // namespace splittest
