// The cache server's application core, inside: the language file's loading and the session cap
// the descriptor limit allows. QCCacheCore is in cache/cache.h.
#pragma once

#include <string>

#include "cache/cache.h"

// Loads the resource file of the settings' language from the administration directory (the
// working directory first when TAVO_ADM is unset): true, or false with the text to show before
// the program ends.
bool QCLoadLanguage(std::string& failure);

// Raises the descriptor limit to its hard limit and returns the session cap it allows, at most
// asked (logged, 26039, when it is less).
int QCSessionCapFor(int asked);
