// The session's map from 32-bit upstream object ids to cached values: 4096 fixed slots picked by
// bits 16 to 27 of the id, each holding one entry or a radix-4 trie over the remaining 20 bits.
// Owns its slots and trie nodes; owns the mapped values only when told to delete them (Clear).
// Defines the map order (slots ascending, depth-first, digits 0 to 3) that commit, rollback and
// the enumerations rely on. Never rehashes, never allocates beyond nodes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

// Anything a map can own and delete through Clear (true).
class QCMapped {
 public:
  virtual ~QCMapped() = default;
};

struct QCIdEntry {
  std::uint32_t id = 0;
  QCMapped* value = nullptr;
};

struct QCIdNode;

// One child of a trie node, or one slot of the table: empty, an entry (leaf) or a deeper node.
struct QCIdCell {
  bool leaf = false;
  QCIdEntry entry;
  std::unique_ptr<QCIdNode> node;
  bool Empty() const { return !leaf && !node; }
};

struct QCIdNode {
  std::array<QCIdCell, 4> children;
  QCIdNode* parent = nullptr;
  int index = 0;  // child position in the parent, or the slot number when there is no parent
  int level = 1;  // 1 to 10
};

class QCIdMap {
 public:
  static constexpr int SlotCount = 4096;
  static constexpr int MaxLevel = 10;

  QCIdMap();
  ~QCIdMap();
  QCIdMap(const QCIdMap&) = delete;
  QCIdMap& operator=(const QCIdMap&) = delete;

  QCIdEntry* Find(std::uint32_t id);
  void Insert(std::uint32_t id, QCMapped* value);
  // The value that was mapped, or none when the id was absent; the value itself is left alone.
  QCMapped* Remove(std::uint32_t id);
  // With deleteValues, every mapped value is deleted; a value must then be mapped under one id.
  void Clear(bool deleteValues);
  int Count() const { return count_; }

  static int Slot(std::uint32_t id) { return static_cast<int>((id >> 16) & 0xFFF); }
  static int Digit(std::uint32_t id, int level);

  // Read-only view of the structure, for walking and for checking its shape.
  const QCIdCell& SlotCell(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

 private:
  friend class QCIdMapIter;
  QCIdCell& CellOf(QCIdNode* parent, int index);
  void Split(QCIdCell& cell, QCIdNode* parent, int index, int afterLevel, const QCIdEntry& added);

  std::unique_ptr<std::array<QCIdCell, SlotCount>> table_;
  std::array<QCIdCell, SlotCount>& slots_;
  int count_ = 0;
};

// Visits every entry once, in map order. The map must not change while an iterator walks it.
class QCIdMapIter {
 public:
  explicit QCIdMapIter(QCIdMap& map) : map_(map) {}
  // Places the iterator on the first entry; false when the map is empty.
  bool Seek();
  // Moves to the entry after the current one; false at the end.
  bool Advance();
  // The current entry, then moves on; none once every entry was visited. Seeks on first use.
  QCIdEntry* Next();
  QCIdEntry* Current();

 private:
  bool FindFrom(int slot);
  bool FindInNodeFrom(QCIdNode* node, int child);

  QCIdMap& map_;
  bool started_ = false;
  bool valid_ = false;
  int slot_ = 0;
  QCIdNode* node_ = nullptr;  // none when the current entry sits directly in its slot
  int child_ = 0;
};
