// The run's session: logs, catalogue messages, start and end, reports.
// Logs are written with write(2), one whole line per call, so that a line is either on disk or
// reported as lost at once, and so that the fatal-signal handler can append to them safely.
#include "session/ses.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "objbase/db.h"
#include "platform/platform.h"
#include "session/sesfatal.h"
#include "session/seslock.h"
#include "session/sesmsgs.h"

namespace {

constexpr const char* kCatalogueName = "NorvaTraducteur.MES";
constexpr const char* kInitLog = "init_echange.err";
constexpr int kMaxParams = 10;
constexpr int kTempBaseWords = 10;
// What the temporary base may keep of its files in memory: the run's peak must not grow with
// the lot, and the kernel's own file cache serves what falls outside. The base fills what it is
// given (name texts take what the name index leaves, and the pages of texts it let go stay in
// the process's heap), so this much keeps a run on a 100,000-parcel topology under 100 MB.
constexpr int kTempBaseHeldMiB = 44;
// The base's six files and the mark that its create leaves until it is done, which a run killed
// inside the create leaves behind with them.
constexpr const char* kTempBaseExtensions[] = {".DAT",     ".DIR", ".NOM", ".NOM.DEB",
                                               ".NOM.ZON", ".REL", ".NEW"};

struct SesState {
  int errorLog = -1;
  int resultLog = -1;
  // The library's messages go to standard error, pointed at the library log for the run; the
  // process's own standard error is kept aside and given back at the end, so that whatever is
  // written after the run (by a later session of the process, or at exit) still has somewhere
  // to go.
  int libraryLog = -1;
  int savedStderr = -1;
  int catalogue = -1;
  std::time_t start = 0;
  std::time_t end = 0;
  std::string tempBase;
  bool baseOpen = false;
  bool ending = false;
  std::vector<std::string> deadRunFiles;  // removed at the start, noted once a log is open
} g;

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The console takes the user's charset; the logs keep the catalogue's.
void Console(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  if (!UserWrite(STDOUT_FILENO, text)) SesRaise(kSesDiskError);
}

void FailedStart() {
  SesEndFileList();
  SesUnlockDirectory();
  Console(">>>>> Initialisation de la session impossible !");
  Console(">>>>> Execution du traducteur annulee !");
}

std::string WorkingDirectory() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

// Before any log: a second run in the directory would overwrite the first one's logs and
// temporaries. Once the lock is held, no other run is at work here, so the files a dead run
// listed are removed.
bool ClaimDirectory() {
  const int locked = SesLockDirectory();
  if (locked == 1) {
    SesConsoleMessage("IN", 7, {WorkingDirectory()});
    return false;
  }
  if (locked != 0) {
    SesConsoleMessage("IN", 8, {WorkingDirectory(), std::strerror(errno)});
    return false;
  }
  g.deadRunFiles = SesRemoveDeadRunFiles();
  return true;
}

void NoteDeadRunFiles() {
  for (const std::string& name : g.deadRunFiles) SesLogError("NT", 40, {name});
  g.deadRunFiles.clear();
}

// The reason for a refused command line goes only into the log, as it always has; a terminal is
// told where to look (a lost error stream changes nothing of the run's answer).
void TellWhereRefused(const char* program) {
  std::string name = program != nullptr && program[0] != '\0' ? program : "nvt_edigeo";
  name.erase(0, name.rfind('/') + 1);
  char cwd[4096];
  const std::string where =
      getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + kInitLog : kInitLog;
  WriteAll(STDERR_FILENO, name + ": command line refused: the reason is written in " + where +
                              " (" + name + " --help gives the usage)\n");
}

int CreateLog(const std::string& name) {
  return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// Closes a log; a close that fails lost what the log held.
void CloseLog(int& fd, bool checked) {
  if (fd < 0) return;
  int closing = fd;
  fd = -1;
  SesWatchLogs(g.errorLog, g.resultLog);
  if (close(closing) != 0 && checked) SesRaise(kSesDiskError);
}

// Standard error becomes the library log; the stream stays the process's own. On a failure,
// errno says why.
bool OpenLibraryLog(const std::string& name) {
  int fd = CreateLog(name);
  if (fd < 0) return false;
  std::fflush(stderr);
  g.savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (dup2(fd, STDERR_FILENO) < 0) {
    const int error = errno;
    if (g.savedStderr >= 0) close(g.savedStderr);
    g.savedStderr = -1;
    close(fd);
    errno = error;
    return false;
  }
  g.libraryLog = fd;
  return true;
}

// Gives standard error back; the last close of the log says whether all it held was written.
bool CloseLibraryLog() {
  if (g.libraryLog < 0) return true;
  bool failed = std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
  if (g.savedStderr >= 0) {
    dup2(g.savedStderr, STDERR_FILENO);
    close(g.savedStderr);
    g.savedStderr = -1;
  } else {
    close(STDERR_FILENO);
  }
  std::clearerr(stderr);
  if (close(g.libraryLog) != 0) failed = true;
  g.libraryLog = -1;
  return !failed;
}

void CloseCatalogue() {
  if (g.catalogue < 0) return;
  MsgCloseCatalogue(g.catalogue);
  g.catalogue = -1;
}

std::string MessageText(std::string_view className, int number,
                        const std::vector<std::string>& params) {
  int set = SesMessageClassNumber(className);
  if (params.empty()) return MsgGetText(g.catalogue, set, number, " ");
  std::vector<std::string> texts(params.begin(),
                                 params.begin() + std::min<std::size_t>(params.size(), kMaxParams));
  return MsgFormatText(g.catalogue, set, number, " ", {}, {}, {}, texts);
}

int WriteMessage(int fd, std::string_view className, int number,
                 const std::vector<std::string>& params) {
  if (fd < 0) return 0;
  std::string line = MessageText(className, number, params);
  if (line.empty()) SesRaise(kSesDiskError);
  line.push_back('\n');
  if (!WriteAll(fd, line)) SesRaise(kSesDiskError);
  return static_cast<int>(line.size());
}

void BothLogs(int number, const std::vector<std::string>& params = {}) {
  SesLogResult("TX", number, params);
  SesLogError("TX", number, params);
}

// Reserves a unique ".nv_" name in the working directory; the reservation file itself and the
// base's files are registered as the run's temporary files.
// False with the base's name and the reason, for the start's refusal.
bool CreateTempBase(std::string* failed, std::string* reason) {
  char name[] = ".nv_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) {
    *failed = name;
    *reason = std::strerror(errno);
    return false;
  }
  close(fd);
  g.tempBase = name;
  SesAddTempFile(g.tempBase);
  for (const char* extension : kTempBaseExtensions) SesAddTempFile(g.tempBase + extension);
  DbInit();
  int words = kTempBaseWords;
  int base = 0;
  if (const DbStatus status =
          DbCreateBoundedWorkBase(g.tempBase.c_str(), &words, &base, kTempBaseHeldMiB);
      status != 0) {
    *failed = g.tempBase;
    // The file and the system's reason where the system refused, else the base's own status.
    *reason =
        *DbLastError() != '\0' ? DbLastError() : "erreur " + std::to_string(status) + " de la base";
    return false;
  }
  g.baseOpen = true;
  return true;
}

}  // namespace

