#include "cache/qccache.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "cache/qcbase.h"
#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcobjkinds.h"
#include "cache/qcparam.h"
#include "cache/qctable.h"
#include "platform/platform.h"

namespace {

QCObject* AsObject(QCIdEntry* entry) {
  return entry != nullptr ? static_cast<QCObject*>(entry->value) : nullptr;
}

std::vector<QCObject*> InMapOrder(QCIdMap& map) {
  std::vector<QCObject*> objects;
  objects.reserve(static_cast<std::size_t>(map.Count()));
  QCIdMapIter it(map);
  while (QCIdEntry* entry = it.Next()) objects.push_back(AsObject(entry));
  return objects;
}

[[noreturn]] void ThrowFor(int number, uint32_t id, int line) {
  QCMes m(kQCMesError, number, static_cast<int>(id));
  m.SetWhere("QCCache", line);
  m.Throw();
}

}  // namespace

QCCache::QCCache() = default;

QCCache::~QCCache() { ReleaseAll(); }

void QCCache::SetUpstream(std::unique_ptr<QCClientKorv> upstream) {
  upstream_ = std::move(upstream);
}

QCClientKorv& QCCache::Up() {
  if (!upstream_) {
    QCMes m(kQCMesError, kQCMesUpstreamSend, "");
    m.SetWhere("QCCache", __LINE__);
    m.SetFatal(1);
    m.Throw();
  }
  return *upstream_;
}

// --- start-up and teardown ---

void QCCache::StartCache() {
  if (base_ || !tables_.empty()) ReleaseAll();
  int scale = 0;
  std::array<int32_t, 4> window{};
  Up().GetBaseWindow(scale, window);
  base_ = std::make_unique<QCBase>(this, window, scale);

  std::vector<int32_t> firsts, sizes;
  Up().GetClassList(firsts, sizes);
  for (std::size_t i = 0; i < firsts.size() && i < sizes.size(); ++i)
    base_->AddRange(static_cast<int>(i) + 1, sizes[i], firsts[i] - 1);

  ownTables_.push_back(std::make_unique<QCPaveTable>(this));
  base_->Build();
  ownTables_.push_back(std::make_unique<QCSchemaTable>(this));
  ownTables_.push_back(std::make_unique<QCClassTable>(this));
  ownTables_.push_back(std::make_unique<QCMarqTable>(this));

  QCTable* classes = TableOfKind(kQCClassKind);
  int cursor = 1;
  for (int32_t id; (id = Up().GetTableComponent(kQCClassType, cursor)) > 0;) {
    const uint32_t uid = static_cast<uint32_t>(id);
    if (GetObject(uid, false) == nullptr) classes->MakeObject(uid, Up().GetName(uid).c_str());
  }
  DumpIndirection();
  QCTable* marks = TableOfKind(kQCMarqKind);
  cursor = 1;
  for (int32_t id; (id = Up().GetTableComponent(kQCMarqType, cursor)) > 0;) {
    const uint32_t uid = static_cast<uint32_t>(id);
    if (GetObject(uid, false) == nullptr) marks->MakeObject(uid, nullptr);
  }
}

void QCCache::ReleaseAll() {
  releasing_ = true;
  // Every object is pinned first, so that dropping the references of the lists below frees
  // nothing while other lists still point at it; then each object is deleted once.
  const std::vector<QCObject*> objects = InMapOrder(objects_);
  for (QCObject* object : objects) object->Pin();
  for (QCObject* object : objects) object->DropReferences();
  for (auto& list : retention_)
    if (list) list->Clear();
  kept_.Clear();
  for (QCObject* object : InMapOrder(changed_)) object->Release();
  changed_.Clear(false);
  for (QCTable* table : tables_) table->ClearObjects();
  for (QCMarqObject* marq : marks_) marq->Release();
  marks_.clear();
  for (QCClassObject* cls : classObjects_) cls->Release();
  classObjects_.clear();
  base_.reset();
  byKind_ = {};
  for (QCObject* object : objects) delete object;
  ownTables_.clear();
  tables_.clear();
  objects_.Clear(false);
  releasing_ = false;
}

// --- look-ups ---

