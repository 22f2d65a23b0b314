// EDIGeO to FED direction: EaTranslate turns the exchange's lot named by the session's arguments
// into the FED ".ASC" and ".RLT" files. Returns 0 when every stage succeeded and nothing was left
// out; kEaIncomplete when every stage ran but objects, relations or blocks were left out (each
// reported, the FED files kept with all the rest); else the failing stage's negative status (the
// stage has reported it, and no FED file is left). It never ends the session.
#pragma once

inline constexpr int kEaIncomplete = 1;

int EaTranslate();
