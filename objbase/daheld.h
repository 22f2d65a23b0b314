// Records that a unit of the direct-access service holds in memory, found by record number.
// An open-addressed index of numbers beside a compact array of entries: a look-up reads one
// slot of the index and the entry it names, where a node-based map chased two or three
// pointers through memory. The storage of removed records is reused for later ones. For the
// service's own modules only (dastate.h); knows nothing of files or journals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dastate {

// A whole record held in memory; dirty until written to the file.
struct DaCached {
  std::vector<std::byte> bytes;
  bool dirty = false;
};

class DaHeldRecords {
 public:
  struct Entry {
    std::int32_t first;  // the record number
    DaCached second;
  };
  using iterator = Entry*;

  // Entries are in the order they were added; any addition may move them.
  iterator begin() { return entries_.data(); }
  iterator end() { return entries_.data() + entries_.size(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator find(std::int32_t record);
  // A record not held yet, its bytes zero-filled to length; unless zeroed is false, for a
  // caller that writes every byte itself (they then hold what an earlier record left).
  Entry& Add(std::int32_t record, std::size_t length, bool zeroed = true);
  // Removes the entries that pick chooses; their storage is kept for the next additions.
  template <class Pick>
  std::size_t EraseIf(Pick pick) {
    std::size_t kept = 0;
    for (Entry& e : entries_) {
      if (pick(e)) {
        spare_.push_back(std::move(e.second.bytes));
      } else {
        if (&entries_[kept] != &e) entries_[kept] = std::move(e);
        ++kept;
      }
    }
    const std::size_t removed = entries_.size() - kept;
    entries_.resize(kept);
    if (removed > 0) Reindex(index_.size());
    return removed;
  }
  // Forgets every record and gives back their storage.
  void clear();

 private:
  struct Slot {
    std::int32_t record;
    std::uint32_t position;  // entry position + 1; 0 for an empty slot
  };
  std::size_t Home(std::int32_t record) const;
  void Reindex(std::size_t slots);

  std::vector<Entry> entries_;
  std::vector<Slot> index_;  // a power of two of slots, at most half of them used
  int shift_ = 32;
  std::vector<std::vector<std::byte>> spare_;
};

}  // namespace dastate