QCObject* QCCache::GetObject(uint32_t id, bool load) {
  if (QCObject* object = AsObject(objects_.Find(id)); object != nullptr) return object;
  if (!load) return nullptr;
  QCTable* table = FetchTableOf(id);
  return table != nullptr ? table->MakeObject(id, nullptr) : nullptr;
}

QCObject* QCCache::ObjectOrThrow(uint32_t id, bool check) {
  QCObject* object = nullptr;
  try {
    object = GetObject(id, true);
  } catch (const QCMes& m) {
    if (check || m.Fatal() != 0 || m.Number() != kQCMesUnknownId) throw;
    return nullptr;
  }
  if (!check) return object;
  if (object == nullptr) ThrowFor(kQCMesUnknownId, id, __LINE__);
  if (object->IsDeleted()) ThrowFor(kQCMesObjectDeleted, id, __LINE__);
  return object;
}

QCObject* QCCache::FindEntry(uint32_t id) { return AsObject(changed_.Find(id)); }

QCTable* QCCache::FindTable(int32_t typeCode) {
  for (QCTable* table : tables_)
    if (table->GetTypeCode() == typeCode) return table;
  return nullptr;
}

QCTable* QCCache::TableOfKind(int kind) const {
  return kind >= 1 && kind <= 4 ? byKind_[static_cast<std::size_t>(kind)] : nullptr;
}

QCClassObject* QCCache::FindClassByName(const std::string& name) {
  for (QCClassObject* cls : classObjects_)
    if (cls->GetName() == name) return cls;
  return nullptr;
}

QCClassObject* QCCache::FindClassByNumber(int32_t number) {
  for (QCClassObject* cls : classObjects_)
    if (cls->Number() == number) return cls;
  return nullptr;
}

int QCCache::ClassObjectCount() const { return static_cast<int>(classObjects_.size()); }

QCClassObject* QCCache::ClassObjectAt(int n) const {
  return n >= 0 && n < ClassObjectCount() ? classObjects_[static_cast<std::size_t>(n)] : nullptr;
}

int QCCache::MarqCount() const { return static_cast<int>(marks_.size()); }

QCMarqObject* QCCache::MarqAt(int n) const {
  return n >= 0 && n < MarqCount() ? marks_[static_cast<std::size_t>(n)] : nullptr;
}

// --- bookkeeping ---

void QCCache::AddTable(QCTable* table) {
  tables_.push_back(table);
  const int kind = table->Kind();
  if (kind >= 1 && kind <= 4 && byKind_[static_cast<std::size_t>(kind)] == nullptr)
    byKind_[static_cast<std::size_t>(kind)] = table;
}

void QCCache::RemoveTable(QCTable* table) {
  std::erase(tables_, table);
  for (QCTable*& known : byKind_)
    if (known == table) known = nullptr;
}

void QCCache::AddClassObject(QCClassObject* cls) {
  cls->AddRef();
  classObjects_.insert(classObjects_.begin(), cls);
}

void QCCache::RemoveClassObject(QCClassObject* cls) {
  const auto it = std::find(classObjects_.begin(), classObjects_.end(), cls);
  if (it == classObjects_.end()) return;
  classObjects_.erase(it);
  cls->Release();
}

void QCCache::AddMarq(QCMarqObject* marq) {
  marq->AddRef();
  marks_.insert(marks_.begin(), marq);
}

void QCCache::RemoveMarq(QCMarqObject* marq) {
  const auto it = std::find(marks_.begin(), marks_.end(), marq);
  if (it == marks_.end()) return;
  marks_.erase(it);
  marq->Release();
}

void QCCache::MapObject(QCObject* object) { objects_.Insert(object->Id(), object); }

void QCCache::UnmapObject(QCObject* object) {
  if (AsObject(objects_.Find(object->Id())) == object) objects_.Remove(object->Id());
}

void QCCache::MarkModified(QCObject* object) {
  if (releasing_ || changed_.Find(object->Id()) != nullptr) return;
  object->AddRef();
  changed_.Insert(object->Id(), object);
}

void QCCache::UnmarkModified(QCObject* object) {
  if (AsObject(changed_.Find(object->Id())) != object) return;
  changed_.Remove(object->Id());
  object->Release();
}

