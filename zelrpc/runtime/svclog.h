// SvcLog as the run time sees it: the lines callers write are declared in zelrpc.h; here is what
// a stopping dispatcher calls so that no count of folded lines is lost.
#pragma once

#include "zelrpc/runtime/zelrpc.h"

// Writes every count of lines held back now, whether or not its second is over.
void SvcLogFlush();
