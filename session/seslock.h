// The run's hold on its working directory. A run locks the directory for its whole life (an
// advisory lock that the system drops when the process ends, however it ends) and lists on disk,
// as it makes them, the temporary and output files it would remove at its end, each with its
// identity as made (device, inode, birth time) under a head line naming the run's host, process
// and directory. A later run that holds the lock knows that the run of a list of its own host
// and directory is dead; it removes a listed file only while that file is still the one the dead
// run made, never a file the new run reads, never one outside the directory. A list it cannot
// trust is left unused: its files stay, and the new run says so.
#pragma once

#include <string>
#include <vector>

// 0 when the lock is held, 1 when another run holds it, -1 when it cannot be taken (errno).
int SesLockDirectory();
// Drops the lock, after the run's last file work.
void SesUnlockDirectory();

// A notice of the clean-up, for the run's error log once it is open: "NT" number and texts.
struct SesDeadRunNote {
  int number;
  std::vector<std::string> params;
};

// Under the lock only (nothing otherwise): removes the files that the list of a dead run names
// and that are still the ones it made, except the files of `kept` (paths the run reads), then
// the list. Each file removed, and each one left with its reason, gives a notice.
void SesRemoveDeadRunFiles(const std::vector<std::string>& kept);
// The notices of the clean-up, handed over once.
std::vector<SesDeadRunNote> SesTakeDeadRunNotes();

// Starts this run's list, named by SesFileListName(); false (errno) when it cannot be created.
bool SesStartFileList();
const char* SesFileListName();
// Adds a file this run made, as it stands now: a temporary (output false) or an output. False
// (errno) when it is not there to be listed, or when no list is open.
bool SesListFile(const std::string& path, bool output);
// The outputs listed so far are whole and stay.
void SesListOutputsKept();
// Ends the list once the run removed its files itself.
void SesEndFileList();
// Async-signal-safe: removes the list when this run started one (the handler removed its files).
void SesDropFileList();
