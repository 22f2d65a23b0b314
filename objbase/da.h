// Direct-access record files: fixed-length raw records numbered from 1, opened on units 15 to 45
// and moved one record at a time (its first bytes or words, in memory order) with 64-bit
// offsets, so that files past 2 GiB work. A unit may hold records in memory and write them
// back at DaFlush, at close or when it holds too many. Byte order is the callers' business.
// Returns 0 for success, -1 for a record beyond the end of the file and another nonzero value
// (an errno) for a failure. Never prints and never interprets what a record holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

constexpr int DaFirstUnit = 15;
constexpr int DaLastUnit = 45;
constexpr int DaEndOfFile = -1;

enum class DaOpenStatus { Unknown, New, Old };

// Forgets every open unit and the journal, closing their descriptors without writing
// anything: the service starts afresh, the last failure kept.
void DaReset();

// Status 0 with exists set or cleared, nonzero when the name cannot be inquired.
// Trailing blanks and NULs are not part of a name.
int DaInquireName(std::string_view name, bool& exists);
bool DaIsOpen(int unit);
int DaOpen(int unit, std::string_view name, int recordLength, DaOpenStatus status);
// Reads the first bytes of a record (at most the record length).
int DaRead(int unit, std::int32_t record, std::span<std::byte> out);
// Writes the first bytes of a record; a record beyond the end extends the file, zero-filled.
int DaWrite(int unit, std::int32_t record, std::span<const std::byte> data);
// True when the record after the last one transferred lies beyond the end of the file.
bool DaAtEnd(int unit);
// Holds up to records whole records of the unit in memory (0: every transfer goes to the file
// at once), writing back what it held before. Only for a file that no other unit has open.
int DaSetHeld(int unit, int records);
// The bytes of a whole record where the unit holds it, read in first when it is not held yet,
// without a copy: valid until the next call to the service. EINVAL for a unit that holds no
// records, DaEndOfFile for a record past the end.
int DaHeldView(int unit, std::int32_t record, std::span<const std::byte>& view);
// Writes the held records that changed; the file then holds everything written so far.
int DaFlush(int unit);
// Whole records the file holds; 0 for a unit not open.
std::int64_t DaRecordCount(int unit);
// Writes the held records first; their failure is reported, the unit is closed anyway.
int DaClose(int unit, bool remove);

// Reads count whole records from first on, as the unit has them: the file with the changed
// records it holds laid over; records past the end read as zeros.
int DaReadRecords(int unit, std::int32_t first, std::int32_t count, std::span<std::byte> out);
// Writes count whole records from first on (data laid out as count records): a unit that holds
// none takes them in one transfer.
int DaWriteRecords(int unit, std::int32_t first, std::int32_t count,
                   std::span<const std::byte> data);
// Copies the changed records that the unit holds, of the count from first, over out (laid out
// as count records): a second view of the same file then sees them.
int DaHeldOverlay(int unit, std::int32_t first, std::int32_t count, std::span<std::byte> out);
// The system's reason for the last failed system call of the service, and the file it was
// about: number 0 when none failed since DaClearError. Reads past the end, bad arguments and
// damaged contents are not recorded: only what the system refused.
struct DaError {
  int number = 0;
  std::string path;
  std::string text;  // when not empty, why the file was refused, in place of number's reason
};
// The text of a file found beside a base's others that was made for another.
inline constexpr const char* DaNotOurs = "belongs to another base";
const DaError& DaLastError();
void DaClearError();
// Puts back a failure recorded before (the one a call answers for).
void DaSetLastError(const DaError& error);

// Takes the lock that keeps a file to one open file description at a time: a descriptor of
// its own, held until DaUnlock, so that closing any other descriptor of the file keeps it; the
// system drops it when the process ends. EWOULDBLOCK when another description holds it,
// ENOENT when the file is not there or was removed while the lock was taken.
int DaLock(std::string_view name, int& fd);
void DaUnlock(int& fd);
// True when the named file is the one the lock's descriptor holds (another spelling of its
// name, a link to it).
bool DaLockedFile(int fd, std::string_view name);
// Puts on the disk the entries of the directory that holds the file (its creation, a removal).
int DaSyncDirectory(std::string_view name);
// Removes a file; an absent one is not an error.
int DaRemove(std::string_view name);
// Creates an empty file exclusively (EEXIST when it exists).
int DaCreateEmpty(std::string_view name);

