// The handlers of the requests on the session as a whole: its login values, tables, base
// directory, writability, commit and rollback, and name slots. Each writes its results over the
// request's words; a reply never grows past the buffer. The dispatch table (qcdispatch.cpp)
// gives each request code its handler.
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

constexpr int kMaxSlotIds = 2000;

}  // namespace

using namespace qcreqwords;

// --- session values

// The values the upstream gave at login for its requests 15 and 70.
int QCInterface::OnGetStartValues(Message m) {
  m[kQCMessageLength] = 4;
  m[2] = LoginRecord().value15;
  m[3] = LoginRecord().value70;
  return 0;
}

int QCInterface::OnGetBaseName(Message m) {
  const int words = PutText(m, 3, BaseName());
  m[2] = words;
  m[static_cast<std::size_t>(words + 3)] = static_cast<int32_t>(BaseName().size());
  m[kQCMessageLength] = words + 4;
  return 0;
}

int QCInterface::OnGetFirstStartValue(Message m) {
  m[kQCMessageLength] = 3;
  m[2] = LoginRecord().value70;
  return 0;
}

int QCInterface::OnGetSessionNumber(Message m) {
  m[kQCMessageLength] = 3;
  m[2] = SessionNumber();
  return 0;
}

// --- tables

int QCInterface::OnGetTableComponent(Message m) {
  QCTable* table = FindTable(m[2]);
  const uint32_t id = table != nullptr ? table->ComponentAt(FromOne(m[3])) : 0;
  Retain(45, id);
  m[kQCMessageLength] = 5;
  m[4] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnNextTableComponent(Message m) {
  QCTable* table = FindTable(m[2]);
  const uint32_t id = table != nullptr ? table->NextComponent(Id(m, 4)) : 0;
  Retain(85, id);
  m[kQCMessageLength] = 5;
  m[3] = static_cast<int32_t>(id);
  return 0;
}

int QCInterface::OnDumpIndirection(Message m) {
  const int n = static_cast<int>(
      std::clamp<int64_t>((int64_t{m[kQCMessageLength]} - 5) / 2, 0, (Size(m) - 5) / 3));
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
      if (number >= 1 && number <= n)
        entries[static_cast<std::size_t>(number - 1)] = static_cast<uint16_t>(i + 1);
      break;
    }
  }
  // No names, no table: an empty vector has no storage to copy from.
  if (!entries.empty())
    std::memcpy(m.data() + tableAt, entries.data(), entries.size() * sizeof(uint16_t));
  SwapHalfWords(m.subspan(static_cast<std::size_t>(tableAt), static_cast<std::size_t>(tableWords)));
  m[kQCMessageLength] = tableWords + 2 * n + 5;
  return 0;
}

// --- directory

int QCInterface::OnGetBaseWindow(Message m) {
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

int QCInterface::OnGetClassList(Message m) {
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

int QCInterface::OnGetClassIds(Message m) {
  const int count = Base() != nullptr ? Base()->ClassCount() : 0;
  // The final slot (the root pave) is not sent.
  const int end = std::max(0, count - 1);
  const int first = std::clamp(m[3], 0, end);
  const int n = std::min(kMaxSlotIds, end - first);
  for (int i = 0; i < n; ++i)
    m[static_cast<std::size_t>(4 + i)] = static_cast<int32_t>(Base()->ClassIdAt(first + i));
  m[3] = first + n;
  m[2] = end - first - n;
  m[kQCMessageLength] = n + 4;
  return 0;
}

int QCInterface::OnGetClassSlot(Message m) {
  uint32_t id = 0;
  const QCClassDesc* range = Base() != nullptr ? Base()->ClassRange(FromOne(m[2])) : nullptr;
  // A range number that names no range has no slot to read: the answer is "none".
  if (range != nullptr) {
    // Past the class slots, the slot names none.
    const int slot = static_cast<int>(
        std::clamp<int64_t>(int64_t{range->FirstSlot()} + m[3] - 1, -1, INT32_MAX));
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

// The origin of the base window and the number of the last class slot.
int QCInterface::OnGetBaseSummary(Message m) {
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

int QCInterface::OnGetClassIdAt(Message m) {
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

// The upstream's (class slot, id) pairs, entered in the base directory and answered whole.
int QCInterface::OnUpdateClassSlots(Message m) {
  const std::vector<int32_t> answer = FetchRequest100();
  std::copy_n(answer.begin(), std::min(answer.size(), m.size()), m.begin());
  return 0;
}

int QCInterface::OnResetClasses(Message) {
  if (Base() != nullptr) Base()->ResetClasses();
  return 0;
}

// --- writability

int QCInterface::OnTestWritable(Message m) {
  const bool writable = TestWritable(Id(m, 2)) != 0;
  m[kQCMessageLength] = 5;
  m[3] = writable ? Wrapped(SessionNumber(), 1) : 0;
  m[4] = writable ? 0 : 1;
  return 0;
}

int QCInterface::OnCheckWritable(Message m) {
  CheckWritable(Id(m, 3));
  m[kQCMessageLength] = 5;
  m[4] = 0;
  return 0;
}

// --- commit and rollback

int QCInterface::OnCommit(Message) {
  Commit();
  SyncChanges();
  return 0;
}

int QCInterface::OnRollback(Message) {
  Rollback();
  SyncChanges();
  return 0;
}

// --- name slots

int QCInterface::OnGetNameSlots(Message m) {
  m[kQCMessageLength] = 68;
  m[2] = NameSlotCount;
  for (int i = 0; i < NameSlotCount; ++i) PutName(m, 3 + 2 * i, NameSlot(i));
  m[67] = 0;
  return 0;
}

int QCInterface::OnSetNameSlots(Message m) {
  CheckFits(m, 3, kNameWords * NameSlotCount);
  for (int i = 0; i < NameSlotCount; ++i) SetNameSlot(NameAt(m, 3 + 2 * i), i);
  StoreNameSlots();
  m[kQCMessageLength] = 68;
  m[2] = NameSlotCount;
  m[67] = 0;
  return 0;
}

int QCInterface::OnRemoveNameSlot(Message m) {
  m[2] = RemoveNameSlot(NameAt(m, 2));
  m[kQCMessageLength] = 3;
  return 0;
}

int QCInterface::OnSetNameSlot(Message m) {
  m[2] = SetNameSlot(NameAt(m, 2), FromOne(m[4]));
  m[kQCMessageLength] = 3;
  return 0;
}
