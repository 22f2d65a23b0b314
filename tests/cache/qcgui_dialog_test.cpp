// The main dialog of tv_cache over a running server: title, clients, the log pane fed from many
// threads, hiding and showing, the about box, and the stop answered No then Yes. One dialog
// serves the whole program (the window log, once switched off by a stop, stays off for the run),
// so the stop answered Yes comes last.
#include <poll.h>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "cache/gui/qcaboutdlg.h"
#include "cache/gui/qccachedlg.h"
#include "cache/qcmes.h"
#include "cache/cache.h"
#include "cache/qcres.h"
#include "qcguitest.h"
#include "platform/platform.h"

namespace {
namespace qcgui_dialog_test {

using qcguitest::Connects;
using qcguitest::kWaitMs;
using qcguitest::Latin1;
using qcguitest::ModalDriver;
using qcguitest::PaneLines;
using qcguitest::WaitUntil;

namespace {

class CacheDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new qcguitest::Scratch("cachegui");
    setenv("TAVO_ADM", qcguitest::kAdm.c_str(), 1);
    ASSERT_TRUE(QCResLoad(qcguitest::kAdm + "/tv_cacheEN.res"));
    QCParams::Reset();
    QCParams::Set('s', "cachegui");
    dialog_ = new QCCacheDlg;
    // The server's thread runs once the dialog is made; its socket listens a moment later.
    ASSERT_TRUE(cachetest::Listening(*dialog_->Core().Server()));
  }
  static void TearDownTestSuite() {
    delete dialog_;
    delete scratch_;
    QCResUnload();
  }

  QPushButton* Button(const char* name) { return dialog_->findChild<QPushButton*>(name); }

  static qcguitest::Scratch* scratch_;
  static QCCacheDlg* dialog_;
};

qcguitest::Scratch* CacheDialog::scratch_ = nullptr;
QCCacheDlg* CacheDialog::dialog_ = nullptr;

// Answers the stop question and keeps its text.
ModalDriver Answer(QMessageBox::StandardButton answer, QString& question) {
  return ModalDriver([answer, &question](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      question = box->text();
      box->button(answer)->click();
    }
  });
}

// A message whose text names its thread and its rank ("26019" takes one text argument).
QCMes MessageOf(int thread, int rank) {
  return QCMes(1, 26019, "t" + std::to_string(thread) + "-" + std::to_string(rank));
}

TEST_F(CacheDialog, StartsHiddenOnItsServiceNamedInTheTitleAndTakesClients) {
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->windowTitle(), QLatin1String("TAVO-Norva Cache (service : cachegui)"));
  EXPECT_FALSE(dialog_->windowIcon().isNull());
  ASSERT_NE(dialog_->Core().Server(), nullptr);
  EXPECT_TRUE(Connects(scratch_->Port()));
  // The first line of the pane is the server's report of its service, without a break before it.
  ASSERT_TRUE(WaitUntil([&] { return !PaneLines(dialog_).isEmpty(); }));
  const QString first = PaneLines(dialog_).first();
  EXPECT_TRUE(first.contains(QLatin1String("cachegui"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QString::number(scratch_->Port()))) << first.toStdString();
}

TEST_F(CacheDialog, LogPaneGetsOneLinePerMessageFromEveryThread) {
  // Thread 0 is the GUI thread; the others log at the same time.
  constexpr int kThreads = 4, kEach = 40;
  std::vector<QString> expected[kThreads + 1];
  for (int t = 0; t <= kThreads; ++t)
    for (int i = 0; i < kEach; ++i) expected[t].push_back(Latin1(MessageOf(t, i).Text()));

  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 1; t <= kThreads; ++t)
    threads.emplace_back([t, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) MessageOf(t, i).Log();
    });
  go = true;
  for (int i = 0; i < kEach; ++i) MessageOf(0, i).Log();
  for (std::thread& th : threads) th.join();

  ASSERT_TRUE(WaitUntil([&] { return PaneLines(dialog_).contains(expected[kThreads].back()); }));
  ASSERT_TRUE(WaitUntil([&] { return PaneLines(dialog_).contains(expected[0].back()); }));
  const QString text = qcguitest::Pane(dialog_)->toPlainText();
  EXPECT_FALSE(text.startsWith(QLatin1Char('\n')));
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  EXPECT_FALSE(text.contains(QLatin1String("\n\n")));
  const QStringList lines = PaneLines(dialog_);
  for (int t = 0; t <= kThreads; ++t) {
    // Every message is one whole line, once, and each thread's lines keep its order.
    qsizetype at = -1;
    for (const QString& line : expected[t]) {
      EXPECT_EQ(lines.count(line), 1) << line.toStdString();
      const qsizetype here = lines.indexOf(line);
      EXPECT_GT(here, at) << line.toStdString();
      at = here;
    }
  }
}

