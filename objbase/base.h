// The base file set: creating, opening, flushing and closing the six files of a base (NAME.DIR,
// NAME.NOM, NAME.NOM.DEB, NAME.NOM.ZON, NAME.DAT, NAME.REL), the table of open bases, the
// byte-order detection at open and the class table's place in NAME.REL. A base is created in
// the byte order of the swap flag in force (the machine's own except when a test forces the
// other) and closing a base returns to the machine's own. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int BaseTableSize = 1;

void BaseInit();
// option 0: numbers of deleted objects are given out again; other: never.
int BaseOpen(std::string_view name, const int& option, int& nb, int& base);
// Fails unless all six files are absent; each is created exclusively.
int BaseCreate(std::string_view name, const int& nb, int& base);
int BaseFlush();
int BaseClose();
// The three caller words of NAME.DIR's header.
int BaseGetCallerWords(std::int32_t words[3]);
int BaseSetClassStart(std::int32_t start);
