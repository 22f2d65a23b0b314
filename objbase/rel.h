// Typed relations between objects of the current base: each link is kept in both objects'
// lists in NAME.REL (live count, free-entry chain, then kind and other object pairs), freed
// entries reused first. Lists are read back by rank through one cursor that holds a 1024-word
// chunk in memory, so sequential walks read each chunk once. Returns 0 or 1; never prints.
#pragma once

#include <cstdint>

int ObjLink(const std::int32_t& a, const std::int32_t& kind, const std::int32_t& b);
// others and kinds hold at least maximum words; entry i of the result is at index i - 1.
int ObjRelatedList(const std::int32_t& object, const std::int32_t& first,
                   const std::int32_t& maximum, std::int32_t& count, std::int32_t* others,
                   std::int32_t* kinds);
int ObjNthRelated(const std::int32_t& object, const std::int32_t& index, std::int32_t& kind,
                  std::int32_t& related);

int RelAdd(std::int32_t a, std::int32_t kind, std::int32_t b);
// Frees the first matching entry of a's list (every one with all); kind 0 matches any kind.
int RelDelete(std::int32_t a, std::int32_t kind, std::int32_t b, bool all);
// Removes a deleted object's entries from every related list, then its own list.
int RelRemoveAll(std::int32_t object, std::int32_t pointer);
void RelCursorDrop(std::int32_t object);
