#include "cache/qcinterface.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmessage.h"
#include "cache/qcobject.h"
#include "cache/cache.h"
#include "cache/qcrelaygate.h"

namespace {

constexpr int kTextBytes = 64;
constexpr int kServiceAt = 48;
constexpr int kText112At = 112;
constexpr int kText176At = 176;

// Mode bits of the search by name.
constexpr int kChangedName = 1;
constexpr int kUpstreamName = 2;
constexpr int kPreviousName = 4;

// A NUL-terminated text of at most 64 bytes at a byte offset of the login, within what was read.
std::string LoginText(std::span<const int32_t> login, int at) {
  const std::size_t held = login.size() * sizeof(int32_t);
  if (static_cast<std::size_t>(at) >= held) return std::string();
  const char* bytes = reinterpret_cast<const char*>(login.data()) + at;
  return std::string(bytes, strnlen(bytes, std::min<std::size_t>(
                                               kTextBytes, held - static_cast<std::size_t>(at))));
}

QCObject* ObjectOf(const QCIdEntry* entry) {
  return entry != nullptr ? static_cast<QCObject*>(entry->value) : nullptr;
}

}  // namespace

QCInterface::QCInterface() = default;

QCInterface::~QCInterface() = default;

bool QCInterface::ClientGone() const {
  if (clientWatch_ < 0) return false;
  pollfd p{clientWatch_, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && p.revents != 0;
}

std::string QCInterface::LoginService(std::span<const int32_t> login) {
  return LoginText(login, kServiceAt);
}

int QCInterface::Login(std::span<int32_t> message, int& requestedSize, const QCListenPoint& self,
                       std::chrono::steady_clock::time_point deadline) {
  loginFailure_.clear();
  // A login read short carries no texts to trust.
  if (message.size() < static_cast<std::size_t>(kQCLoginWords) ||
      message[kQCMessageLength] != kQCLoginWords)
    return kLoginMalformed;
  SetSessionNumber(message[0]);
  for (int w : {2, 3, 4, 5, 6, 8, 9, 10, 11})
    login_.words[static_cast<std::size_t>(w)] = message[static_cast<std::size_t>(w)];
  login_.service.Assign(LoginText(message, kServiceAt).c_str());
  login_.text112.Assign(LoginText(message, kText112At).c_str());
  login_.text176.Assign(LoginText(message, kText176At).c_str());
  const std::string service = login_.service.str();
  // The cache never connects to itself, whatever name leads there.
  if (QCReachesListener(service, self)) return kLoginLoop;
  // Nor through a route it cannot see: the same texts relayed again and again. A login that
  // waits for a turn is given up once its client has gone, so that a loop whose client left
  // unwinds instead of starting again with each turn freed.
  QCRelayTurn turn;
  const std::string texts = service + '\n' + login_.text112.str() + '\n' + login_.text176.str();
  const int signal = stopSignal_;
  const auto stopped = [signal] {
    pollfd p{signal, POLLIN, 0};
    return signal >= 0 && poll(&p, 1, 0) > 0;
  };
  if (!turn.Take(texts, QCParams::GetRelayDepth(), deadline,
                 [&] { return stopped() || ClientGone(); }))
    return stopped() ? kLoginStopped : kLoginLoop;
  try {
    if (const int result = Connect(message, service); result != kLoginAccepted) {
      // A login that had to wait for its turn and whose client then left was, by all signs, a
      // loop unwinding: said as such, once, by the hop where it stopped.
      return result == kLoginClientGone && turn.Waited() ? kLoginLoop : result;
    }
    ReadParams(service);
  } catch (const QCMes& failure) {
    // The upstream failed while the session started: said once, then refused like any other.
    // A client that left is owed no line.
    if (failure.Fatal() != QCClientKorv::ClientGone) failure.Log();
    return kLoginFailed;
  }
  message[0] = SessionNumber();
  message[3] = 1;
  message[4] = 4;
  message[5] = 1;
  message[6] = 32;
  message[10] = 1;
  message[11] = 0;
  requestedSize = login_.words[8];
  return kLoginAccepted;
}

// --- name slots

int QCInterface::SetNameSlot(const std::string& name, int slot) {
  if (slot < 0 || slot >= NameSlotCount) return 1;
  nameSlots_[static_cast<std::size_t>(slot)].Assign(name.c_str());
  return 0;
}

int QCInterface::RemoveNameSlot(const std::string& name) {
  for (QCString& slot : nameSlots_) {
    if (!slot.IsNull() && slot.str() == name) {
      slot.Assign(nullptr);
      return 0;
    }
  }
  return 1;
}

void QCInterface::SetNameSlotsFrom(const std::array<std::string, NameSlotCount>& names) {
  for (int i = 0; i < NameSlotCount; ++i) SetNameSlot(names[static_cast<std::size_t>(i)], i);
}

std::array<std::string, QCInterface::NameSlotCount> QCInterface::NameSlots() const {
  std::array<std::string, NameSlotCount> names;
  for (int i = 0; i < NameSlotCount; ++i) names[static_cast<std::size_t>(i)] = NameSlot(i);
  return names;
}

// --- searches

uint32_t QCInterface::FindByName(const std::string& name, int mode) {
  if (mode & kChangedName) {
    QCIdMapIter it(ChangedMap());
    while (const QCIdEntry* e = it.Next()) {
      QCObject* object = ObjectOf(e);
      if (!object->IsDeleted() && object->GetName() == name) return e->id;
    }
  }
  if (mode & kPreviousName) {
    QCIdMapIter it(ChangedMap());
    while (const QCIdEntry* e = it.Next()) {
      std::string previous;
      if (ObjectOf(e)->IsModified() && ObjectOf(e)->PeekName(previous) && previous == name)
        return e->id;
    }
  }
  if (mode & kUpstreamName) {
    const uint32_t id = FetchIdByName(name);
    if (id == 0) return 0;
    if (QCObject* object = FindEntry(id))
      return !object->IsDeleted() && object->GetName() == name ? id : 0;
    return id;
  }
  return 0;
}

int QCInterface::NameInUseForSet(const std::string& name) {
  if (FindByName(name, kChangedName | kUpstreamName) != 0) return 1;
  // A changed object gives the name up.
  if (FindByName(name, kPreviousName) != 0) return 0;
  return FetchNameInUse(name) != 0 ? 1 : 0;
}

int QCInterface::NameInUse(const std::string& name) {
  return FindByName(name, kChangedName | kUpstreamName | kPreviousName) != 0 ? 1 : 0;
}

uint32_t QCInterface::NextObject(uint32_t id) {
  // The session's new objects come first, in map order; the upstream's enumeration follows.
  const QCObject* current = FindEntry(id);
  if (id == 0 || (current != nullptr && current->IsNew())) {
    QCIdMapIter it(ChangedMap());
    bool after = id == 0;
    while (const QCIdEntry* e = it.Next()) {
      if (!after) {
        after = e->id == id;
        continue;
      }
      const QCObject* object = ObjectOf(e);
      if (object->IsNew() && !object->IsDeleted()) return e->id;
    }
    id = 0;
  }
  for (;;) {
    const uint32_t next = FetchRequest41(id != 0 ? 1 : 0, id);
    if (next == 0) return 0;
    if (const QCObject* object = FindEntry(next)) {
      if (!object->IsNew() && !object->IsDeleted()) return next;
    } else if (GetObject(next, true) != nullptr) {
      return next;
    }
    id = next;
  }
}
