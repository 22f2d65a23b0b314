#include "cache/qcidmap.h"

namespace {

// Shift of the 2-bit digit that a node of each level branches on; bits 16 to 27 pick the slot
// and never serve as digits.
constexpr std::array<int, QCIdMap::MaxLevel + 1> DigitShift = {0, 30, 28, 14, 12, 10,
                                                               8, 6,  4,  2,  0};

// The first entry of a slot or subtree in map order: leftmost leaf.
const QCIdEntry* FirstEntry(const QCIdCell& cell) {
  const QCIdCell* c = &cell;
  while (c->node) {
    const QCIdNode* n = c->node.get();
    c = nullptr;
    for (const QCIdCell& child : n->children) {
      if (!child.Empty()) {
        c = &child;
        break;
      }
    }
    if (!c) return nullptr;
  }
  return c->leaf ? &c->entry : nullptr;
}

}  // namespace

QCIdMap::QCIdMap() : table_(std::make_unique<std::array<QCIdCell, SlotCount>>()), slots_(*table_) {}

QCIdMap::~QCIdMap() = default;

int QCIdMap::Digit(std::uint32_t id, int level) {
  if (level < 1 || level > MaxLevel) return 0;
  return static_cast<int>((id >> DigitShift[static_cast<std::size_t>(level)]) & 3u);
}

QCIdCell& QCIdMap::CellOf(QCIdNode* parent, int index) {
  if (parent) return parent->children[static_cast<std::size_t>(index)];
  return slots_[static_cast<std::size_t>(index)];
}

QCIdEntry* QCIdMap::Find(std::uint32_t id) {
  QCIdCell* c = &slots_[static_cast<std::size_t>(Slot(id))];
  while (c->node) {
    QCIdNode* n = c->node.get();
    c = &n->children[static_cast<std::size_t>(Digit(id, n->level))];
  }
  return c->leaf && c->entry.id == id ? &c->entry : nullptr;
}

void QCIdMap::Split(QCIdCell& cell, QCIdNode* parent, int index, int afterLevel,
                    const QCIdEntry& added) {
  const QCIdEntry existing = cell.entry;
  int last = afterLevel + 1;
  while (last < MaxLevel && Digit(added.id, last) == Digit(existing.id, last)) ++last;

  QCIdCell* holder = &cell;
  for (int level = afterLevel + 1; level <= last; ++level) {
    auto node = std::make_unique<QCIdNode>();
    node->parent = parent;
    node->index = index;
    node->level = level;
    holder->leaf = false;
    holder->entry = {};
    holder->node = std::move(node);
    parent = holder->node.get();
    if (level < last) {
      index = Digit(added.id, level);
      holder = &parent->children[static_cast<std::size_t>(index)];
    }
  }
  for (const QCIdEntry& e : {existing, added}) {
    QCIdCell& leaf = parent->children[static_cast<std::size_t>(Digit(e.id, last))];
    leaf.leaf = true;
    leaf.entry = e;
  }
}

void QCIdMap::Insert(std::uint32_t id, QCMapped* value) {
  if (QCIdEntry* present = Find(id)) {
    present->value = value;
    return;
  }
  const QCIdEntry added{id, value};
  const int slot = Slot(id);
  QCIdCell& s = slots_[static_cast<std::size_t>(slot)];
  if (s.Empty()) {
    s.leaf = true;
    s.entry = added;
  } else if (s.leaf) {
    Split(s, nullptr, slot, 0, added);
  } else {
    QCIdNode* n = s.node.get();
    for (;;) {
      const int d = Digit(id, n->level);
      QCIdCell& c = n->children[static_cast<std::size_t>(d)];
      if (c.node) {
        n = c.node.get();
        continue;
      }
      if (c.Empty()) {
        c.leaf = true;
        c.entry = added;
      } else {
        Split(c, n, d, n->level, added);
      }
      break;
    }
  }
  ++count_;
}

QCMapped* QCIdMap::Remove(std::uint32_t id) {
  QCIdNode* n = nullptr;
  QCIdCell* c = &slots_[static_cast<std::size_t>(Slot(id))];
  while (c->node) {
    n = c->node.get();
    c = &n->children[static_cast<std::size_t>(Digit(id, n->level))];
  }
  if (!c->leaf || c->entry.id != id) return nullptr;
  QCMapped* value = c->entry.value;
  c->leaf = false;
  c->entry = {};
  --count_;

  // A node left with a single entry gives way to that entry, up the chain.
  while (n) {
    int used = 0;
    QCIdCell* only = nullptr;
    for (QCIdCell& child : n->children) {
      if (!child.Empty()) {
        ++used;
        only = &child;
      }
    }
    if (used > 1 || (used == 1 && !only->leaf)) break;
    QCIdNode* parent = n->parent;
    QCIdCell& holder = CellOf(parent, n->index);
    const QCIdEntry kept = used == 1 ? only->entry : QCIdEntry{};
    holder.node.reset();
    holder.leaf = used == 1;
    holder.entry = kept;
    n = parent;
  }
  return value;
}

void QCIdMap::Clear(bool deleteValues) {
  // Entries are taken out one at a time, so a destructor that unmaps itself or releases other
  // mapped objects never meets a half-walked structure.
  for (QCIdCell& s : slots_) {
    while (!s.Empty()) {
      const QCIdEntry* first = FirstEntry(s);
      if (!first) {
        s.node.reset();
        break;
      }
      QCMapped* value = Remove(first->id);
      if (deleteValues) delete value;
    }
  }
  count_ = 0;
}

bool QCIdMapIter::FindInNodeFrom(QCIdNode* node, int child) {
  while (node) {
    for (int i = child; i < 4; ++i) {
      QCIdCell& c = node->children[static_cast<std::size_t>(i)];
      if (c.leaf) {
        node_ = node;
        child_ = i;
        return true;
      }
      if (c.node) return FindInNodeFrom(c.node.get(), 0);
    }
    if (!node->parent) return false;
    child = node->index + 1;
    node = node->parent;
  }
  return false;
}

bool QCIdMapIter::FindFrom(int slot) {
  for (; slot < QCIdMap::SlotCount; ++slot) {
    QCIdCell& s = map_.slots_[static_cast<std::size_t>(slot)];
    slot_ = slot;
    if (s.leaf) {
      node_ = nullptr;
      return valid_ = true;
    }
    if (s.node && FindInNodeFrom(s.node.get(), 0)) return valid_ = true;
  }
  return valid_ = false;
}

bool QCIdMapIter::Seek() {
  started_ = true;
  return FindFrom(0);
}

bool QCIdMapIter::Advance() {
  if (!valid_) return false;
  if (node_ && FindInNodeFrom(node_, child_ + 1)) return true;
  return FindFrom(slot_ + 1);
}

QCIdEntry* QCIdMapIter::Current() {
  if (!valid_) return nullptr;
  if (!node_) return &map_.slots_[static_cast<std::size_t>(slot_)].entry;
  return &node_->children[static_cast<std::size_t>(child_)].entry;
}

QCIdEntry* QCIdMapIter::Next() {
  if (!started_) Seek();
  QCIdEntry* e = Current();
  if (e) Advance();
  return e;
}
