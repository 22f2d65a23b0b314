// Stands in for the VEC split stage until it exists: the stage always fails.
#include "translator/easplit.h"

#include "session/ses.h"

int EaSplitVec() { return kSesReported; }
