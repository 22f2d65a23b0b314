// The working directory's lock and the on-disk list of a run's files. The lock is flock(2) on
// the directory itself, so that it leaves no file behind. The list holds one line a file, "T name"
// for a temporary, "O name" for an output, and "K" once the outputs before it are whole; it is
// written with write(2), one whole line a call, before the run can be killed with the file made.
#include "session/seslock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

namespace {

constexpr const char* kListName = ".nvt_edigeo.run";
// A list longer than any run writes is not ours to trust past this.
constexpr std::size_t kMaxListLines = 100000;

struct LockState {
  int directory = -1;
  int list = -1;
  volatile std::sig_atomic_t listed = 0;
} g;

void Append(const std::string& line) {
  if (g.list < 0) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(g.list, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A name the list may hold: a file of the working directory, never the list or the directory.
bool Removable(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         name != kListName;
}

}  // namespace

int SesLockDirectory() {
  g.directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g.directory < 0) return -1;
  while (flock(g.directory, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(g.directory);
    g.directory = -1;
    errno = error;
    return error == EWOULDBLOCK ? 1 : -1;
  }
  return 0;
}

void SesUnlockDirectory() {
  if (g.directory < 0) return;
  close(g.directory);
  g.directory = -1;
}

std::vector<std::string> SesRemoveDeadRunFiles() {
  std::vector<std::string> removed;
  std::ifstream list(kListName);
  if (!list) return removed;
  // Outputs are removed only when no "K" line follows them: those were never whole.
  std::vector<std::string> temps, outputs;
  std::string line;
  for (std::size_t n = 0; n < kMaxListLines && std::getline(list, line); ++n) {
    if (line == "K") {
      outputs.clear();
    } else if (line.size() > 2 && line[1] == ' ' && Removable(line.substr(2))) {
      (line[0] == 'O' ? outputs : temps).push_back(line.substr(2));
    }
  }
  list.close();
  for (const auto* names : {&temps, &outputs})
    for (const std::string& name : *names)
      if (unlink(name.c_str()) == 0) removed.push_back(name);
  unlink(kListName);
  return removed;
}

bool SesStartFileList() {
  g.list = open(kListName, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
  if (g.list < 0) return false;
  g.listed = 1;
  return true;
}

const char* SesFileListName() { return kListName; }

void SesListFile(const std::string& path, bool output) { Append((output ? "O " : "T ") + path); }

void SesListOutputsKept() { Append("K"); }

void SesEndFileList() {
  if (g.list < 0) return;
  close(g.list);
  g.list = -1;
  g.listed = 0;
  unlink(kListName);
}

void SesDropFileList() {
  if (g.listed) unlink(kListName);
}
