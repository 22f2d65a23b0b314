#include "cache/qcobjkinds.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "cache/qcbase.h"
#include "cache/qccache.h"
#include "cache/qcmes.h"

namespace {

constexpr int32_t kPaveHeader = 0x28010001;
constexpr int32_t kPolygonEnd = static_cast<int32_t>(0x800001feu);

// References taken for the length of a scope.
class HeldRefs {
 public:
  HeldRefs() = default;
  HeldRefs(const HeldRefs&) = delete;
  HeldRefs& operator=(const HeldRefs&) = delete;
  ~HeldRefs() {
    for (QCObject* o : objects_) o->Release();
  }
  void Hold(QCObject* o) {
    o->AddRef();
    objects_.push_back(o);
  }

 private:
  std::vector<QCObject*> objects_;
};

}  // namespace

// --- members ---

QCMemberObject::QCMemberObject(QCCache* owner, uint32_t id, int index, bool isNew,
                               QCClassObject* cls)
    : QCObject(owner, id, index, isNew), class_(cls) {
  if (isNew) SetLoaded(kQCValues, NewValues());
}

int32_t QCMemberObject::GetTypeCode() const { return class_ != nullptr ? class_->Number() : -1; }

std::vector<int32_t> QCMemberObject::NewValues() const {
  const int32_t number = GetTypeCode();
  const int32_t low = geometryKind_ == 1 ? (headerLow_ & 0xFFFF) : geometryKind_ > 1 ? 1 : 0;
  const uint32_t high =
      (static_cast<uint32_t>(number) | 0x800u | static_cast<uint32_t>(geometryKind_) * 0x1000u)
      << 16;
  return {number, 4, static_cast<int32_t>(high + static_cast<uint32_t>(low)), 4, -1};
}

