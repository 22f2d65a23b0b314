// The base file set: creating, opening, flushing and closing the six files of a base (NAME.DIR,
// NAME.NOM, NAME.NOM.DEB, NAME.NOM.ZON, NAME.DAT, NAME.REL) and the journal of a kept base, the
// table of open bases, the byte-order detection at open and the class table's place in NAME.REL. A
// base is created in the byte order of the swap flag in force (the machine's own except when a test
// forces the other) and closing a base returns to the machine's own. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int BaseTableSize = 1;

void BaseInit();
// option 0: numbers of deleted objects are given out again; other: never. Every file of the
// base must be there, and a base is open in one process at a time: the open holds a lock on
// NAME.DIR until the close, which the system drops when the process ends.
int BaseOpen(std::string_view name, const int& option, int& nb, int& base);
// A kept base (every opened base, and a created one unless asked otherwise) holds every change
// in its files when an operation ends, in a form that survives the end of the process: each
// operation is appended whole to the journal (the mapped NAME.JNM) when it ends and reaches
// the six files at checkpoints; the next open replays what the journal holds. Its flush copies
// the operations into NAME.JNL and puts that file on the disk; its checkpoints and close put the
// files there, page files first and NAME.DIR last. A work base may hold records and pages in memory
// and need not survive a crash.
enum class BaseMode { Kept, Work };
// Records of NAME.DIR, NAME.NOM and NAME.NOM.DEB that a base holds in memory at most (a kept
// base between checkpoints, a work base between flushes); pages: PageFileHeldPages.
constexpr int BaseHeldRecords = 1 << 16;
// What the last open or create found: a base closed cleanly, one left unclean that was
// repaired and whose links were checked sound, or, when it failed: one whose files cannot be
// trusted (a file missing or shorter than its header says, a journal entry no operation could
// have written, broken links), a base open elsewhere (its lock held, or a create at work), a
// base whose name index is hashed in a way this engine does not know (made by a later one), or
// a refusal of the system (DaLastError says which).
enum class BaseOpenCondition { Clean, Repaired, Untrusted, InUse, Failed, UnknownFormat };

// Fails unless all six files are absent, or are what a create that never finished left (its
// mark, NAME.NEW, beside them): those are replaced. Each file is created exclusively; a kept
// base's files and their directory are on the disk when it returns, and a failed create
// leaves none of its files. A work base given
// heldBytes keeps about that much of its files in memory however large it grows (pages,
// records, the name index's and NAME.DIR's copies); 0 holds as much as a kept base.
int BaseCreate(std::string_view name, const int& nb, int& base, BaseMode mode = BaseMode::Kept,
               std::int64_t heldBytes = 0);
BaseOpenCondition BaseLastOpen();
// Ends an operation on the current base: a kept base writes what the operation left in memory
// and commits its journal; a work base does nothing.
int BaseOperationEnd();
// After a change of a kept base that failed for a reason of the system: what it left in memory
// is dropped and the base read again from its files and journal, which hold every change that
// returned. When that cannot be done (no room for the journal's replay, say), nothing of the
// base stays open but its lock, and BaseReadAgain tries again.
void BaseDropChange();
void BaseReadAgain();
int BaseFlush();
// 1 when a flush, a header or any of the files could not be written or closed. A kept base's
// files take what the journal holds and are on the disk before NAME.DIR says that the base was
// closed; a close that fails before then leaves the journal for the next open, and writes
// nothing more.
int BaseClose();
// The three caller words of NAME.DIR's header.
int BaseGetCallerWords(std::int32_t words[3]);
int BaseSetClassStart(std::int32_t start);
