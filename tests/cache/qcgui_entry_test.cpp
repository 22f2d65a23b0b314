// The entry of tv_cache: the language file chosen from the command line, the program's end when
// that file is missing, a whole run from the start to the confirmed stop or to a stop signal, and
// the tray icon's double click.
#include <QMessageBox>
#include <QPushButton>

#include <signal.h>

#include <filesystem>

#include "cache/gui/qccacheapp.h"
#include "cache/gui/qcguires.h"
#include "cache/cache.h"
#include "cache/qcres.h"
#include "qcguitest.h"

namespace {
namespace qcgui_entry_test {

using qcguitest::Connects;
using qcguitest::kWaitMs;
using qcguitest::ModalDriver;
using qcguitest::WaitUntil;

namespace {

namespace fs = std::filesystem;

const char kFrenchFailure[] = "Impossible de charger le fichier tv_cacheFR.res";
const char kEnglishFailure[] = "Unable to load file tv_cacheEN.res";
const char kEnglishStop[] = "Stop";
const char kFrenchStop[] = "Arr\xC3\xAAter";  // UTF-8

class CacheEntry : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TAVO_ADM", qcguitest::kAdm.c_str(), 1); }
  void TearDown() override {
    unsetenv("TAVO_ADM");
    QCResUnload();
    QCParams::Reset();
  }
};

QCCacheDlg* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QCCacheDlg*>(w)) return d;
  return nullptr;
}

TEST_F(CacheEntry, ShippedLanguageFilesHoldEveryWindowTextAndIcon) {
  for (const char* name : {"tv_cacheFR.res", "tv_cacheEN.res"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QCResLoad(qcguitest::kAdm + "/" + name));
    for (int n : {kQCGuiOk, kQCGuiAboutDialog, kQCGuiAboutMenu, kQCGuiStopButton, kQCGuiHideButton,
                  kQCGuiAboutButton, kQCGuiAboutVersion, kQCGuiAboutText, kQCResTrayTip,
                  kQCResStopQuestion})
      EXPECT_FALSE(QCGuiText(n).isEmpty()) << n;
    for (int n : {kQCGuiDialogIcon, kQCGuiTrayIcon}) EXPECT_FALSE(QCGuiIcon(n).isNull()) << n;
  }
  // The French file is ISO 8859-1: its accented letters read back as written.
  ASSERT_TRUE(QCResLoad(qcguitest::kAdm + "/tv_cacheFR.res"));
  EXPECT_EQ(QCGuiText(kQCGuiStopButton), QString::fromUtf8(kFrenchStop));
}

TEST_F(CacheEntry, AMissingLanguageFileEndsTheProgramWithItsText) {
  qcguitest::Scratch scratch("cachenofile");
  setenv("TAVO_ADM", scratch.Dir().c_str(), 1);
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{}, kFrenchFailure},
      {{"/l", "en"}, kEnglishFailure},
      {{"-l", "EN"}, kEnglishFailure},
      {{"/L", "en"}, kFrenchFailure},
      {{"/l", "de"}, kFrenchFailure},
      {{"/s", "x", "/l"}, kFrenchFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QString text;
    ModalDriver driver([&text](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        text = box->text();
        box->accept();
      }
    });
    EXPECT_EQ(QCCacheMain(c.args), 1);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});
    // The file's text, then where it was looked for.
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    EXPECT_EQ(lines[0], QLatin1String(c.text));
    EXPECT_TRUE(
        lines[1].contains(QString::fromStdString(scratch.Dir().string()) + QLatin1Char('/')))
        << text.toStdString();
    EXPECT_EQ(OpenDialog(), nullptr);
  }
}

