// The command line's answers, inside: the family's version. CliAnswer and CliRefuse are in
// platform/platform.h.
#pragma once

#include "platform/platform.h"

// The family's version, as the build names it ("1.5.1").
const char* CliVersion();
