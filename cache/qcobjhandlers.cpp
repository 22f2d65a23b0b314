// The handlers of the requests on objects: making, finding and walking them, and reading or
// changing one object's attributes (the object looked up by its id, then one of its operations).
// Each writes its results over the request's words; a reply never grows past the buffer. The
// dispatch table (qcdispatch.cpp) gives each request code its handler.
#include <algorithm>
#include <cstdint>

#include "cache/qcinterface.h"
#include "cache/qcmessage.h"
#include "cache/qcreqwords.h"
#include "cache/qcbase.h"
#include "cache/qcobject.h"
#include "cache/qcobjkinds.h"
#include "cache/qctable.h"

namespace {

constexpr int32_t kAllValuesMark = 0x3ffffff;
constexpr int kMaxContentPairs = 8000;
constexpr uint32_t kResetClasses = 0xE7319B;
constexpr uint32_t kCommitControl = 0xE7319C;
constexpr uint32_t kRollbackControl = 0xE7319D;

}  // namespace

using namespace qcreqwords;

int QCInterface::OnSetValues(Message m) {
  QCObject* object = ObjectOrThrow(Id(m, 2), true);
  object->SetValues(WordsAt(m, 4, m[3]));
  MarkLast(m);
  return 0;
}

int QCInterface::OnAddSon(Message m) {
  ObjectOrThrow(Id(m, 2), true)->AddSon(Id(m, 3));
  return 0;
}

int QCInterface::OnSetName(Message m) {
  const std::string name = TextAt(m, 4, m[3]);
  if (NameInUseForSet(name) != 0) {
    MarkLast(m, -1);
    return 0;
  }
  ObjectOrThrow(Id(m, 2), true)->SetName(name);
  MarkLast(m);
  return 0;
}

// The cache gives out no ids of its own (a new object takes its id when OnCreateObject makes
// it): the answer is a fixed mark.
int QCInterface::OnNewId(Message m) {
  m[2] = kAllValuesMark;
  return 0;
}

int QCInterface::OnAddRelation(Message m) {
  ObjectOrThrow(Id(m, 2), true)->AddRelation(m[3], Id(m, 4));
  return 0;
}

int QCInterface::OnCreateObject(Message m) {
  QCTable* table = FindTable(m[3]);
  QCObject* made = table != nullptr ? table->MakeNewObject() : nullptr;
  if (made == nullptr) {
    m[4] = -1;
    return 0;
  }
  m[2] = static_cast<int32_t>(made->Id());
  m[3] = made->GetTypeCode();
  return 0;
}

int QCInterface::OnSetData(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetData(WordsAt(m, 4, m[3]));
  return 0;
}

int QCInterface::OnFormatDate(Message m) {
  const std::string text = ObjectOrThrow(Id(m, 2), true)->FormatDate(m[3] == 1 ? 1 : 2);
  const int words = PutText(m, 5, text);
  m[4] = static_cast<int32_t>(text.size());
  EndReply(m, words + 6);
  return 0;
}

int QCInterface::OnGetDate(Message m) {
  const auto date = ObjectOrThrow(Id(m, 2), true)->GetDate(m[3]);
  std::copy(date.begin(), date.end(), m.begin() + 5);
  return 0;
}

