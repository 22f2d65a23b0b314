#include "cache/qcserver.h"

#include <unistd.h>

#include "cache/qcmessage.h"

QCServer::QCServer(const char* service, QCClientFactory makeClient)
    : QCSocket(service, kQCListenerCapacity, &QCServer::AcceptLoop),
      makeClient_(std::move(makeClient)) {
  bound_ = Bind();
}

QCServer::~QCServer() {
  Stop(1);
  while (clients_.Count() > 0) delete static_cast<QCSocket*>(clients_.Remove(0));
}

int QCServer::AcceptLoop(void* argument) {
  auto* self = static_cast<QCServer*>(argument);
  // Nothing listens on a socket that was never bound.
  if (!self->bound_ || self->Listen() != 0) return 1;
  for (;;) {
    const int socket = self->Accept();
    if (socket == 0) break;
    QCSocket* client = self->makeClient_ ? self->makeClient_(socket) : nullptr;
    if (client == nullptr) {
      close(socket);
      continue;
    }
    self->clients_.Insert(client, 0);
    client->Start(1);
  }
  return 1;
}
