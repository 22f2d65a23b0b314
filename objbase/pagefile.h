// Paged store files: records of 32-bit words kept in a file of 4096-byte pages, of which every
// 1024th from page 2 is a map page counting the free words of the data pages after it.
// Up to three files are open at once, each in a numbered context (1-3) with its own page
// buffers; selecting another context writes the pages left dirty by the current one. Pages
// may be held in memory until PageFileFlush or PageFileClose.
// Returns 0 for success and 1 for failure; never prints. Record operations: pagerec.h.
#pragma once

#include <string_view>

void PageFileInitAll();
// Opens or creates the file; a blank name or a fourth open fails. existing: the file must be
// there and hold its header page. A file shorter than its header's page count is refused.
int PageFileOpen(std::string_view name, int& context, bool existing = false);
// 1 when a dirty page, the header page or the close itself could not be written.
int PageFileClose(int context);
// Writes page 1 as PageFileClose would, ahead of it: a kept base puts that write in the journal
// with its last operation, and the close has nothing left to write.
int PageFileMarkClosed(int context);
// Writes every change so far to the file itself.
int PageFileFlush(int context);
constexpr int PageFileHeldPages = 8192;
// Files opened from now on keep up to pages pages in memory between flushes (the default
// PageFileHeldPages; 0 writes every change at once); the files end the same either way.
void PageFileHoldPages(int pages);
// Files opened from now on write their two page buffers only when these move to another page,
// on a flush and on the close, not at the end of every change nor when another file is
// selected: for a file that nothing reads behind this layer's back between flushes (a work
// base's). The files end the same either way.
void PageFileHoldBuffers(bool hold);
int PageFileSelect(int context);
// Data pages whose entries do not fit the free count of their map entry (a record could then be
// written over another); the file as it stands, after the context's buffers are written.
int PageFileCheck(int context, int& faults);
// The unit of the context's file, 0 for a context not in use.
int PageFileUnit(int context);
