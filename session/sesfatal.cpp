// Fatal conditions and temporary files. The asynchronous handler does only async-signal-safe
// work: write(2) of constant texts, unlink(2) of names registered in advance, _exit(2).
#include "session/sesfatal.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "session/ses.h"
#include "session/seslock.h"

namespace {

struct TempFile {
  TempFile* next;
  std::string path;
};

constexpr int kCaught[] = {SIGINT, SIGABRT, SIGBUS, SIGSEGV, SIGSYS, SIGTERM, SIGXCPU, SIGXFSZ};

struct FatalState {
  std::atomic<int> errorLog{-1};
  std::atomic<int> resultLog{-1};
  std::atomic<TempFile*> temps{nullptr};
  std::atomic<TempFile*> outputs{nullptr};
  volatile std::sig_atomic_t inHandler = 0;
  std::vector<void (*)()> releases;
  alignas(16) char altStack[1 << 16];
} g;

void WriteAll(int fd, const char* text) {
  if (fd < 0) return;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

sigset_t CaughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kCaught) sigaddset(&set, s);
  return set;
}

extern "C" void OnSignal(int signal) { SesOnSignal(signal); }

}  // namespace

const char* SesFatalText(int kindOrSignal, bool privateCondition) {
  if (privateCondition) {
    if (kindOrSignal == kSesDiskError)
      return ">>>>> ERREUR FATALE ! Une operation sur disque n'a pu avoir lieu !\n"
             ">>>>> Interruption par application !\n";
    return ">>>>> ERREUR FATALE ! Il n'a plus de memoire disponible !\n"
           ">>>>> Interruption par application !\n";
  }
  switch (kindOrSignal) {
    case SIGINT: return ">>>>> SIGNAL SIGINT !\n>>>>> Interruption par utilisateur !\n";
    case SIGTERM: return ">>>>> SIGNAL SIGTERM !\n>>>>> Interruption par utilisateur !\n";
    case SIGABRT: return ">>>>> SIGNAL SIGABRT !\n";
    case SIGBUS: return ">>>>> SIGNAL SIGBUS !\n";
    case SIGSEGV: return ">>>>> SIGNAL SIGSEGV !\n";
    case SIGSYS: return ">>>>> SIGNAL SIGSYS !\n";
    case SIGXCPU: return ">>>>> SIGNAL SIGXCPU !\n";
    case SIGXFSZ: return ">>>>> SIGNAL SIGXFSZ !\n";
    default: return ">>>>> SIGNAL ??? !\n";
  }
}

void SesWatchLogs(int errorLog, int resultLog) {
  g.errorLog.store(errorLog);
  g.resultLog.store(resultLog);
}

void SesInstallSignals() {
  stack_t stack{};
  stack.ss_sp = g.altStack;
  stack.ss_size = sizeof g.altStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_ONSTACK;
  sigfillset(&action.sa_mask);
  for (int s : kCaught) sigaction(s, &action, nullptr);
  // A console that went away is then seen as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
}

void SesOnSignal(int signal) {
  if (g.inHandler) _exit(255);
  g.inHandler = 1;
  const char* text = SesFatalText(signal, false);
  WriteAll(STDOUT_FILENO, text);
  WriteAll(g.errorLog.load(), text);
  WriteAll(g.resultLog.load(), text);
  WriteAll(STDERR_FILENO, text);
  for (TempFile* t = g.temps.load(); t != nullptr; t = t->next) unlink(t->path.c_str());
  for (TempFile* t = g.outputs.load(); t != nullptr; t = t->next) unlink(t->path.c_str());
  SesDropFileList();
  _exit(255);
}

void SesAddTempFile(const std::string& path) {
  auto* node = new TempFile{g.temps.load(), path};
  g.temps.store(node);
  // A file its maker has yet to create is listed by the maker once it is there.
  SesListFile(path, false);
}

namespace {

// Takes a list out of the handler's reach, then removes its files or only forgets them.
void Release(std::atomic<TempFile*>& head, bool remove) {
  sigset_t caught = CaughtSet(), old;
  sigprocmask(SIG_BLOCK, &caught, &old);
  TempFile* list = head.exchange(nullptr);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  while (list != nullptr) {
    if (remove) unlink(list->path.c_str());
    TempFile* next = list->next;
    delete list;
    list = next;
  }
}

}  // namespace

int SesDeleteTempFiles() {
  Release(g.temps, true);
  Release(g.outputs, true);
  return 0;
}

void SesAddOutputFile(const std::string& path) {
  // Made here when its writer has yet to make it, so that the list holds the file as this run
  // made it before anything is written to it; its writer opens it again and truncates it.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
  auto* node = new TempFile{g.outputs.load(), path};
  g.outputs.store(node);
  SesListFile(path, true);
}

void SesKeepOutputFiles() {
  Release(g.outputs, false);
  SesListOutputsKept();
}

void SesAddTableRelease(void (*release)()) { g.releases.push_back(release); }

void SesFreeTables() {
  for (auto release : g.releases) release();
  g.releases.clear();
}
