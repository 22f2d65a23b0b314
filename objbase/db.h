// Wrapper interface of the object base: the plain functions through which the translator starts
// the engine and creates, fills, navigates and deletes objects, names, classes and relations.
// Names cross it as NUL-terminated texts of at most 80 characters (a longer one is refused with
// the operation's code, never cut); trailing blanks do not count. Results are DbStatus codes:
// 0 for success or a small positive code naming the kind of operation that failed. Nothing here
// prints, and no wrapper is reentrant (they share one name buffer).
#pragma once

using DbStatus = int;

// Opening a base whose files cannot be trusted: one of them missing, or shorter than its
// header says once the journal is replayed; a journal entry that no operation could have
// written (the journal is then kept as it is); a base left unclean whose links fail the check
// after repair; the files of a create that never finished.
constexpr DbStatus DbUntrustedBase = 15;
// Opening or creating a base that is open, in this process or another (a base is open in one
// process at a time, from its open or create to its close), or that another create is making.
// Nothing of the base is touched.
constexpr DbStatus DbBaseInUse = 16;
// Opening or creating a base failed for a reason of the system (no space, no permission, an
// I/O error), not because of what the base holds: DbLastError says which, and on which file.
constexpr DbStatus DbSystemFailure = 17;
// Opening a base made by a later engine, whose name index finds names by a hash this one does
// not know: the base may well be sound, and nothing of it is touched.
constexpr DbStatus DbUnknownFormat = 18;

void DbInit();
// A base left unclean (the process ended while it was open) is repaired and checked: 0 and
// DbBaseRepaired() 1 when its links are sound, DbUntrustedBase when they are not.
DbStatus DbOpenBase(const char* name, int* option, int* nbOut, int* baseOut);
int DbBaseRepaired();
// A kept base: when a change returns, the files hold it, and DbFlush and DbCloseBase put them
// on the disk. The new base is on the disk when the create returns. A create is all or
// nothing: one that fails leaves none of its files, and the files that a create ended before
// it was done left behind (marked by NAME.NEW) are replaced by the next create of the name.
// Existing files without that mark make the create fail, and are left as they are.
DbStatus DbCreateBase(const char* name, int* nb, int* baseOut);
// A work base: faster, holds pages in memory, not meant to outlive a crash.
DbStatus DbCreateWorkBase(const char* name, int* nb, int* baseOut);
// A work base that keeps about heldMiB mebibytes of its files in memory however large it grows.
DbStatus DbCreateBoundedWorkBase(const char* name, int* nb, int* baseOut, int heldMiB);
DbStatus DbNewObject(int* objectOut);
DbStatus DbSetName(int object, const char* name, int* givenOut);
DbStatus DbSetClass(int object, int classCode);
DbStatus DbAttachChild(int parent, int child);
DbStatus DbLink(int objectA, int kind, int objectB);
DbStatus DbPutData(int object, int wordCount, int* words);
DbStatus DbFindByName(const char* name, int* objectOut);
DbStatus DbGetData(int object, int firstWord, int wordCount, int* wordsReadOut, int* wordsOut);
// nameOut holds at least 81 bytes.
DbStatus DbGetName(int object, char* nameOut);
DbStatus DbGetClass(int object, int* classOut);
// With 9 or more user words, words[8] is first replaced by the stored ninth word (the dates'
// centuries), which therefore never changes.
DbStatus DbPutAttrs(int object, int* words);
DbStatus DbGetAttrs(int object, int* wordsOut);
void DbScan(int* direction, int* object);
DbStatus DbRelatedList(int object, int firstEntry, int maximum, int* countOut, int* relatedOut,
                       int* kindsOut);
int DbNextChild(int* parent, int* current, int* direction);
int DbNthChild(int* parent, int* index, int* childOut);
int DbSibling(int* object, int* direction, int* siblingOut);
DbStatus DbNthRelated(int object, int* index, int* kind, int* relatedOut);
DbStatus DbClassNthObject(int classCode, int index, int* objectOut);
DbStatus DbClassStep(int classCode, int* object, int direction);
DbStatus DbGetDate(int object, int which, int* wordsOut);
DbStatus DbFlush();
DbStatus DbCloseBase();
DbStatus DbDeleteTree(int object);
DbStatus DbDeleteObject(int object);
DbStatus DbUnsetClass(int object);
DbStatus DbUnsetName(int object);
// The four bytes at the address, in memory order, as one word.
int DbTextWord(const char* bytes);
// What the system gave as the reason of the last call's failure, as "FILE: reason" (for
// example "B.DAT: No space left on device"), and its errno; "" and 0 when the last call did
// not fail for a reason of the system (it succeeded, or what the base holds made it fail).
// A change that fails so keeps its own code: this tells a full disk from a damaged base.
const char* DbLastError();
int DbLastErrorNumber();
