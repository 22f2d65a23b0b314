// The cache server's settings: one process-wide record of five texts (service, base, user,
// password, language) with their start-up defaults, filled from the command line one parameter
// at a time. No password is built in. Only the service and the language are read by the program;
// the others are kept as given. The language names the resource file. Written on the GUI thread before the server starts, then read.
#pragma once

#include <string>

class QCParams {
 public:
  static std::string GetService();
  static std::string GetLanguage();
  static std::string GetBase();
  static std::string GetUser();
  static std::string GetPassword();

  // Stores a value for a switch letter ("s", "b", "u", "p", "l"; the language upper-cased);
  // any other letter is dropped.
  static void Set(char letter, const std::string& value);
  // Back to the defaults: "tavocache", "test7", "system", no password, "FR".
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

 private:
  char pending_ = 0;
};
