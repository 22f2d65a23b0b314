// Conversion of a TIFF file, inside: the process-wide cancel flag that the worker sets and the
// conversion reads. The conversion itself is in imcod/imcod.h.
#pragma once

#include "imcod/imcod.h"

// Cancel flag, read after every tile written.
void ConvertSetCancel(int value);
int ConvertCancelled();
