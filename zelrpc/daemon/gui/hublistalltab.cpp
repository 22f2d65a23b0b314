#include "zelrpc/daemon/gui/hublistalltab.h"

#include "zelrpc/daemon/gui/hublistpage.h"
#include "zelrpc/daemon/hubdaemon.h"

HubListAllTab::HubListAllTab(HubListPage* page) : page_(page) {}

HubListAllTab::~HubListAllTab()
{
  for (auto& [id, thread] : threads_)
    thread.join();
}

void HubListAllTab::run(const HubEndpoint& master)
{
  page_->clear();
  const int id = nextId_++;
  threads_[id] = std::thread([this, id, master] {
    std::vector<HostEntry> hosts;
    if (HubListAll(master.host, master.port, hosts) == 0)
      QMetaObject::invokeMethod(this, [this, hosts] { show(hosts); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this, id] { reap(id); }, Qt::QueuedConnection);
  });
}

void HubListAllTab::show(const std::vector<HostEntry>& hosts)
{
  // Two runs may overlap: the later answer replaces the earlier one instead of adding to it.
  page_->clear();
  for (const HostEntry& host : hosts) {
    for (const ServiceEntry& service : host.services)
      page_->insertTop({QString::fromStdString(host.host), QString::fromStdString(service.name),
                        QString::fromStdString(service.filter.value_or("")), QString::number(service.port),
                        service.inUse ? "in use" : "available"});
  }
}

void HubListAllTab::reap(int id)
{
  auto it = threads_.find(id);
  if (it == threads_.end())
    return;
  it->second.join();
  threads_.erase(it);
}
