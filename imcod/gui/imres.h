// Language strings of NvImCod: one "number<TAB>text" file per language in the administration
// directory, French in ISO 8859-1. Chooses the file from the command line and loads it once, on
// the dialog thread, before any worker runs; afterwards the strings are only read. A missing
// or empty string reads as the caller's default. Knows nothing of windows.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "imcod/imcod.h"

inline constexpr int kImResFailed = 1;
inline constexpr int kImResOutOfMemory = 2;  // one "%d": the size in kilobytes
inline constexpr int kImResSourceTitle = 3;
inline constexpr int kImResDestinationTitle = 4;
inline constexpr int kImResFilter = 5;
// 6 to 11: a failure's cause, one "%s" for the file (in ConvertCause's order from 6).
inline constexpr int kImResFirstCause = 6;
inline constexpr int kImResDone = 12;         // one "%s": the destination written
inline constexpr int kImResReplace = 13;      // one "%s": the destination that exists
inline constexpr int kImResMainDialog = 101;  // dialog titles by dialog number
inline constexpr int kImResProgressDialog = 102;
inline constexpr int kImResIcon = 103;  // the name of an image file beside the language file
// Control texts are numbered like their controls (a field's number names its label).

struct ImResLanguage {
  std::string file;     // the resource file's name
  std::string failure;  // what to say when it cannot be loaded
};

// English for exactly the two arguments "-l" and "EN" (any case); French otherwise.
ImResLanguage ImResChoose(const std::vector<std::string>& args);
// The file in the administration directory, looked for in the working directory first when
// TAVO_ADM is unset.
std::string ImResPath(const std::string& file);
// Replaces the loaded strings; false (nothing loaded) when the file cannot be read or holds a
// line that is not "number<TAB>text".
bool ImResLoad(const std::string& path);
QString ImResText(int number, const char* fallback = "");
// The string taken as a file name in the language file's directory; empty when missing.
std::string ImResFilePath(int number);
// The string (or fallback) with file in place of its "%s".
QString ImResFileText(int number, const char* fallback, const QString& file);
// String 2 with the size in place of its "%d", or "Not enough memory".
QString ImResMemoryText(std::uint64_t kilobytes);
// String 1 (or "Error") and, on a line of its own, the cause: its string with the file's name
// in place of its "%s", the refused tag and the system's reason after it, or without a string
// the file's name and the system's reason (an English text where the system gave none).
QString ImResFailureText(const ConvertError& error);
