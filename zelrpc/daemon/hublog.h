// Where the connection daemon's messages go: standard error, one whole line each (a line end is
// added to a text that has none, so that two messages never run together), and dated when the
// daemon runs without a window and its standard error is all a user or a service manager sees.
// They go through the run time's log (SvcLog), so the daemon's lines and its runtime's share
// the date and the holding back of repeats. errno is left as it was.
// Process-wide; safe from any thread. Never opens a file. HubLogDated is in zelrpc/daemon/hub.h.
#pragma once

#include <string>

#include "zelrpc/daemon/hub.h"

void HubLog(const std::string& text);
