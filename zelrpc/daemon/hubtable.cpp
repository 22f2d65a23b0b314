#include "zelrpc/daemon/hubtable.h"

#include <cerrno>
#include <csignal>
#include <utility>

bool ServiceEntry::matchesName(const HubText& queryName, const HubText& queryFilter) const {
  if (!queryName || *queryName != name) return false;
  if (!filter) return !queryFilter;
  if (!queryFilter) return true;
  return *queryFilter == *filter;
}

bool ServiceEntry::matches(const HubText& queryName, const HubText& queryFilter,
                           int queryPort) const {
  return matchesName(queryName, queryFilter) && port == queryPort;
}

bool HubProcessAlive(int pid) {
  // 0 and negative numbers name process groups, never one process.
  if (pid <= 0) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

HubTable::HubTable(HubObserver* observer, AliveFn alive)
    : observer_(observer), alive_(std::move(alive)) {}

void HubTable::notify(HubNotice kind, const ServiceEntry& entry) {
  if (observer_) observer_->entryChanged(kind, entry);
}

void HubTable::watchProcess(int pid) { watched_.push_front(pid); }

int HubTable::exportService(const HubText& name, const HubText& filter, int port, int pid) {
  if (!name) return -1;
  ServiceEntry entry;
  entry.id = nextId_++;
  entry.name = *name;
  entry.filter = filter;
  entry.port = port;
  entry.pid = pid;
  entries_.push_front(std::move(entry));
  notify(HubNotice::Added, entries_.front());
  return 0;
}

void HubTable::unexportService(const HubText& name, const HubText& filter, int port) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->matches(name, filter, port)) {
      ServiceEntry gone = std::move(*it);
      entries_.erase(it);
      notify(HubNotice::Removed, gone);
      return;
    }
  }
}

void HubTable::releaseService(const HubText& name, const HubText& filter, int port) {
  for (ServiceEntry& entry : entries_) {
    if (entry.matches(name, filter, port)) {
      entry.inUse = 0;
      notify(HubNotice::Released, entry);
      return;
    }
  }
}

HubLookup HubTable::lookupLocal(const HubText& name, const HubText& filter, int reserve) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!alive_(it->pid)) {
      ServiceEntry gone = std::move(*it);
      it = entries_.erase(it);
      notify(HubNotice::Removed, gone);
      continue;
    }
    if (it->matchesName(name, filter) && !it->inUse) {
      if (reserve == 1) {
        it->inUse = 1;
        notify(HubNotice::InUse, *it);
      }
      return HubLookup{1, it->port};
    }
    ++it;
  }
  return HubLookup{};
}

std::vector<ServiceEntry> HubTable::listLocal() {
  for (auto pid = watched_.begin(); pid != watched_.end();) {
    if (alive_(*pid)) {
      ++pid;
      continue;
    }
    const int ended = *pid;
    pid = watched_.erase(pid);
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->pid != ended) {
        ++it;
        continue;
      }
      ServiceEntry gone = std::move(*it);
      it = entries_.erase(it);
      notify(HubNotice::Removed, gone);
    }
  }
  return {entries_.begin(), entries_.end()};
}
