// Objects of the current base: creation, the unique name of an object, its user words, the
// parent-child tree with its sibling order, the walk over all objects in record order and the
// deletion of an object or of a whole subtree. Names are 80-character blank-padded fields.
// An object is never attached under itself or one of its descendants. Returns 0 or 1; never
// prints.
#pragma once

#include <cstdint>
#include <string_view>

int ObjNew(std::int32_t& object);
// given 1: named; 0: a live object bears the name already.
int ObjSetName(const std::int32_t& object, std::string_view name, int& given);
int ObjFindByName(std::string_view name, std::int32_t& object);
// name out: 80 characters, blank when the object has no name.
int ObjGetName(const std::int32_t& object, char* name);
int ObjUnsetName(const std::int32_t& object);
// words: NB words; with NB 9 or more word 9 is first replaced by the stored century word.
int ObjPutAttrs(const std::int32_t& object, std::int32_t* words);
int ObjGetAttrs(const std::int32_t& object, std::int32_t* words);
int ObjAttachChild(const std::int32_t& parent, const std::int32_t& child);
int ObjNextChild(const std::int32_t& parent, std::int32_t& current, const int& direction);
int ObjNthChild(const std::int32_t& parent, const std::int32_t& index, std::int32_t& child);
int ObjSibling(const std::int32_t& object, const int& direction, std::int32_t& sibling);
void ObjScan(const int& direction, std::int32_t& object);
int ObjDelete(const std::int32_t& object);
int ObjDeleteTree(const std::int32_t& object);

int ObjGetParent(std::int32_t object, std::int32_t& parent);
