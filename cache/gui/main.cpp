#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "cache/cache.h"
#include "cache/gui/qccacheapp.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: tv_cache [/s SERVICE] [/l LANGUAGE] [/t SECONDS] [/i SECONDS] [/w SECONDS]\n"
    "                [/r LOGINS] [/n SESSIONS] [/b BASE] [/u USER] [/p PASSWORD]\n"
    "The cache server: listens on the TCP service and relays each client's login to the upstream\n"
    "it names. A switch may start with / or -; the value of any other letter is dropped, and a\n"
    "time that is not whole seconds is refused (status 2).\n"
    "  /s SERVICE  the service to listen on (/etc/services, or $NORVA_SERVICES_FILE)\n"
    "  /l en       English texts (any other language: French)\n"
    "  /t SECONDS  close a connection not logged in within this time (default 30, at least 1)\n"
    "  /i SECONDS  close a logged-in session silent for this long (default 0: never)\n"
    "  /w SECONDS  time the upstream has for a connection, a login or an answer (default 30)\n"
    "  /r LOGINS   logins with the same texts relayed at once (default 8)\n"
    "  /n SESSIONS sessions served at once (default 1024)\n"
    "  /b /u /p    accepted and unused\n"
    "Without a display (or with QT_QPA_PLATFORM=offscreen) it runs without a window and logs to\n"
    "standard error; SIGTERM or SIGINT stops it, SIGHUP reopens its file log.\n";

}  // namespace

int main(int argc, char** argv) {
  // Before any window system is touched: the answer needs none.
  if (const int answered = CliAnswer(argc, argv, "tv_cache", kUsage); answered >= 0)
    return answered;
  // Times that are not whole seconds are refused rather than replaced by the defaults. The
  // settings read here are read again, from the start, by the program below.
  QCCommandLineInfo line;
  line.ParseCommandLine(argc, argv);
  if (line.Refused()) return CliRefuse(kUsage);
  // Taken before QApplication, which removes the options it knows from argv.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const char* services = std::getenv("NORVA_SERVICES_FILE");
      services != nullptr && services[0] != '\0')
    QCServicesSetFile(services);
  // As a service, or on a machine without a desktop: no window, the log on standard error.
  if (!QCWindowAvailable()) return QCRunWithoutWindow(args);
  QApplication app(argc, argv);
  return QCCacheMain(args);
}
