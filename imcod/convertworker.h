// The conversion's worker thread and the process-wide job that the main dialog fills.
// Owns the one worker: started by the progress dialog on a copy of the job, with the cancel
// flag cleared; a new start is refused while a worker still runs, so an old worker can never
// report to a newer dialog. Reports through the job's ConvertDialog; never blocks the caller
// except in ConvertWorkerWait.
#pragma once

#include "imcod/convert.h"

// The job the main dialog fills before it opens the progress dialog.
ConvertJob& ConvertWorkerJob();

// The worker's body: titles the dialog with the source, converts, reports completion.
void ConvertThreadProc(const ConvertJob& job);

// Clears the cancel flag and starts the worker on a copy of job: true; false when the
// previous worker has not ended yet.
bool ConvertWorkerStart(const ConvertJob& job);
// Sets the cancel flag; the worker stops after the tile in progress.
void ConvertWorkerCancel();
bool ConvertWorkerRunning();
// Waits for the worker, if any, to end.
void ConvertWorkerWait();
