// The cache server's glue to the message catalogue reader: opening its one catalogue as the
// current one, and the message set of a module code. Every call here and every catalogue look-up
// of the cache server runs under QCLock(); the catalogue reader itself takes no lock.
#pragma once

// MsgOpenCatalogue, then MsgSetCurrentCatalogue with its result: the catalogue number or -1.
int MsgOpenAndKeep(const char* path);

// Position from 1 of the code (its first two characters) in the module-code table of the kind:
// 1 the 30-entry table, 2 the 50-entry table, 3 the 80-entry table and then the 30-entry one.
// 0 when the code is in none of them, and for any other kind.
int MsgSetOfCode(const char* code, int kind);