void SesBanner(const char* program, const char* title, const char* version) {
  // The banner comes before the handlers: a console that is already gone must still be seen as
  // a failed write rather than end the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string rule(61, '-');
  const std::string indent(10, ' ');
  Console(rule);
  for (const char* line : {program, title, "Norva/NT.", version}) Console(indent + line);
  Console(rule);
}

int SesCheckFile(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 1;
  std::fclose(f);
  return 0;
}

int SesCatalogue() { return g.catalogue; }
const std::string& SesTempBaseName() { return g.tempBase; }

int SesMessageClassNumber(std::string_view className) {
  for (const MessageClass& c : kMessageClasses)
    if (className == c.name) return c.number;
  return -1;
}

int SesLogError(std::string_view className, int number, const std::vector<std::string>& params) {
  return WriteMessage(g.errorLog, className, number, params);
}

int SesLogResult(std::string_view className, int number, const std::vector<std::string>& params) {
  return WriteMessage(g.resultLog, className, number, params);
}

int SesConsoleMessage(std::string_view className, int number,
                      const std::vector<std::string>& params) {
  Console(MessageText(className, number, params));
  return 0;
}

void SesReportError(SesErrorCode code, const std::vector<SesText>& texts) {
  if (code == kSesReported) return;
  if (!SesKnownErrorCode(code)) {
    SesLogError("ER", 999);
    return;
  }
  std::vector<std::string> params;
  for (std::size_t i = 0; i < texts.size() && i < kMaxParams; ++i)
    params.emplace_back(texts[i].text != nullptr ? texts[i].text : "???");
  SesLogError("ER", -code, params);
}

