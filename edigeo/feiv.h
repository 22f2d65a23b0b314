// FEIV: the error reporter shared by the modules of the EDIGeO library.
// A module registers a message header (its name) once and reports each failure with PrintError;
// FEIV prints the diagnostic on the standard error stream in one fixed format and then continues,
// ends the process or calls a handler, as the header's handling of that severity says.
// Misuse of FEIV itself is reported under its own header 1, "FEIV (PrintError)", as WARNING.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

enum FeivSeverity : int { FeivWarning = 0, FeivFatal = 1 };

// What happens after a diagnostic of one severity is printed.
enum FeivHandling : int { FeivContinue = 0, FeivExit = 1, FeivCallHandler = 2 };

using FeivHandler = void (*)();

constexpr unsigned FeivMaxNameLength = 50;

// One registered header, kept by value in FEIV's Pile; its rank is its rank there.
struct FeivHeader {
  int16_t released;  // 0 in use, 1 released (the slot may be reused)
  char name[FeivMaxNameLength + 1];
  int32_t handling[2];     // indexed by FeivSeverity
  FeivHandler handler[2];  // indexed by FeivSeverity
  int32_t silent;          // 1: diagnostics are not printed
};

// FEIV's own messages; message i + 1 is FeivMessageTable[i].
extern const char* const FeivMessageTable[];
extern const int FeivMessageCount;

void FeivInit();
void FeivTerminate();

// Rank 2 or above, or 0 when the name is longer than 50 characters or cannot be stored.
// A null name gives an empty name.
unsigned FeivCreateHeader(const char* name);
void FeivDeleteHeader(unsigned rank);

// display: 0 printed, 1 silent.
void FeivSetDisplay(unsigned rank, int display);
void FeivSetHandling(unsigned rank, int severity, int handling, FeivHandler handler);

// Prints "<name> <WARNING|FATAL> C ERROR(<number>):\n\n<text>\n\n" on stderr, then applies
// the header's handling of the severity.
void PrintError(unsigned rank, int severity, int number, const char* text);

// The text of a diagnostic from a printf format, whatever the length of its arguments; the
// modules' message tables are formats, and their values may be of any length.
std::string FeivFormat(const char* format, std::va_list args);
