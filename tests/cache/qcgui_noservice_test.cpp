// The main dialog when its service is unknown (it stays, titled, with nothing listening, and says
// why in its log), and a dialog that goes while its server runs. The unknown service comes first:
// the window log is off for the rest of the run once a server has been stopped.
#include <QMessageBox>
#include <QPushButton>

#include "cache/gui/qccachedlg.h"
#include "cache/qcmes.h"
#include "cache/cache.h"
#include "cache/qcres.h"
#include "qcguitest.h"

namespace {
namespace qcgui_noservice_test {

using qcguitest::Connects;
using qcguitest::Latin1;
using qcguitest::ModalDriver;
using qcguitest::PaneLines;
using qcguitest::WaitUntil;

namespace {

class CacheDialogAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TAVO_ADM", qcguitest::kAdm.c_str(), 1);
    ASSERT_TRUE(QCResLoad(qcguitest::kAdm + "/tv_cacheFR.res"));
    QCParams::Reset();
  }
  void TearDown() override {
    QCResUnload();
    QCParams::Reset();
  }
};

TEST_F(CacheDialogAlone, UnknownServiceLeavesTheTitleAndNothingListening) {
  qcguitest::Scratch scratch("cacheknown");
  QCParams::Set('s', "cacheunknown");
  QCCacheDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QLatin1String("TAVO-Norva Cache (service : cacheunknown)"));
  ASSERT_NE(dialog.Core().Server(), nullptr);
  EXPECT_EQ(dialog.Core().Server()->Bound(), 0);
  EXPECT_FALSE(Connects(scratch.Port()));
  const QString said = Latin1(QCMes(1, 26019, "cacheunknown").Text());
  ASSERT_TRUE(WaitUntil([&] { return PaneLines(&dialog).contains(said); }));

  // The stop still asks, and ends what is left of the server.
  ModalDriver yes([](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Yes)->click();
  });
  dialog.findChild<QPushButton*>("stopButton")->click();
  EXPECT_EQ(yes.seen, std::vector<std::string>{"QMessageBox"});
  EXPECT_EQ(dialog.Core().Server(), nullptr);
}

TEST_F(CacheDialogAlone, ADialogThatGoesStopsItsServerWithoutAsking) {
  qcguitest::Scratch scratch("cachegoes");
  QCParams::Set('s', "cachegoes");
  ModalDriver driver([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  {
    QCCacheDlg dialog;
    ASSERT_TRUE(cachetest::Listening(*dialog.Core().Server()));
    EXPECT_TRUE(Connects(scratch.Port()));
  }
  EXPECT_FALSE(Connects(scratch.Port()));
  EXPECT_TRUE(driver.seen.empty());
}

}  // namespace

}  // namespace qcgui_noservice_test
}  // namespace