void QCMemberObject::UpdateEnvelope() {
  const std::span<const int32_t> v = Attr(kQCValues).Words();
  const int n = static_cast<int>(v.size());
  envelope_ = {0, 0, 0, 0};
  geometryKind_ = 0;
  headerLow_ = 0;
  if (n < 3) return;
  const uint32_t header = static_cast<uint32_t>(v[2]);
  const uint32_t form = header >> 28;
  if (form == 1 && n >= 6) {
    envelope_ = {v[4], v[5], v[4], v[5]};
    geometryKind_ = 1;
    headerLow_ = static_cast<int>(header & 0xFFFF);
  } else if (form == 2) {
    std::array<int32_t, 4> env{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    int points = 0;
    int at = 4;
    const int parts = static_cast<int>(header & 0xFFFF);
    // Parts are read only as far as the words go.
    for (int p = 0; p < parts && at < n; ++p) {
      const int count = v[static_cast<std::size_t>(at)] & 0xFFFF;
      if (at + 1 + 2 * count > n) break;
      for (int i = 0; i < count; ++i) {
        const int32_t x = v[static_cast<std::size_t>(at + 1 + i)];
        const int32_t y = v[static_cast<std::size_t>(at + 1 + count + i)];
        env = {std::min(env[0], x), std::min(env[1], y), std::max(env[2], x), std::max(env[3], y)};
      }
      points += count;
      at += 1 + 2 * count;
    }
    if (points > 0) {
      envelope_ = env;
      geometryKind_ = points;
    }
  }
}

void QCMemberObject::SetValues(std::span<const int32_t> words) {
  const int before = Attr(kQCValues).state;
  const bool hadNone = (before != kQCChanged && before != kQCNewChanged) || geometryKind_ == 0;
  QCObject::SetValues(words);
  if (hadNone && geometryKind_ > 0) {
    if (QCBase* base = Owner()->Base(); base != nullptr)
      if (auto* root = dynamic_cast<QCRootPave*>(base->RootPave()); root != nullptr)
        root->Attach(this);
  }
}

void QCMemberObject::LoadRelations() { Owner()->FetchRelations(this); }
void QCMemberObject::LoadValues() {
  const uint32_t id = Id();
  Owner()->LoadObject(std::span<const uint32_t>(&id, 1));
}
void QCMemberObject::LoadData() { Owner()->FetchData(this); }
void QCMemberObject::LoadSons() { Owner()->FetchSons(this); }
void QCMemberObject::LoadFather() { Owner()->FetchFather(this); }
void QCMemberObject::LoadName() { Owner()->FetchName(this); }
void QCMemberObject::LoadDate1() { Owner()->FetchDate1(this); }
void QCMemberObject::LoadDate2() { Owner()->FetchDate2(this); }

// --- class objects ---

QCClassObject::QCClassObject(QCCache* owner, uint32_t id, int index, bool isNew,
                             const std::string& name, int32_t number)
    : QCObject(owner, id, index, isNew), QCMemberTable(owner, name), number_(number) {
  owner->AddClassObject(this);
}

QCClassObject::~QCClassObject() = default;

void QCClassObject::SetValues(std::span<const int32_t> words) {
  QCObject::SetValues(words);
  QCObject::Owner()->Commit();
}

void QCClassObject::SetName(const std::string& name) {
  QCObject::SetName(name);
  Rename(TableName(name));
  QCObject::Owner()->Commit();
}

std::vector<int32_t> QCClassObject::DescriptionWords(const std::vector<std::string>& texts) {
  std::vector<std::string> used(
      texts.begin(), texts.begin() + static_cast<long>(std::min<std::size_t>(3, texts.size())));
  while (used.size() < 2) used.emplace_back();
  if (used.size() == 3 && used[2].empty()) used.pop_back();
  std::vector<int32_t> words{static_cast<int32_t>(used.size())};
  for (const std::string& text : used) {
    words.push_back(static_cast<int32_t>(text.size() + 1));
    for (const char c : text) words.push_back(static_cast<unsigned char>(c));
    words.push_back(0);
  }
  return words;
}

void QCClassObject::LoadValues() {
  descriptions_ = QCObject::Owner()->FetchDescription(this);
  SetLoaded(kQCValues, DescriptionWords(descriptions_));
}
void QCClassObject::LoadName() { QCObject::Owner()->FetchName(this); }
void QCClassObject::LoadDate1() { QCObject::Owner()->FetchDate1(this); }
void QCClassObject::LoadDate2() { QCObject::Owner()->FetchDate2(this); }

// --- marks ---

QCMarqObject::QCMarqObject(QCCache* owner, uint32_t id, int index)
    : QCObject(owner, id, index, false) {
  owner->AddMarq(this);
}

void QCMarqObject::LoadValues() { Owner()->FetchValues(this); }
void QCMarqObject::LoadName() { Owner()->FetchName(this); }

// --- containers ---

QCContainerObject::QCContainerObject(QCCache* owner, uint32_t id, int index, bool isNew)
    : QCObject(owner, id, index, isNew) {
  selected_.set();
}

void QCContainerObject::AddRelation(int32_t kind, uint32_t other) {
  QCObject::AddRelation(kind, other);
  QCObject* o = Owner()->GetObject(other, false);
  if (o != nullptr && o != this && !related_.Contains(o)) related_.Add(o);
}

void QCContainerObject::LoadRelations() {
  Owner()->FetchContents(this);
  Owner()->AfterContents(this);
}

void QCContainerObject::ReloadRelations() {
  Owner()->FetchContentsWords(this);
  Owner()->AfterContents(this);
}

void QCContainerObject::MergeContents(const std::vector<std::pair<int32_t, uint32_t>>& pairs) {
  QCAttr& a = AttrRef(kQCRelations);
  std::vector<int32_t> upstream;
  upstream.reserve(pairs.size() * 2);
  for (const auto& [kind, id] : pairs) {
    upstream.push_back(kind);
    upstream.push_back(static_cast<int32_t>(id));
  }
  if (a.state >= kQCDeleted) return;  // deleted or new: the upstream's contents do not apply
  if (a.state != kQCRelationsChanged && a.state != kQCChanged) {
    a.DropValues();
    a.Assign(upstream);
    a.state = kQCClean;
    return;
  }
  // The cache's own changes: pairs it removed (zeroed since the save) and pairs it added.
  const std::span<const int32_t> now = a.Words();
  const std::span<const int32_t> saved = a.Saved();
  std::vector<std::pair<int32_t, int32_t>> removed, added;
  for (std::size_t i = 0; i + 1 < now.size(); i += 2) {
    if (i + 1 < saved.size()) {
      if (now[i + 1] == 0 && saved[i + 1] != 0) removed.emplace_back(saved[i], saved[i + 1]);
    } else if (now[i + 1] != 0) {
      added.emplace_back(now[i], now[i + 1]);
    }
  }
  std::vector<int32_t> merged = upstream;
  for (const auto& [kind, id] : removed) {
    for (std::size_t i = 0; i + 1 < merged.size(); i += 2) {
      if (merged[i] == kind && merged[i + 1] == id) {
        merged[i] = 0;
        merged[i + 1] = 0;
        break;
      }
    }
  }
  for (const auto& [kind, id] : added) {
    merged.push_back(kind);
    merged.push_back(id);
  }
  a.DropValues();
  a.Assign(upstream);
  a.Save();
  a.Assign(merged);
  a.state = kQCChanged;
}

void QCContainerObject::SelectKinds(std::span<const int32_t> kinds) {
  std::bitset<KindFlags> wanted;
  if (kinds.empty()) wanted.set();
  for (const int32_t k : kinds)
    if (k >= 0) wanted.set(static_cast<std::size_t>(k) % KindFlags);
  if (wanted != selected_) {
    selected_ = wanted;
    selectionChanged_ = true;
  }
}

void QCContainerObject::RebuildRelated(bool force) {
  if (!force && !selectionChanged_) return;
  selectionChanged_ = false;
  // The objects listed now stay referenced while the list is rebuilt, so that an object kept
  // only by this list is not freed and read again from the upstream.
  HeldRefs before;
  for (int i = 0; i < related_.Count(); ++i) before.Hold(related_.At(i));
  related_.Clear();
  FillRelated();
}

void QCContainerObject::FillRelated() {
  const QCAttr& a = Attr(kQCRelations);
  if (a.state == kQCNotLoaded) return;
  std::vector<uint32_t> ids;
  const std::span<const int32_t> words = a.Words();
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i + 1] == 0) continue;
    if (!selected_[static_cast<std::size_t>(TypeOfKindWord(words[i])) % KindFlags]) continue;
    ids.push_back(static_cast<uint32_t>(words[i + 1]));
  }
  std::unordered_set<QCObject*> added;
  for (const uint32_t id : ids) {
    QCObject* o = nullptr;
    try {
      o = Owner()->GetObject(id, true);
    } catch (const QCMes& m) {
      if (m.Fatal() != 0) throw;
    }
    if (o != nullptr && o != this && added.insert(o).second) related_.Add(o);
  }
}

