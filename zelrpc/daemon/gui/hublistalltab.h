// The List All tab's requests. Each run starts one short-lived thread that asks the master daemon,
// over its own connection, for every service of the site and hands the rows to the GUI thread;
// only the GUI thread touches the list. Threads still running when the runner goes are waited
// for; a thread never waits on the GUI thread.
#pragma once

#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hubtable.h"

#include <QObject>

#include <map>
#include <thread>
#include <vector>

class HubListPage;

class HubListAllTab : public QObject {
  Q_OBJECT
public:
  explicit HubListAllTab(HubListPage* page);
  ~HubListAllTab() override;

  // Empties the list and starts the thread that refills it from the master at the endpoint.
  void run(const HubEndpoint& master);

private:
  void show(const std::vector<HostEntry>& hosts);
  void reap(int id);

  HubListPage* page_;
  std::map<int, std::thread> threads_;
  int nextId_ = 0;
};