// --- commit and rollback ---

void QCCache::WriteChanged(bool deletedOnes) {
  for (QCObject* object : InMapOrder(changed_)) {
    if (object->IsDeleted() != deletedOnes) continue;
    object->CommitAttrs();
    MarkWritten(object);
  }
}

void QCCache::RebuildChangedPaves() {
  for (QCObject* object : InMapOrder(changed_))
    if (object->GetKind() == kQCPaveKind)
      if (auto* pave = dynamic_cast<QCContainerObject*>(object); pave != nullptr)
        pave->RebuildRelated(true);
}

void QCCache::DropChanged() {
  while (changed_.Count() > 0) {
    QCIdMapIter it(changed_);
    UnmarkModified(AsObject(it.Next()));
  }
}

void QCCache::ClearTableObjects() {
  const std::vector<QCTable*> tables = tables_;
  for (QCTable* table : tables) table->ClearObjects();
}

void QCCache::Commit() {
  if (changed_.Count() > 0) {
    try {
      BeforeCommit();
      CommitStep();
      WriteChanged(true);
      WriteChanged(false);
      RebuildChangedPaves();
      CommitStep();
      for (QCObject* object : InMapOrder(changed_)) object->Validate();
      DropChanged();
    } catch (const QCMes&) {
      Rollback();
      throw;
    }
  }
  AfterCommit();
  QCMes(kQCMesInformation, kQCMesCommitEnded, baseName_, sessionNumber_).Log();
  ClearTableObjects();
}

void QCCache::Rollback() {
  for (QCObject* object : InMapOrder(changed_)) object->RollbackAttrs();
  RebuildChangedPaves();
  DropChanged();
  AfterRollback();
  QCMes(kQCMesInformation, kQCMesRollbackEnded, baseName_, sessionNumber_).Log();
  ClearTableObjects();
}

// --- retention ---

void QCCache::Retain(int code, uint32_t id) {
  if (id == 0 || code < 0 || code >= RetentionCodes) return;
  auto& list = retention_[static_cast<std::size_t>(code)];
  if (!list) list = std::make_unique<QCObjList>(DefaultRetention);
  QCObject* object = nullptr;
  try {
    object = GetObject(id, true);
  } catch (const QCMes& m) {
    // Keeping an object is only a help: an id the upstream does not know is simply not kept.
    if (m.Fatal() != 0) throw;
  }
  if (object != nullptr && !object->IsModified()) list->Add(object);
}

void QCCache::SetRetention(int code, int bound) {
  if (code < 0 || code >= RetentionCodes || bound < 0) return;
  auto& list = retention_[static_cast<std::size_t>(code)];
  if (!list) list = std::make_unique<QCObjList>(bound);
}

const QCObjList* QCCache::Retention(int code) const {
  return code >= 0 && code < RetentionCodes ? retention_[static_cast<std::size_t>(code)].get()
                                            : nullptr;
}

void QCCache::KeepObject(QCObject* object) {
  if (!kept_.Contains(object)) kept_.Add(object);
}

void QCCache::ForgetObject(QCObject* object) { kept_.RemoveId(object); }

bool QCParamFileFirstMiss(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(mutex);
  if (told.size() >= 4096) told.clear();
  return told.insert(path).second;
}

void QCCache::ReadParams(const std::string& service) {
  const std::string adm = AdmDir();
  const std::string path = QCParamFile::PathFor(adm.c_str(), service);
  QCParamFile file;
  if (path.empty() || file.Read(path) != 0) {
    const std::string shown = path.empty() ? adm + "/" + service + ".qcp" : path;
    // A service without a file of its own is usual: it is said once, not at every login.
    if (QCParamFileFirstMiss(shown)) QCMes(kQCMesInformation, kQCMesParamFile, shown).Log();
    return;
  }
  for (const QCParamFile::RangeOption& item : file.Ranges()) {
    QCClassDesc* range = base_ ? base_->ClassRange(item.range) : nullptr;
    if (range != nullptr && item.option >= 0) range->SetOption(item.option);
  }
  for (const QCParamFile::Retention& item : file.Retentions()) SetRetention(item.code, item.bound);
}
