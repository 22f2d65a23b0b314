// Pile: the EDIGeO library's one generic container, a doubly linked list of elements of one
// fixed size, copied in and out by value and addressed by a 1-based rank.
// A Pile owns its nodes (node and element in one heap block), never what an element points to;
// nodes freed are kept, a few thousand a thread, for the next piles of the same element size.
// It remembers the last node visited (the cursor), so walking ranks in order costs one step.
// It prints nothing: out-of-range ranks and allocation failures show only in the results.
// The Pile record and PileGet, which callers outside the library use, are in edigeo/edigeo.h.
#pragma once

#include <cstdint>

#include "edigeo/edigeo.h"

// Sets up fresh storage (it frees nothing): count 0, no cursor, no nodes. Returns the pile.
Pile* PileInit(Pile* pile, uint32_t elementSize);

// Appends a copy of the element; the cursor moves to it. New count, 0 when out of memory.
int PilePush(Pile* pile, const void* element);

// Copy the head (tail) element out and remove it. New count, -1 when the Pile was empty.
int PilePopFront(Pile* pile, void* element);
int PilePopBack(Pile* pile, void* element);

// The element of rank 1..count where it lies in the Pile, for a caller that knows its type and
// copies it at once; the cursor moves there. Null for any other rank, cursor unchanged.
const void* PileAt(Pile* pile, uint32_t rank);

// Overwrites the element of rank 1..count and moves the cursor there: 1; else 0, nothing written.
int PileSet(Pile* pile, uint32_t rank, const void* element);

// Frees every node (tail first) and leaves an empty Pile that keeps its element size.
void PileClear(Pile* pile);
