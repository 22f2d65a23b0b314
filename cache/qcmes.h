// Messages of the cache server. A QCMes takes its text from the catalogue "TavoCache.mes" (or the
// default text of the language resources), is written to the window log, and doubles as the
// exception that request handling throws. The module owns the catalogue number, the message set
// and the two log streams (owned by the caller of QCMes::Init). Text building and log writes run
// under QCLock(); a message never formats more than its arguments and never overruns.
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <variant>

// A text shown in a log as one line that nobody else wrote: each control character (C0, DEL,
// C1), and the backslash, becomes \xNN.
std::string QCLogSafe(const std::string& text);

// One argument of a message: a text (made log-safe: texts may come from clients), an integer or a
// double.
class QCMesArg {
 public:
  QCMesArg(const char* text) : value_(QCLogSafe(text != nullptr ? text : "")) {}
  QCMesArg(const std::string& text) : value_(QCLogSafe(text)) {}
  QCMesArg(int number) : value_(number) {}
  QCMesArg(double number) : value_(number) {}
  // A text taken as it is (already log-safe).
  static QCMesArg Verbatim(std::string text) {
    QCMesArg arg(0);
    arg.value_ = std::move(text);
    return arg;
  }
  void AppendTo(std::string& out) const;

 private:
  std::variant<std::string, int, double> value_;
};

class QCMes {
 public:
  QCMes() = default;
  template <typename... Args>
  QCMes(int severity, int number, const Args&... args) : severity_(severity), number_(number) {
    const std::initializer_list<QCMesArg> list{QCMesArg(args)...};
    Build(std::span<const QCMesArg>(list.begin(), list.size()));
  }

  // Opens the catalogue as the current one, keeps both streams (either may be null) and takes the
  // message set of the module code.
  static void Init(const char* catalogue, const char* moduleCode, std::ostream* windowLog,
                   std::ostream* fileLog);
  // Closes the catalogue and forgets the streams.
  static void Term();
  // Writes the count of every line folded and not yet counted in the log.
  static void FlushRepeats();
  // Writes the count of every line folded, then turns logging to the window off for the rest
  // of the run.
  static void DisableLog();
  // One line of the file log, ended and flushed. A file log that cannot be written is dropped
  // for the rest of the run, after one message to the window log.
  static void LogFile(const std::string& line);

  // The catalogue text with $A$, $I$, $D$ and $R$ turned into %s, %d, %f and %f.
  static std::string ConvertPlaceholders(const std::string& text);
  // The format with each %s, %d, %i and %f replaced by the next argument, written as what it
  // is (doubles in the C form); a conversion without an argument left writes nothing, "%%" is
  // one "%" and any other "%" stays as it is.
  static std::string FormatArgs(const std::string& format, std::span<const QCMesArg> args);

  void SetWhere(const char* source, int line);
  void SetRequestCode(int code) { requestCode_ = code; }
  void SetFatal(int fatal) { fatal_ = fatal; }
  [[noreturn]] void Throw() const { throw *this; }
  // Writes the text to the window log and flushes it, so that it becomes one line of the log. A
  // line that was written less than a second before is only counted; the count is written
  // (26038) before the next line written, or at Term.
  void Log() const;

  int Severity() const { return severity_; }
  int Number() const { return number_; }
  const std::string& Text() const { return text_; }
  const std::string& Source() const { return source_; }
  int Line() const { return line_; }
  int RequestCode() const { return requestCode_; }
  int Fatal() const { return fatal_; }

 private:
  void Build(std::span<const QCMesArg> args);

  int severity_ = 1;
  int number_ = 0;
  std::string text_;
  std::string source_;
  int line_ = 0;
  int requestCode_ = 0;
  int fatal_ = 0;
};
