#include "cache/qcintkorv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"
#include "cache/cache.h"

namespace {

constexpr int kLoginBufferWord = 8;
constexpr int kLoginAcceptWord = 4;

}  // namespace

QCIntKORV::QCIntKORV() = default;

QCIntKORV::~QCIntKORV() { Disconnect(); }

int QCIntKORV::Connect(std::span<int32_t> message, const std::string& service) {
  // A repeated login starts over: a new connection and a new directory.
  Disconnect();
  const int32_t requested = message[kLoginBufferWord];
  auto upstream = std::make_unique<QCClientKorv>(
      service.c_str(), QCParams::GetUpstreamWait() * 1000, StopSignal(), ClientWatch());
  // What a failed wait means: the client left, its time ran out, the server stops, or the
  // system's reason.
  const auto refusal = [&](const char* wait, int otherwise) -> int {
    const int error = upstream->LastError();
    if (error == ECONNABORTED) return kLoginClientGone;
    if (error == ETIMEDOUT) {
      SetLoginFailure(wait);
      return kLoginDeadline;
    }
    if (error == ECANCELED) return kLoginStopped;
    SetLoginFailure(error == 1 ? "service ou h\xF4te inconnu" : std::strerror(error));
    return otherwise;
  };
  if (upstream->LastError() != 0) return refusal("connexion", kLoginUnreachable);
  if (upstream->Login(message) != 0) return refusal("identification", kLoginLost);
  if (requested > 0 && upstream->SetBufferSizes(requested) != 0)
    return refusal("identification", kLoginLost);
  if (message[kLoginAcceptWord] == 0) return kLoginAccountRefused;
  SetUpstream(std::move(upstream));
  Init();
  return kLoginAccepted;
}

void QCIntKORV::Disconnect() {
  ReleaseAll();
  SetUpstream(nullptr);
}

void QCIntKORV::Init() {
  QCClientKorv& up = *Upstream();
  QCLoginRecord& login = LoginData();
  SetBaseName(up.GetBaseName());
  login.value70 = up.GetFirstStartValue();
  SetSessionNumber(up.Request82());
  login.value15 = up.GetSecondStartValue();
  if (login.value15 == 0) login.value15 = 15;
  StartCache();
  std::array<std::string, QCClientKorv::NameSlots> names;
  if (up.GetNameSlots(names)) SetNameSlotsFrom(names);
}

void QCIntKORV::StoreNameSlots() {
  if (Upstream() != nullptr) Upstream()->SetNameSlots(NameSlots());
}

int QCIntKORV::OnRelayCountOfType(Message m) {
  m[3] = Upstream()->CountOfType(m[2]);
  return 0;
}

int QCIntKORV::OnRelayNamedIds(Message m) {
  const int32_t requestLength = m[kQCMessageLength];
  Upstream()->Forward(m);
  // The answer holds n names of 8 characters from word 5, then n 16-bit numbers in memory order.
  const int n = static_cast<int>(std::max<int64_t>(0, (int64_t{requestLength} - 5) / 2));
  const std::size_t numbersAt = 5 + 2 * static_cast<std::size_t>(n);
  std::vector<QCNamedId> ids;
  for (int i = 0; i < n; ++i) {
    const std::size_t nameAt = 5 + 2 * static_cast<std::size_t>(i);
    const std::size_t numberAt = numbersAt + static_cast<std::size_t>(i) / 2;
    if (nameAt + 2 > m.size() || numberAt >= m.size()) break;
    std::string name;
    UnpackString(name, m.subspan(nameAt, 2), 2, 8);
    int16_t number = 0;
    std::memcpy(
        &number,
        reinterpret_cast<const char*>(m.data()) + numbersAt * 4 + 2 * static_cast<std::size_t>(i),
        sizeof number);
    if (!name.empty()) ids.insert(ids.begin(), QCNamedId{name, number});
  }
  ReplaceNamedIds(std::move(ids));
  return 0;
}
