// The cache server's settings: one process-wide record of five texts (service, base, user,
// password, language), the session times and bounds with their start-up defaults, filled from the
// command line one parameter at a time. No password is built in. The base, user and password
// are kept as given and read by nothing; the language names the resource file. Written on the
// main thread before the server starts, then only read.
#pragma once

#include <string>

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
