// zelhubd where no window can be shown (no display, or Qt's offscreen or minimal platform):
// "-start" starts the daemon at once, its requests are served on the dispatcher's thread, its
// messages go dated to standard error, and it runs until the site stops it or a stop signal
// does what closing the window would. Decided before any Qt object exists; uses no Qt.
#pragma once

#include "zelrpc/daemon/hubsettings.h"

// True when the environment can show a window: a display that answers for the Qt platform asked
// for, and a platform that draws (not "offscreen" or "minimal").
bool HubWindowPossible();

// The run without a window, with the read end of the stop-signal pipe (-1: none). The exit
// code: 0 once stopped or left, 1 when the start fails or "-start" was not given.
int HubRunHeadless(const HubOptions& options, const HubChoice& choice, const HubSelf& self,
                   int stopFd);
