// Stands in for the EDIGeO to FED driver until it exists: the translation always fails.
#include "translator/ea.h"

int EaTranslate() { return -1; }
