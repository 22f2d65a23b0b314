// zelhubd's window within a site: a slave window joining a master, a master window seeing
// slaves come and go in its Client tab, the List All tab filled by its own thread, and a start
// that finds no master. The other daemons run without a window, each serving on its own thread,
// so that no request waits on a GUI thread that is itself waiting.
#include "hubgui_support.h"

#include "zelrpc/daemon/gui/hubqsettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace hubgui_site_test {

using namespace hubgui;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

class HubGuiSite : public ::testing::Test {
 protected:
  void SetUp() override { clearSettings(); }
  void TearDown() override { clearSettings(); }

  // Presses Start with the master host given, or as master with the Master box.
  void start(HubWindow& window, const char* master) {
    if (master)
      part<QLineEdit>(window, "hostEdit")->setText(master);
    else
      part<QCheckBox>(window, "masterBox")->setChecked(true);
    part<QLineEdit>(window, "portEdit")->setText("7373");
    part<QPushButton>(window, "startButton")->click();
  }
  void selectTab(HubWindow& window, int index) {
    part<QTabWidget>(window, "tabs")->setCurrentIndex(index);
  }

  HubQSettingsStore store;
  TestSite site;
};

}  // namespace

TEST_F(HubGuiSite, SlaveWindowJoinsMasterAndListsTheSite) {
  CoreDaemon alpha(site, "alpha");
  ASSERT_EQ(alpha.start("alpha"), 0);
  HubWindow beta(HubOptions{}, store, siteOf(site, "beta"));
  beta.show();
  start(beta, "alpha");
  ASSERT_NE(beta.daemon().service(), nullptr);
  EXPECT_FALSE(beta.daemon().isMaster());
  ASSERT_TRUE(
      waitUntil([&] { return rows(beta, "clientList") == std::vector<std::string>{"alpha"}; }));
  ASSERT_TRUE(waitUntil([&] { return alpha.window.hasPeer("beta"); }));

  exportOn(beta.daemon().service()->localPort(), "calc", std::nullopt, 5000);
  exportOn(alpha.port(), "map", std::string("f"), 6000);
  ASSERT_TRUE(waitUntil([&] {
    return rows(beta, "localList").size() == 1 && alpha.window.count(HubNotice::Added) == 1;
  }));

  // The master answers with beta, then itself; each row goes on top, so the master's come first.
  const std::vector<std::string> listed = {"alpha|map|f|6000|available",
                                           "beta|calc||5000|available"};
  CaptureStdout();
  selectTab(beta, 3);
  ASSERT_TRUE(waitUntil([&] { return rows(beta, "listAllList") == listed; }));
  // Selected again, the list is emptied at once and filled anew, never added to.
  selectTab(beta, 1);
  selectTab(beta, 3);
  EXPECT_TRUE(rows(beta, "listAllList").empty());
  ASSERT_TRUE(waitUntil([&] { return rows(beta, "listAllList") == listed; }));
  selectTab(beta, 2);
  selectTab(beta, 3);
  selectTab(beta, 2);
  selectTab(beta, 3);
  ASSERT_TRUE(waitUntil([&] { return rows(beta, "listAllList") == listed; }));
  QTest::qWait(200);
  EXPECT_EQ(rows(beta, "listAllList"), listed);
  const std::string said = GetCapturedStdout();
  const std::string announced = "Servers on host : beta\nServers on host : alpha\n";
  EXPECT_EQ(said.substr(0, announced.size()), announced) << said;

  // Closing the slave's window tells the master it leaves.
  beta.close();
  EXPECT_TRUE(beta.hasEnded());
  ASSERT_TRUE(waitUntil([&] { return !alpha.window.hasPeer("beta"); }));
  EXPECT_EQ(alpha.core->waitEnd(0), 0);
}

TEST_F(HubGuiSite, MasterWindowSeesSlavesComeAndGoAndStopsTheRestOnClose) {
  HubWindow alpha(HubOptions{}, store, siteOf(site, "alpha"));
  alpha.show();
  start(alpha, nullptr);
  ASSERT_TRUE(alpha.daemon().isMaster());

  CoreDaemon beta(site, "beta");
  ASSERT_EQ(beta.start("alpha"), 0);
  ASSERT_TRUE(
      waitUntil([&] { return rows(alpha, "clientList") == std::vector<std::string>{"beta"}; }));
  CoreDaemon gamma(site, "gamma");
  ASSERT_EQ(gamma.start("alpha"), 0);
  ASSERT_TRUE(waitUntil([&] {
    return rows(alpha, "clientList") == std::vector<std::string>{"gamma", "beta"};
  }));
  // The master passed gamma on to beta, which greeted it.
  ASSERT_TRUE(
      waitUntil([&] { return gamma.window.hasPeer("beta") && beta.window.hasPeer("gamma"); }));

  beta.core->closeWindow();
  ASSERT_TRUE(
      waitUntil([&] { return rows(alpha, "clientList") == std::vector<std::string>{"gamma"}; }));
  ASSERT_TRUE(waitUntil([&] { return !gamma.window.hasPeer("beta"); }));

  alpha.close();
  EXPECT_TRUE(alpha.hasEnded());
  EXPECT_EQ(alpha.endCode(), 2);
  EXPECT_EQ(gamma.core->waitEnd(15000), 1);
}

TEST_F(HubGuiSite, StartWithoutMasterEndsWindowWithCode2) {
  HubWindow beta(HubOptions{}, store, siteOf(site, "beta"));
  beta.show();
  CaptureStderr();
  start(beta, "alpha");
  const std::string said = GetCapturedStderr();
  EXPECT_NE(said.find("Master connection daemon not found on alpha\n"), std::string::npos) << said;
  ASSERT_TRUE(waitUntil([&] { return beta.hasEnded(); }));
  EXPECT_EQ(beta.endCode(), 2);
  EXPECT_TRUE(beta.startFailed());  // the program exits 1
  EXPECT_EQ(beta.daemon().service(), nullptr);
  EXPECT_EQ(part<QTabWidget>(beta, "tabs")->count(), 4);  // the rest of the start still ran
}

}  // namespace hubgui_site_test
}  // namespace
