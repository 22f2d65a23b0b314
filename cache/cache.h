// The cache server's core as its program sees it: the settings (qcparams.h), the language strings
// (qcres.h), the services look-up (qcservices.h), the application core that logs, listens and
// stops (qcapp.h), the run without a window (qcheadless.h) and the stop on SIGTERM and SIGINT
// (qcstopsignal.h). Uses no window system.
#pragma once

#include "cache/qcapp.h"
#include "cache/qcheadless.h"
#include "cache/qcparams.h"
#include "cache/qcres.h"
#include "cache/qcservices.h"
#include "cache/qcstopsignal.h"
