// The connection daemon's own tables: the registrations of the services of this host and the
// processes it was asked to watch, with the name and filter matching of imports.
// Owns its entries; tells an observer of every change with a copy of the entry concerned.
// Knows nothing of sockets, peers or the wire: the daemon service calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

// A text of the daemon protocol: none is distinct from the empty text.
using HubText = std::optional<std::string>;

struct ServiceEntry {
  std::uint64_t id = 0;  // identity for observers, never reused within a daemon
  std::string name;
  HubText filter;
  int port = 0;
  int inUse = 0;
  int pid = 0;

  // Names equal; an entry without filter answers only a query without filter, a query without
  // filter takes any entry, otherwise the filters are equal.
  bool matchesName(const HubText& name, const HubText& filter) const;
  bool matches(const HubText& name, const HubText& filter, int port) const;
};

// One host of a list reply.
struct HostEntry {
  std::vector<ServiceEntry> services;
  std::string host;
};

enum class HubNotice { Added = 0, Removed = 1, InUse = 2, Released = 3 };

// What the daemon tells its window. Every call runs on the thread that serves requests; the
// entry passed is a copy the receiver may keep.
class HubObserver {
 public:
  virtual ~HubObserver() = default;
  virtual void entryChanged(HubNotice, const ServiceEntry&) {}
  virtual void peerAdded(std::uint64_t /*peerId*/, const std::string& /*host*/) {}
  virtual void peerRemoved(std::uint64_t /*peerId*/) {}
  // The daemon asks its program to end: 1 stopped by the site, 2 failed start or closed master.
  virtual void endRequested(int /*code*/) {}
};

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