int32_t QCContainerObject::KindWordFor(QCObject* object) {
  const std::array<int32_t, 4> env = object->GetEnvelope();
  int32_t x0 = 0, y0 = 0, side = 0;
  int64_t i0 = 0, j0 = 0, i1 = 31, j1 = 31;
  bool outside = true;
  if (Owner()->GetPaveExtent(this, x0, y0, side) == 0 && side / 30 > 0) {
    const int64_t cell = side / 30;
    i0 = (int64_t{env[0]} - x0) / cell;
    j0 = (int64_t{env[1]} - y0) / cell;
    i1 = (int64_t{env[2]} - x0) / cell + 1;
    j1 = (int64_t{env[3]} - y0) / cell + 1;
    outside = i0 < 0 || j0 < 0 || i1 > 30 || j1 > 30;
    auto clampCell = [](int64_t v) { return v < 0 ? int64_t{0} : v > 30 ? int64_t{31} : v; };
    i0 = clampCell(i0);
    j0 = clampCell(j0);
    i1 = clampCell(i1);
    j1 = clampCell(j1);
  }
  const uint32_t word = (outside ? 0x40000000u : 0u) |
                        (static_cast<uint32_t>(object->GetTypeCode() & 0x3FF) << 20) |
                        static_cast<uint32_t>(i0 << 15 | j0 << 10 | i1 << 5 | j1);
  return static_cast<int32_t>(word);
}

int QCContainerObject::ListPairs(std::vector<std::pair<uint32_t, int32_t>>& out, int first,
                                 int maximum, bool changedOnly) {
  EnsureLoaded(kQCRelations);
  std::vector<std::pair<int32_t, uint32_t>> pairs;
  const std::span<const int32_t> words = Attr(kQCRelations).Words();
  for (std::size_t i = 0; i + 1 < words.size(); i += 2)
    if (words[i + 1] != 0) pairs.emplace_back(words[i], static_cast<uint32_t>(words[i + 1]));
  int written = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(first, 0));
       i < pairs.size() && written < maximum; ++i) {
    QCObject* o = nullptr;
    try {
      o = Owner()->GetObject(pairs[i].second, true);
    } catch (const QCMes& m) {
      if (m.Fatal() != 0) throw;
    }
    if (o == nullptr) continue;
    const int state = o->Attr(kQCValues).state;
    if (state == kQCDeleted || state == kQCNewDeleted) continue;
    const bool changed = o->HasOwnChanges(kQCValues);
    if (changedOnly && !changed) continue;
    out.emplace_back(o->Id(), changed ? KindWordFor(o) : pairs[i].first);
    ++written;
  }
  return written;
}

