// Small shared services of the translator: the one process-wide string-keyed table of pointers
// (the drivers' identifier tables), the n-th token of a text, the current date and time as
// digits, and ISO 646-FRANCE to Latin-1 conversion. The table keeps its own copies of the keys
// and never frees the caller's pointers. Not reentrant: the table and its entry record are
// process-wide.
#pragma once

#include <string>
#include <string_view>

struct UtTableEntry {
  const char* key;
  void* data;
};

inline constexpr int kUtFind = 0;
inline constexpr int kUtEnter = 1;

// 1 when the table was created (block size: entries allocated at a time), 0 when out of memory.
int UtTableCreate(int blockSize);
// FIND: the key's entry when its pointer is not null. ENTER: stores data under the key, replacing
// an earlier pointer. Null for any other action, without a table, or when memory runs out.
// The returned record is overwritten by the next search.
UtTableEntry* UtTableSearch(const char* key, void* data, int action);
void UtTableDestroy();

// The n-th token (from 1; 0 or less counts as 1) of text split at any delimiter character.
// Empty when text is null or 256 characters or longer, when it does not contain the whole
// delimiter text, or when it has fewer than n tokens.
void UtNthToken(const char* text, const char* delimiters, int n, std::string& destination);

std::string UtTimeNow();  // hhmmss, local time
std::string UtDateNow();  // ddmmyyyy, local date
int* UtIntCell(int value);

// Converts 7-bit ISO 646-FRANCE text to Latin-1; characters that have no place (controls, DEL,
// bytes above 127) become "_", and the result is then -1, else 0.
int UtIso646ToLatin1(std::string_view source, std::string& destination);
