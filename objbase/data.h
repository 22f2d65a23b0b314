// Data blocks and dates of the objects of the current base: one NAME.DAT record per object
// that has a data block (identifier = object number), and the creation and last-write dates
// of its directory record with their centuries. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>

int ObjPutData(const std::int32_t& object, const std::int32_t& count, const std::int32_t* words);
// Fails when the object has no data block or first lies beyond its end.
int ObjGetData(const std::int32_t& object, const std::int32_t& first, const std::int32_t& count,
               std::int32_t& read, std::int32_t* words);
// which 1: creation; other: last write. date out: year, month, day, time in 4-second units.
int ObjGetDate(const std::int32_t& object, const int& which, std::int32_t date[4]);

int DataPointer(std::int32_t object, std::int32_t& pointer);
int DataRead(std::int32_t object, std::int32_t pointer, std::int32_t first, std::int32_t count,
             std::int32_t& read, std::int32_t* words);
int DataDelete(std::int32_t object);
