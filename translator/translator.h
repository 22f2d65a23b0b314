// The two translation directions as nvt_edigeo runs them: FED to EDIGeO (AeTranslate) and
// EDIGeO to FED (EaTranslate), each over the session's arguments and parameter model. Each
// returns its status and never ends the session.
#pragma once

#include "translator/ae.h"
#include "translator/ea.h"
