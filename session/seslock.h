// The run's hold on its working directory. A run locks the directory for its whole life (an
// advisory lock that the system drops when the process ends, however it ends) and lists on disk,
// as it makes them, the temporary and output files it would remove at its end. A later run that
// holds the lock knows that no other run is working there, so the files such a list names were
// left by a run that died without cleaning up: it removes them. Only names of files in the
// working directory itself are ever removed from a list.
#pragma once

#include <string>
#include <vector>

// 0 when the lock is held, 1 when another run holds it, -1 when it cannot be taken (errno).
int SesLockDirectory();
// Drops the lock, after the run's last file work.
void SesUnlockDirectory();

// Under the lock: removes the files that the list of a dead run names and the list itself; the
// names of the files removed.
std::vector<std::string> SesRemoveDeadRunFiles();

// Starts this run's list, named by SesFileListName(); false (errno) when it cannot be created.
bool SesStartFileList();
const char* SesFileListName();
// Adds a temporary (kept false) or output file to the list; nothing when no list is open.
void SesListFile(const std::string& path, bool output);
// The outputs listed so far are whole and stay.
void SesListOutputsKept();
// Ends the list once the run removed its files itself.
void SesEndFileList();
// Async-signal-safe: removes the list when this run started one (the handler removed its files).
void SesDropFileList();
