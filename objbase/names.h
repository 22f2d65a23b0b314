// Name index of a base: up to five open indexes (NAME.NOM with its NAME.NOM.DEB overflow file
// and NAME.NOM.ZON texts), each in a context of its own. Maps a name of at most 80 characters
// to the object that bears it and keeps the name's text. Names are blank-padded fields whose
// trailing blanks do not count. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int NamesMaxContexts = 5;

void NamesInit();
// fileName: NAME followed by ".NOM"; the three files must exist (NamesCreate makes them).
int NamesOpen(std::string_view fileName, int& context);
// What the format record of an index says, read from its NAME.NOM alone (in the current
// base's byte order): an index this engine reads, one hashed in a way it does not know (made
// by a later engine), or no index at all (a damaged or short file). 1 when the file cannot be
// opened or read.
enum class NamesFormat { Known, UnknownHash, Damaged };
int NamesPeekFormat(std::string_view fileName, NamesFormat& format);
// Creates a new index; fails when any of its three files exists.
int NamesCreate(std::string_view fileName, int& context);
int NamesClose(const int& context);
int NamesFlush();
// Writes the two headers of the context's index when their values changed since last written.
int NamesSync(const int& context);
// The units of NAME.NOM and NAME.NOM.DEB and the page-file context of NAME.NOM.ZON.
int NamesFiles(const int& context, int& nomUnit, int& debUnit, int& zonContext);
// status 1: entered, pointer = the text's start page; 0: the name is in the index already.
int NamesAdd(const int& context, std::string_view name, const std::int32_t& owner,
             std::int32_t& pointer, std::int16_t& status);
int NamesFind(const int& context, std::string_view name, std::int32_t& pointer, std::int32_t& owner,
              std::int32_t& bucket);
// status 1: removed with its text; 0: absent.
int NamesDelete(const int& context, std::string_view name, std::int16_t& status);
// text out: 80 characters, blank-filled.
int NamesGet(const int& context, const std::int32_t& pointer, const std::int32_t& owner,
             char* text);
