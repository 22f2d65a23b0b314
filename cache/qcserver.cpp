#include "cache/qcserver.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"

namespace {

// How long an accept waits before ended sessions are reaped again.
constexpr int kReapSliceMs = 100;
// Pauses after failed accepts: doubled at each failure in a row, up to the last.
constexpr int kFirstPauseMs = 10;
constexpr int kLongestPauseMs = 1000;
constexpr int kPauseSliceMs = 20;

}  // namespace

QCServer::QCServer(const char* service, QCClientFactory makeClient, int sessionCap)
    : QCSocket(service, kQCListenerCapacity, &QCServer::AcceptLoop),
      makeClient_(std::move(makeClient)),
      sessionCap_(sessionCap) {
  bound_ = Bind();
  self_ = ListenPoint();
}

QCServer::~QCServer() {
  Stop(1);
  // Every session is told to stop first, so that they all end together rather than one wait
  // after another.
  QCListIter it(clients_);
  for (it.Reset(0, -1); it.Valid(); it.Next()) static_cast<QCSocket*>(it.Current())->Stop(0);
  while (clients_.Count() > 0) delete static_cast<QCSocket*>(clients_.Remove(0));
  sessionCount_ = 0;
}

void QCServer::Reap() {
  QCListIter it(clients_);
  it.Reset(0, -1);
  while (it.Valid()) {
    const int state = static_cast<QCSocket*>(it.Current())->State();
    if (state == kEnded || state == kFailed)
      delete static_cast<QCSocket*>(it.RemoveCurrent());
    else
      it.Next();
  }
  sessionCount_ = clients_.Count();
}

void QCServer::Pause(int ms) {
  for (int slept = 0; slept < ms && Handle() != 0; slept += kPauseSliceMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kPauseSliceMs, ms - slept)));
}

int QCServer::AcceptLoop(void* argument) {
  auto* self = static_cast<QCServer*>(argument);
  // Nothing listens on a socket that was never bound; its failure is told already.
  if (!self->bound_) return 1;
  {
    char address[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &self->self_.address, address, sizeof address);
    if (self->Listen() != 0) {
      const int error = self->LastError();
      QCMes m(kQCMesError, kQCMesBind, self->ServiceName().str(), std::string(address),
              self->self_.port, error, std::string(std::strerror(error)));
      m.SetWhere("QCServer", __LINE__);
      m.Log();
      return 1;
    }
    QCMes m(kQCMesInformation, kQCMesListening, self->ServiceName().str(), std::string(address),
            self->self_.port);
    m.SetWhere("QCServer", __LINE__);
    m.Log();
  }
  int pauseMs = 0;
  for (;;) {
    self->Reap();
    const int socket = self->Accept(kReapSliceMs);
    if (socket == 0) break;
    if (socket < 0) {
      // Out of descriptors or buffers: the pending connections wait in the queue meanwhile.
      if (self->LastError() != 0) {
        pauseMs = std::clamp(pauseMs * 2, kFirstPauseMs, kLongestPauseMs);
        self->Pause(pauseMs);
      }
      continue;
    }
    pauseMs = 0;
    if (self->sessionCap_ > 0 && self->clients_.Count() >= self->sessionCap_) {
      QCMes m(kQCMesError, kQCMesSessionCap, self->ServiceName().str(), self->clients_.Count());
      m.SetWhere("QCServer", __LINE__);
      m.Log();
      close(socket);
      continue;
    }
    QCSocket* client = self->makeClient_ ? self->makeClient_(socket, self->self_) : nullptr;
    if (client == nullptr) {
      close(socket);
      continue;
    }
    self->clients_.Insert(client, 0);
    self->sessionCount_ = self->clients_.Count();
    client->Start(1);
  }
  return 1;
}
