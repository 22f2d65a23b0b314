// State of the direct-access service shared by its own modules only (da.cpp, the record
// transfers and held records; dajournal.cpp, the journal): the open units with what they hold
// and the journal of a kept base. Everything here is the service's business; callers use da.h.
#pragma once

#include "objbase/da.h"
#include "objbase/daheld.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dastate {

struct DaUnit {
  int fd = -1;
  std::int64_t recordLength = 0;
  std::int64_t size = 0;         // bytes, held records included; this process is the only writer
  std::int64_t diskSize = 0;     // bytes the file itself holds
  std::int64_t journalSize = 0;  // bytes it holds once the journal's operations are replayed
  std::int32_t lastRecord = 0;   // the last record transferred, for the end-of-file test
  std::size_t capacity = 0;      // records held at most; 0 reads and writes straight through
  DaHeldRecords held;
  std::vector<std::int32_t> dirtyRecords;  // the held records made dirty, each once
  std::uint32_t evictions = 0;
  // Written since this process last synced it; a file just opened may hold writes of an earlier
  // process that were never synced.
  bool unsynced = true;
  std::size_t evictAt = 0;  // held records that start an eviction, past the capacity at times
  std::string path;
};

// The journal of a kept base. The records that an operation changes stay held in memory; when
// the operation ends they are appended to the journal in one write, and only later, at a
// checkpoint, written to their files. The files therefore never hold part of an operation,
// and the journal holds every operation since the last checkpoint.
// Operations are stored into a mapped file of their own, which a killed process leaves whole
// and which is never synced (a sync write-protects the pages it writes, and every store after
// it would fault); a sync copies the operations not yet copied into the journal file with one
// write and puts that file on the disk. Both files start with the same empty operation, whose
// number the next ones follow, so that a replay takes the mapped file only when it belongs to
// the journal's run of operations.
struct DaJournal {
  std::string path, mappedPath;
  // Set from the start of a kept base's session: its enrolled files' changes go through the
  // journal, whose files are made at the first operation.
  bool on = false;
  bool named = false;    // the journal's names are on the disk, the directory synced since made
  bool leftOut = false;  // nothing more is taken into the journal (DaJournalLeaveOut)
  int fd = -1;           // the journal file, synced; -1 until the first operation
  int mapFd = -1;        // the mapped file, -1 when there is none
  // The mapped file's first bytes: an operation is committed by a copy that the end of the
  // process cannot undo, without a system call. Null when the room could not be reserved.
  std::byte* map = nullptr;
  std::size_t mappedBytes = 0;  // the mapping's length
  std::size_t reserved = 0;     // bytes of the mapping with room on the disk
  std::size_t mapEnd = 0;       // bytes of whole operations in the mapping
  std::size_t copied = 0;       // bytes of the mapping that the journal file holds
  // Set once an operation did not fit the mapping: it and the ones after it, up to the next
  // checkpoint, are written to the journal file, after the mapped ones copied there.
  bool direct = false;
  // Set when a checkpoint could not start the journal's new run in the journal file: until it
  // does, no operation is taken, since a replay would not find it.
  bool unstarted = false;
  std::int64_t end = 0;      // bytes of whole operations in the journal
  std::int64_t synced = -1;  // end at the journal file's last sync, -1 before the first
  std::uint64_t seq = 1;     // operation number
  std::uint32_t tag = 0;     // the base's identity, folded, in every operation
  // Records changed by this operation, with the runs of bytes that its writes changed, as
  // [first, last) pairs, found as each write is laid over the held record: the journal then
  // takes only those bytes.
  struct Touched {
    int unit;
    std::int32_t record;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
  };
  // The first touchedCount entries are this operation's; the ones after keep their storage
  // for the next operations.
  std::vector<Touched> touched;
  std::size_t touchedCount = 0;
  // The same records, as unit << 32 | record, with their index in touched.
  std::unordered_map<std::int64_t, std::size_t> marked;
  std::array<int, DaLastUnit - DaFirstUnit + 1> file{};  // enrolled file index + 1, 0 none
  std::vector<std::byte> op;                             // the operation being committed
  std::vector<std::pair<std::size_t, std::size_t>> runs;
};

struct DaState {
  std::array<DaUnit, DaLastUnit - DaFirstUnit + 1> units;
  DaJournal journal;
  DaError error;
  DaHook hook = nullptr;
  DaLookHook lookHook = nullptr;
};

extern DaState da;

std::string TrimName(std::string_view name);
// The open unit, null for a unit outside the range or not open.
DaUnit* OpenUnit(int unit);
// The hook's answer for a system call about to be made on the file (0 to make it).
int Hooked(DaEvent event, const std::string& path);
// Records err as the last failure of a system call on the file, and returns it.
int Failed(const std::string& path, int err);
int WriteAll(int fd, const std::string& path, const std::byte* data, std::size_t n,
             std::int64_t offset);
int SyncFd(int fd, const std::string& path);
// Adds to runs the runs of bytes that differ between now and before (of the same size), as
// [first, last) pairs; runs closer than a few equal bytes are taken as one.
void ChangedRuns(std::span<const std::byte> now, std::span<const std::byte> before,
                 std::vector<std::pair<std::size_t, std::size_t>>& runs);
bool Enrolled(int unit);
// Waits for the removals of the journal's files that a close started; errors, when given,
// takes each one's failure (the journal file's, the mapped file's), 0 when none was started.
// True when the journal file's removal synced the folder after both removals.
bool JoinRemovals(int errors[2] = nullptr);
// The folder that holds a file of the given name.
std::string FolderOf(std::string_view name);
// Writes the dirty held records in file order, consecutive ones in one transfer, so that a file
// extended by them grows once; records that fail stay dirty.
int WriteHeld(DaUnit& u);

}  // namespace dastate
