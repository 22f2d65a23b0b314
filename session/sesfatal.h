// Inside the session only: what the fatal-signal handler may touch. The session tells it which
// log descriptors are open; the handler itself writes its prepared text to the console, the
// logs and the library log, removes the registered temporary files and ends the process.
// Everything the handler reads is set up before it can run and changed with atomic stores.
#pragma once

void SesWatchLogs(int errorLog, int resultLog);
// The text of a fatal condition: a signal number, or the disk-error or memory condition.
const char* SesFatalText(int kindOrSignal, bool privateCondition);
