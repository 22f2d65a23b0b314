// The orderly stop on SIGTERM and SIGINT, and the file log reopened on SIGHUP: the handlers only
// write one byte to a pipe; the program watches the pipe's read end (a blocking wait, or a window
// system's socket notifier) and acts there, on its own thread (a stop as its Stop button does).
// SIGUSR1 is ignored: neither it nor SIGHUP ends the server. Installed once per process.
#pragma once

#include <functional>

// What the pipe said (bits of QCStopSignalsDrain's result).
inline constexpr int kQCSignalStop = 1;
inline constexpr int kQCSignalHangUp = 2;

// Installs the handlers (again is harmless): the read end of the pipe, or -1 with errno set.
int QCStopSignalsInstall();
// Blocks until a stop signal came, calling onHangUp (when given) at each SIGHUP meanwhile: true,
// or false when the pipe failed.
bool QCStopSignalsWait(const std::function<void()>& onHangUp = {});
// Empties the pipe of the bytes already written: which signals they told.
int QCStopSignalsDrain();
