// Pile: doubly linked list of fixed-size elements with a remembered cursor.
#include "edigeo/pile.h"

#include <cstddef>
#include <cstring>
#include <new>

// The element bytes lie in the same heap block, right behind these three words; the alignment
// keeps them suitable for any element type.
struct alignas(std::max_align_t) PileNode {
  PileNode* next;
  PileNode* previous;
  unsigned char* data;
};

namespace {

// Nodes freed by the piles of one thread, kept for the next nodes of the same element size: the
// fields of a metafile's blocks go through piles by the million, one block after another, beside
// the points, components and references of the element each block is made from. Nodes are kept
// for up to kSizes element sizes at once, at most kSpareMax in all, and freed with the thread.
constexpr int kSpareMax = 4096;
constexpr int kSizes = 4;

struct SpareNodes {
  struct Kept {
    PileNode* head = nullptr;  // linked through `next`
    uint32_t size = 0;         // the element size of every node kept here
    int count = 0;
  };
  Kept kept[kSizes];
  int total = 0;  // nodes kept, of every size
  ~SpareNodes() {
    for (Kept& k : kept)
      while (k.head != nullptr) {
        PileNode* next = k.head->next;
        ::operator delete(k.head);
        k.head = next;
      }
  }
  // The list of nodes of that size, or null when none is kept and no list is free for it.
  Kept* For(uint32_t size) {
    Kept* empty = nullptr;
    for (Kept& k : kept) {
      if (k.count > 0 && k.size == size) return &k;
      if (k.count == 0 && empty == nullptr) empty = &k;
    }
    if (empty != nullptr) empty->size = size;
    return empty;
  }
};
thread_local SpareNodes spare;

PileNode* PileNewNode(PileNode* neighbour, const void* element, bool after, uint32_t size) {
  void* block = nullptr;
  SpareNodes::Kept* kept = spare.For(size);
  if (kept != nullptr && kept->head != nullptr) {
    block = kept->head;
    kept->head = kept->head->next;
    --kept->count;
    --spare.total;
  } else {
    block = ::operator new(sizeof(PileNode) + size, std::nothrow);
  }
  if (block == nullptr) return nullptr;
  auto* node = static_cast<PileNode*>(block);
  node->next = nullptr;
  node->previous = nullptr;
  node->data = reinterpret_cast<unsigned char*>(node + 1);
  if (size > 0) std::memcpy(node->data, element, size);
  if (neighbour != nullptr) {
    if (after) {
      node->previous = neighbour;
      node->next = neighbour->next;
      if (neighbour->next != nullptr) neighbour->next->previous = node;
      neighbour->next = node;
    } else {
      node->next = neighbour;
      node->previous = neighbour->previous;
      if (neighbour->previous != nullptr) neighbour->previous->next = node;
      neighbour->previous = node;
    }
  }
  return node;
}

void PileFreeNode(PileNode* node, uint32_t size) {
  SpareNodes::Kept* kept = spare.For(size);
  if (kept == nullptr || spare.total >= kSpareMax) {
    ::operator delete(node);
    return;
  }
  node->next = kept->head;
  kept->head = node;
  ++kept->count;
  ++spare.total;
}

// Copies the element out; when the node has a neighbour on the given side, frees the node and
// returns that neighbour. Without one, the node stays allocated for the caller to free.
PileNode* PileUnlinkNode(PileNode* node, void* element, bool towardsPrevious, uint32_t size) {
  if (size > 0 && element != nullptr) std::memcpy(element, node->data, size);
  PileNode* neighbour = towardsPrevious ? node->previous : node->next;
  if (neighbour == nullptr) return nullptr;
  if (towardsPrevious)
    neighbour->next = nullptr;
  else
    neighbour->previous = nullptr;
  PileFreeNode(node, size);
  return neighbour;
}

// Walks from the nearest of head, cursor and tail; at the thresholds the walk starts from the
// cursor. The cursor moves to the node found.
PileNode* PileSeek(Pile* pile, uint32_t rank) {
  const auto count = static_cast<uint32_t>(pile->count);
  if (rank == 0 || pile->count <= 0 || rank > count) return nullptr;
  uint32_t k = pile->cursorRank;
  PileNode* node = pile->cursor;
  // Ranks are mostly asked in order: the cursor's own, or the one after it.
  if (node != nullptr && k != 0 && rank - k <= 1) {
    if (rank != k) {
      node = node->next;
      pile->cursor = node;
      pile->cursorRank = rank;
    }
    return node;
  }
  if (k == 0 || node == nullptr) {
    k = 1;
    node = pile->head;
  }
  if (k < rank) {
    if ((count + k) / 2 < rank) {
      node = pile->tail;
      for (uint32_t i = count; i > rank; --i) node = node->previous;
    } else {
      for (uint32_t i = k; i < rank; ++i) node = node->next;
    }
  } else if (rank < k / 2) {
    node = pile->head;
    for (uint32_t i = 1; i < rank; ++i) node = node->next;
  } else {
    for (uint32_t i = k; i > rank; --i) node = node->previous;
  }
  pile->cursor = node;
  pile->cursorRank = rank;
  return node;
}

void PileReset(Pile* pile) {
  pile->count = 0;
  pile->cursorRank = 0;
  pile->head = nullptr;
  pile->tail = nullptr;
  pile->cursor = nullptr;
}

}  // namespace

