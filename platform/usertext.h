// Text for the user: what a program writes to a terminal, its standard output and error, and so
// to a journal, in the character set of the user's locale. Only LC_CTYPE is taken from the
// environment (LC_ALL, else LC_CTYPE, else LANG), and without touching the process's locale, so
// numbers keep their C form everywhere. Files whose charset is fixed, such as the logs, never go
// through here.
#pragma once

#include <string>
#include <string_view>

// The text in the locale's charset. The catalogues' texts are ISO 8859-1; bytes that form a
// whole UTF-8 sequence (a name typed in a UTF-8 locale) are taken as that character. In the C or
// POSIX locale, or where the charset lacks a character, a letter with a mark becomes its base
// letter and any other character a '?'.
std::string UserText(std::string_view text);

// Writes UserText(text) whole to the descriptor with write(2); false when it could not.
bool UserWrite(int fd, std::string_view text);
