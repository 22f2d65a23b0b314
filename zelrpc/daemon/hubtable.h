// The connection daemon's own tables: the registrations of the services of this host and the
// processes it was asked to watch, with the name and filter matching of imports. The entries and
// the observer are in zelrpc/daemon/hub.h.
// Owns its entries; tells an observer of every change with a copy of the entry concerned.
// Knows nothing of sockets, peers or the wire: the daemon service calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "zelrpc/daemon/hub.h"

// True while a process of that identifier exists.
bool HubProcessAlive(int pid);

struct HubLookup {
  int found = 0;
  int port = 0;
};

class HubTable {
 public:
  using AliveFn = std::function<bool(int pid)>;

  explicit HubTable(HubObserver* observer = nullptr, AliveFn alive = HubProcessAlive);

  void watchProcess(int pid);
  // Returns 0, or -1 when there is no name to register.
  int exportService(const HubText& name, const HubText& filter, int port, int pid);
  void unexportService(const HubText& name, const HubText& filter, int port);
  void releaseService(const HubText& name, const HubText& filter, int port);
  // Drops entries of ended processes met on the way; reserve 1 marks the answer in use.
  HubLookup lookupLocal(const HubText& name, const HubText& filter, int reserve);
  // Drops the ended watched processes with all their entries, then returns the entries.
  std::vector<ServiceEntry> listLocal();

  const std::list<ServiceEntry>& registrations() const { return entries_; }
  const std::list<int>& watched() const { return watched_; }

 private:
  void notify(HubNotice kind, const ServiceEntry& entry);

  HubObserver* observer_;
  AliveFn alive_;
  std::list<ServiceEntry> entries_;  // the most recent first
  std::list<int> watched_;           // the most recent first
  std::uint64_t nextId_ = 1;
};
