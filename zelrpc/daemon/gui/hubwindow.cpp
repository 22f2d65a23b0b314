#include "zelrpc/daemon/gui/hubwindow.h"

#include "zelrpc/daemon/gui/hubconnectpage.h"
#include "zelrpc/daemon/gui/hublistalltab.h"
#include "zelrpc/daemon/gui/hublistpage.h"

#include <QCloseEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int UsedColumn = 4;

}  // namespace

HubWindow::HubWindow(const HubOptions& options, HubSettingsStore& store, HubSite site,
                     QWidget* parent)
    : QWidget(parent), site_(std::move(site)) {
  setWindowTitle("Quib");
  setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  daemon_ = std::make_unique<HubDaemon>(static_cast<HubObserver*>(this), [this] { wake(); });

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 5, 4);
  box->addWidget(tabs_);
  connect_ = new HubConnectPage(store, site_.localHost, options.master, this);
  tabs_->addTab(connect_, "Connect");
  // The list tabs appear once the daemon is started; until then they stay hidden.
  local_ = new HubListPage(HubListKind::Local, this);
  client_ = new HubListPage(HubListKind::Client, this);
  all_ = new HubListPage(HubListKind::ListAll, this);
  for (HubListPage* page : {local_, client_, all_}) page->hide();
  listAll_ = std::make_unique<HubListAllTab>(all_);
  resize(440, 300);

  connect(connect_, &HubConnectPage::startRequested, this, &HubWindow::start);
  connect(tabs_, &QTabWidget::currentChanged, this, &HubWindow::tabChanged);

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip("Quib !");
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) restore();
            });
    tray_->show();
  }
  if (options.start) {
    QMetaObject::invokeMethod(connect_, &HubConnectPage::pressStart, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &HubWindow::minimise, Qt::QueuedConnection);
  }
}

HubWindow::~HubWindow() {
  // The daemon's threads are joined while the window they post to still stands.
  daemon_.reset();
  listAll_.reset();
}

void HubWindow::minimise() {
  // Without a notification area a hidden window could never be shown again.
  if (tray_) hide();
}

void HubWindow::restore() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void HubWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Hiding from inside the state change confuses some window managers: do it right after.
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    QTimer::singleShot(0, this, &HubWindow::minimise);
}

void HubWindow::closeEvent(QCloseEvent* event) {
  closeProgram();
  event->accept();
}

void HubWindow::closeProgram() {
  if (ended_) return;
  if (tray_) tray_->hide();
  daemon_->closeWindow();
  end(daemon_->waitEnd(0));
}

void HubWindow::start(const QString& host, const QString& port) {
  const std::string hostText = host.toStdString();
  const std::string portText = port.toStdString();
  // A failed start has asked the window to end already; the tabs still come, as Start shows.
  const int started = site_.hosts ? daemon_->startDaemon(hostText, site_.hosts(portText))
                                  : daemon_->startDaemon(hostText, portText,
                                                         HubSelf{site_.localHost, site_.address});
  startFailed_ = started != 0;
  tabs_->addTab(local_, "Local");
  tabs_->addTab(client_, "Client");
  tabs_->addTab(all_, "List All");
}

void HubWindow::tabChanged(int index) {
  if (index >= 0 && tabs_->widget(index) == all_) listAll_->run(daemon_->masterEndpoint());
}

void HubWindow::end(int code) {
  if (ended_) return;
  ended_ = true;
  endCode_ = code;
  if (tray_) tray_->hide();
  hide();
  emit ended(code);
}

void HubWindow::wake() {
  // On the dispatcher's select thread, which waits until the request is served here.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (daemon_) daemon_->runPending();
      },
      Qt::QueuedConnection);
}

// The daemon's notices are posted, not handled inside the request that raised them.
void HubWindow::entryChanged(HubNotice kind, const ServiceEntry& entry) {
  QMetaObject::invokeMethod(
      this,
      [this, kind, entry] {
        switch (kind) {
          case HubNotice::Added:
            local_->insertTop({QString::fromStdString(entry.name),
                               QString::fromStdString(entry.filter.value_or("")),
                               QString::number(entry.port), QString::number(entry.pid), "0"},
                              entry.id);
            break;
          case HubNotice::Removed: local_->remove(entry.id); break;
          case HubNotice::InUse: local_->setText(entry.id, UsedColumn, "1"); break;
          case HubNotice::Released: local_->setText(entry.id, UsedColumn, "0"); break;
        }
      },
      Qt::QueuedConnection);
}

void HubWindow::peerAdded(std::uint64_t peerId, const std::string& host) {
  QMetaObject::invokeMethod(
      this, [this, peerId, host] { client_->insertTop({QString::fromStdString(host)}, peerId); },
      Qt::QueuedConnection);
}

void HubWindow::peerRemoved(std::uint64_t peerId) {
  QMetaObject::invokeMethod(
      this, [this, peerId] { client_->remove(peerId); }, Qt::QueuedConnection);
}

void HubWindow::endRequested(int code) {
  QMetaObject::invokeMethod(
      this, [this, code] { end(code); }, Qt::QueuedConnection);
}
