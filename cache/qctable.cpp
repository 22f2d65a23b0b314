#include "cache/qctable.h"

#include "cache/qcbase.h"
#include "cache/qccache.h"
#include "cache/qcmes.h"
#include "cache/qcobjkinds.h"

QCTable::QCTable(QCCache* owner, std::string name, int kind)
    : owner_(owner), name_(std::move(name)), kind_(kind) {
  owner_->AddTable(this);
}

QCTable::~QCTable() { owner_->RemoveTable(this); }

void QCTable::AddNew(QCObject* object) {
  newObjects_.Add(object);
  owner_->MarkModified(object);
}

uint32_t QCTable::ComponentAt(int n) {
  if (n < 0) return 0;
  if (n < newObjects_.Count()) return newObjects_.At(n)->Id();
  return IdAt(n - newObjects_.Count());
}

uint32_t QCTable::NextComponent(uint32_t id) {
  int from = -1;
  if (id == 0) {
    from = 0;
  } else {
    for (int i = 0; i < newObjects_.Count(); ++i)
      if (newObjects_.At(i)->Id() == id) from = i + 1;
  }
  if (from >= 0) {
    for (int i = from; i < newObjects_.Count(); ++i)
      if (!newObjects_.At(i)->IsDeleted()) return newObjects_.At(i)->Id();
  }
  uint32_t current = id;
  if (QCObject* entry = owner_->FindEntry(id); entry != nullptr && entry->IsNew()) current = 0;
  for (;;) {
    const uint32_t next = Neighbour(1, current);
    if (next == 0 || next == current) return 0;
    QCObject* entry = owner_->FindEntry(next);
    if (entry == nullptr || (!entry->IsNew() && !entry->IsDeleted())) return next;
    current = next;
  }
}

// --- PAVE ---

QCObject* QCPaveTable::MakeObject(uint32_t id, const char*) {
  QCBase* base = Owner()->Base();
  QCClassDesc* range = base != nullptr ? base->LookupId(id) : nullptr;
  if (range == nullptr) return nullptr;
  return new QCPaveObject(Owner(), id, static_cast<int>(id - FirstId()), range);
}

uint32_t QCPaveTable::IdAt(int n) {
  QCBase* base = Owner()->Base();
  return base != nullptr ? base->ClassIdAt(n) : 0;
}

uint32_t QCPaveTable::Neighbour(int direction, uint32_t id) {
  QCBase* base = Owner()->Base();
  if (base == nullptr) return 0;
  QCObject* object = nullptr;
  try {
    object = Owner()->GetObject(id, true);
  } catch (const QCMes& m) {
    if (m.Fatal() != 0) throw;
  }
  auto* pave = dynamic_cast<QCPaveObject*>(object);
  if (pave == nullptr || pave->Range() == nullptr) return 0;
  const QCClassDesc* range = pave->Range();
  const int levels = range->Number() - 1;
  const int64_t span =
      levels >= 0 && levels < 16 ? int64_t{1} << (2 * levels) : int64_t{QCBase::ClassSlots};
  const int64_t last = std::min<int64_t>(range->FirstSlot() + span - 1, base->ClassCount() - 1);
  for (int64_t slot = std::max(range->FirstSlot(), 0); slot <= last; ++slot) {
    if (base->ClassIdAt(static_cast<int>(slot)) != id) continue;
    if (direction == -1) return slot == 0 ? 0 : base->ClassIdAt(static_cast<int>(slot - 1));
    if (direction == 1) return base->ClassIdAt(static_cast<int>(slot + 1));
    return 0;
  }
  return 0;
}

// --- CLASS ---

QCObject* QCClassTable::MakeObject(uint32_t id, const char* name) {
  if (name == nullptr) return nullptr;
  return new QCClassObject(Owner(), id, static_cast<int>(id - FirstId()), false, name,
                           Owner()->ClassObjectCount());
}

QCObject* QCClassTable::MakeNewObject() {
  const uint32_t id = Owner()->NewObjectId(this);
  auto* object =
      new QCClassObject(Owner(), id, static_cast<int>(id - FirstId()), true, std::string(), -1);
  AddNew(object);
  return object;
}

uint32_t QCClassTable::IdAt(int n) {
  QCClassObject* cls = Owner()->ClassObjectAt(n);
  return cls != nullptr ? cls->Id() : 0;
}

uint32_t QCClassTable::Neighbour(int, uint32_t id) {
  const int count = Owner()->ClassObjectCount();
  if (id == 0) return count > 0 ? Owner()->ClassObjectAt(0)->Id() : 0;
  for (int i = 0; i + 1 < count; ++i)
    if (Owner()->ClassObjectAt(i)->Id() == id) return Owner()->ClassObjectAt(i + 1)->Id();
  return 0;
}

// --- SCHEMA ---

QCObject* QCSchemaTable::MakeObject(uint32_t id, const char*) {
  return new QCSchemaObject(Owner(), id, static_cast<int>(id - FirstId()), false);
}

QCObject* QCSchemaTable::MakeNewObject() {
  const uint32_t id = Owner()->NewObjectId(this);
  auto* object = new QCSchemaObject(Owner(), id, static_cast<int>(id - FirstId()), true);
  AddNew(object);
  return object;
}

uint32_t QCSchemaTable::Neighbour(int, uint32_t id) { return Owner()->FetchNeighbour(id); }

// --- MARQ ---

QCObject* QCMarqTable::MakeObject(uint32_t id, const char*) {
  return new QCMarqObject(Owner(), id, static_cast<int>(id - FirstId()));
}

uint32_t QCMarqTable::IdAt(int n) {
  QCMarqObject* marq = Owner()->MarqAt(n);
  return marq != nullptr ? marq->Id() : 0;
}

// --- members of a class ---

QCMemberTable::QCMemberTable(QCCache* owner, const std::string& className)
    : QCTable(owner, TableName(className), kQCMemberKind) {}

std::string QCMemberTable::TableName(const std::string& className) {
  return className.size() > 17 ? className.substr(17) : std::string();
}

QCClassObject& QCMemberTable::Class() { return static_cast<QCClassObject&>(*this); }

QCObject* QCMemberTable::MakeObject(uint32_t id, const char*) {
  return new QCMemberObject(Owner(), id, static_cast<int>(id - FirstId()), false, &Class());
}

QCObject* QCMemberTable::MakeNewObject() {
  const uint32_t id = Owner()->NewObjectId(this);
  auto* object = new QCMemberObject(Owner(), id, static_cast<int>(id - FirstId()), true, &Class());
  AddNew(object);
  return object;
}

// The upstream counts a table's components from 1.
uint32_t QCMemberTable::IdAt(int n) { return Owner()->FetchTableComponent(&Class(), n + 1); }

uint32_t QCMemberTable::Neighbour(int direction, uint32_t id) {
  return Owner()->FetchComponentAt(&Class(), direction, id);
}

int32_t QCMemberTable::TableTypeCode() const {
  return static_cast<const QCClassObject&>(*this).Number();
}