int QCInterface::OnFindByName(Message m) {
  const uint32_t id = FindByName(TextAt(m, 3, m[2]), 1 | 2);
  Retain(27, id);
  const int length = m[kQCMessageLength];
  if (length >= 2 && length <= Size(m))
    m[static_cast<std::size_t>(length - 2)] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnGetFather(Message m) {
  const uint32_t father = ObjectOrThrow(Id(m, 2), true)->GetFather();
  Retain(28, father);
  m[3] = static_cast<int32_t>(father);
  return 0;
}

int QCInterface::OnGetData(Message m) {
  const std::vector<int32_t> data = ObjectOrThrow(Id(m, 2), true)->GetData();
  const int n = CopyOut(m, 4, data, 1);
  m[3] = n;
  EndReply(m, n + 5);
  return 0;
}

int QCInterface::OnGetValues(Message m) {
  // A count above what the object holds gives what it holds; one below 0 means nothing.
  if (m[4] < 0) RefuseCounts(m);
  const std::vector<int32_t> values = ObjectOrThrow(Id(m, 2), true)->GetValues(FromOne(m[3]), m[4]);
  const int n = CopyOut(m, 6, values, 1);
  m[5] = n;
  EndReply(m, n + 7);
  return 0;
}

int QCInterface::OnGetName(Message m) {
  const std::string name = ObjectOrThrow(Id(m, 2), true)->GetName();
  const int words = PutText(m, 4, name);
  m[3] = static_cast<int32_t>(name.size());
  EndReply(m, words + 5);
  return 0;
}

// An object's type code; three control ids in its place reset the class ranges, commit or roll
// back.
int QCInterface::OnGetTypeCode(Message m) {
  m[kQCMessageLength] = 4;
  const uint32_t id = Id(m, 2);
  if (id == kResetClasses || id == kCommitControl || id == kRollbackControl) {
    if (id == kResetClasses) {
      if (Base() != nullptr) Base()->ResetClasses();
    } else {
      if (id == kCommitControl) {
        Commit();
      } else {
        Rollback();
      }
      SyncChanges();
    }
    m[3] = 1;
    return 0;
  }
  m[3] = ObjectOrThrow(id, true)->GetTypeCode();
  Retain(38, id);
  return 0;
}

int QCInterface::OnNextObject(Message m) {
  const uint32_t next = NextObject(Id(m, 3));
  Retain(41, next);
  m[3] = static_cast<int32_t>(next);
  return 0;
}

int QCInterface::OnGetSon(Message m) {
  const uint32_t son = ObjectOrThrow(Id(m, 2), true)->GetSon(m[3]);
  Retain(42, son);
  m[4] = static_cast<int32_t>(son);
  return 0;
}

int QCInterface::OnGetRelation(Message m) {
  int32_t kind = m[4];
  uint32_t other = 0;
  if (ObjectOrThrow(Id(m, 2), true)->GetRelation(m[3], kind, other) == 0) other = 0;
  Retain(44, other);
  m[4] = kind;
  m[5] = static_cast<int32_t>(other);
  return 0;
}

int QCInterface::OnDetachFromFather(Message m) {
  ObjectOrThrow(Id(m, 2), true)->DetachFromFather();
  return 0;
}

int QCInterface::OnClearName(Message m) {
  ObjectOrThrow(Id(m, 2), true)->ClearName();
  return 0;
}

int QCInterface::OnDeleteObject(Message m) {
  QCObject* object = ObjectOrThrow(Id(m, 2), true);
  // The name is needed to tell later searches that the object gave it up.
  object->GetName();
  object->Delete();
  MarkLast(m);
  return 0;
}

int QCInterface::OnRemoveRelation(Message m) {
  ObjectOrThrow(Id(m, 2), true)->RemoveRelation(m[3], Id(m, 4));
  return 0;
}

int QCInterface::OnListContents(Message m) {
  const uint32_t id = Id(m, 2);
  QCObject* container = nullptr;
  if (id == kQCRootId) {
    container = Base() != nullptr ? Base()->RootPave() : nullptr;
  } else {
    container = ObjectOrThrow(id, true);
    if (container->GetKind() != kQCPaveKind || Base() == nullptr || Base()->LookupId(id) == nullptr)
      SyncChanges();
  }
  const int room = std::max(0, (Size(m) - 7) / 2);
  const int maximum = std::clamp(m[4], 0, std::min(kMaxContentPairs, room));
  std::vector<std::pair<uint32_t, int32_t>> pairs;
  if (container != nullptr) container->ListContents(pairs, std::max(FromOne(m[3]), 0), maximum, {});
  const int n = std::min(static_cast<int>(pairs.size()), maximum);
  for (int i = 0; i < n; ++i) {
    m[static_cast<std::size_t>(6 + 2 * i)] =
        static_cast<int32_t>(pairs[static_cast<std::size_t>(i)].first);
    m[static_cast<std::size_t>(7 + 2 * i)] = pairs[static_cast<std::size_t>(i)].second;
  }
  m[5] = n;
  EndReply(m, 2 * n + 7);
  return 0;
}

int QCInterface::OnSetCreationDate(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetDate1(TextAt(m, 4, m[3]));
  return 0;
}

int QCInterface::OnSetChangeDate(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetDate2(TextAt(m, 4, m[3]));
  return 0;
}

// An object whole: its type code, data and values.
int QCInterface::OnGetRecord(Message m) {
  QCObject* object = ObjectOrThrow(Id(m, 2), true);
  // Class objects and marks have no record.
  const int32_t type = object->GetTypeCode();
  std::vector<int32_t> values;
  if (type != kQCClassType && type != kQCMarqType) values = object->GetValues(0, Size(m));
  const std::vector<int32_t> data = values.empty() ? std::vector<int32_t>() : object->GetData();
  const int d = static_cast<int>(data.size());
  const int n = static_cast<int>(values.size());
  if (n == 0 || n + d + 8 > Size(m)) {
    MarkLast(m, -1);
    return 0;
  }
  m[2] = static_cast<int32_t>(object->Id());
  m[3] = 1;
  m[4] = type;
  m[5] = d;
  std::copy(data.begin(), data.end(), m.begin() + 6);
  m[static_cast<std::size_t>(6 + d)] = n;
  std::copy(values.begin(), values.end(), m.begin() + 7 + d);
  EndReply(m, n + d + 8);
  return 0;
}