// --- schemas ---

QCSchemaObject::QCSchemaObject(QCCache* owner, uint32_t id, int index, bool isNew)
    : QCContainerObject(owner, id, index, isNew) {
  owner->KeepObject(this);
}

int QCSchemaObject::ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first,
                                 int maximum, std::span<const int32_t>) {
  return ListPairs(out, first, maximum, false);
}

void QCSchemaObject::LoadValues() { Owner()->FetchValues(this); }
void QCSchemaObject::LoadData() { Owner()->FetchData(this); }
void QCSchemaObject::LoadName() { Owner()->FetchName(this); }
void QCSchemaObject::LoadDate1() { Owner()->FetchDate1(this); }
void QCSchemaObject::LoadDate2() { Owner()->FetchDate2(this); }

// --- paves ---

QCPaveObject::QCPaveObject(QCCache* owner, uint32_t id, int index, QCClassDesc* range)
    : QCContainerObject(owner, id, index, false), range_(range) {
  if (range_ != nullptr) range_->RetainPave(this);
}

std::array<int32_t, 4> QCPaveObject::GetEnvelope() {
  int32_t x = 0, y = 0, side = 0;
  if (Owner()->GetPaveExtent(this, x, y, side) != 0) return envelope_;
  return {x, y, x + side, y + side};
}

int QCPaveObject::ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first,
                               int maximum, std::span<const int32_t> kinds) {
  if (range_ != nullptr) range_->RetainPave(this);
  SelectKinds(kinds);
  EnsureLoaded(kQCRelations);
  int written = 0;
  int skipped = 0;
  const std::span<const int32_t> words = Attr(kQCRelations).Words();
  for (std::size_t i = 0; i + 1 < words.size() && written < maximum; i += 2) {
    if (words[i + 1] == 0) continue;
    if (skipped++ < first) continue;
    out.emplace_back(static_cast<uint32_t>(words[i + 1]), words[i]);
    ++written;
  }
  RebuildRelated(false);
  return written;
}

void QCPaveObject::LoadValues() {
  const std::array<int32_t, 4> e = GetEnvelope();
  const std::vector<int32_t> polygon{kQCPaveType, 16,   kPaveHeader, 16,          5,    e[0],
                                     e[0],        e[2], e[2],        e[0],        e[1], e[3],
                                     e[3],        e[1], e[1],        kPolygonEnd, -1};
  SetLoaded(kQCValues, polygon);
}

void QCPaveObject::LoadData() { Owner()->FetchData(this); }
void QCPaveObject::LoadDate1() { Owner()->FetchDate1(this); }
void QCPaveObject::LoadDate2() { Owner()->FetchDate2(this); }

// --- the root pave ---

QCRootPave::QCRootPave(QCCache* owner, QCClassDesc* range)
    : QCPaveObject(owner, kQCRootId, -1, range) {}

int QCRootPave::ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                             std::span<const int32_t>) {
  return ListPairs(out, first, maximum, true);
}

// Nothing upstream lists the root's contents: they are only what the session gathered.
void QCRootPave::ReloadRelations() { AttrRef(kQCRelations).state = kQCChanged; }

void QCRootPave::Attach(QCObject* member) {
  const std::span<const int32_t> words = Attr(kQCRelations).Words();
  for (std::size_t i = 0; i + 1 < words.size(); i += 2)
    if (static_cast<uint32_t>(words[i + 1]) == member->Id()) return;
  BeginChange(kQCRelations);
  AppendPair(static_cast<int32_t>(kQCRootId), member->Id());
  if (!related_.Contains(member)) related_.Add(member);
  Owner()->MarkModified(this);
}

void QCRootPave::LoadData() {
  std::vector<int32_t> data(10, 0);
  if (range_ != nullptr) {
    data[0] = range_->Window()[0];
    data[1] = range_->Window()[1];
    data[2] = range_->Size();
    data[3] = range_->Number();
  }
  SetLoaded(kQCData, data);
}
