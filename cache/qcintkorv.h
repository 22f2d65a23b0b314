// The session interface over an upstream object server: the connection and start-up of a login
// (base name, the two start values, session number, the cache's directory and tables, name slots),
// the name slots written back, and the two client requests relayed as they are (24, 72). The
// cache's data access goes through the same upstream client, which closes on disconnection.
#pragma once

#include "cache/qcinterface.h"

class QCIntKORV : public QCInterface {
 public:
  QCIntKORV();
  ~QCIntKORV() override;

  int Connect(std::span<int32_t> message, const std::string& service) override;
  void Disconnect() override;
  void StoreNameSlots() override;
  // The session's start-up requests, in order; throws what the upstream client throws.
  void Init();

 protected:
  int OnRelayCountOfType(Message m) override;
  int OnRelayNamedIds(Message m) override;
};
