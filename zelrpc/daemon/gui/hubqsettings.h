// The daemon's two stored values ("Host" and "Port") kept in the current user's Qt settings of
// organisation "Tavo SA", application "Quib". Each value written is synced at once, so that a
// run that ends without an event loop ("-stop") still leaves them stored. Knows nothing of
// what the values mean.
#pragma once

#include "zelrpc/daemon/hub.h"

#include <QSettings>

class HubQSettingsStore : public HubSettingsStore {
 public:
  HubQSettingsStore();
  std::optional<std::string> get(const std::string& name) override;
  void set(const std::string& name, const std::string& value) override;

 private:
  QSettings settings_;
};
