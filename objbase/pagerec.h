// Records of the paged store: create, read at an offset, overwrite, append, cut and rewrite,
// delete, length, and the search of a record's start page. A record is named by the start page
// that its owner keeps (the page of its first fragment) and by an id, positive and distinct
// within the file. Records longer than 1022 words span fragments chained page to page.
// Every operation selects its context and returns 0 or 1; a failed change leaves the file
// usable for the next operation. Never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

int PageFileCreateRecord(int context, std::int32_t id, std::int32_t length,
                         const std::int32_t* words, std::int32_t& start);
int PageFileAppend(int context, std::int32_t hint, std::int32_t id, std::int32_t count,
                   const std::int32_t* words, std::int32_t& start);
int PageFileWriteAt(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                    std::int32_t count, const std::int32_t* words);
// Reads up to count words; fewer when the record ends, none when offset lies beyond it.
int PageFileReadAt(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                   std::int32_t count, std::int32_t& read, std::int32_t* words);
// The words of a record that lies whole in one fragment (start is its page), in memory order,
// where its page is held (the page being written, the one last read, or the record file
// service's copy) rather than a copy of the page: valid until the next call on the store.
// 1 when the page holds no whole record of the id.
int PageFileView(int context, std::int32_t start, std::int32_t id,
                 std::span<const std::byte>& words);
int PageFileRecordLength(int context, std::int32_t hint, std::int32_t id, std::int32_t& length);
// Replaces the record from word offset on by length words (offset 1: a new record).
int PageFileRewriteFrom(int context, std::int32_t hint, std::int32_t id, std::int32_t offset,
                        std::int32_t length, const std::int32_t* words, std::int32_t& start);
int PageFileDeleteRecord(int context, std::int32_t hint, std::int32_t id);
// start 0 when the fragments found do not form one chain.
int PageFileFindStart(int context, std::int32_t id, std::int32_t& start);
