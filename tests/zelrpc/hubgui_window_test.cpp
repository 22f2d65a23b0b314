// zelhubd's window on its own: its tabs, columns and controls, Start as the master of a site
// with the Local tab following the registrations of this host, "-start", "-stop", and the host
// and port read from and written back to the Qt settings.
#include "hubgui_support.h"

#include "zelrpc/daemon/gui/hubprogram.h"
#include "zelrpc/daemon/gui/hubqsettings.h"
#include "zelrpc/runtime/zelrpc.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>

#include <future>

namespace {
namespace hubgui_window_test {

using namespace hubgui;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

class HubGuiWindow : public ::testing::Test {
 protected:
  void SetUp() override { clearSettings(); }
  void TearDown() override { clearSettings(); }

  HubQSettingsStore store;
  TestSite site;
};

std::vector<std::string> tabTexts(HubWindow& window) {
  std::vector<std::string> texts;
  QTabWidget* tabs = part<QTabWidget>(window, "tabs");
  for (int i = 0; i < tabs->count(); ++i) texts.push_back(tabs->tabText(i).toStdString());
  return texts;
}

class Calc : public SvcServer {
 public:
  Calc(const char* name) : SvcServer(name) {
    reqRegister(static_cast<SvcHandler>(&Calc::svc_twice), 0);
  }
  void svc_twice() {
    int value = 0;
    *this >> value;
    *this << 2 * value << svcflush;
  }
};

}  // namespace

TEST_F(HubGuiWindow, ConnectTabFirstThenListTabsWithTheirColumnsOnceStarted) {
  HubOptions options;
  options.master = true;
  HubWindow window(options, store, HubSite{HubLocalHostName(), nullptr});
  window.show();
  EXPECT_EQ(window.windowTitle(), "Quib");
  EXPECT_EQ(tabTexts(window), std::vector<std::string>{"Connect"});

  QLineEdit* host = part<QLineEdit>(window, "hostEdit");
  QLineEdit* port = part<QLineEdit>(window, "portEdit");
  QPushButton* start = part<QPushButton>(window, "startButton");
  QCheckBox* master = part<QCheckBox>(window, "masterBox");
  ASSERT_TRUE(host && port && start && master);
  EXPECT_EQ(start->text(), "Start");
  EXPECT_EQ(master->text(), "Master");
  QStringList labels;
  for (QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Host") && labels.contains("Port")) << labels.join(',').toStdString();
  EXPECT_EQ(host->maxLength(), 512);
  EXPECT_EQ(port->maxLength(), 32);
  // "-master": this host, and neither the host nor the box can be changed.
  EXPECT_EQ(host->text().toStdString(), HubLocalHostName());
  EXPECT_FALSE(host->isEnabled());
  EXPECT_TRUE(master->isChecked());
  EXPECT_FALSE(master->isEnabled());

  const std::string sitePort = std::to_string(freePort());
  port->setText(QString::fromStdString(sitePort));
  start->click();
  EXPECT_TRUE(window.daemon().isMaster());
  EXPECT_EQ(tabTexts(window), (std::vector<std::string>{"Connect", "Local", "Client", "List All"}));
  for (QWidget* control : std::initializer_list<QWidget*>{host, port, start, master})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

  struct Columns {
    const char* list;
    std::vector<const char*> titles;
  } lists[] = {
      {"localList", {"Service", "filter", "port", "pid", "used"}},
      {"clientList", {"Host"}},
      {"listAllList", {"Host", "Service", "filter", "port", "Use"}},
  };
  for (const Columns& list : lists) {
    QTreeWidget* tree = part<QTreeWidget>(window, list.list);
    ASSERT_NE(tree, nullptr) << list.list;
    ASSERT_EQ(tree->columnCount(), static_cast<int>(list.titles.size())) << list.list;
    for (int i = 0; i < tree->columnCount(); ++i)
      EXPECT_EQ(tree->headerItem()->text(i), list.titles[i]) << list.list << " " << i;
    EXPECT_EQ(tree->topLevelItemCount(), 0) << list.list;
  }

  // The master closing its window stops its site and ends with code 2.
  window.close();
  EXPECT_TRUE(window.hasEnded());
  EXPECT_EQ(window.endCode(), 2);
}

TEST_F(HubGuiWindow, EditsStartFromSettingsAndStartStoresThemBack) {
  QSettings settings("Tavo SA", "Quib");
  settings.setValue("Host", "alpha");
  settings.setValue("Port", "7000");
  settings.sync();
  HubWindow window(HubOptions{}, store, siteOf(site, "127.0.0.1"));
  QLineEdit* host = part<QLineEdit>(window, "hostEdit");
  QLineEdit* port = part<QLineEdit>(window, "portEdit");
  QCheckBox* master = part<QCheckBox>(window, "masterBox");
  EXPECT_EQ(host->text(), "alpha");
  EXPECT_EQ(port->text(), "7000");
  EXPECT_TRUE(host->isEnabled());

  // The Master box puts this host in the edit and locks it; cleared, the edit is free again.
  master->setChecked(true);
  EXPECT_EQ(host->text(), "127.0.0.1");
  EXPECT_FALSE(host->isEnabled());
  master->setChecked(false);
  EXPECT_TRUE(host->isEnabled());
  master->setChecked(true);

  port->setText("7100");
  part<QPushButton>(window, "startButton")->click();
  EXPECT_TRUE(window.daemon().isMaster());
  EXPECT_EQ(setting("Host"), "127.0.0.1");
  EXPECT_EQ(setting("Port"), "7100");
}

TEST_F(HubGuiWindow, LocalTabFollowsRegistrationsOfThisHost) {
  HubWindow window(HubOptions{}, store, siteOf(site, "127.0.0.1"));
  window.show();
  part<QCheckBox>(window, "masterBox")->setChecked(true);
  part<QPushButton>(window, "startButton")->click();
  ASSERT_TRUE(window.daemon().isMaster());
  ServicesFile services(site.port("127.0.0.1"));
  const std::string pid = std::to_string(getpid());

  Calc calc("calc");
  Calc fast("calc");
  ASSERT_EQ(calc.listen(0), 0);
  ASSERT_EQ(fast.listen(0), 0);
  SvcDispatcher serving;
  serving.add(&calc);
  serving.add(&fast);
  ASSERT_EQ(calc.svcExport(nullptr), 0);
  ASSERT_TRUE(waitUntil([&] { return rows(window, "localList").size() == 1; }));
  ASSERT_EQ(fast.svcExport("fast"), 0);
  ASSERT_TRUE(waitUntil([&] { return rows(window, "localList").size() == 2; }));
  const std::string calcRow = "calc||" + std::to_string(calc.localPort()) + "|" + pid + "|";
  const std::string fastRow = "calc|fast|" + std::to_string(fast.localPort()) + "|" + pid + "|";
  EXPECT_EQ(rows(window, "localList"), (std::vector<std::string>{fastRow + "0", calcRow + "0"}));

  // A client imports the unfiltered one (from its own thread: the daemon answers on this one).
  auto client = std::make_unique<SvcClient>("calc");
  std::future<int> imported = std::async(std::launch::async, [&] {
    if (client->import(nullptr) != 0) return -1;
    *client << 0 << 21 << svcflush;
    int answer = 0;
    *client >> answer;
    return answer;
  });
  ASSERT_TRUE(waitUntil(
      [&] { return imported.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(imported.get(), 42);
  ASSERT_TRUE(waitUntil([&] {
    return rows(window, "localList") == std::vector<std::string>{fastRow + "1", calcRow + "0"};
  })) << rows(window, "localList")[0];

  // The client leaves: the service releases itself.
  client.reset();
  ASSERT_TRUE(waitUntil([&] {
    return rows(window, "localList") == std::vector<std::string>{fastRow + "0", calcRow + "0"};
  }));

  // The services close and unexport themselves: the tab empties.
  serving.shutdown();
  ASSERT_TRUE(waitUntil([&] { return rows(window, "localList").empty(); }));
}

// Hidden only where the notification area can bring it back (the offscreen platform has none).
TEST_F(HubGuiWindow, StartOptionHidesWindowOnlyWithNotificationAreaAndStopFromSiteEndsIt) {
  const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
  HubOptions options;
  options.master = true;
  options.start = true;
  HubWindow window(options, store, siteOf(site, "127.0.0.1"));
  window.show();
  ASSERT_TRUE(waitUntil([&] { return window.daemon().service() != nullptr; }));
  QTest::qWait(100);
  EXPECT_EQ(window.isHidden(), tray);
  EXPECT_TRUE(window.daemon().isMaster());
  EXPECT_EQ(tabTexts(window).size(), 4u);
  EXPECT_FALSE(window.hasEnded());

  EXPECT_EQ(HubStopSite("127.0.0.1", std::to_string(site.port("127.0.0.1"))), 0);
  ASSERT_TRUE(waitUntil([&] { return window.hasEnded(); }));
  EXPECT_EQ(window.endCode(), 1);
  EXPECT_FALSE(window.startFailed());
}

TEST_F(HubGuiWindow, MinimisingHidesWindowOnlyWithNotificationArea) {
  const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
  HubWindow window(HubOptions{}, store, siteOf(site, "127.0.0.1"));
  window.show();
  ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
  window.showMinimized();
  QTest::qWait(100);
  EXPECT_EQ(window.isHidden(), tray);
  EXPECT_FALSE(window.hasEnded());
}

// The Local and List All lists size their columns from the font and what they show.
TEST_F(HubGuiWindow, FiveDigitPortShowsWholeInLocalAndListAll) {
  HubOptions options;
  options.master = true;
  HubWindow window(options, store, siteOf(site, "127.0.0.1"));
  window.resize(200, 200);
  window.show();
  part<QPushButton>(window, "startButton")->click();
  ASSERT_NE(window.daemon().service(), nullptr);
  exportOn(site.port("127.0.0.1"), "calculator-of-the-site", std::string("fast"), 36000);
  ASSERT_TRUE(waitUntil([&] { return rows(window, "localList").size() == 1; }));

  struct Shown {
    int tab;
    const char* list;
    int portColumn;
  };
  for (const Shown& shown : {Shown{1, "localList", 2}, Shown{3, "listAllList", 3}}) {
    part<QTabWidget>(window, "tabs")->setCurrentIndex(shown.tab);
    QTreeWidget* tree = part<QTreeWidget>(window, shown.list);
    ASSERT_TRUE(waitUntil([&] { return tree->topLevelItemCount() == 1; })) << shown.list;
    EXPECT_EQ(tree->topLevelItem(0)->text(shown.portColumn), "36000");
    // Every column as wide as its title and its texts need in the list's own font, with the
    // margins the style keeps on both sides of an item's text.
    const int margins =
        2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    const auto whole = [&] {
      for (int c = 0; c < tree->columnCount(); ++c) {
        if (tree->columnWidth(c) < tree->header()->sectionSizeHint(c) ||
            tree->columnWidth(c) <
                tree->fontMetrics().horizontalAdvance(tree->topLevelItem(0)->text(c)) + margins)
          return false;
      }
      return true;
    };
    EXPECT_TRUE(waitUntil(whole, 3000))
        << shown.list << " port column " << tree->columnWidth(shown.portColumn);
  }
  window.close();
}

TEST_F(HubGuiWindow, ClosingNeverStartedWindowTriesToLeaveAndEnds) {
  HubWindow window(HubOptions{}, store, siteOf(site, "beta"));
  window.show();
  CaptureStderr();
  window.close();
  const std::string said = GetCapturedStderr();
  EXPECT_EQ(said.rfind("==> ", 0), 0u) << said;  // no master host yet: nowhere to send the leave
  EXPECT_TRUE(window.hasEnded());
  EXPECT_EQ(window.endCode(), 0);
  EXPECT_TRUE(window.isHidden());
}

TEST_F(HubGuiWindow, StopOptionStoresChoiceAndStopsMasterWithoutWindow) {
  HubWindow master(HubOptions{}, store, siteOf(site, "127.0.0.1"));
  part<QCheckBox>(master, "masterBox")->setChecked(true);
  part<QPushButton>(master, "startButton")->click();
  ASSERT_TRUE(master.daemon().isMaster());
  const std::string port = std::to_string(site.port("127.0.0.1"));
  clearSettings();

  const auto windows = QApplication::topLevelWidgets().size();
  std::string args[] = {"zelhubd", "-host", "127.0.0.1", "-stop", "-port", port};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  EXPECT_EQ(
      HubProgram(static_cast<int>(argv.size()), argv.data(), store, siteOf(site, "elsewhere")), 0);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_EQ(setting("Host"), "127.0.0.1");
  EXPECT_EQ(setting("Port"), port);
  ASSERT_TRUE(waitUntil([&] { return master.hasEnded(); }));
  EXPECT_EQ(master.endCode(), 1);

  // Nothing stored and no option: this host at port 7373, stored; nobody there, nothing sent.
  clearSettings();
  std::string bare[] = {"zelhubd", "-stop"};
  char* bareArgv[] = {bare[0].data(), bare[1].data()};
  CaptureStderr();
  EXPECT_EQ(HubProgram(2, bareArgv, store, HubSite{"127.0.0.1", nullptr}), 0);
  GetCapturedStderr();
  EXPECT_EQ(setting("Host"), "127.0.0.1");
  EXPECT_EQ(setting("Port"), "7373");
}

}  // namespace hubgui_window_test
}  // namespace
