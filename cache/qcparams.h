// The cache server's settings: one process-wide record of five texts (service, base, user,
// password, language) and two session times with their start-up defaults, filled from the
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

  // Stores a value for a switch letter ("s", "b", "u", "p", "l"; the language upper-cased; "t"
  // and "i" whole seconds, "t" at least 1, "i" at least 0); any other letter is dropped. False
  // when a value of "t" or "i" is refused (the setting keeps its value).
  static bool Set(char letter, const std::string& value);
  // Back to the defaults: "tavocache", "test7", "system", no password, "FR", 30 s, never.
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
  // True when "t" or "i" was given a value that is not its whole seconds, or none at the end: the
  // program refuses such a command line (the other letters keep their lenient reading).
  bool Refused() const { return refused_; }

 private:
  char pending_ = 0;
  bool refused_ = false;
};
