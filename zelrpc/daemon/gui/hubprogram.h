// zelhubd from its command line to its end: the master host and site port it settles on (stored
// back in the settings at every run), the name and address it goes by (from the settings),
// "-stop" sent to the master without any window, the daemon run without a window where none can
// be shown, or else the window until the site stops it or the program is closed (SIGTERM and
// SIGINT close it too).
#pragma once

#include "zelrpc/daemon/gui/hubwindow.h"
#include "zelrpc/daemon/hub.h"

// The exit code: 0, or 1 when the daemon could not start (or "-stop" had no port). Creates the
// application object unless one exists already; none at all without a window.
int HubProgram(int argc, char** argv, HubSettingsStore& store, const HubSite& site);
