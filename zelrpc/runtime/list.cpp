// The List template's out-of-range notices, kept out of the header so every user prints the same
// bytes: insert's text is capitalised, remove's and nodeAt's is not.
#include "zelrpc/runtime/zelrpc.h"

#include <cstdio>

void ListReportInsertOutOfBounds() { std::fputs("==> List : Indice out of boundaries\n", stderr); }

void ListReportOutOfBounds() { std::fputs("==> List : indice out of boundaries\n", stderr); }
