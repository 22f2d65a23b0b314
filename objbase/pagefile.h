// Paged store files: records of 32-bit words kept in a file of 4096-byte pages, of which every
// 1024th from page 2 is a map page counting the free words of the data pages after it.
// Up to three files are open at once, each in a numbered context (1-3) with its own page
// buffers; selecting another context writes the pages left dirty by the current one.
// Returns 0 for success and 1 for failure; never prints. Record operations: pagerec.h.
#pragma once

#include <string_view>

void PageFileInitAll();
// Opens or creates the file; a blank name or a fourth open fails.
int PageFileOpen(std::string_view name, int& context);
// 1 when a dirty page, the header page or the close itself could not be written.
int PageFileClose(int context);
int PageFileFlush(int context);
int PageFileSelect(int context);
