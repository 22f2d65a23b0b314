// Stands in for the FED output stage until it exists: the stage always fails.
#include "session/ses.h"

int EaWriteFed();

int EaWriteFed() { return kSesReported; }
