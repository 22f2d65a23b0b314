#include "cache/qcbase.h"

#include <algorithm>
#include <string>

#include "cache/qccache.h"
#include "cache/qcmes.h"
#include "cache/qcobjkinds.h"

// --- class ranges ---

QCClassDesc::QCClassDesc(QCBase* base, int number, int32_t size, int firstSlot)
    : number_(number), size_(size), firstSlot_(firstSlot), window_(base->GetWindow()) {}

QCClassDesc::~QCClassDesc() { ReleasePaves(); }

void QCClassDesc::SetOption(int option) {
  option_ = option;
  Trim();
}

void QCClassDesc::RetainPave(QCObject* pave) {
  // A range that keeps no pave never takes a reference: the pave stays with whoever built it.
  if (option_ <= 0) return;
  pave->AddRef();
  if (const auto it = std::find(paves_.begin(), paves_.end(), pave); it != paves_.end()) {
    paves_.erase(it);
    pave->Release();
  }
  paves_.push_front(pave);
  Trim();
}

void QCClassDesc::Trim() {
  const std::size_t keep = static_cast<std::size_t>(std::max(option_, 0));
  while (paves_.size() > keep) {
    QCObject* oldest = paves_.back();
    paves_.pop_back();
    oldest->Release();
  }
}

void QCClassDesc::ReleasePaves() {
  while (!paves_.empty()) {
    QCObject* pave = paves_.front();
    paves_.pop_front();
    pave->Release();
  }
}

// --- the directory ---

QCBase::QCBase(QCCache* owner, const std::array<int32_t, 4>& window, double scale)
    : owner_(owner), slots_(ClassSlots, 0), window_(window), scale_(scale) {}

QCBase::~QCBase() {
  for (auto& range : ranges_)
    if (range) range->ReleasePaves();
  if (root_ != nullptr) root_->Release();
}

QCClassDesc* QCBase::AddRange(int number, int32_t size, int firstSlot) {
  const int k = number - 1;
  if (k < 0 || k >= RangeSlots || ranges_[static_cast<std::size_t>(k)]) return nullptr;
  ranges_[static_cast<std::size_t>(k)] =
      std::make_unique<QCClassDesc>(this, number, size, firstSlot);
  return ranges_[static_cast<std::size_t>(k)].get();
}

uint32_t QCBase::ClassIdAt(int n) const {
  return n >= 0 && n < count_ ? slots_[static_cast<std::size_t>(n)] : 0;
}

void QCBase::SetClassSlot(int n, uint32_t id, QCClassDesc* range) {
  if (n < 0 || n >= ClassSlots) return;
  slots_[static_cast<std::size_t>(n)] = id;
  if (range != nullptr) slotMap_.Insert(id, range);
}

QCClassDesc* QCBase::ClassRange(int k) const {
  return k >= 0 && k < RangeSlots ? ranges_[static_cast<std::size_t>(k)].get() : nullptr;
}

int QCBase::CountClasses() const {
  return static_cast<int>(
      std::count_if(ranges_.begin(), ranges_.end(), [](const auto& r) { return r != nullptr; }));
}

QCClassDesc* QCBase::RangeOfIndex(int slot) const {
  QCClassDesc* found = nullptr;
  QCClassDesc* first = nullptr;
  for (const auto& range : ranges_) {
    if (!range) continue;
    if (first == nullptr) first = range.get();
    if (range->FirstSlot() <= slot) found = range.get();
  }
  return found != nullptr ? found : first;
}

QCClassDesc* QCBase::LookupId(uint32_t id) {
  const QCIdEntry* entry = slotMap_.Find(id);
  return entry != nullptr ? static_cast<QCClassDesc*>(entry->value) : nullptr;
}

void QCBase::ResetClasses() {
  for (auto& range : ranges_)
    if (range) range->ReleasePaves();
}

void QCBase::Build() {
  std::vector<uint32_t> ids;
  owner_->FetchClassIds(ids);
  // One slot stays free for the root pave's id.
  count_ = static_cast<int>(std::min<std::size_t>(ids.size(), ClassSlots - 1));
  std::copy_n(ids.begin(), count_, slots_.begin());

  int highest = 0;
  for (int k = 0; k < RangeSlots; ++k) {
    QCClassDesc* range = ranges_[static_cast<std::size_t>(k)].get();
    if (range == nullptr) continue;
    QCMes::LogFile("Classe " + std::to_string(k));
    const QCClassDesc* next =
        k + 1 < RangeSlots ? ranges_[static_cast<std::size_t>(k + 1)].get() : nullptr;
    const int end = std::min(next != nullptr ? next->FirstSlot() : count_, count_);
    for (int slot = std::max(range->FirstSlot(), 0); slot < end; ++slot)
      slotMap_.Insert(slots_[static_cast<std::size_t>(slot)], range);
    highest = std::max(highest, range->Number());
  }

  const auto empty =
      std::find_if(ranges_.begin(), ranges_.end(), [](const auto& r) { return r == nullptr; });
  if (empty == ranges_.end()) return;
  *empty = std::make_unique<QCClassDesc>(this, highest + 1, LastRangeSize, count_);
  QCClassDesc* last = empty->get();
  slots_[static_cast<std::size_t>(count_)] = kQCRootId;
  slotMap_.Insert(kQCRootId, last);
  ++count_;
  std::fill(slots_.begin() + count_, slots_.end(), 0);

  root_ = new QCRootPave(owner_, last);
  root_->AddRef();
}
