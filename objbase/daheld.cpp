#include "objbase/daheld.h"

#include <algorithm>
#include <bit>

namespace dastate {

std::size_t DaHeldRecords::Home(std::int32_t record) const {
  // Fibonacci hashing: neighbouring record numbers land far apart, and the top bits are used.
  return static_cast<std::size_t>((static_cast<std::uint32_t>(record) * 2654435761u) >> shift_);
}

void DaHeldRecords::Reindex(std::size_t slots) {
  index_.assign(slots, Slot{0, 0});
  shift_ = 32 - std::countr_zero(slots);
  const std::size_t mask = slots - 1;
  for (std::size_t p = 0; p < entries_.size(); ++p) {
    std::size_t i = Home(entries_[p].first);
    while (index_[i].position != 0) i = (i + 1) & mask;
    index_[i] = {entries_[p].first, static_cast<std::uint32_t>(p + 1)};
  }
}

DaHeldRecords::iterator DaHeldRecords::find(std::int32_t record) {
  if (index_.empty()) return end();
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = Home(record);; i = (i + 1) & mask) {
    const Slot& s = index_[i];
    if (s.position == 0) return end();
    if (s.record == record) return &entries_[s.position - 1];
  }
}

DaHeldRecords::Entry& DaHeldRecords::Add(std::int32_t record, std::size_t length, bool zeroed) {
  if (2 * (entries_.size() + 1) > index_.size())
    Reindex(std::max<std::size_t>(64, 2 * index_.size()));
  std::vector<std::byte> bytes;
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  if (zeroed)
    bytes.assign(length, std::byte{0});
  else
    bytes.resize(length);
  entries_.push_back(Entry{record, DaCached{std::move(bytes), false}});
  const std::size_t mask = index_.size() - 1;
  std::size_t i = Home(record);
  while (index_[i].position != 0) i = (i + 1) & mask;
  index_[i] = {record, static_cast<std::uint32_t>(entries_.size())};
  return entries_.back();
}

void DaHeldRecords::clear() {
  entries_.clear();
  spare_.clear();
  spare_.shrink_to_fit();
  index_.clear();
  shift_ = 32;
}

}  // namespace dastate
