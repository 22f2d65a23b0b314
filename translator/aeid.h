// FED identifier table of the FED to EDIGeO direction: one AeIdEntry per FED object number (the
// number's text is the key), saying which topology set and faces represent the object, which
// product component it belongs to and whether it was translated. Lives from AeIdTableCreate to
// AeIdTableDestroy. Entries and their face lists are held in memory up to a fixed bound and past
// it in a scratch file of the working directory, so that a lot of any size is read in bounded
// memory; a scratch file's failure is logged once ("AE" 730, see aespill.h) and every call
// after it fails. Logs nothing else; results are 0 or -1 unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

struct AeIdEntry {
  int subset = 0;                 // topology set 1 to NB_SE_TOPO, 0 when none
  int count = 0;                  // face numbers in list
  const int32_t* list = nullptr;  // the REPRESPA link's face numbers
  char classCode[9] = {};         // product component code, at most 8 characters
  char done = 0;                  // '1' once the object was translated
};

// Memory the table holds before it writes to its scratch file. The environment variable
// NORVA_AE_ID_BOUND (bytes) sets another, for tests that reach the file with small lots.
inline constexpr std::size_t kAeIdHeldBytes = std::size_t{8} << 20;

// 1 when created, 0 when not: the string table gets the block size min(size, 32000).
int AeIdTableCreate(int size);
// A new entry with these fields, replacing any earlier one; the table keeps a copy of the list.
// -1 when the table refuses the key (past the memory bound, keys are at most 23 characters).
int AeIdTableAdd(const char* key, int subset, int count, const int32_t* list);
// Replaces the face list of the key's entry with a copy of list; -1 when the key has no entry.
int AeIdTableSetList(const char* key, int count, const int32_t* list);
// Sets the class code of the key's entry, or enters a new entry with it; copies the entry out.
int AeIdTableSetCode(const char* key, const char* classCode, AeIdEntry* entry);
// -1 when the key has no entry.
int AeIdTableMarkDone(const char* key);
// A new entry, translated, with the class code, replacing any earlier one.
int AeIdTableAddDone(const char* key, const char* classCode);
// -1 when the key has no entry.
int AeIdTableGet(const char* key, AeIdEntry* entry);
void AeIdTableDestroy();

// An entry copied out points at the table's copy of its face list. A list held in memory stays
// until AeIdTableDestroy; one read back from the scratch file stays until the next call.
