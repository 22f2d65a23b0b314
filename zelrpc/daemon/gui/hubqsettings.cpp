#include "zelrpc/daemon/gui/hubqsettings.h"

#include <cstdio>

HubQSettingsStore::HubQSettingsStore() : settings_(QSettings::UserScope, "Tavo SA", "Quib") {}

std::optional<std::string> HubQSettingsStore::get(const std::string& name) {
  const QString key = QString::fromStdString(name);
  if (!settings_.contains(key)) return std::nullopt;
  return settings_.value(key).toString().toStdString();
}

void HubQSettingsStore::set(const std::string& name, const std::string& value) {
  settings_.setValue(QString::fromStdString(name), QString::fromStdString(value));
  settings_.sync();
  if (settings_.status() != QSettings::NoError)
    std::fprintf(stderr, "==> Settings : %s not stored in %s\n", name.c_str(),
                 settings_.fileName().toLocal8Bit().constData());
}
