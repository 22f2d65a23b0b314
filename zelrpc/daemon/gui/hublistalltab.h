// The List All tab's requests. Each run starts one short-lived thread that asks the master daemon,
// over its own connection, for every service of the site and hands the rows to the GUI thread;
// only the GUI thread touches the list. A thread never waits on the GUI thread, and one still
// running when the tab goes (a master slow to answer) is let go rather than waited for.
#pragma once

#include "zelrpc/daemon/hub.h"

#include <QObject>

#include <map>
#include <memory>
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
  struct Mailbox;

  void show(const std::vector<HostEntry>& hosts);
  void reap(int id);

  HubListPage* page_;
  std::shared_ptr<Mailbox> mailbox_;
  std::map<int, std::thread> threads_;
  int nextId_ = 0;
};
