// FED to EDIGeO direction: AeTranslate turns the FED lot named by the session's arguments into
// one EDIGeO exchange. Returns 0 when the exchange was written, -1 when a stage failed (the
// stage has logged its message). It never ends the session.
// AeReportCounts writes the summary of the parameter model's use counts to the result log; the
// EDIGeO to FED direction ends with it too.
#pragma once

int AeTranslate();
int AeReportCounts();
