// The EDIGeO library as its callers see it: the exchange builder (the exchange and its lot, the
// subsets and their descriptors, the vector subsets), the metafile layer that reads an exchange
// back (mtfl.h) and the code lists (edicodes.h). Builder and metafile calls
// return 1 when done and 0 when refused or failed, after a numbered diagnostic on the standard
// error stream; the code-list checks print nothing.
#pragma once

#include "edigeo/edicodes.h"  // units and reference systems
#include "edigeo/ediexchange.h"
#include "edigeo/edisyntax.h"  // EdiCharset, EdiBlockType
#include "edigeo/edivec.h"
#include "edigeo/mtfl.h"
