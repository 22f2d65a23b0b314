#include "cache/qcclient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

#include "cache/qcintkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"

namespace {

// Status of the dispatcher.
constexpr int kHandled = 0;
constexpr int kRequestError = 1;
constexpr int kFatal = -1;

void Inform(int number, const QCLoginRecord& login, int line) {
  QCMes m(kQCMesInformation, number, login.text176.str(), login.service.str(), login.text112.str());
  m.SetWhere("QCClient", line);
  m.Log();
}

}  // namespace

QCClient::QCClient(int socket, std::string own)
    : QCSocket(socket, kQCClientCapacity, &QCClient::Run),
      interface_(std::make_unique<QCIntKORV>()),
      own_(std::move(own)) {}

QCClient::~QCClient() {
  // The session thread uses the interface until it ends.
  Stop(1);
}

int QCClient::Run(void* argument) {
  auto* self = static_cast<QCClient*>(argument);
  if (self->Handshake() != 0) return 1;
  self->Serve();
  self->EndSession();
  return 1;
}

void QCClient::LogLoginIO(int line) {
  QCMes m(kQCMesError, kQCMesLoginIO, Handle());
  m.SetWhere("QCClient", line);
  m.Log();
}

int QCClient::Handshake() {
  for (;;) {
    if (ReadRaw() != 0) {
      LogLoginIO(__LINE__);
      EndSession();
      return 1;
    }
    const int32_t more = Buffer()[kQCMessageCode];
    std::span<int32_t> login = Words().first(static_cast<std::size_t>(MessageLength()));
    // The login's own text: a refused login may have been answered over by the upstream.
    const std::string service = QCInterface::LoginService(login);
    if (interface_->Login(login, requestedSize_, own_) != 0) {
      QCMes m(kQCMesError, kQCMesUpstreamRefused, service);
      m.SetWhere("QCClient", __LINE__);
      m.Log();
      EndSession();
      return 1;
    }
    if (WriteRaw() != 0) {
      LogLoginIO(__LINE__);
      EndSession();
      return 1;
    }
    if (more == 0) break;
  }
  SetBufferSizes(requestedSize_);
  Inform(kQCMesLoggedIn, interface_->LoginRecord(), __LINE__);
  return 0;
}

void QCClient::Serve() {
  const int on = 1;
  setsockopt(Handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  int32_t* w = Buffer();
  while (Receive() == 0) {
    // A request is never shorter than its header, nor is its reply.
    const int requestLength = std::max(MessageLength(), kQCMessageHeader);
    const int status = interface_->Dispatch(w[kQCMessageCode], Words());
    if (status == kFatal) return;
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
    if (Send() != 0) return;
  }
}

void QCClient::EndSession() {
  if (!interface_) return;
  const QCLoginRecord login = interface_->LoginRecord();
  interface_.reset();
  Inform(kQCMesSessionEnded, login, __LINE__);
}
