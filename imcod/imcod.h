// The image tool's conversion as its windows see it: the conversion of a TIFF file into a tiled
// multi-resolution TIFF (convert.h), why one failed (converr.h) and the worker thread that runs
// it (convertworker.h). Uses no window system.
#pragma once

#include "imcod/converr.h"
#include "imcod/convert.h"
#include "imcod/convertworker.h"
