// The two translation directions as nvt_edigeo runs them, each over the session's arguments and
// parameter model. Neither ends the session.
#pragma once

// FED to EDIGeO: turns the FED lot named by the session's arguments into one EDIGeO exchange.
// Returns 0 when the exchange was written, -1 when a stage failed (the stage has logged its
// message).
int AeTranslate();

// EDIGeO to FED: turns the exchange's lot named by the session's arguments into the FED ".ASC"
// and ".RLT" files. Returns 0 when every stage succeeded and nothing was left out; kEaIncomplete
// when every stage ran but objects, relations or blocks were left out (each reported, the FED
// files kept with all the rest); else the failing stage's negative status (the stage has reported
// it, and no FED file is left).
inline constexpr int kEaIncomplete = 1;
int EaTranslate();
