// FED identifier table of the FED to EDIGeO direction: one AeIdEntry per FED object number (the
// number's text is the key), saying which topology set and faces represent the object, which
// product component it belongs to and whether it was translated. Lives from AeIdTableCreate to
// AeIdTableDestroy, plain numbers in memory of its own, other keys on the process-wide string
// table (UtTable*). Logs nothing; results are
// 0 or -1 unless said otherwise. The face lists stay the caller's: the table never frees them.
#pragma once

#include <cstdint>

struct AeIdEntry {
  int subset = 0;                 // topology set 1 to NB_SE_TOPO, 0 when none
  int count = 0;                  // face numbers in list
  const int32_t* list = nullptr;  // the REPRESPA link's face numbers
  char classCode[9] = {};         // product component code, at most 8 characters
  char done = 0;                  // '1' once the object was translated
};

// 1 when created, 0 when not: the string table gets the block size min(size, 32000).
int AeIdTableCreate(int size);
// A new entry with these fields; -1 when the table refuses the key.
int AeIdTableAdd(const char* key, int subset, int count, const int32_t* list);
// Replaces the face list of the key's entry; -1 when the key has no entry.
int AeIdTableSetList(const char* key, int count, const int32_t* list);
// Sets the class code of the key's entry, or enters a new entry with it; copies the entry out.
int AeIdTableSetCode(const char* key, const char* classCode, AeIdEntry* entry);
// -1 when the key has no entry.
int AeIdTableMarkDone(const char* key);
// A new entry, translated, with the class code; an earlier entry of the key becomes unreachable.
int AeIdTableAddDone(const char* key, const char* classCode);
// -1 when the key has no entry.
int AeIdTableGet(const char* key, AeIdEntry* entry);
void AeIdTableDestroy();
