// FED to EDIGeO direction, inside: AeReportCounts writes the summary of the parameter model's use
// counts to the result log; the EDIGeO to FED direction ends with it too. AeTranslate is in
// translator/translator.h.
#pragma once

#include "translator/translator.h"

int AeReportCounts();
