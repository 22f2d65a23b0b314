// Language resource strings of the cache server, inside: the format of a message without
// catalogue text and the unloading. The strings and their loading are in cache/cache.h.
#pragma once

#include "cache/cache.h"

inline constexpr int kQCResDefaultMessage = 57346;  // format of a message without catalogue text

void QCResUnload();
