// The vector (VEC) subsets of a lot and their elements: arcs (PAR), nodes (PNO), faces (PFE),
// objects (FEA) and links (LNK). A subset's metafile "<lot><subset>.VEC" is opened at
// creation; each element becomes one block when assigned and is released at once, so that one
// element record serves for the next element. Every call returns 1, or 0 after an "XXX_EDI"
// report; a refusal changes nothing.
// Its records and calls are in edigeo/edigeo.h; the link component that the library keeps in
// them is here.
#pragma once

#include "edigeo/edigeo.h"

// One related element of a link and its composition sense: 'M', 'P', or '?' for none.
struct EdiComponent {
  EdiReference reference;
  char sense;
};
