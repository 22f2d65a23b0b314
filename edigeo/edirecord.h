// Ownership rules shared by the builder's records: every text a caller hands over is copied
// into storage the record owns, released by the record's release call (never the record's own
// storage, which the caller provides). Also the head that every subset record starts with.
// Nothing here prints. The head and EdiFree, which callers outside the library use, are in
// edigeo/edigeo.h.
#pragma once

#include "edigeo/edigeo.h"
#include "edigeo/edifield.h"
#include "edigeo/mtfl.h"

// A copy the record owns, or none for an absent text. Throws std::bad_alloc when memory is out.
char* EdiCopyText(const char* text);

// An identifier of a block, lot, subset or reference: non-empty letters, digits and "_".
int EdiCheckIdentifier(const char* id);

// Free what the value owns and leave it absent.
void EdiFreeText(EdiText* text);
// A reference is freed as EdiCopyReference (edigeo/ediref.h) made it.
void EdiFreeReference(EdiReference* reference);
