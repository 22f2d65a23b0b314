// Language resource strings of the cache server: one file per language ("tv_cacheFR.res",
// "tv_cacheEN.res"), lines "number<TAB>text", French in ISO 8859-1. One file is loaded at start,
// on the GUI thread, before any other thread runs; afterwards the strings are only read.
// A string that the file lacks reads as the empty text.
#pragma once

#include <string>

inline constexpr int kQCResSocketStartup = 103;  // the socket layer cannot start
inline constexpr int kQCResTrayTip = 104;
inline constexpr int kQCResStopQuestion = 57345;
inline constexpr int kQCResDefaultMessage = 57346;  // format of a message without catalogue text

// Replaces the loaded strings by those of the file; false (nothing loaded) when it cannot be read
// or holds a line that is not "number<TAB>text".
bool QCResLoad(const std::string& path);
void QCResUnload();
std::string QCResString(int number);
