// The data-access operations of QCCache over the upstream object server: one upstream request
// (or a loop of them) per operation, in the words QCClientKorv speaks.
#include <algorithm>
#include <cstring>

#include "cache/qcbase.h"
#include "cache/qccache.h"
#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcobjkinds.h"
#include "cache/qctable.h"
#include "cache/qctext.h"

namespace {

constexpr int kDescriptionWords = 16000;
constexpr int kContentsChunk = 2000;

std::vector<std::pair<int32_t, uint32_t>> AllContents(QCClientKorv& up, uint32_t id) {
  std::vector<std::pair<int32_t, uint32_t>> pairs;
  int cursor = 1;
  for (;;) {
    const auto chunk = up.ListContents(id, cursor, kContentsChunk);
    if (chunk.empty()) break;
    pairs.insert(pairs.end(), chunk.begin(), chunk.end());
  }
  return pairs;
}

std::vector<int32_t> PairWords(const std::vector<std::pair<int32_t, uint32_t>>& pairs) {
  std::vector<int32_t> words;
  words.reserve(pairs.size() * 2);
  for (const auto& [kind, id] : pairs) {
    words.push_back(kind);
    words.push_back(static_cast<int32_t>(id));
  }
  return words;
}

}  // namespace

QCTable* QCCache::FetchTableOf(uint32_t id) {
  const int32_t type = Up().GetTypeCode(id);
  if (type < 0) {
    QCMes m(kQCMesError, kQCMesUnknownId, static_cast<int>(id));
    m.SetWhere("QCCache", __LINE__);
    m.Throw();
  }
  return FindTable(type);
}

uint32_t QCCache::NewObjectId(QCTable*) {
  const uint32_t id = Up().NewId();
  Up().CreateObject(id, kQCReservedType);
  return id;
}

void QCCache::FetchValues(QCObject* object) {
  object->SetLoaded(kQCValues, Up().GetAllValues(object->Id()));
}

std::vector<std::string> QCCache::FetchDescription(QCObject* object) {
  const std::vector<int32_t> words = Up().GetValues(object->Id(), 1, kDescriptionWords);
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < words.size() && texts.size() < 3) {
    const int32_t size = words[at];
    if (size < 1 || static_cast<std::size_t>(size) > words.size() - at) break;
    texts.push_back(QCWordsText(
        std::span<const int32_t>(words.data() + at + 1, static_cast<std::size_t>(size - 1))));
    at += static_cast<std::size_t>(size);
  }
  return texts;
}

uint32_t QCCache::FetchComponentAt(QCClassObject* cls, int32_t direction, uint32_t id) {
  return Up().Request85(cls->Number(), id, direction);
}

uint32_t QCCache::FetchTableComponent(QCClassObject* cls, int n) {
  int cursor = n;
  const int32_t id = Up().GetTableComponent(cls->Number(), cursor);
  return id > 0 ? static_cast<uint32_t>(id) : 0;
}

void QCCache::DumpIndirection() {
  std::vector<std::string> names;
  for (QCClassObject* cls : classObjects_) names.push_back(cls->Name());
  for (const QCIndirection& line : Up().DumpIndirection(names)) {
    for (QCClassObject* cls : classObjects_) {
      if (cls->Name() == line.name) {
        cls->SetNumber(line.number);
        break;
      }
    }
  }
}

uint32_t QCCache::FetchRequest41(int32_t, uint32_t id) { return Up().Request41(id); }

int32_t QCCache::FetchNameInUse(const std::string& name) { return Up().NameInUse(name); }

void QCCache::FetchClassIds(std::vector<uint32_t>& slots) {
  int cursor = 0;
  for (;;) {
    const int before = cursor;
    if (Up().GetClassIds(cursor, slots) <= 0 || cursor == before) break;
  }
}

void QCCache::FetchContents(QCObject* container) {
  container->SetLoaded(kQCRelations, PairWords(AllContents(Up(), container->Id())));
  if (auto* c = dynamic_cast<QCContainerObject*>(container); c != nullptr) c->RebuildRelated(true);
}

void QCCache::FetchContentsWords(QCObject* container) {
  auto* c = dynamic_cast<QCContainerObject*>(container);
  const auto pairs = AllContents(Up(), container->Id());
  if (c == nullptr) {
    container->SetLoaded(kQCRelations, PairWords(pairs));
    return;
  }
  c->MergeContents(pairs);
  c->RebuildRelated(true);
}

void QCCache::AfterContents(QCObject*) {}

int QCCache::GetPaveExtent(QCObject*, int32_t&, int32_t&, int32_t&) { return 1; }

uint32_t QCCache::FetchClassSlot(int32_t range, int32_t n) { return Up().GetClassSlot(range, n); }

uint32_t QCCache::FetchNeighbour(uint32_t id) { return Up().Request85(kQCSchemaType, id, 1); }

uint32_t QCCache::FetchIdByName(const std::string& name) { return Up().FindByName(name); }

void QCCache::LoadObject(std::span<const uint32_t> ids) {
  for (const uint32_t id : ids) {
    QCObject* object = GetObject(id, true);
    if (object == nullptr || object->Attr(kQCValues).state != kQCNotLoaded) continue;
    object->SetLoaded(kQCValues, Up().GetAllValues(id));
  }
}

