// A list of referenced cached objects, oldest first, with an optional bound: the list holds one
// reference on each object it keeps and drops it when the object leaves. Past the bound the oldest
// object leaves. Owns references, never objects: an object goes when its last reference goes.
#pragma once

#include <deque>

class QCObject;

class QCObjList {
 public:
  explicit QCObjList(int bound = 0) : bound_(bound) {}
  ~QCObjList() { Clear(); }
  QCObjList(const QCObjList&) = delete;
  QCObjList& operator=(const QCObjList&) = delete;

  // Takes a reference and appends; with a bound, the oldest leaves once the list holds more.
  void Add(QCObject* object);
  // Removes the object (by identity) and drops its reference; false when it was not kept.
  bool RemoveId(QCObject* object);
  // Drops every reference.
  void Clear();

  bool Contains(const QCObject* object) const;
  int Count() const { return static_cast<int>(items_.size()); }
  QCObject* At(int n) const {
    return n >= 0 && n < Count() ? items_[static_cast<std::size_t>(n)] : nullptr;
  }
  int Bound() const { return bound_; }

 private:
  int bound_;
  std::deque<QCObject*> items_;
};
