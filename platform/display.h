// The display a window program would open, probed before its window library starts: that
// library ends the process with an abort when its platform cannot open the display, so the
// window programs ask first and open a window, run without one, or say why they cannot.
// Follows the platforms the window library would try, in its order (QT_QPA_PLATFORM, else the
// session's), and for a display server connects to its socket and closes it at once; never
// speaks the server's protocol, never waits more than a few seconds, never prints.
#pragma once

#include <string>

enum class DisplayKind {
  kNone,    // no display, or none that answers: a window cannot be opened
  kHidden,  // a platform that draws nowhere (offscreen, minimal): windows work, unseen
  kScreen,  // a display server answered, or a platform that draws on a device of its own
};

struct DisplayState {
  DisplayKind kind = DisplayKind::kNone;
  std::string reason;  // for kNone: why, in English, naming the display tried
};

// Seconds a display server on another host is given to accept the connection.
constexpr int DisplayConnectSeconds = 3;

DisplayState DisplayProbe();
