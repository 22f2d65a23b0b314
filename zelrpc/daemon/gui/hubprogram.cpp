#include "zelrpc/daemon/gui/hubprogram.h"

#include <QApplication>
#include <QEventLoop>

#include <memory>

int HubProgram(int argc, char** argv, HubSettingsStore& store, const HubSite& site)
{
  const HubOptions options = HubParseOptions(argc, argv);
  const HubChoice choice = HubChooseHostPort(options, store, site.localHost);
  // "-stop" needs no display: it never builds the application object.
  if (options.stop)
    return HubStopSite(choice.host, choice.port);

  std::unique_ptr<QApplication> application;
  if (!QApplication::instance())
    application = std::make_unique<QApplication>(argc, argv);
  {
    HubWindow window(options, store, site);
    QEventLoop loop;
    QObject::connect(&window, &HubWindow::ended, &loop, &QEventLoop::quit);
    window.show();
    if (!window.hasEnded())
      loop.exec();
  }
  return 0;
}
