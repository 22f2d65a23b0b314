#include "zelrpc/daemon/gui/hubprogram.h"

#include "zelrpc/daemon/hub.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <memory>

int HubProgram(int argc, char** argv, HubSettingsStore& store, const HubSite& site) {
  const HubOptions options = HubParseOptions(argc, argv);
  // Without a window the messages are all there is to read: dated from the first one.
  const bool windowed = options.stop || HubWindowPossible();
  if (!windowed) HubLogDated(true);
  HubSelf self;
  const bool known = HubReadSelf(store, site.localHost, self) == 0;
  const HubChoice choice = HubChooseHostPort(options, store, self.name);
  // "-stop" needs no display: it never builds the application object.
  if (options.stop) return HubStopSite(choice.host, choice.port);
  if (!known) return 1;
  const int stopFd = HubCatchStopSignals();
  if (!windowed) return HubRunHeadless(options, choice, self, stopFd);

  std::unique_ptr<QApplication> application;
  if (!QApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
  HubSite mine = site;
  mine.localHost = self.name;
  mine.address = self.address;
  HubWindow window(options, store, mine);
  std::unique_ptr<QSocketNotifier> stopSignals;
  if (stopFd != -1) {
    stopSignals = std::make_unique<QSocketNotifier>(stopFd, QSocketNotifier::Read);
    QObject::connect(stopSignals.get(), &QSocketNotifier::activated, &window, [&window, stopFd] {
      HubTakeStopSignals(stopFd);
      window.closeProgram();
    });
  }
  QEventLoop loop;
  QObject::connect(&window, &HubWindow::ended, &loop, &QEventLoop::quit);
  window.show();
  if (!window.hasEnded()) loop.exec();
  return window.startFailed() ? 1 : 0;
}
