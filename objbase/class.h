// Classes of the current base: the class table (NAME.REL record 1, read a 4096-word block at a
// time), putting an object into a class at the end of its chain and taking it out, and the two
// walks over a class's chain (by rank with a cursor, and step by step). Returns 0 or 1; never
// prints.
#pragma once

#include <array>
#include <cstdint>

using ClassRecord = std::array<std::int32_t, 4>;  // class, count, first, last

int ObjSetClass(const std::int32_t& object, const std::int32_t& classCode);
int ObjUnsetClass(const std::int32_t& object);
int ObjGetClass(const std::int32_t& object, std::int32_t& classCode);
int ClassNthObject(const std::int32_t& classCode, const std::int32_t& index, std::int32_t& object);
int ClassStep(const std::int32_t& classCode, std::int32_t& object, const int& direction);

int ClassFind(std::int32_t classCode, std::int32_t& position, ClassRecord& record,
              std::int32_t& freePosition);
int ClassWrite(std::int32_t position, const ClassRecord& record);
int ClassAppend(const ClassRecord& record);
