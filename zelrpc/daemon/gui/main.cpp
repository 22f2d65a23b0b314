#include "zelrpc/daemon/gui/hubprogram.h"
#include "zelrpc/daemon/gui/hubqsettings.h"

int main(int argc, char** argv)
{
  HubQSettingsStore store;
  return HubProgram(argc, argv, store, HubSite{HubLocalHostName(), nullptr});
}
