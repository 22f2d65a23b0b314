#include "cache/qcobject.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

#include "cache/qccache.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qctext.h"

// --- QCAttr ---

void QCAttr::Assign(std::span<const int32_t> words) {
  const int n = static_cast<int>(words.size());
  value_.Reserve(n, 0);
  if (n > 0) std::copy(words.begin(), words.end(), value_.Data());
  count_ = n;
}

void QCAttr::Append(std::span<const int32_t> words) {
  const int n = static_cast<int>(words.size());
  value_.Reserve(count_ + n, count_);
  if (n > 0) std::copy(words.begin(), words.end(), value_.Data() + count_);
  count_ += n;
}

void QCAttr::Save() {
  if (hasSaved_) return;
  if (number == kQCRelations || number == kQCSons) {
    saved_.Reserve(count_, 0);
    if (count_ > 0) std::copy_n(value_.Data(), count_, saved_.Data());
    savedCount_ = count_;
  } else {
    saved_ = std::move(value_);
    savedCount_ = count_;
    count_ = 0;
  }
  hasSaved_ = true;
}

void QCAttr::DropValues() {
  value_.ReleaseToCache();
  count_ = 0;
  DropSaved();
}

void QCAttr::DropSaved() {
  saved_.ReleaseToCache();
  savedCount_ = 0;
  hasSaved_ = false;
}

bool QCAttr::Restore() {
  if (!hasSaved_) return false;
  value_ = std::move(saved_);
  count_ = savedCount_;
  savedCount_ = 0;
  hasSaved_ = false;
  return true;
}

// --- QCObject ---

QCObject::QCObject(QCCache* owner, uint32_t id, int index, bool isNew)
    : owner_(owner), id_(id), index_(index) {
  for (int i = 0; i < kQCAttrCount; ++i) {
    attrs_[static_cast<std::size_t>(i)].number = i;
    attrs_[static_cast<std::size_t>(i)].state = isNew ? kQCNew : kQCNotLoaded;
  }
  if (isNew) {
    const std::array<int32_t, 4> now = Now();
    AttrRef(kQCDate1).Assign(now);
    AttrRef(kQCDate2).Assign(now);
  }
  owner_->MapObject(this);
}

QCObject::~QCObject() {
  pinned_ = true;
  owner_->UnmapObject(this);
}

void QCObject::Release() {
  if (refs_ > 0) --refs_;
  if (refs_ == 0 && !pinned_) delete this;
}

std::array<int32_t, 4> QCObject::GetEnvelope() { return envelope_; }

void QCObject::SetLoaded(int attr, std::span<const int32_t> words) {
  AttrRef(attr).Assign(words);
  if (attr == kQCValues) UpdateEnvelope();
}

void QCObject::EnsureLoaded(int attr) {
  QCAttr& a = AttrRef(attr);
  if (a.state == kQCNotLoaded) {
    switch (attr) {
      case kQCRelations: LoadRelations(); break;
      case kQCValues: LoadValues(); break;
      case kQCData: LoadData(); break;
      case kQCSons: LoadSons(); break;
      case kQCFather: LoadFather(); break;
      case kQCName: LoadName(); break;
      case kQCDate1: LoadDate1(); break;
      default: LoadDate2(); break;
    }
    if (a.state == kQCNotLoaded) a.state = kQCClean;
  } else if (attr == kQCRelations && a.state == kQCRelationsChanged) {
    ReloadRelations();
  }
}

void QCObject::ReloadRelations() { AttrRef(kQCRelations).state = kQCChanged; }

void QCObject::BeginChange(int attr) {
  QCAttr& a = AttrRef(attr);
  if (a.state == kQCNotLoaded) {
    // A container's contents can be long; an addition waits for them and merges when they load.
    if (attr == kQCRelations && MergesRelations() != 0) {
      a.state = kQCRelationsChanged;
      return;
    }
    EnsureLoaded(attr);
  }
  switch (a.state) {
    case kQCClean:
      a.Save();
      a.state = kQCChanged;
      break;
    case kQCNew: a.state = kQCNewChanged; break;
    default: break;
  }
}

