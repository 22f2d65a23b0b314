// The handlers of the client requests, one per request code. Each reads its arguments from the
// request's words and writes its results over them; a reply never grows past the buffer.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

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
constexpr int kMaxSlotIds = 2000;
constexpr uint32_t kResetClasses = 0xE7319B;
constexpr uint32_t kCommitControl = 0xE7319C;
constexpr uint32_t kRollbackControl = 0xE7319D;

}  // namespace

using namespace qcreqwords;

// Requests that change nothing and answer unchanged.
#define QC_NOTHING(code) \
  int QCInterface::OnRequest##code(Message) { return 0; }
QC_NOTHING(3) QC_NOTHING(6) QC_NOTHING(9) QC_NOTHING(11) QC_NOTHING(12) QC_NOTHING(13)
QC_NOTHING(14) QC_NOTHING(16) QC_NOTHING(17) QC_NOTHING(20) QC_NOTHING(21) QC_NOTHING(22)
QC_NOTHING(23) QC_NOTHING(25) QC_NOTHING(26) QC_NOTHING(29) QC_NOTHING(31) QC_NOTHING(33)
QC_NOTHING(43) QC_NOTHING(46) QC_NOTHING(49) QC_NOTHING(57) QC_NOTHING(58) QC_NOTHING(60)
QC_NOTHING(61) QC_NOTHING(68) QC_NOTHING(71) QC_NOTHING(74) QC_NOTHING(75) QC_NOTHING(77)
QC_NOTHING(80) QC_NOTHING(81) QC_NOTHING(83) QC_NOTHING(86) QC_NOTHING(87) QC_NOTHING(89)
QC_NOTHING(90) QC_NOTHING(91) QC_NOTHING(92) QC_NOTHING(93) QC_NOTHING(103) QC_NOTHING(104)
#undef QC_NOTHING

// --- object requests

int QCInterface::OnRequest1(Message m) {
  QCObject* object = ObjectOrThrow(Id(m, 2), true);
  object->SetValues(WordsAt(m, 4, m[3]));
  MarkLast(m);
  return 0;
}

int QCInterface::OnRequest2(Message m) {
  ObjectOrThrow(Id(m, 2), true)->AddSon(Id(m, 3));
  return 0;
}

int QCInterface::OnRequest4(Message m) {
  const std::string name = TextAt(m, 4, m[3]);
  if (NameInUseForSet(name) != 0) {
    MarkLast(m, -1);
    return 0;
  }
  ObjectOrThrow(Id(m, 2), true)->SetName(name);
  MarkLast(m);
  return 0;
}

int QCInterface::OnRequest5(Message m) {
  m[2] = kAllValuesMark;
  return 0;
}

int QCInterface::OnRequest7(Message m) {
  ObjectOrThrow(Id(m, 2), true)->AddRelation(m[3], Id(m, 4));
  return 0;
}

