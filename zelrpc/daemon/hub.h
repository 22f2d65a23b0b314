// The connection daemon's core as its program sees it: the daemon (hubdaemon.h) and its tables
// (hubtable.h), the host names (hubhosts.h), the start-up settings (hubsettings.h), the run
// without a window (hubheadless.h), the log (hublog.h) and the stop signals (hubsignals.h).
// Uses no window system.
#pragma once

#include "zelrpc/daemon/hubdaemon.h"
#include "zelrpc/daemon/hubheadless.h"
#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hublog.h"
#include "zelrpc/daemon/hubsettings.h"
#include "zelrpc/daemon/hubsignals.h"
#include "zelrpc/daemon/hubtable.h"
