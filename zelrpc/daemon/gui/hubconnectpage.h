// The Connect tab of the daemon's window: the master host and site port edits, the Master box
// and the Start button. Start stores both texts in the settings, asks the window to start the
// daemon (startRequested) and locks the four controls for good. Opens no socket itself.
#pragma once

#include "zelrpc/daemon/hub.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

class HubConnectPage : public QWidget {
  Q_OBJECT
 public:
  // The edits start from the stored settings; with master set, the box is checked and locked.
  HubConnectPage(HubSettingsStore& store, std::string localHost, bool master,
                 QWidget* parent = nullptr);

  void pressStart();

 signals:
  void startRequested(const QString& host, const QString& port);

 private:
  void masterToggled(bool checked);
  void start();

  HubSettingsStore& store_;
  std::string localHost_;
  QLineEdit* host_;
  QLineEdit* port_;
  QPushButton* start_;
  QCheckBox* master_;
};