int QCInterface::OnRequest8(Message m) {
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

int QCInterface::OnRequest10(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetData(WordsAt(m, 4, m[3]));
  return 0;
}

int QCInterface::OnRequest18(Message m) {
  const std::string text = ObjectOrThrow(Id(m, 2), true)->FormatDate(m[3] == 1 ? 1 : 2);
  const int words = PutText(m, 5, text);
  m[4] = static_cast<int32_t>(text.size());
  EndReply(m, words + 6);
  return 0;
}

int QCInterface::OnRequest19(Message m) {
  const auto date = ObjectOrThrow(Id(m, 2), true)->GetDate(m[3]);
  std::copy(date.begin(), date.end(), m.begin() + 5);
  return 0;
}

int QCInterface::OnRequest27(Message m) {
  const uint32_t id = FindByName(TextAt(m, 3, m[2]), 1 | 2);
  Retain(27, id);
  const int length = m[kQCMessageLength];
  if (length >= 2 && length <= Size(m)) m[static_cast<std::size_t>(length - 2)] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnRequest28(Message m) {
  const uint32_t father = ObjectOrThrow(Id(m, 2), true)->GetFather();
  Retain(28, father);
  m[3] = static_cast<int32_t>(father);
  return 0;
}

int QCInterface::OnRequest30(Message m) {
  const std::vector<int32_t> data = ObjectOrThrow(Id(m, 2), true)->GetData();
  const int n = CopyOut(m, 4, data, 1);
  m[3] = n;
  EndReply(m, n + 5);
  return 0;
}

int QCInterface::OnRequest32(Message m) {
  // A count above what the object holds gives what it holds; one below 0 means nothing.
  if (m[4] < 0) RefuseCounts(m);
  const std::vector<int32_t> values = ObjectOrThrow(Id(m, 2), true)->GetValues(FromOne(m[3]), m[4]);
  const int n = CopyOut(m, 6, values, 1);
  m[5] = n;
  EndReply(m, n + 7);
  return 0;
}

int QCInterface::OnRequest35(Message m) {
  const std::string name = ObjectOrThrow(Id(m, 2), true)->GetName();
  const int words = PutText(m, 4, name);
  m[3] = static_cast<int32_t>(name.size());
  EndReply(m, words + 5);
  return 0;
}

int QCInterface::OnRequest38(Message m) {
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

int QCInterface::OnRequest41(Message m) {
  const uint32_t next = NextObject(Id(m, 3));
  Retain(41, next);
  m[3] = static_cast<int32_t>(next);
  return 0;
}

int QCInterface::OnRequest42(Message m) {
  const uint32_t son = ObjectOrThrow(Id(m, 2), true)->GetSon(m[3]);
  Retain(42, son);
  m[4] = static_cast<int32_t>(son);
  return 0;
}

int QCInterface::OnRequest44(Message m) {
  int32_t kind = m[4];
  uint32_t other = 0;
  if (ObjectOrThrow(Id(m, 2), true)->GetRelation(m[3], kind, other) == 0) other = 0;
  Retain(44, other);
  m[4] = kind;
  m[5] = static_cast<int32_t>(other);
  return 0;
}

int QCInterface::OnRequest45(Message m) {
  QCTable* table = FindTable(m[2]);
  const uint32_t id = table != nullptr ? table->ComponentAt(FromOne(m[3])) : 0;
  Retain(45, id);
  m[kQCMessageLength] = 5;
  m[4] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnRequest50(Message m) { return OnRequest53(m); }

int QCInterface::OnRequest51(Message m) {
  ObjectOrThrow(Id(m, 2), true)->DetachFromFather();
  return 0;
}

int QCInterface::OnRequest52(Message m) {
  ObjectOrThrow(Id(m, 2), true)->ClearName();
  return 0;
}

int QCInterface::OnRequest53(Message m) {
  QCObject* object = ObjectOrThrow(Id(m, 2), true);
  // The name is needed to tell later searches that the object gave it up.
  object->GetName();
  object->Delete();
  MarkLast(m);
  return 0;
}

int QCInterface::OnRequest55(Message m) {
  ObjectOrThrow(Id(m, 2), true)->RemoveRelation(m[3], Id(m, 4));
  return 0;
}

int QCInterface::OnRequest62(Message m) {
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
    m[static_cast<std::size_t>(6 + 2 * i)] = static_cast<int32_t>(pairs[static_cast<std::size_t>(i)].first);
    m[static_cast<std::size_t>(7 + 2 * i)] = pairs[static_cast<std::size_t>(i)].second;
  }
  m[5] = n;
  EndReply(m, 2 * n + 7);
  return 0;
}

int QCInterface::OnRequest66(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetDate1(TextAt(m, 4, m[3]));
  return 0;
}

int QCInterface::OnRequest67(Message m) {
  ObjectOrThrow(Id(m, 2), true)->SetDate2(TextAt(m, 4, m[3]));
  return 0;
}

int QCInterface::OnRequest99(Message m) {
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

// --- session values

int QCInterface::OnRequest15(Message m) {
  m[kQCMessageLength] = 4;
  m[2] = LoginRecord().value15;
  m[3] = LoginRecord().value70;
  return 0;
}

int QCInterface::OnRequest69(Message m) {
  const int words = PutText(m, 3, BaseName());
  m[2] = words;
  m[static_cast<std::size_t>(words + 3)] = static_cast<int32_t>(BaseName().size());
  m[kQCMessageLength] = words + 4;
  return 0;
}

int QCInterface::OnRequest70(Message m) {
  m[kQCMessageLength] = 3;
  m[2] = LoginRecord().value70;
  return 0;
}

int QCInterface::OnRequest82(Message m) {
  m[kQCMessageLength] = 3;
  m[2] = SessionNumber();
  return 0;
}

// --- tables

int QCInterface::OnRequest85(Message m) {
  QCTable* table = FindTable(m[2]);
  const uint32_t id = table != nullptr ? table->NextComponent(Id(m, 4)) : 0;
  Retain(85, id);
  m[kQCMessageLength] = 5;
  m[3] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnRequest73(Message m) {
  const int n = static_cast<int>(std::clamp<int64_t>((int64_t{m[kQCMessageLength]} - 5) / 2, 0, (Size(m) - 5) / 3));
  DumpIndirection();
  // n 16-bit entries right after the names, in memory order.
  const int tableAt = 5 + 2 * n;
  const int tableWords = (n + 1) / 2;
  std::fill_n(m.begin() + tableAt, tableWords, 0);
  std::vector<uint16_t> entries(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    // Clients name a class by its table name, as the upstream's component numbers do.
    const std::string name = NameAt(m, 5 + 2 * i);
    for (int k = 0; k < ClassObjectCount(); ++k) {
      const QCClassObject* c = ClassObjectAt(k);
      if (c->Name() != name) continue;
      const int32_t number = c->Number();
      if (number >= 1 && number <= n) entries[static_cast<std::size_t>(number - 1)] = static_cast<uint16_t>(i + 1);
      break;
    }
  }
  std::memcpy(m.data() + tableAt, entries.data(), entries.size() * sizeof(uint16_t));
  SwapHalfWords(m.subspan(static_cast<std::size_t>(tableAt), static_cast<std::size_t>(tableWords)));
  m[kQCMessageLength] = tableWords + 2 * n + 5;
  return 0;
}

// --- directory

int QCInterface::OnRequest63(Message m) {
  std::array<int32_t, 4> window{};
  int32_t scale = 0;
  if (Base() != nullptr) {
    window = Base()->GetWindow();
    scale = Base()->GetScale();
  }
  m[kQCMessageLength] = 8;
  m[2] = static_cast<int32_t>(static_cast<uint32_t>(scale) * 100u);
  m[3] = window[0];
  m[4] = window[1];
  m[5] = Wrapped(window[2], -1);
  m[6] = Wrapped(window[3], -1);
  m[7] = 0;
  return 0;
}

int QCInterface::OnRequest64(Message m) {
  std::vector<const QCClassDesc*> ranges;
  if (Base() != nullptr) {
    for (int k = 0; k < QCBase::RangeSlots; ++k) {
      const QCClassDesc* range = Base()->ClassRange(k);
      if (range != nullptr) ranges.push_back(range);
    }
  }
  // The last range, which holds the root pave, is not listed.
  const int c = std::max(0, static_cast<int>(ranges.size()) - 1);
  m[2] = c;
  m[3] = kQCPaveType;
  for (int i = 0; i < c; ++i) {
    const QCClassDesc* range = ranges[static_cast<std::size_t>(i)];
    m[static_cast<std::size_t>(4 + i)] = range->FirstSlot() + 1;
    m[static_cast<std::size_t>(4 + c + i)] = range->Size();
    m[static_cast<std::size_t>(4 + 2 * c + i)] = range->Size() / 30;
  }
  m[kQCMessageLength] = 3 * c + 4;
  return 0;
}

int QCInterface::OnRequest65(Message m) {
  const int count = Base() != nullptr ? Base()->ClassCount() : 0;
  // The final slot (the root pave) is not sent.
  const int end = std::max(0, count - 1);
  const int first = std::clamp(m[3], 0, end);
  const int n = std::min(kMaxSlotIds, end - first);
  for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(4 + i)] = static_cast<int32_t>(Base()->ClassIdAt(first + i));
  m[3] = first + n;
  m[2] = end - first - n;
  m[kQCMessageLength] = n + 4;
  return 0;
}

int QCInterface::OnRequest76(Message m) {
  uint32_t id = 0;
  const QCClassDesc* range = Base() != nullptr ? Base()->ClassRange(FromOne(m[2])) : nullptr;
  // A range number that names no range has no slot to read: the answer is "none".
  if (range != nullptr) {
    // Past the class slots, the slot names none.
    const int slot = static_cast<int>(std::clamp<int64_t>(int64_t{range->FirstSlot()} + m[3] - 1, -1, INT32_MAX));
    id = Base()->ClassIdAt(slot);
    if (id == 0) {
      id = FetchClassSlot(m[2], m[3]);
      if (static_cast<int32_t>(id) > 0) {
        Base()->SetClassSlot(slot, id, Base()->RangeOfIndex(slot));
      } else {
        id = 0;
      }
    }
  }
  m[kQCMessageLength] = 6;
  m[4] = static_cast<int32_t>(id);
  m[5] = id == 0 ? 1 : 0;
  return 0;
}

int QCInterface::OnRequest84(Message m) {
  std::array<int32_t, 4> window{};
  int count = 0;
  if (Base() != nullptr) {
    window = Base()->GetWindow();
    count = Base()->ClassCount();
  }
  m[kQCMessageLength] = 8;
  m[2] = window[0];
  m[3] = window[1];
  m[4] = 1;
  m[5] = 3;
  m[6] = count - 1;
  m[7] = 0;
  return 0;
}

int QCInterface::OnRequest88(Message m) {
  const int slot = m[2];
  if (Base() != nullptr && slot >= 1 && slot <= Base()->ClassCount()) {
    m[kQCMessageLength] = 5;
    m[3] = static_cast<int32_t>(Base()->ClassIdAt(slot - 1));
    m[4] = 0;
  } else {
    MarkLast(m);
  }
  return 0;
}

int QCInterface::OnRequest100(Message m) {
  const std::vector<int32_t> answer = FetchRequest100();
  std::copy_n(answer.begin(), std::min(answer.size(), m.size()), m.begin());
  return 0;
}

int QCInterface::OnRequest105(Message) {
  if (Base() != nullptr) Base()->ResetClasses();
  return 0;
}

// --- writability

int QCInterface::OnRequest78(Message m) {
  const bool writable = TestWritable(Id(m, 2)) != 0;
  m[kQCMessageLength] = 5;
  m[3] = writable ? Wrapped(SessionNumber(), 1) : 0;
  m[4] = writable ? 0 : 1;
  return 0;
}

int QCInterface::OnRequest79(Message m) {
  CheckWritable(Id(m, 3));
  m[kQCMessageLength] = 5;
  m[4] = 0;
  return 0;
}

// --- commit and rollback

int QCInterface::OnRequest101(Message) {
  Commit();
  SyncChanges();
  return 0;
}

int QCInterface::OnRequest102(Message) {
  Rollback();
  SyncChanges();
  return 0;
}

// --- name slots

int QCInterface::OnRequest94(Message m) {
  m[kQCMessageLength] = 68;
  m[2] = NameSlotCount;
  for (int i = 0; i < NameSlotCount; ++i) PutName(m, 3 + 2 * i, NameSlot(i));
  m[67] = 0;
  return 0;
}

int QCInterface::OnRequest95(Message m) {
  CheckFits(m, 3, kNameWords * NameSlotCount);
  for (int i = 0; i < NameSlotCount; ++i) SetNameSlot(NameAt(m, 3 + 2 * i), i);
  StoreNameSlots();
  m[kQCMessageLength] = 68;
  m[2] = NameSlotCount;
  m[67] = 0;
  return 0;
}

int QCInterface::OnRequest96(Message m) {
  m[2] = RemoveNameSlot(NameAt(m, 2));
  m[kQCMessageLength] = 3;
  return 0;
}

int QCInterface::OnRequest97(Message m) {
  m[2] = SetNameSlot(NameAt(m, 2), FromOne(m[4]));
  m[kQCMessageLength] = 3;
  return 0;
}

int QCInterface::OnRequest98(Message m) { return OnRequest96(m); }
