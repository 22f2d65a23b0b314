// Translation parameter file: ParLoad reads "<name>.par" into the parameter model that both
// translation directions read, logging every problem of the file as a catalogue message.
// It returns 0 when the file was accepted, nonzero otherwise (-1 when it cannot be opened,
// in which case nothing is logged: the caller reports the failed load).
#pragma once

int ParLoad(const char* path);
