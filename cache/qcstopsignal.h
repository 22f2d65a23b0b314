// The orderly stop on SIGTERM and SIGINT: the handlers only write one byte to a pipe; the
// program watches the pipe's read end (a blocking wait, or a window system's socket notifier)
// and stops there, on its own thread, as its Stop button does. Installed once per process.
#pragma once

// Installs the handlers (again is harmless): the read end of the pipe, or -1 with errno set.
int QCStopSignalsInstall();
// Blocks until a stop signal came: true, or false when the pipe failed.
bool QCStopSignalsWait();
// Empties the pipe of the bytes already written.
void QCStopSignalsDrain();
