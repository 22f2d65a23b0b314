// The stop signals, inside: the blocking wait of a run without a window. The handlers and the
// pipe are in cache/cache.h.
#pragma once

#include <functional>

#include "cache/cache.h"

// Blocks until a stop signal came, calling onHangUp (when given) at each SIGHUP meanwhile: true,
// or false when the pipe failed.
bool QCStopSignalsWait(const std::function<void()>& onHangUp = {});