void QCObject::Guard() { owner_->CheckWritable(id_); }

bool QCObject::IsNew() const {
  return std::all_of(attrs_.begin(), attrs_.end(),
                     [](const QCAttr& a) { return a.state >= kQCNew; });
}

bool QCObject::IsModified() const {
  return std::any_of(attrs_.begin(), attrs_.end(), [](const QCAttr& a) {
    return a.state != kQCNotLoaded && a.state != kQCClean;
  });
}

bool QCObject::IsDeleted() const {
  return std::all_of(attrs_.begin(), attrs_.end(), [](const QCAttr& a) {
    return a.state == kQCDeleted || a.state == kQCNewDeleted;
  });
}

bool QCObject::HasOwnChanges(int attr) const {
  auto changed = [this](int n) {
    const int s = attrs_[static_cast<std::size_t>(n)].state;
    return s != kQCNotLoaded && s != kQCClean;
  };
  if (attr >= 0 && attr < kQCAttrCount) return changed(attr);
  for (int n : {kQCValues, kQCData, kQCName, kQCDate1, kQCDate2})
    if (changed(n)) return true;
  return false;
}

void QCObject::Invalidate(int attr) {
  for (int n = 0; n < kQCAttrCount; ++n) {
    if (attr >= 0 && n != attr) continue;
    QCAttr& a = AttrRef(n);
    if (a.state == kQCClean) {
      a.DropValues();
      a.state = kQCNotLoaded;
      if (n == kQCValues) UpdateEnvelope();
    } else if (n == kQCRelations && a.state == kQCChanged && MergesRelations() != 0) {
      a.state = kQCRelationsChanged;
    }
  }
}

// --- values, data, name ---

std::vector<int32_t> QCObject::GetValues(int first, int count) {
  EnsureLoaded(kQCValues);
  const std::span<const int32_t> words = Attr(kQCValues).Words();
  const int size = static_cast<int>(words.size());
  if (first < 0 || first >= size || count <= 0) return {};
  const int n = std::min(count, size - first);
  return {words.begin() + first, words.begin() + first + n};
}

void QCObject::SetValues(std::span<const int32_t> words) {
  Guard();
  BeginChange(kQCValues);
  AttrRef(kQCValues).Assign(words);
  UpdateEnvelope();
  SetDate(kQCDate2, Now());
  owner_->MarkModified(this);
}

std::vector<int32_t> QCObject::GetData() {
  EnsureLoaded(kQCData);
  const std::span<const int32_t> words = Attr(kQCData).Words();
  return {words.begin(), words.end()};
}

void QCObject::SetData(std::span<const int32_t> words) {
  Guard();
  BeginChange(kQCData);
  AttrRef(kQCData).Assign(words);
  owner_->MarkModified(this);
}

std::string QCObject::GetName() {
  EnsureLoaded(kQCName);
  return QCWordsText(Attr(kQCName).Words());
}

void QCObject::SetName(const std::string& name) {
  Guard();
  BeginChange(kQCName);
  AttrRef(kQCName).Assign(QCTextWords(name));
  owner_->MarkModified(this);
}

void QCObject::ClearName() { SetName(std::string()); }

bool QCObject::PeekName(std::string& name) const {
  const QCAttr& a = Attr(kQCName);
  if (!a.HasSaved()) return false;
  name = QCWordsText(a.Saved());
  return true;
}

// --- relations ---

int QCObject::GetRelation(int n, int32_t& kind, uint32_t& other) {
  EnsureLoaded(kQCRelations);
  const std::span<const int32_t> words = Attr(kQCRelations).Words();
  const int32_t wanted = kind;
  int seen = 0;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    const int32_t k = words[i];
    const uint32_t o = static_cast<uint32_t>(words[i + 1]);
    if (o == 0) continue;
    const uint32_t uk = static_cast<uint32_t>(k);
    if (wanted != 0 &&
        !((uk & 0x40000000u) != 0 && (uk & 0x80000000u) == 0 && (k & 0x1FFF) == wanted))
      continue;
    if (++seen == n) {
      kind = k;
      other = o;
      return 1;
    }
  }
  return 0;
}

