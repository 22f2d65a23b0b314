// The cache server's core as its program sees it: the application core that logs, listens and
// stops, the run without a window, the settings and the command line, the language strings, the
// services database to read and the stop signals. Uses no window system.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCServer;

// The cache server's settings: one process-wide record of five texts (service, base, user,
// password, language), the session times and bounds with their start-up defaults, filled from the
// command line one parameter at a time. No password is built in. The base, user and password
// are kept as given and read by nothing; the language names the resource file. Written on the
// main thread before the server starts, then only read.
class QCParams {
 public:
  static std::string GetService();
  static std::string GetLanguage();
  static std::string GetBase();
  static std::string GetUser();
  static std::string GetPassword();
  // Seconds a connection has to complete its login before it is closed (/t, default 30).
  static int GetLoginTimeout();
  // Seconds a logged-in session may stay silent before it is closed (/i, default 0 = never).
  static int GetIdleTimeout();
  // Seconds the upstream has to accept a connection, answer a login or answer a request (/w,
  // default 30, at least 1).
  static int GetUpstreamWait();
  // Logins with the same texts that may be relayed at once while they wait on their upstream
  // (/r, default 8, at least 1): a further one waits for one of them to finish.
  static int GetRelayDepth();
  // Sessions served at once (/n, default 1024, at least 1); the descriptor limit may lower it.
  static int GetSessionCap();

  // Stores a value for a switch letter ("s", "b", "u", "p", "l"; the language upper-cased; "t",
  // "i", "w", "r" and "n" whole numbers, "i" at least 0 and the others at least 1); any other
  // letter is dropped. False when a number is refused (the setting keeps its value).
  static bool Set(char letter, const std::string& value);
  // Back to the defaults: "tavocache", "test7", "system", no password, "FR", 30 s, never, 30 s,
  // 8, 1024.
  static void Reset();
};

// The resource file of a language ("EN": English, anything else French) and the text shown when
// it cannot be loaded.
struct QCLanguageFile {
  std::string name;
  std::string failure;
};
QCLanguageFile QCLanguageFileFor(const std::string& language);

// The command-line reader: parameters arrive one at a time without their switch character; a
// letter waits for its value.
class QCCommandLineInfo {
 public:
  void ParseParam(const char* parameter);
  // Every argument after the program name, each without a leading "/" or "-".
  void ParseCommandLine(int argc, const char* const* argv);
  // True when a number letter was given a value that is not a whole number, or none at the end: the
  // program refuses such a command line (the other letters keep their lenient reading).
  bool Refused() const { return refused_; }

 private:
  char pending_ = 0;
  bool refused_ = false;
};

// The language strings: one file per language ("tv_cacheFR.res", "tv_cacheEN.res"), lines
// "number<TAB>text", French in ISO 8859-1. One file is loaded at start, on the GUI thread, before
// any other thread runs; afterwards the strings are only read. A string that the file lacks
// reads as the empty text.
inline constexpr int kQCResSocketStartup = 103;  // the socket layer cannot start
inline constexpr int kQCResTrayTip = 104;
inline constexpr int kQCResStopQuestion = 57345;

// Replaces the loaded strings by those of the file; false (nothing loaded) when it cannot be read
// or holds a line that is not "number<TAB>text".
bool QCResLoad(const std::string& path);
std::string QCResString(int number);

// The application core, without any window: the two log streams (the window log through a line
// callback, the private file log) and the message catalogue, the listening server on the
// settings' service with one session per connection, and the orderly stop. The program shows
// what it is told (in its window, or on standard error) and asks this core to start and stop.
class QCCacheCore {
 public:
  // sink receives the window log's text.
  using Sink = std::function<void(const std::string& batch)>;
  explicit QCCacheCore(Sink sink);
  ~QCCacheCore();
  QCCacheCore(const QCCacheCore&) = delete;
  QCCacheCore& operator=(const QCCacheCore&) = delete;

  // Opens the file log (a failure is logged, and the server runs without it) and the catalogue
  // ("TavoCache.mes" in the administration directory), creates the server on the settings' service
  // and waits until its thread runs: 1 when it runs and its socket is bound, else 0 (the reason is
  // logged).
  int StartServer();
  // "TAVO-Norva Cache (service : <service>)".
  std::string Title() const;
  // Logging to the window off, the server and every session stopped and deleted, a last line
  // saying so (26036), the logs and the catalogue closed. Nothing when no server runs.
  void Stop();

  // Reopens the file log by its name (SIGHUP): a failure is logged.
  void ReopenFileLog();

  // The running server, none before StartServer and after Stop.
  QCServer* Server();
  // The file log's path once the server was started ("" when it has no private directory).
  const std::string& FileLogPath() const;

 private:
  // The logs and the server, which only the core sees.
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// tv_cache where no window can be shown (no display, or Qt's offscreen or minimal platform):
// the same core, every line that the window log would show written to standard error with its
// date and time, a start-up error told there and ended with status 1, and SIGTERM or SIGINT
// stopping the server as the Stop button does (status 0). Needs no window system at all.
// True when a window can be shown: Qt's platform (QT_QPA_PLATFORM) is neither "offscreen" nor
// "minimal", and for the desktop platforms (X11, Wayland or the default) a display answers.
bool QCWindowAvailable();

// The whole windowless program over the command line without the program's name: 0 after a
// stop signal, 1 when it could not start.
int QCRunWithoutWindow(const std::vector<std::string>& args);

// The services database ("/etc/services" unless a setting names another file).
// The services database to read; set before any thread looks a name up.
void QCServicesSetFile(const std::string& path);

// The orderly stop on SIGTERM and SIGINT, and the file log reopened on SIGHUP: the handlers only
// write one byte to a pipe; the program watches the pipe's read end (a blocking wait, or a window
// system's socket notifier) and acts there, on its own thread (a stop as its Stop button does).
// SIGUSR1 is ignored: neither it nor SIGHUP ends the server. Installed once per process.
// What the pipe said (bits of QCStopSignalsDrain's result).
inline constexpr int kQCSignalStop = 1;
inline constexpr int kQCSignalHangUp = 2;

// Installs the handlers (again is harmless): the read end of the pipe, or -1 with errno set.
int QCStopSignalsInstall();
// Empties the pipe of the bytes already written: which signals they told.
int QCStopSignalsDrain();
