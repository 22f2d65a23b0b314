// The translator's run, inside: the command line's parsing, the catalogue's message classes and
// console messages, the start and end reports, the fatal signals and the release of the run's
// files and tables. What the drivers call is in session/session.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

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

// The command line, read by SesStart.
int SesParseCommandLine(int argc, char** argv);
// A catalogue message on the console.
int SesConsoleMessage(std::string_view className, int number,
                      const std::vector<std::string>& params = {});

// Fatal conditions (SesRaise is in session/session.h). The two private conditions end the process
// with status 255 and do not return.
void SesInstallSignals();
void SesOnSignal(int signal);
inline constexpr int kSesMemoryExhausted = 2;

// The start and end reports.
void SesStartReport(const char* version);
void SesEndReport();
void SesSetLocale();
// The date text of the reports for a calendar time, in the form the time locale asks for.
std::string SesDateText(long long calendarTime);
// Elapsed seconds as "%dh %2.2dmn %2.2ds", or "???" when zero or less.
std::string SesElapsedText(long long seconds);

// Removes the registered temporary files.
int SesDeleteTempFiles();
// Calls the release functions the drivers registered.
void SesFreeTables();