void QCObject::AppendPair(int32_t kind, uint32_t other) {
  const int32_t pair[2] = {kind, static_cast<int32_t>(other)};
  AttrRef(kQCRelations).Append(pair);
}

bool QCObject::RemovePairWith(int32_t kind, uint32_t other, bool all) {
  std::span<int32_t> words = AttrRef(kQCRelations).Words();
  bool removed = false;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    if (static_cast<uint32_t>(words[i + 1]) != other || other == 0) continue;
    if (kind != 0 && words[i] != kind) continue;
    // Zeroed in place, so that positions still line up with the saved copy.
    words[i] = 0;
    words[i + 1] = 0;
    removed = true;
    if (!all) break;
  }
  return removed;
}

namespace {

QCObject& OtherOrThrow(QCCache* owner, uint32_t id) {
  QCObject* other = owner->GetObject(id, true);
  if (other == nullptr) {
    QCMes m(kQCMesError, kQCMesUnknownId, static_cast<int>(id));
    m.SetWhere("QCObject", __LINE__);
    m.Throw();
  }
  return *other;
}

}  // namespace

void QCObject::AddRelation(int32_t kind, uint32_t other) {
  QCObject& o = OtherOrThrow(owner_, other);
  o.BeginChange(kQCRelations);
  o.AppendPair(kind, id_);
  if (&o != this) {
    BeginChange(kQCRelations);
    AppendPair(kind, other);
  }
  owner_->MarkModified(&o);
  owner_->MarkModified(this);
}

void QCObject::RemoveRelation(int32_t kind, uint32_t other) {
  QCObject& o = OtherOrThrow(owner_, other);
  // A removal needs the pairs it removes: unlike an addition, it cannot wait for the contents.
  EnsureLoaded(kQCRelations);
  o.EnsureLoaded(kQCRelations);
  BeginChange(kQCRelations);
  const bool mine = RemovePairWith(kind, other, false);
  bool theirs = false;
  if (&o != this) {
    o.BeginChange(kQCRelations);
    theirs = o.RemovePairWith(kind, id_, false);
  }
  if (mine) owner_->MarkModified(this);
  if (theirs) owner_->MarkModified(&o);
}

// --- sons and father ---

uint32_t QCObject::GetSon(int n) {
  EnsureLoaded(kQCSons);
  int seen = 0;
  for (const int32_t son : Attr(kQCSons).Words())
    if (son != 0 && ++seen == n) return static_cast<uint32_t>(son);
  return 0;
}

uint32_t QCObject::GetFather() {
  EnsureLoaded(kQCFather);
  const std::span<const int32_t> words = Attr(kQCFather).Words();
  return words.empty() ? 0 : static_cast<uint32_t>(words[0]);
}

void QCObject::SetFatherWord(uint32_t father) {
  BeginChange(kQCFather);
  const int32_t word = static_cast<int32_t>(father);
  AttrRef(kQCFather).Assign(std::span<const int32_t>(&word, 1));
}

void QCObject::RemoveSonWord(uint32_t son) {
  BeginChange(kQCSons);
  for (int32_t& word : AttrRef(kQCSons).Words()) {
    if (static_cast<uint32_t>(word) == son) {
      word = 0;
      break;
    }
  }
}

void QCObject::AddSon(uint32_t son) {
  QCObject& s = OtherOrThrow(owner_, son);
  s.SetFatherWord(id_);
  BeginChange(kQCSons);
  const int32_t word = static_cast<int32_t>(son);
  AttrRef(kQCSons).Append(std::span<const int32_t>(&word, 1));
  owner_->MarkModified(&s);
  owner_->MarkModified(this);
}

