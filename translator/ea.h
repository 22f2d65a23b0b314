// EDIGeO to FED direction: EaTranslate turns the exchange's lot named by the session's arguments
// into the FED ".ASC" and ".RLT" files. Returns 0 when every stage succeeded, else the failing
// stage's negative status (the stage has reported it). It never ends the session.
#pragma once

int EaTranslate();
