// The translator's session as the translation drivers see it: the run and its logs (ses.h), the
// parameter model (par.h, parbuild.h), the FED reader and writer (fed.h, fedread.h, fedwrite.h)
// and the small shared services (ut.h). Each header says what it returns; nothing here writes
// an EDIGeO file.
#pragma once

#include "session/par.h"
#include "session/parbuild.h"
#include "session/ses.h"
#include "session/ut.h"
