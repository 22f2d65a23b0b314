// The exchange and its lots: the one exchange of the run (its FEIV header "XXX_EDI", its GTS
// values, its lots) and the THF file, its table of contents, written when the exchange is
// closed. Every call returns 1, or 0 after an "XXX_EDI" report (FATAL, handling continue);
// nothing here ends the process. The caller provides every record's storage.
// Its records and calls are in edigeo/edigeo.h; the clock, which only the library's own tests
// set, is here.
#pragma once

#include <ctime>

#include "edigeo/edigeo.h"

// The clock that dates the THF file (TDA, in local time); none restores the system clock.
using EdiClock = std::time_t (*)();
void EdiSetClock(EdiClock clock);
