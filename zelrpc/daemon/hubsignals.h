// SIGTERM and SIGINT as a byte on a pipe: the handler only writes that byte, and the program's
// own loop (the window's or the one without a window) reads it and does what closing the
// program does. Installed once per process; nothing here touches the daemon.
#pragma once

// Installs the handlers; the read end of the pipe, or -1 when it could not be made (reported).
int HubCatchStopSignals();

// Reads the bytes waiting on the pipe without blocking.
void HubTakeStopSignals(int fd);
