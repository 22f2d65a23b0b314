// Stands in for the FED to EDIGeO driver until it exists: the translation always fails and
// the summary of use counts is empty.
#include "translator/ae.h"

int AeTranslate() { return -1; }

int AeReportCounts() { return 0; }
