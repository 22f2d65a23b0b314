// Stands in for the FED to EDIGeO driver until it exists: the translation always fails.
#include "translator/ae.h"

int AeTranslate() { return -1; }
