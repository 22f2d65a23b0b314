// tv_cache where no window can be shown (no display, or Qt's offscreen or minimal platform):
// the same core, every line that the window log would show written to standard error with its
// date and time, a start-up error told there and ended with status 1, and SIGTERM or SIGINT
// stopping the server as the Stop button does (status 0). Needs no window system at all.
#pragma once

#include <string>
#include <vector>

// True when a window can be shown: Qt's platform (QT_QPA_PLATFORM) is neither "offscreen" nor
// "minimal", and for the desktop platforms (X11, Wayland or the default) a display answers.
bool QCWindowAvailable();

// The whole windowless program over the command line without the program's name: 0 after a
// stop signal, 1 when it could not start.
int QCRunWithoutWindow(const std::vector<std::string>& args);

// "YYYY-MM-DD HH:MM:SS " (local time) then the text and a line end: one line of the error stream.
std::string QCDatedLine(const std::string& text);
