// tv_cache without a window, inside: the dated line of the error stream. The run itself is in
// cache/cache.h.
#pragma once

#include <string>

#include "cache/cache.h"

// "YYYY-MM-DD HH:MM:SS " (local time) then the text and a line end: one line of the error stream.
std::string QCDatedLine(const std::string& text);
