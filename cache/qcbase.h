// The base directory of a session: the base window and scale, the class ranges (one level of
// the quadtree of paves each, and a last range beyond them) and the ids of the class slots, read
// once at start-up; each range keeps a bounded list of its most recent paves. Owns the ranges,
// the slot table and one reference on the root pave; never asks the upstream itself.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "cache/qcidmap.h"

class QCBase;
class QCCache;
class QCObject;

class QCClassDesc : public QCMapped {
 public:
  QCClassDesc(QCBase* base, int number, int32_t size, int firstSlot);
  ~QCClassDesc() override;

  int Position() const { return number_ - 1; }
  int Number() const { return number_; }
  int32_t Size() const { return size_; }
  int FirstSlot() const { return firstSlot_; }
  const std::array<int32_t, 4>& Window() const { return window_; }
  int Option() const { return option_; }
  void SetOption(int option);

  // A pave built or listed: it goes to the head of the list (one reference); the paves past
  // the option at the tail are released.
  void RetainPave(QCObject* pave);
  void ReleasePaves();
  int PaveCount() const { return static_cast<int>(paves_.size()); }
  QCObject* PaveAt(int n) const { return paves_[static_cast<std::size_t>(n)]; }

 private:
  void Trim();

  int number_;
  int32_t size_;
  int firstSlot_;
  std::array<int32_t, 4> window_;
  int option_ = 1;
  std::deque<QCObject*> paves_;  // newest first
};

class QCBase {
 public:
  static constexpr int RangeSlots = 32;
  static constexpr int ClassSlots = 32000;
  static constexpr int32_t LastRangeSize = 2000000000;

  QCBase(QCCache* owner, const std::array<int32_t, 4>& window, double scale);
  ~QCBase();
  QCBase(const QCBase&) = delete;
  QCBase& operator=(const QCBase&) = delete;

  // Class slots from the upstream, the slot map of every range, the last range and the root pave.
  void Build();

  std::array<int32_t, 4> GetWindow() const { return window_; }
  int GetScale() const { return static_cast<int>(scale_); }
  int ClassCount() const { return count_; }
  uint32_t ClassIdAt(int n) const;
  void SetClassSlot(int n, uint32_t id, QCClassDesc* range);
  QCClassDesc* ClassRange(int k) const;
  int CountClasses() const;
  QCClassDesc* RangeOfIndex(int slot) const;
  QCClassDesc* LookupId(uint32_t id);
  void ResetClasses();
  QCObject* RootPave() const { return root_; }
  QCCache* Owner() const { return owner_; }

  // A range in range slot number - 1; none (nothing changed) when that slot is taken or
  // outside 0 to 31.
  QCClassDesc* AddRange(int number, int32_t size, int firstSlot);

 private:
  QCCache* owner_;
  QCObject* root_ = nullptr;
  QCIdMap slotMap_;
  std::vector<uint32_t> slots_;
  int count_ = 0;
  std::array<std::unique_ptr<QCClassDesc>, RangeSlots> ranges_;
  std::array<int32_t, 4> window_;
  double scale_;
};
