// zelhubd from its command line to its end: the master host and site port it settles on (stored
// back in the settings at every run), "-stop" sent to the master without any window, or else
// the window until the site stops it or the user closes it.
#pragma once

#include "zelrpc/daemon/gui/hubwindow.h"
#include "zelrpc/daemon/hubsettings.h"

// Always 0, the exit code. Creates the application object unless one exists already.
int HubProgram(int argc, char** argv, HubSettingsStore& store, const HubSite& site);
