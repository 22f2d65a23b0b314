#include "zelrpc/daemon/gui/hublistalltab.h"

#include "zelrpc/daemon/gui/hublistpage.h"
#include "zelrpc/daemon/hub.h"

#include <functional>
#include <mutex>

// Where a thread posts what it got: the tab while it lives, nothing once it has gone.
struct HubListAllTab::Mailbox {
  std::mutex lock;
  HubListAllTab* owner = nullptr;

  // The call runs on the GUI thread with the tab, unless the tab has gone by then.
  void post(std::function<void(HubListAllTab*)> call) {
    std::lock_guard<std::mutex> hold(lock);
    if (HubListAllTab* tab = owner)
      QMetaObject::invokeMethod(
          tab, [tab, call = std::move(call)] { call(tab); }, Qt::QueuedConnection);
  }
};

HubListAllTab::HubListAllTab(HubListPage* page)
    : page_(page), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->owner = this;
}

HubListAllTab::~HubListAllTab() {
  {
    std::lock_guard<std::mutex> hold(mailbox_->lock);
    mailbox_->owner = nullptr;
  }
  for (auto& [id, thread] : threads_) thread.detach();
}

void HubListAllTab::run(const HubEndpoint& master) {
  page_->clear();
  const int id = nextId_++;
  threads_[id] = std::thread([mailbox = mailbox_, id, master] {
    std::vector<HostEntry> hosts;
    if (HubListAll(master.host, master.port, hosts) == 0)
      mailbox->post([hosts](HubListAllTab* tab) { tab->show(hosts); });
    mailbox->post([id](HubListAllTab* tab) { tab->reap(id); });
  });
}

void HubListAllTab::show(const std::vector<HostEntry>& hosts) {
  // Two runs may overlap: the later answer replaces the earlier one instead of adding to it.
  page_->clear();
  for (const HostEntry& host : hosts) {
    for (const ServiceEntry& service : host.services)
      page_->insertTop({QString::fromStdString(host.host), QString::fromStdString(service.name),
                        QString::fromStdString(service.filter.value_or("")),
                        QString::number(service.port), service.inUse ? "in use" : "available"});
  }
}

void HubListAllTab::reap(int id) {
  auto it = threads_.find(id);
  if (it == threads_.end()) return;
  it->second.join();
  threads_.erase(it);
}
