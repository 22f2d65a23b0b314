// The administration directory, inside: the installed directory found from the program's own
// location. The rule that finds a file is in platform/platform.h.
#pragma once

#include <string>

#include "platform/platform.h"

// <directory of the running program>/../share/norva/adm, whether or not it exists ("" when the
// program's path cannot be read). The program's path has its links resolved, so a link to an
// installed program finds the installation it points into.
std::string AdmInstalledDir();
