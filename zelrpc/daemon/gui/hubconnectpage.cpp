#include "zelrpc/daemon/gui/hubconnectpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

HubConnectPage::HubConnectPage(HubSettingsStore& store, std::string localHost, bool master,
                               QWidget* parent)
    : QWidget(parent),
      store_(store),
      localHost_(std::move(localHost)),
      host_(new QLineEdit(this)),
      port_(new QLineEdit(this)),
      start_(new QPushButton("Start", this)),
      master_(new QCheckBox("Master", this)) {
  host_->setObjectName("hostEdit");
  port_->setObjectName("portEdit");
  start_->setObjectName("startButton");
  master_->setObjectName("masterBox");
  host_->setMaxLength(static_cast<int>(HubHostMax));
  port_->setMaxLength(static_cast<int>(HubPortMax));

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Host", this), 0, 0);
  grid->addWidget(host_, 0, 1);
  grid->addWidget(master_, 0, 2);
  grid->addWidget(new QLabel("Port", this), 1, 0);
  grid->addWidget(port_, 1, 1);
  grid->addWidget(start_, 2, 1);
  grid->setRowStretch(3, 1);

  std::string host;
  std::string port;
  readSettings(store_, host, port);
  host_->setText(QString::fromStdString(host));
  port_->setText(QString::fromStdString(port));

  connect(master_, &QCheckBox::toggled, this, &HubConnectPage::masterToggled);
  connect(start_, &QPushButton::clicked, this, &HubConnectPage::start);
  if (master) {
    master_->setChecked(true);
    master_->setEnabled(false);
  }
}

void HubConnectPage::pressStart() { start_->click(); }

void HubConnectPage::masterToggled(bool checked) {
  if (checked) host_->setText(QString::fromStdString(localHost_));
  host_->setEnabled(!checked);
}

void HubConnectPage::start() {
  const QString host = host_->text();
  const QString port = port_->text();
  writeSettings(store_, host.toStdString(), port.toStdString());
  emit startRequested(host, port);
  for (QWidget* control : {static_cast<QWidget*>(host_), static_cast<QWidget*>(port_),
                           static_cast<QWidget*>(start_), static_cast<QWidget*>(master_)})
    control->setEnabled(false);
}
