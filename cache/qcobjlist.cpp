#include "cache/qcobjlist.h"

#include <algorithm>

#include "cache/qcobject.h"

void QCObjList::Add(QCObject* object) {
  if (object == nullptr) return;
  object->AddRef();
  items_.push_back(object);
  if (bound_ > 0 && Count() > bound_) {
    QCObject* oldest = items_.front();
    items_.pop_front();
    oldest->Release();
  }
}

bool QCObjList::RemoveId(QCObject* object) {
  const auto it = std::find(items_.begin(), items_.end(), object);
  if (it == items_.end()) return false;
  items_.erase(it);
  object->Release();
  return true;
}

void QCObjList::Clear() {
  // Releasing may destroy an object whose own lists release further objects; take each one out
  // before its reference goes so that the list never holds a freed pointer.
  while (!items_.empty()) {
    QCObject* object = items_.front();
    items_.pop_front();
    object->Release();
  }
}

bool QCObjList::Contains(const QCObject* object) const {
  return std::find(items_.begin(), items_.end(), object) != items_.end();
}
