#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "cache/cache.h"
#include "cache/gui/qccacheapp.h"

int main(int argc, char** argv) {
  // Taken before QApplication, which removes the options it knows from argv.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const char* services = std::getenv("NORVA_SERVICES_FILE"); services != nullptr && services[0] != '\0')
    QCServicesSetFile(services);
  // As a service, or on a machine without a desktop: no window, the log on standard error.
  if (!QCWindowAvailable()) return QCRunWithoutWindow(args);
  QApplication app(argc, argv);
  return QCCacheMain(args);
}