TEST_F(CacheDialog, HideButtonAndEscapeHideTheDialogAndLeaveTheServer) {
  dialog_->show();
  ASSERT_TRUE(WaitUntil([&] { return dialog_->isVisible(); }));
  Button("hideButton")->click();
  EXPECT_FALSE(dialog_->isVisible());

  dialog_->show();
  ASSERT_TRUE(WaitUntil([&] { return dialog_->isVisible(); }));
  QTest::keyClick(dialog_, Qt::Key_Escape);
  EXPECT_FALSE(dialog_->isVisible());
  ASSERT_NE(dialog_->Core().Server(), nullptr);
  EXPECT_TRUE(Connects(scratch_->Port()));
}

TEST_F(CacheDialog, AboutOpensFromItsButtonAndFromTheWindowMenu) {
  QAction* entry = dialog_->findChild<QAction*>("aboutEntry");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), QLatin1String("About TAVO-Norva Cache..."));
  EXPECT_EQ(dialog_->contextMenuPolicy(), Qt::ActionsContextMenu);
  const std::function<void()> opens[] = {[this] { Button("aboutButton")->click(); },
                                         [entry] { entry->trigger(); }};
  for (const auto& open : opens) {
    QString title, version;
    ModalDriver driver([&](QWidget* w) {
      if (auto* about = qobject_cast<QCAboutDlg*>(w)) {
        title = about->windowTitle();
        version = about->findChild<QLabel*>("aboutVersion")->text();
        about->findChild<QPushButton*>("aboutOk")->click();
      }
    });
    open();
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QCAboutDlg"});
    EXPECT_EQ(title, QLatin1String("About TAVO-Norva Cache"));
    EXPECT_EQ(version, QLatin1String("TAVO-Norva Cache version 1.0"));
  }
}

TEST_F(CacheDialog, StopAnsweredNoLeavesServerAndLogs) {
  QString question;
  {
    ModalDriver driver = Answer(QMessageBox::No, question);
    Button("stopButton")->click();
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});
  }
  EXPECT_EQ(question, Latin1(QCResString(kQCResStopQuestion)));
  ASSERT_NE(dialog_->Core().Server(), nullptr);
  EXPECT_TRUE(Connects(scratch_->Port()));
  EXPECT_GE(MsgCurrentCatalogue(), 0);
  const QCMes after(1, 26019, "after-no");
  after.Log();
  ASSERT_TRUE(WaitUntil([&] { return PaneLines(dialog_).contains(Latin1(after.Text())); }));
}

TEST_F(CacheDialog, StopAnsweredYesStopsEverythingAndEndsTheEventLoop) {
  // A client that has not logged in yet: its session ends with the server.
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(scratch_->Port()));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  QTest::qWait(200);  // time for the accept thread to give it a session
  const std::string fileLog = dialog_->Core().FileLogPath();

  QString question;
  ModalDriver driver = Answer(QMessageBox::Yes, question);
  QTimer::singleShot(0, [this] { Button("stopButton")->click(); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(kWaitMs);
  EXPECT_EQ(QApplication::exec(), 0) << "the loop did not end";
  watchdog.stop();
  EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});

  EXPECT_EQ(dialog_->Core().Server(), nullptr);
  EXPECT_FALSE(Connects(scratch_->Port()));
  pollfd p{client, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kWaitMs), 1);
  char byte = 0;
  EXPECT_LE(recv(client, &byte, 1, 0), 0);
  close(client);
  // The catalogue and both logs are closed: a message reaches neither the pane nor the file.
  EXPECT_EQ(MsgCurrentCatalogue(), -1);
  const QCMes late(1, 26019, "after-yes");
  late.Log();
  QCMes::LogFile("after-yes");
  QTest::qWait(100);
  EXPECT_FALSE(qcguitest::Pane(dialog_)->toPlainText().contains(QLatin1String("after-yes")));
  std::ifstream in(fileLog);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("after-yes"), std::string::npos);
  // A second stop finds nothing to stop and asks nothing.
  ModalDriver none([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  Button("stopButton")->click();
  EXPECT_TRUE(none.seen.empty());
}

}  // namespace

}  // namespace qcgui_dialog_test
}  // namespace
