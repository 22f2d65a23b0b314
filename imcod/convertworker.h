// The conversion's worker thread, inside: the worker's body. What the windows call is in
// imcod/imcod.h.
#pragma once

#include "imcod/convert.h"

// The worker's body: titles the dialog with the source, converts, reports completion.
void ConvertThreadProc(const ConvertJob& job);