void QCObject::DetachFromFather() {
  const uint32_t father = GetFather();
  SetFatherWord(0);
  owner_->MarkModified(this);
  if (father == 0) return;
  if (QCObject* f = owner_->GetObject(father, true); f != nullptr) {
    f->RemoveSonWord(id_);
    owner_->MarkModified(f);
  }
}

// --- deletion ---

void QCObject::Delete() {
  Guard();
  EnsureLoaded(kQCRelations);
  EnsureLoaded(kQCSons);
  EnsureLoaded(kQCFather);
  std::vector<uint32_t> related;
  const std::span<const int32_t> pairs = Attr(kQCRelations).Words();
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i + 1] != 0) related.push_back(static_cast<uint32_t>(pairs[i + 1]));
  const std::span<const int32_t> sonWords = Attr(kQCSons).Words();
  const std::vector<int32_t> sons(sonWords.begin(), sonWords.end());
  const uint32_t father = GetFather();

  for (const uint32_t id : related) {
    QCObject* o = owner_->GetObject(id, true);
    if (o == nullptr || o == this) continue;
    o->EnsureLoaded(kQCRelations);
    o->BeginChange(kQCRelations);
    if (o->RemovePairWith(0, id_, true)) owner_->MarkModified(o);
  }
  for (const int32_t son : sons) {
    if (son == 0) continue;
    if (QCObject* s = owner_->GetObject(static_cast<uint32_t>(son), true);
        s != nullptr && s != this) {
      s->SetFatherWord(0);
      owner_->MarkModified(s);
    }
  }
  if (father != 0) {
    if (QCObject* f = owner_->GetObject(father, true); f != nullptr && f != this) {
      f->RemoveSonWord(id_);
      owner_->MarkModified(f);
    }
  }
  for (QCAttr& a : attrs_) {
    if (a.state == kQCClean) a.Save();
    a.state = a.state >= kQCNew ? kQCNewDeleted : kQCDeleted;
  }
  owner_->MarkModified(this);
}

int QCObject::ListContents(std::vector<std::pair<uint32_t, int32_t>>&, int, int,
                           std::span<const int32_t>) {
  return 0;
}

// --- commit and rollback ---

void QCObject::CommitRelations() {
  const QCAttr& a = Attr(kQCRelations);
  const std::span<const int32_t> now = a.Words();
  const std::span<const int32_t> saved = a.Saved();
  for (std::size_t i = 0; i + 1 < saved.size() && i + 1 < now.size(); i += 2) {
    const uint32_t other = static_cast<uint32_t>(saved[i + 1]);
    if (now[i + 1] == 0 && other != 0 && id_ <= other)
      owner_->StoreRemoveRelation(this, saved[i], other);
  }
  for (std::size_t i = saved.size(); i + 1 < now.size(); i += 2) {
    const uint32_t other = static_cast<uint32_t>(now[i + 1]);
    if (other != 0 && id_ <= other) owner_->StoreAddRelation(this, now[i], other);
  }
}

void QCObject::CommitAttrs() {
  for (int n = 0; n < kQCAttrCount; ++n) {
    QCAttr& a = AttrRef(n);
    switch (a.state) {
      case kQCRelationsChanged:
      case kQCChanged:
      case kQCNewChanged:
        switch (n) {
          case kQCValues:
            if (a.state == kQCNewChanged)
              owner_->StoreNewValues(this);
            else
              owner_->StoreValues(this);
            break;
          case kQCRelations: CommitRelations(); break;
          case kQCFather: owner_->StoreFather(this); break;
          case kQCData: owner_->StoreData(this); break;
          case kQCName: owner_->StoreName(this); break;
          case kQCDate1: owner_->StoreDate1(this); break;
          case kQCDate2: owner_->StoreDate2(this); break;
          default: break;  // a son's father carries the link
        }
        a.DropSaved();
        break;
      case kQCDeleted:
        if (n == kQCValues) owner_->StoreDelete(this);
        a.DropValues();
        break;
      case kQCNew:
      case kQCNewDeleted: a.DropValues(); break;
      default: break;
    }
  }
}

