// Stands in for the parameter-file reader until it exists: no file is ever accepted.
#include "session/par.h"

int ParLoad(const char*) { return -1; }