// For tests: called before every system call that changes a file or puts it on the disk, with
// the file's name. A nonzero answer is taken as the call's failure, with that errno.
enum class DaEvent { Create, Write, Size, Sync, Remove, DirectorySync };
using DaHook = int (*)(DaEvent event, const std::string& path);
void DaSetHook(DaHook hook);
// For tests: called once DaInquireName has looked for a file, with its name and whether it
// was found, before the caller acts on the answer; and once DaLock has taken a file's lock.
using DaLookHook = void (*)(const std::string& path, bool exists);
void DaSetLookHook(DaLookHook hook);

// Journal of a base that must survive the end of the process between two operations. The
// records of an enrolled unit are held in memory; DaJournalCommit appends the bytes that the
// operation changed to the journal at once (a copy into a mapped file beside it, a write to the
// journal file past the mapping's room), and a checkpoint writes the held records to their
// files and empties the journal (by itself when the journal or the held records grow past
// their bounds). Opening the base again replays whatever the journal holds, so the files always
// end as they were after a whole operation. Files are numbered by the caller; the replay takes
// their names in that order. path names the journal file, mapped the mapped file. tag, the
// base's identity folded to a word, goes into every operation, so that a journal is known to
// belong to its base.
int DaJournalStart(std::string_view path, std::string_view mapped, std::uint32_t tag = 0);
// Enrols an open unit, holding up to records of its records between checkpoints.
int DaJournalEnrol(int unit, int file, int records);
int DaJournalCommit();
// sync: the journal is put on the disk first, then the files, together, before the journal is
// emptied. The checkpoints that the journal's bounds force do so. last, at a close: the journal
// is not emptied but removed, the mapped file once the journal file is on the disk, the journal
// file once every file is, while the close writes and syncs what is left of it (the header of
// file 0, which says what the others hold).
int DaJournalCheckpoint(bool sync, bool last = false);
// Puts the journal file, and with it every operation committed so far, on the disk.
int DaJournalSync();
// Whether every operation the session took is on the disk, in the journal file synced since
// (or the session took none and made no journal): a sync would have nothing to put there.
bool DaJournalOnDisk();
// From now on, nothing goes into the journal: the enrolled files take what is written to them
// at the next checkpoint, and each as it closes. For a close whose last writes the files may
// take without a journal.
void DaJournalLeaveOut();
// Closes the journal; removes both files when asked (once the files hold everything it holds),
// waiting for the removals that the last checkpoint started.
int DaJournalStop(std::string_view path, std::string_view mapped, bool remove);
// Writes the operations a journal holds into the files and empties it; replayed: operations
// written (0 when there was no journal or nothing in it). The mapped file is taken when it
// holds more of the journal's operations than the journal file. recordLengths gives each
// file's record length: an entry is applied only where an operation could have written it,
// inside the file as the operations before it leave it, or past its end as whole records, the
// file growing by no more than twice the records the operation brings to it. Any other entry fails
// the replay with DaJournalDamaged before any file is changed, and the journal is kept; so it is
// when a write fails.
// heads, when given, is shown each file that the journal writes as its first headBytes bytes
// will be once replayed (fewer for a shorter file), with every file's length then; false
// refuses the journal likewise. tag, when given, is the one every operation must carry: an
// operation of another tag is another base's, and refuses the journal likewise, the journal
// file named in DaLastError.
constexpr int DaJournalDamaged = -2;
using DaJournalHeads = std::function<bool(std::size_t file, std::span<const std::byte> head,
                                          std::span<const std::int64_t> lengths)>;
int DaJournalReplay(std::string_view path, std::string_view mapped,
                    std::span<const std::string> files, std::span<const int> recordLengths,
                    int& replayed, const DaJournalHeads& heads = {}, std::size_t headBytes = 0,
                    std::optional<std::uint32_t> tag = std::nullopt);

int DaReadWords(int unit, std::int32_t record, std::span<std::int32_t> words);
int DaWriteWords(int unit, std::int32_t record, std::span<const std::int32_t> words);