void SesSetLocale() {
  std::setlocale(LC_TIME, "fr");
  std::setlocale(LC_CTYPE, "iso_8859_1");
}

std::string SesDateText(long long calendarTime) {
  SesSetLocale();
  const char* name = std::setlocale(LC_TIME, nullptr);
  const char* format = name != nullptr && std::strcmp(name, "fr") == 0
                           ? "%A %d %B %Y \xE0 %Hh %Mmn %Ss"
                           : "%d-%m-%Y \xE0 %Hh %Mmn %Ss";
  std::time_t t = static_cast<std::time_t>(calendarTime);
  std::tm local{};
  localtime_r(&t, &local);
  char text[81];
  std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

std::string SesElapsedText(long long seconds) {
  if (seconds <= 0) return "???";
  char text[64];
  std::snprintf(text, sizeof text, "%lldh %2.2lldmn %2.2llds", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

void SesStartReport(const char* version) {
  const SessionArgs& a = SesArgs();
  BothLogs(1);
  BothLogs(20, {version});
  BothLogs(a.direction == "AE" ? 2 : 3);
  BothLogs(4, {a.parameterFile});
  BothLogs(5, {a.exchangeDir});
  BothLogs(6, {a.exchangeCode});
  BothLogs(7, {a.lot});
  BothLogs(8, {a.fedBase});
  BothLogs(1);
  BothLogs(9, {SesDateText(g.start)});
  BothLogs(1);
}

void SesEndReport() {
  BothLogs(1);
  BothLogs(10, {SesDateText(g.end)});
  BothLogs(1);
  BothLogs(11, {SesElapsedText(static_cast<long long>(g.end - g.start))});
  BothLogs(1);
}

namespace {

// A start refused once every log is open: each is closed, the library's last.
int RefuseStartWithEveryLog() {
  CloseCatalogue();
  CloseLog(g.resultLog, true);
  CloseLog(g.errorLog, true);
  if (!CloseLibraryLog()) SesRaise(kSesDiskError);
  FailedStart();
  return -1;
}

}  // namespace

int SesStart(int argc, char** argv, const char* version) {
  SesInstallSignals();
  g.start = std::time(nullptr);
  g.ending = false;

  // Without TAVO_ADM the translator has always read its catalogue from the working directory.
  const std::string path = AdmFile(kCatalogueName, AdmFallback::kWorkingDirectory);
  g.catalogue = MsgOpenCatalogue(path.c_str());
  if (g.catalogue < 0) {
    Console(">>>>> Impossible d'ouvrir le fichier de messages <NorvaTraducteur.MES> !");
    Console(">>>>> " + AdmPlacesLooked(kCatalogueName, AdmFallback::kWorkingDirectory));
    FailedStart();
    return -1;
  }

  if (!ClaimDirectory()) {
    CloseCatalogue();
    FailedStart();
    return -1;
  }

  g.errorLog = CreateLog(kInitLog);
  if (g.errorLog < 0) {
    // No log to hold the reason: it goes to standard error, with the system's.
    const std::string reason = std::strerror(errno);
    UserWrite(STDERR_FILENO, MessageText("IN", 1, {kInitLog}) + " (" + reason + ")\n");
    CloseCatalogue();
    FailedStart();
    return -1;
  }
  SesWatchLogs(g.errorLog, g.resultLog);

  if (SesParseCommandLine(argc, argv) != 0) {
    NoteDeadRunFiles();
    SesLogError("AR", 13);
    CloseCatalogue();
    CloseLog(g.errorLog, true);
    FailedStart();
    TellWhereRefused(argc > 0 ? argv[0] : nullptr);
    return -1;
  }
  const SessionArgs& a = SesArgs();

  const std::string errorName = a.exchangeCode + "_echange.err";
  int errorLog = CreateLog(errorName);
  if (errorLog < 0) {
    SesLogError("IN", 12, {errorName, std::strerror(errno)});
    CloseCatalogue();
    CloseLog(g.errorLog, true);
    FailedStart();
    return -1;
  }
  CloseLog(g.errorLog, true);
  g.errorLog = errorLog;
  SesWatchLogs(g.errorLog, g.resultLog);
  NoteDeadRunFiles();

  const std::string resultName = a.exchangeCode + "_echange.res";
  g.resultLog = CreateLog(resultName);
  if (g.resultLog < 0) {
    SesLogError("IN", 11, {resultName, std::strerror(errno)});
    CloseCatalogue();
    CloseLog(g.errorLog, true);
    FailedStart();
    return -1;
  }
  SesWatchLogs(g.errorLog, g.resultLog);

  const std::string libraryName = a.exchangeCode + "_echange.err.mtfl";
  if (!OpenLibraryLog(libraryName)) {
    SesLogError("IN", 10, {libraryName, std::strerror(errno)});
    CloseCatalogue();
    CloseLog(g.resultLog, true);
    CloseLog(g.errorLog, true);
    FailedStart();
    return -1;
  }

  if (!SesStartFileList()) {
    SesLogError("IN", 9, {SesFileListName(), std::strerror(errno)});
    return RefuseStartWithEveryLog();
  }

  std::string failedBase, reason;
  if (a.direction == "EA" && !CreateTempBase(&failedBase, &reason)) {
    SesLogError("IN", 13, {failedBase, reason});
    SesDeleteTempFiles();
    g.tempBase.clear();
    return RefuseStartWithEveryLog();
  }

  SesStartReport(version);
  SesSetLocale();
  return 0;
}

int SesEnd(int flag) {
  // The disk-error condition may arrive while the end runs; it ends the run itself with flag -1,
  // and each step below is done at most once.
  bool checked = flag == 0 && !g.ending;
  g.ending = true;
  if (g.baseOpen) {
    g.baseOpen = false;
    DbCloseBase();
  }
  SesDeleteTempFiles();
  SesEndFileList();
  g.end = std::time(nullptr);
  if (checked) SesEndReport();
  CloseLog(g.resultLog, checked);
  CloseLog(g.errorLog, checked);
  bool libraryClosed = CloseLibraryLog();
  if (!libraryClosed && checked) SesRaise(kSesDiskError);
  CloseCatalogue();
  SesFreeTables();
  SesUnlockDirectory();
  return libraryClosed ? 0 : -1;
}

void SesRaise(int kind) {
  if (kind != kSesDiskError && kind != kSesMemoryExhausted) {
    std::raise(SIGINT);
    return;
  }
  static bool raised = false;
  if (raised) return;
  raised = true;
  const char* text = SesFatalText(kind, true);
  WriteAll(STDOUT_FILENO, text);
  if (kind != kSesDiskError) {
    if (g.errorLog >= 0) WriteAll(g.errorLog, text);
    if (g.resultLog >= 0) WriteAll(g.resultLog, text);
    WriteAll(STDERR_FILENO, text);
  }
  SesEnd(-1);
  std::exit(255);
}
