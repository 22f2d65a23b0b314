#include "cache/qcclient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "cache/qcintkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"
#include "cache/qcnet.h"
#include "cache/cache.h"

namespace {

// Status of the dispatcher.
constexpr int kHandled = 0;
constexpr int kRequestError = 1;
constexpr int kFatal = -1;
constexpr int kErrorThenEnd = -2;

void Inform(int number, const QCLoginRecord& login, int line) {
  QCMes m(kQCMesInformation, number, login.text176.str(), login.service.str(), login.text112.str());
  m.SetWhere("QCClient", line);
  m.Log();
}

}  // namespace

QCClient::QCClient(int socket, QCListenPoint self)
    : QCSocket(socket, kQCClientCapacity, &QCClient::Run),
      interface_(std::make_unique<QCIntKORV>()),
      self_(std::move(self)),
      stopSignal_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  SetStopSignal(stopSignal_);
  interface_->SetStopSignal(stopSignal_);
  interface_->SetClientWatch(socket);
}

QCClient::~QCClient() {
  // The session thread uses the interface until it ends.
  Stop(1);
  SetStopSignal(-1);
  if (stopSignal_ >= 0) close(stopSignal_);
}

int QCClient::Run(void* argument) {
  auto* self = static_cast<QCClient*>(argument);
  if (self->Handshake() != 0) return 1;
  self->Serve();
  self->EndSession();
  return 1;
}

void QCClient::LogLoginIO(int line) {
  QCMes m(kQCMesError, kQCMesLoginIO, Handle(), std::string(std::strerror(LastError())));
  m.SetWhere("QCClient", line);
  m.Log();
}

void QCClient::LogRefusal(int result, int wordsRead, const std::string& service, int line) {
  QCMes m;
  switch (result) {
    case QCInterface::kLoginMalformed:
      m = QCMes(kQCMesError, kQCMesLoginMalformed, Handle(), wordsRead);
      break;
    case QCInterface::kLoginLoop:
      m = QCMes(kQCMesError, kQCMesLoginLoop, service, QCParams::GetRelayDepth());
      break;
    case QCInterface::kLoginUnreachable:
      m = QCMes(kQCMesError, kQCMesUpstreamRefused, service, interface_->LoginFailure());
      break;
    case QCInterface::kLoginAccountRefused:
      m = QCMes(kQCMesError, kQCMesAccountRefused, service,
                interface_->LoginRecord().text176.str());
      break;
    case QCInterface::kLoginDeadline:
      m = QCMes(kQCMesError, kQCMesUpstreamDeadline, service, interface_->LoginFailure(),
                QCParams::GetUpstreamWait());
      break;
    case QCInterface::kLoginLost:
      m = QCMes(kQCMesError, kQCMesUpstreamReceive, service, interface_->LoginFailure());
      break;
    default:
      // Already said (a failed start-up), or nothing to say (the server stops, the client left).
      return;
  }
  m.SetWhere("QCClient", line);
  m.Log();
}

bool QCClient::WaitForInput(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{Handle(), POLLIN, 0};
    // A stopped socket (handle 0) is reported at once by the read that follows.
    if (p.fd <= 0) return true;
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    return r != 0;
  }
}

int QCClient::Handshake() {
  using Clock = std::chrono::steady_clock;
  const int limit = QCParams::GetLoginTimeout();
  const Clock::time_point end = Clock::now() + std::chrono::seconds(limit);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (!WaitForInput(static_cast<int>(std::max<long long>(left, 0)))) {
      QCMes m(kQCMesError, kQCMesLoginTimeout, Handle(), limit);
      m.SetWhere("QCClient", __LINE__);
      m.Log();
      EndSession();
      return 1;
    }
    if (ReadRaw() != 0) {
      LogLoginIO(__LINE__);
      EndSession();
      return 1;
    }
    const int32_t more = Buffer()[kQCMessageCode];
    std::span<int32_t> login = Words().first(static_cast<std::size_t>(MessageLength()));
    // The login's own text: a refused login may have been answered over by the upstream.
    const std::string service = QCInterface::LoginService(login);
    const int result = interface_->Login(login, requestedSize_, self_, end);
    if (result != QCInterface::kLoginAccepted) {
      LogRefusal(result, MessageLength(), service, __LINE__);
      EndSession();
      return 1;
    }
    // The login is in the log before its client hears of it: a client that goes on at once
    // (to stop the server, say) cannot outrun its line.
    if (more == 0) {
      loggedIn_ = true;
      Inform(kQCMesLoggedIn, interface_->LoginRecord(), __LINE__);
    }
    if (WriteRaw() != 0) {
      LogLoginIO(__LINE__);
      EndSession();
      return 1;
    }
    if (more == 0) break;
  }
  SetBufferSizes(requestedSize_);
  return 0;
}

void QCClient::Serve() {
  const int on = 1;
  setsockopt(Handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  int32_t* w = Buffer();
  const int idle = QCParams::GetIdleTimeout();
  for (;;) {
    if (idle > 0 && !WaitForInput(idle * 1000)) {
      const QCLoginRecord& login = interface_->LoginRecord();
      QCMes m(kQCMesInformation, kQCMesIdleTimeout, login.text176.str(), login.service.str(),
              login.text112.str(), idle);
      m.SetWhere("QCClient", __LINE__);
      m.Log();
      return;
    }
    if (Receive() != 0) {
      if (LastError() == ETIMEDOUT) {
        QCMes m(kQCMesError, kQCMesMessageDeadline, Handle(), NetMessageDeadline() / 1000);
        m.SetWhere("QCClient", __LINE__);
        m.Log();
      }
      return;
    }
    // A request is never shorter than its header, nor is its reply.
    const int requestLength = std::max(MessageLength(), kQCMessageHeader);
    int status = interface_->Dispatch(w[kQCMessageCode], Words());
    if (status == kFatal) return;
    // The upstream failed: the client hears it before the session ends.
    const bool last = status == kErrorThenEnd;
    if (last) status = kRequestError;
    int length = w[kQCMessageLength] >= 1 ? w[kQCMessageLength] : requestLength;
    length = std::max(length, kQCMessageHeader);
    // A handler never writes past the buffer; a length word past it cannot be sent.
    if (SetMessageLength(length) != 0) return;
    if (status == kHandled) {
      w[kQCMessageCode] = kQCReplyOk;
    } else if (status == kRequestError) {
      // The error mark never lands on the length word.
      length = std::max(length, kQCMessageHeader + 1);
      if (SetMessageLength(length) != 0) return;
      w[kQCMessageLength] = length;
      w[length - 1] = -1;
    }
    if (Send() != 0 || last) return;
  }
}

void QCClient::EndSession() {
  if (!interface_) return;
  const QCLoginRecord login = interface_->LoginRecord();
  const int misses = interface_->UnwrittenMisses();
  interface_.reset();
  // A refused login has said why already; only a session that was served ends.
  if (!loggedIn_) return;
  if (misses == 0) {
    Inform(kQCMesSessionEnded, login, __LINE__);
    return;
  }
  QCMes m(kQCMesInformation, kQCMesSessionEndedMisses, login.text176.str(), login.service.str(),
          login.text112.str(), misses);
  m.SetWhere("QCClient", __LINE__);
  m.Log();
}
