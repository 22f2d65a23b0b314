// Stands in for the FED reading stage until it exists: the stage always fails.
#include "translator/aestate.h"

int AeReadFed(EdiVecSubset*, EdiQalSubset*) { return -1; }
