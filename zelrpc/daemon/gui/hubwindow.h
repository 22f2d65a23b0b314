// zelhubd's window "Quib": the Connect tab that starts the connection daemon, the Local, Client
// and List All tabs added by Start, and the notification-area icon it hides behind. Owns the
// daemon core and serves every one of its requests on the GUI thread. Ends (signal ended) when
// the site stops it, a start fails or the user closes it; it never quits the application.
#pragma once

#include "zelrpc/daemon/hubdaemon.h"
#include "zelrpc/daemon/hubsettings.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class HubConnectPage;
class HubListAllTab;
class HubListPage;
class QSystemTrayIcon;
class QTabWidget;

// How the window names this host and finds the daemons of its site.
struct HubSite {
  std::string localHost;
  // The host naming of a start on the port text; none: every daemon listens on the port text's
  // site port of its host.
  std::function<std::unique_ptr<HubHosts>(const std::string& portText)> hosts;
};

class HubWindow : public QWidget, private HubObserver {
  Q_OBJECT
public:
  // With options.start, Start is pressed and the window hidden once the event loop runs.
  HubWindow(const HubOptions& options, HubSettingsStore& store, HubSite site, QWidget* parent = nullptr);
  ~HubWindow() override;

  HubDaemon& daemon() { return *daemon_; }
  bool hasEnded() const { return ended_; }
  int endCode() const { return endCode_; }

  // Hides the window; the notification-area icon, when there is one, shows it again.
  void minimise();

signals:
  void ended(int code);

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void start(const QString& host, const QString& port);
  void tabChanged(int index);
  void restore();
  void end(int code);
  void wake();

  void entryChanged(HubNotice kind, const ServiceEntry& entry) override;
  void peerAdded(std::uint64_t peerId, const std::string& host) override;
  void peerRemoved(std::uint64_t peerId) override;
  void endRequested(int code) override;

  HubSite site_;
  std::unique_ptr<HubDaemon> daemon_;
  QTabWidget* tabs_;
  HubConnectPage* connect_;
  HubListPage* local_;
  HubListPage* client_;
  HubListPage* all_;
  std::unique_ptr<HubListAllTab> listAll_;
  QSystemTrayIcon* tray_ = nullptr;
  bool ended_ = false;
  int endCode_ = 0;
};
