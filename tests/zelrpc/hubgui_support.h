// What the window tests share: bounded waits that keep the GUI thread serving, the test site of
// daemons (hub_test_site.h) as a window sees it, a recorder for daemons that run without a
// window, and requests sent by hand without waiting for a reply.
#pragma once

#include "zelrpc/daemon/gui/hubwindow.h"
#include "zelrpc/daemon/connectiond.h"
#include "zelrpc/daemon/hub.h"
#include "zelrpc/daemon/hubhosts.h"
#include "zelrpc/daemon/hubwire.h"
#include "tests/zelrpc/hub_test_site.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hubgui {

// Runs the event loop until the condition holds, at most 15 seconds.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QTest::qWait(5);
  }
  return true;
}

using hubtest::freePort;
using hubtest::TestHosts;
using hubtest::TestSite;

// The window's view of the site as the host named.
inline HubSite siteOf(TestSite& site, const std::string& host) {
  return HubSite{host, [&site, host](const std::string&) { return site.hostsOf(host); }};
}

// A daemon without a window, serving on its dispatcher's own thread; what it would show is
// recorded under a lock.
class Recorder : public HubObserver {
 public:
  void entryChanged(HubNotice kind, const ServiceEntry&) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++notices_[kind];
  }
  void peerAdded(std::uint64_t id, const std::string& host) override {
    std::lock_guard<std::mutex> hold(lock_);
    peers_[id] = host;
  }
  void peerRemoved(std::uint64_t id) override {
    std::lock_guard<std::mutex> hold(lock_);
    peers_.erase(id);
  }
  bool hasPeer(const std::string& host) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [id, name] : peers_)
      if (name == host) return true;
    return false;
  }
  int count(HubNotice kind) {
    std::lock_guard<std::mutex> hold(lock_);
    return notices_[kind];
  }

 private:
  std::mutex lock_;
  std::map<std::uint64_t, std::string> peers_;
  std::map<HubNotice, int> notices_;
};

struct CoreDaemon {
  CoreDaemon(TestSite& site, std::string host) : site(site), name(std::move(host)) {}
  int start(const std::string& master) { return core->startDaemon(master, site.hostsOf(name)); }
  int port() { return site.port(name); }

  TestSite& site;
  std::string name;
  Recorder window;
  std::unique_ptr<HubDaemon> core = std::make_unique<HubDaemon>(&window);
};

// An export sent by hand and left at that: a daemon served on the GUI thread answers only once
// the test lets the event loop run.
inline void exportOn(int daemonPort, const char* name, const HubText& filter, int port) {
  SvcClient caller("caller");
  ASSERT_EQ(caller.connect("127.0.0.1", daemonPort), 0);
  caller << static_cast<int>(HubProcExportService) << name << (filter ? filter->c_str() : nullptr)
         << port << static_cast<int>(getpid()) << svcflush;
  caller.close();
}

// Points the run time's services file at this host's daemon for exports and imports.
class ServicesFile {
 public:
  explicit ServicesFile(int daemonPort) {
    path_ =
        std::filesystem::temp_directory_path() / ("hubgui_services_" + std::to_string(getpid()));
    std::ofstream(path_) << "ConnectionD " << daemonPort << "/tcp\n";
    setenv("NORVA_SERVICES_FILE", path_.c_str(), 1);
  }
  ~ServicesFile() {
    unsetenv("NORVA_SERVICES_FILE");
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
};

template <class Widget>
Widget* part(QWidget& window, const char* name) {
  return window.findChild<Widget*>(name);
}

// The texts of a list's rows, top to bottom, each row's columns joined by "|".
inline std::vector<std::string> rows(QWidget& window, const char* list) {
  std::vector<std::string> texts;
  QTreeWidget* tree = part<QTreeWidget>(window, list);
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
    QStringList columns;
    for (int c = 0; c < tree->columnCount(); ++c) columns << tree->topLevelItem(i)->text(c);
    texts.push_back(columns.join('|').toStdString());
  }
  return texts;
}

inline void clearSettings() {
  QSettings settings("Tavo SA", "Quib");
  settings.clear();
  settings.sync();
}

inline std::string setting(const char* name) {
  QSettings settings("Tavo SA", "Quib");
  return settings.value(name, "(none)").toString().toStdString();
}

}  // namespace hubgui