void QCObject::Validate() {
  for (QCAttr& a : attrs_) {
    if (a.state == kQCChanged || a.state == kQCNewChanged) {
      a.state = kQCClean;
    } else if (a.state == kQCRelationsChanged) {
      // Only the additions were ever held: the whole contents are read again when needed.
      a.DropValues();
      a.state = kQCNotLoaded;
    }
  }
}

void QCObject::RollbackAttrs() {
  const bool valuesTouched =
      Attr(kQCValues).state != kQCNotLoaded && Attr(kQCValues).state != kQCClean;
  for (QCAttr& a : attrs_) {
    switch (a.state) {
      case kQCRelationsChanged:
      case kQCChanged:
      case kQCDeleted:
        // Words never loaded have nothing to go back to: they are read again when needed.
        if (a.Restore()) {
          a.state = kQCClean;
        } else {
          a.DropValues();
          a.state = kQCNotLoaded;
        }
        break;
      case kQCNew:
      case kQCNewChanged:
      case kQCNewDeleted:
        a.DropValues();
        if (a.state == kQCNewChanged) a.state = kQCClean;
        break;
      default: break;
    }
  }
  if (valuesTouched) UpdateEnvelope();
}

// --- dates ---

void QCObject::SetDate(int attr, const std::array<int32_t, 4>& words) {
  BeginChange(attr);
  AttrRef(attr).Assign(words);
}

std::array<int32_t, 4> QCObject::GetDate(int which) {
  const int attr = which == 1 ? kQCDate1 : kQCDate2;
  EnsureLoaded(attr);
  std::array<int32_t, 4> out{};
  const std::span<const int32_t> words = Attr(attr).Words();
  std::copy_n(words.begin(), std::min<std::size_t>(4, words.size()), out.begin());
  return out;
}

void QCObject::SetDate1(const std::string& text) {
  Guard();
  SetDate(kQCDate1, ParseDate(text));
  owner_->MarkModified(this);
}

void QCObject::SetDate2(const std::string& text) {
  Guard();
  SetDate(kQCDate2, ParseDate(text));
  owner_->MarkModified(this);
}

std::string QCObject::FormatDate(int which) { return DateText(GetDate(which)); }

std::array<int32_t, 4> QCObject::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
          (tm.tm_sec + (tm.tm_min + tm.tm_hour * 60) * 60) / 4};
}

namespace {

// The decimal number in characters [from, from + width) of the text (1-based), 0 when absent.
int DateField(const std::string& text, std::size_t from, std::size_t width) {
  if (from - 1 >= text.size()) return 0;
  const std::string field = text.substr(from - 1, width);
  std::size_t skip = 0;
  while (skip < field.size() && field[skip] == ' ') ++skip;
  int value = 0;
  std::from_chars(field.data() + skip, field.data() + field.size(), value);
  return value;
}

}  // namespace

std::array<int32_t, 4> QCObject::ParseDate(const std::string& text) {
  const int day = DateField(text, 1, 2), month = DateField(text, 4, 2),
            year = DateField(text, 7, 4);
  const int hours = DateField(text, 12, 2), minutes = DateField(text, 15, 2),
            seconds = DateField(text, 18, 2);
  return {year, month, day, (seconds + (minutes + hours * 60) * 60) / 4};
}

std::string QCObject::DateText(std::span<const int32_t> words) {
  int32_t w[4] = {0, 0, 0, 0};
  std::copy_n(words.begin(), std::min<std::size_t>(4, words.size()), w);
  const int64_t seconds = static_cast<int64_t>(w[3]) * 4;
  return std::to_string(w[2]) + ":" + std::to_string(w[1]) + ":" + std::to_string(w[0]) + "," +
         std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" +
         std::to_string(seconds % 60);
}
