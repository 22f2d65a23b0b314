// zelhubd's window "Quib": the Connect tab that starts the connection daemon, the Local, Client
// and List All tabs added by Start, and the notification-area icon it hides behind where there
// is one. Owns the daemon core and serves every one of its requests on the GUI thread. Ends
// (signal ended) when the site stops it, a start fails or the program is closed; it never quits
// the application.
#pragma once

#include "zelrpc/daemon/hub.h"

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
  // Without a host naming, the address this daemon binds (0: every address).
  std::uint32_t address = 0;
};

class HubWindow : public QWidget, private HubObserver {
  Q_OBJECT
 public:
  // With options.start, Start is pressed once the event loop runs, and the window hidden when
  // the notification area can bring it back.
  HubWindow(const HubOptions& options, HubSettingsStore& store, HubSite site,
            QWidget* parent = nullptr);
  ~HubWindow() override;

  HubDaemon& daemon() { return *daemon_; }
  bool hasEnded() const { return ended_; }
  int endCode() const { return endCode_; }
  // The last Start could not join the site.
  bool startFailed() const { return startFailed_; }

  // Hides the window when the notification-area icon can show it again.
  void minimise();
  // What closing the program does: the master stops the site, any other daemon leaves it.
  void closeProgram();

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
  bool startFailed_ = false;
};
