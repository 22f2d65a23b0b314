// The EDIGeO exchange builder as its callers see it: the exchange and its lot, the subsets
// and their descriptors, the range checks. Each call returns 1 when done and 0 when refused
// or failed, after a numbered "XXX_EDI" diagnostic on the standard error stream.
#pragma once

#include "edigeo/edicheck.h"
#include "edigeo/edicodes.h"   // units and reference systems
#include "edigeo/ediexchange.h"
#include "edigeo/edisyntax.h"  // EdiCharset, EdiBlockType
