// The translator's run: command line (SessionArgs), the three logs and "init_echange.err",
// catalogue messages written through SesLogError / SesLogResult / SesReportError, the start and
// end reports, the temporary files of the run and the fatal-condition handling.
// Log writers return what they wrote; a log line that cannot be written never returns: it ends
// the run through the disk-error condition (exit status 255). Nothing here parses the catalogue
// itself (platform/msg.h does) or knows the drivers' tables (they register their clean-up here).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The run's parameters, filled by SesParseCommandLine and read-only afterwards.
struct SessionArgs {
  std::string direction;      // "AE" (FED to EDIGeO) or "EA" (EDIGeO to FED)
  std::string parameterFile;  // the -p value followed by ".par"
  std::string exchangeDir;    // the -e value up to and including its last "/", or empty
  std::string exchangeCode;   // two characters, A-Z 0-9
  std::string lot;            // six characters, A-Z 0-9
  std::string fedBase;        // FED base name
  int noteFlag = 0;           // 1 when "-n" was given
};

// The eleven catalogue message classes; the number is the catalogue's set number.
struct MessageClass {
  char name[4];
  int number;
};
// clang-format off
inline constexpr std::array<MessageClass, 11> kMessageClasses{{
    {"AR", 1}, {"ER", 2}, {"SX", 3}, {"FP", 4}, {"IN", 5}, {"RE", 6},
    {"TX", 7}, {"SY", 8}, {"EA", 9}, {"AE", 10}, {"NT", 11},
}};
// clang-format on

// Negative status of the translator; 0 is success.
using SesErrorCode = int;
inline constexpr SesErrorCode kSesReported = -9999;  // the failure was reported already
inline constexpr SesErrorCode kSesNoMemory = -998;

// A text parameter of SesReportError: a C string (null stands for a missing text) or a string.
// It refers to the caller's text, so build the list in the call itself.
struct SesText {
  const char* text;
  SesText(const char* t) : text(t) {}
  SesText(const std::string& s) : text(s.c_str()) {}
};

// Program frame.
void SesBanner(const char* program, const char* title, const char* version);
// 0 when ready, -1 when the session could not start; a refused command line is also told on
// standard error, with the path of init_echange.err that holds the reason.
int SesStart(int argc, char** argv, const char* version);
int SesEnd(int flag);
int SesParseCommandLine(int argc, char** argv);
const SessionArgs& SesArgs();

// Catalogue messages. Parameters are whole texts; a message takes at most ten.
int SesLogError(std::string_view className, int number,
                const std::vector<std::string>& params = {});
int SesLogResult(std::string_view className, int number,
                 const std::vector<std::string>& params = {});
int SesConsoleMessage(std::string_view className, int number,
                      const std::vector<std::string>& params = {});
void SesReportError(SesErrorCode code, const std::vector<SesText>& texts = {});
int SesMessageClassNumber(std::string_view className);
// The catalogue opened for the run, -1 when none.
int SesCatalogue();

// Reports.
void SesStartReport(const char* version);
void SesEndReport();
void SesSetLocale();
// The date text of the reports for a calendar time, in the form the time locale asks for.
std::string SesDateText(long long calendarTime);
// Elapsed seconds as "%dh %2.2dmn %2.2ds", or "???" when zero or less.
std::string SesElapsedText(long long seconds);

// Fatal conditions. SesRaise(1) is the disk-error condition, 2 memory exhausted, any other kind
// the interrupt. The two private conditions end the process with status 255 and do not return.
void SesInstallSignals();
void SesOnSignal(int signal);
void SesRaise(int kind);
inline constexpr int kSesDiskError = 1;
inline constexpr int kSesMemoryExhausted = 2;

// Temporary files: only files that this run created and registered are ever removed, at the end
// of the run or by the fatal-signal handler.
void SesAddTempFile(const std::string& path);
int SesDeleteTempFiles();
// Output files: registered as the run creates them, removed like temporary files (a run
// that stops early or is ended by a signal leaves none of them), unless the run keeps them
// once they are whole.
void SesAddOutputFile(const std::string& path);
void SesKeepOutputFiles();
// Session-wide tables of the drivers are released by the function they register here.
void SesAddTableRelease(void (*release)());
void SesFreeTables();
// The temporary object base's name of an "EA" run, empty otherwise.
const std::string& SesTempBaseName();

int SesCheckFile(const char* path);
