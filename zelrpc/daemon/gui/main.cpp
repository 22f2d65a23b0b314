#include "platform/platform.h"
#include "zelrpc/daemon/gui/hubprogram.h"
#include "zelrpc/daemon/gui/hubqsettings.h"

namespace {

constexpr const char* kUsage =
    "usage: zelhubd [-master] [-start] [-host HOST] [-port PORT]\n"
    "       zelhubd -stop [-host HOST] [-port PORT]\n"
    "The connection daemon of a Zelrpc site. Other arguments are ignored.\n"
    "  -master     this host is the site's master\n"
    "  -start      start at once (required without a window), hidden in the notification area\n"
    "  -stop       stop the site's daemons through its master, without a window\n"
    "  -host HOST  the master's host (default: the settings' Host, else this host)\n"
    "  -port PORT  the site's port (default: the settings' Port, else 7373)\n";

}  // namespace

int main(int argc, char** argv) {
  // Before the settings and any window: the answer needs neither.
  if (const int answered = CliAnswer(argc, argv, "zelhubd", kUsage); answered >= 0) return answered;
  HubQSettingsStore store;
  return HubProgram(argc, argv, store, HubSite{HubLocalHostName(), nullptr});
}
