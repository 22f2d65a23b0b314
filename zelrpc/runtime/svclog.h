// Where the run time's messages go: standard error, one whole line per event (a line end is added
// to a text that has none), dated when the program asks for it. A line that repeats the last one
// within a second (peers' port numbers aside, so that a flood of new connections counts as one
// source) is held back and counted; the count is written with the next line that gets through.
// Process-wide, safe from any thread; errno is left as it was. Never opens a file.
#pragma once

#include <string>

// From now on every line starts with the local date and time ("2026-12-16 17:50:01 ").
void SvcLogDated(bool dated);
void SvcLog(const std::string& text);