Pile* PileInit(Pile* pile, uint32_t elementSize) {
  PileReset(pile);
  pile->elementSize = elementSize;
  return pile;
}

int PilePush(Pile* pile, const void* element) {
  PileNode* node = PileNewNode(pile->tail, element, true, pile->elementSize);
  if (node == nullptr) return 0;
  if (pile->head == nullptr) pile->head = node;
  pile->tail = node;
  ++pile->count;
  pile->cursor = node;
  pile->cursorRank = static_cast<uint32_t>(pile->count);
  return pile->count;
}

int PilePopFront(Pile* pile, void* element) {
  if (pile->count <= 0) return -1;
  PileNode* head = pile->head;
  PileNode* next = PileUnlinkNode(head, element, false, pile->elementSize);
  if (next == nullptr) {
    PileFreeNode(head, pile->elementSize);
    PileReset(pile);
    return 0;
  }
  pile->head = next;
  --pile->count;
  if (pile->cursor == head) {
    pile->cursor = next;
    pile->cursorRank = 1;
  } else if (pile->cursorRank > 0) {
    --pile->cursorRank;
  }
  return pile->count;
}

int PilePopBack(Pile* pile, void* element) {
  if (pile->count <= 0) return -1;
  PileNode* tail = pile->tail;
  PileNode* previous = PileUnlinkNode(tail, element, true, pile->elementSize);
  if (previous == nullptr) {
    PileFreeNode(tail, pile->elementSize);
    PileReset(pile);
    return 0;
  }
  pile->tail = previous;
  --pile->count;
  if (pile->cursor == tail) {
    pile->cursor = previous;
    pile->cursorRank = static_cast<uint32_t>(pile->count);
  }
  return pile->count;
}

int PileGet(Pile* pile, uint32_t rank, void* element) {
  PileNode* node = PileSeek(pile, rank);
  if (node == nullptr) {
    if (pile->elementSize > 0 && element != nullptr) static_cast<unsigned char*>(element)[0] = 0;
    return 0;
  }
  if (pile->elementSize > 0) std::memcpy(element, node->data, pile->elementSize);
  return 1;
}

const void* PileAt(Pile* pile, uint32_t rank) {
  const PileNode* node = PileSeek(pile, rank);
  return node == nullptr ? nullptr : node->data;
}

int PileSet(Pile* pile, uint32_t rank, const void* element) {
  PileNode* node = PileSeek(pile, rank);
  if (node == nullptr) return 0;
  if (pile->elementSize > 0) std::memcpy(node->data, element, pile->elementSize);
  return 1;
}

void PileClear(Pile* pile) {
  if (pile->head == nullptr) return;
  // The nodes all have one size: its spare list is looked up once for all of them.
  SpareNodes::Kept* kept = spare.For(pile->elementSize);
  PileNode* node = pile->tail;
  while (node != nullptr) {
    PileNode* previous = node->previous;
    if (kept == nullptr || spare.total >= kSpareMax) {
      ::operator delete(node);
    } else {
      node->next = kept->head;
      kept->head = node;
      ++kept->count;
      ++spare.total;
    }
    node = previous;
  }
  PileReset(pile);
}
