// The start and end of tv_cache with its window: the command line into the settings, the
// language file chosen from them (the program ends, after saying so, when it cannot be loaded),
// the main dialog created hidden, and the tray icon whose double click shows it. Needs a
// QApplication; runs on the GUI thread. The event loop ends when the dialog's stop is confirmed,
// or at SIGTERM or SIGINT, which stop the server the same way without asking.
#pragma once

#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <memory>
#include <string>
#include <vector>

#include "cache/gui/qccachedlg.h"

class QCCacheApp {
 public:
  QCCacheApp();
  ~QCCacheApp();
  QCCacheApp(const QCCacheApp&) = delete;
  QCCacheApp& operator=(const QCCacheApp&) = delete;

  // Everything before the event loop; false, after a message box, when the program must end.
  // args: the command line without the program's name.
  bool InitInstance(const std::vector<std::string>& args);
  // The event loop, until the stop; then the dialog goes.
  void Run();
  // Removes the tray icon.
  void ExitInstance();

  // A double click on the tray icon shows the dialog; nothing else does anything.
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

  QCCacheDlg* Dialog() { return dialog_.get(); }
  // None when the platform has no notification area.
  QSystemTrayIcon* Tray() { return tray_.get(); }

 private:
  std::unique_ptr<QCCacheDlg> dialog_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QSocketNotifier> stopSignals_;
};

// The whole program: 0 after the stop, 1 when it ended at its start.
int QCCacheMain(const std::vector<std::string>& args);