void QCCache::FetchRelations(QCObject* object) {
  std::vector<int32_t> words;
  for (int n = 1;; ++n) {
    int32_t kind = 0;
    uint32_t other = 0;
    Up().GetRelation(object->Id(), n, kind, other);
    if (static_cast<int32_t>(other) < 1) break;
    words.push_back(kind);
    words.push_back(static_cast<int32_t>(other));
  }
  object->SetLoaded(kQCRelations, words);
}

void QCCache::FetchData(QCObject* object) {
  object->SetLoaded(kQCData, Up().GetData(object->Id()));
}

void QCCache::FetchName(QCObject* object) {
  const std::string name = Up().GetName(object->Id());
  object->SetLoaded(kQCName, name.empty() ? std::vector<int32_t>() : QCTextWords(name));
}

void QCCache::FetchSons(QCObject* object) {
  std::vector<int32_t> sons;
  for (int n = 1;; ++n) {
    const int32_t son = static_cast<int32_t>(Up().GetSon(object->Id(), n));
    if (son < 1) break;
    sons.push_back(son);
  }
  object->SetLoaded(kQCSons, sons);
}

void QCCache::FetchFather(QCObject* object) {
  const int32_t father = static_cast<int32_t>(Up().GetFather(object->Id()));
  object->SetLoaded(kQCFather, std::span<const int32_t>(&father, 1));
}

void QCCache::FetchDate1(QCObject* object) {
  object->SetLoaded(kQCDate1, Up().GetDate(object->Id(), 1));
}

void QCCache::FetchDate2(QCObject* object) {
  object->SetLoaded(kQCDate2, Up().GetDate(object->Id(), 2));
}

void QCCache::StoreData(QCObject* object) {
  Up().SetData(object->Id(), object->Attr(kQCData).Words());
}

void QCCache::StoreName(QCObject* object) {
  std::string previous;
  if (object->PeekName(previous) && !previous.empty()) Up().ClearName(object->Id());
  const QCAttr& name = object->Attr(kQCName);
  if (name.Count() > 0) Up().SetName(object->Id(), QCWordsText(name.Words()));
}

// Dates are kept in the cache only.
void QCCache::StoreDate1(QCObject*) {}
void QCCache::StoreDate2(QCObject*) {}

void QCCache::StoreValues(QCObject* object) {
  Up().SetValues(object->Id(), object->Attr(kQCValues).Words());
}

void QCCache::StoreNewValues(QCObject* object) {
  Up().Request57(object->Id());
  Up().CreateObject(object->Id(), object->GetTypeCode());
  Up().SetValues(object->Id(), object->Attr(kQCValues).Words());
}

void QCCache::StoreAddRelation(QCObject* object, int32_t kind, uint32_t other) {
  Up().AddRelation(object->Id(), kind, other);
}

void QCCache::StoreRemoveRelation(QCObject* object, int32_t kind, uint32_t other) {
  Up().RemoveRelation(object->Id(), kind, other);
}

void QCCache::StoreDelete(QCObject* object) {
  for (const int32_t son : object->Attr(kQCSons).Words())
    if (son != 0) Up().DetachFromFather(static_cast<uint32_t>(son));
  Up().DeleteObject(object->Id());
}

void QCCache::StoreDetach(QCObject* object) { Up().DetachFromFather(object->Id()); }

void QCCache::StoreFather(QCObject* object) {
  Up().DetachFromFather(object->Id());
  const std::span<const int32_t> father = object->Attr(kQCFather).Words();
  if (!father.empty() && father[0] != 0)
    Up().AddSon(static_cast<uint32_t>(father[0]), object->Id());
}

void QCCache::MarkWritten(QCObject* object) {
  const std::pair<uint32_t, int32_t> pair{object->Id(), 1};
  Up().MarkWritten(std::span<const std::pair<uint32_t, int32_t>>(&pair, 1));
}

void QCCache::CommitStep() {}

void QCCache::BeforeCommit() { Up().Commit(); }

void QCCache::SyncChanges() {
  int cursor = 0;
  std::vector<uint32_t> ids;
  for (;;) {
    const int before = cursor;
    if (Up().GetChangedIds(cursor, ids) <= 0 || cursor == before) break;
  }
  for (const uint32_t id : ids)
    if (QCObject* object = GetObject(id, false); object != nullptr) object->Invalidate(-1);
}

std::vector<int32_t> QCCache::FetchRequest100() {
  const auto pairs = Up().Request100();
  if (base_)
    for (const auto& [slot, id] : pairs) base_->SetClassSlot(slot, id, base_->RangeOfIndex(slot));
  const std::span<const int32_t> answer = Up().Answer();
  return {answer.begin(), answer.end()};
}

void QCCache::AfterCommit() {
  Up().Request81(sessionNumber_);
  Up().Rollback();
}

void QCCache::AfterRollback() {
  Up().Request81(sessionNumber_);
  Up().Request103();
}

void QCCache::CheckWritable(uint32_t id) {
  if (QCObject* object = GetObject(id, false); object != nullptr && object->HasOwnChanges()) return;
  if (Up().CheckWritable(sessionNumber_, id) != 0) {
    QCMes m(kQCMesError, kQCMesNotWritable, static_cast<int>(id));
    m.SetWhere("QCCache", __LINE__);
    m.Throw();
  }
}

int QCCache::TestWritable(uint32_t id) {
  if (QCObject* object = GetObject(id, false); object != nullptr && object->HasOwnChanges())
    return 1;
  return Up().TestWritable(id, sessionNumber_) == 0 ? 1 : 0;
}