TEST_F(CacheEntry, RunsInTheChosenLanguageUntilTheStopIsConfirmed) {
  const struct {
    std::vector<std::string> args;
    const char* stop;
  } cases[] = {
      {{"/s", "cacheentry", "/l", "en"}, kEnglishStop},
      {{"/s", "cacheentry", "/L", "en"}, kFrenchStop},
      {{"/s", "cacheentry"}, kFrenchStop},
      {{"-l", "En", "-s", "cacheentry"}, kEnglishStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    qcguitest::Scratch scratch("cacheentry");
    QString title, stop, question;
    bool listened = false, hidden = false;
    ModalDriver yes([&question](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
      }
    });
    // Once the loop runs: look at the dialog, then ask it to stop.
    QTimer::singleShot(0, [&] {
      QCCacheDlg* dialog = OpenDialog();
      if (dialog == nullptr) return;
      title = dialog->windowTitle();
      hidden = !dialog->isVisible();
      stop = dialog->findChild<QPushButton*>("stopButton")->text();
      listened = cachetest::Listening(*dialog->Core().Server()) && Connects(scratch.Port());
      dialog->findChild<QPushButton*>("stopButton")->click();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not end";
      if (QCCacheDlg* dialog = OpenDialog()) dialog->Core().Stop();
      QCoreApplication::exit(1);
    });
    watchdog.start(kWaitMs);
    EXPECT_EQ(QCCacheMain(c.args), 0);
    watchdog.stop();
    EXPECT_EQ(title, QLatin1String("TAVO-Norva Cache (service : cacheentry)"));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(listened);
    EXPECT_EQ(stop, QString::fromUtf8(c.stop));
    EXPECT_EQ(question, QString::fromLatin1(QCResString(kQCResStopQuestion).c_str()));
    EXPECT_EQ(yes.seen, std::vector<std::string>{"QMessageBox"});
    // The dialog is gone and nothing listens any more.
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_FALSE(Connects(scratch.Port()));
  }
}

TEST_F(CacheEntry, StopSignalsStopTheServerWithoutAsking) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    qcguitest::Scratch scratch("cachesignal");
    bool listened = false;
    ModalDriver none([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QTimer::singleShot(0, [&] {
      QCCacheDlg* dialog = OpenDialog();
      if (dialog == nullptr) return;
      listened = cachetest::Listening(*dialog->Core().Server()) && Connects(scratch.Port());
      raise(signal);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not end";
      if (QCCacheDlg* dialog = OpenDialog()) dialog->Core().Stop();
      QCoreApplication::exit(1);
    });
    watchdog.start(kWaitMs);
    EXPECT_EQ(QCCacheMain({"/s", "cachesignal"}), 0);
    watchdog.stop();
    EXPECT_TRUE(listened);
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_FALSE(Connects(scratch.Port()));
  }
}

TEST_F(CacheEntry, TheTrayIconsDoubleClickShowsTheHiddenDialog) {
  qcguitest::Scratch scratch("cachetray");
  QCCacheApp app;
  ASSERT_TRUE(app.InitInstance({"/s", "cachetray", "/l", "en"}));
  QCCacheDlg* dialog = app.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isVisible());
  if (QSystemTrayIcon* tray = app.Tray()) {
    EXPECT_EQ(tray->toolTip(), QLatin1String("TAVO-Norva Cache"));
    EXPECT_FALSE(tray->icon().isNull());
  }
  for (auto reason :
       {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
    app.OnTrayActivated(reason);
    EXPECT_FALSE(dialog->isVisible()) << reason;
  }
  app.OnTrayActivated(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
  dialog->findChild<QPushButton*>("hideButton")->click();
  EXPECT_FALSE(dialog->isVisible());
  // Hidden, the dialog does not end the program.
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(CacheEntry, WithoutTavoAdmTheLanguageFileComesFromTheWorkingDirectory) {
  qcguitest::Scratch scratch("cachecwd");
  for (const char* file : {"tv_cacheEN.res", "tv_cache.xpm", "tv_cache_tray.xpm"})
    fs::copy_file(qcguitest::kAdm + "/" + file, scratch.Dir() / file);
  const fs::path back = fs::current_path();
  fs::current_path(scratch.Dir());
  unsetenv("TAVO_ADM");
  {
    QCCacheApp app;
    const bool started = app.InitInstance({"/s", "cachecwd", "/l", "en"});
    fs::current_path(back);
    ASSERT_TRUE(started);
    EXPECT_EQ(app.Dialog()->findChild<QPushButton*>("stopButton")->text(),
              QLatin1String(kEnglishStop));
    EXPECT_FALSE(app.Dialog()->windowIcon().isNull());
  }
}

}  // namespace

}  // namespace qcgui_entry_test
}  // namespace
