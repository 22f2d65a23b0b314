#include "cache/gui/qccacheapp.h"

#include <signal.h>

#include <QApplication>
#include <QMessageBox>

#include "cache/cache.h"
#include "cache/gui/qcguires.h"
#include "platform/platform.h"

namespace {

void Tell(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kQCGuiAppTitle), text, QMessageBox::Ok);
  box.exec();
}

// A peer that goes away must cost a failed write, not the process.
bool StartSockets() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

}  // namespace

QCCacheApp::QCCacheApp() = default;

QCCacheApp::~QCCacheApp() { ExitInstance(); }

bool QCCacheApp::InitInstance(const std::vector<std::string>& args) {
  QCParams::Reset();
  std::vector<const char*> argv{"tv_cache"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  QCCommandLineInfo().ParseCommandLine(static_cast<int>(argv.size()), argv.data());

  const QCLanguageFile language = QCLanguageFileFor(QCParams::GetLanguage());
  if (!QCResLoad(QCGuiResPath(language.name))) {
    const std::string failure = language.failure + "\n" +
                                AdmPlacesLooked(language.name, AdmFallback::kWorkingDirectory,
                                                QCParams::GetLanguage() == "EN");
    Tell(QString::fromLatin1(failure.c_str()));
    return false;
  }
  // After the language file, so that the failure can be told in its language.
  const int stopSignals = QCStopSignalsInstall();
  if (!StartSockets() || stopSignals < 0) {
    Tell(QCGuiText(kQCResSocketStartup));
    return false;
  }

  // Hidden, the dialog is still the program's window: closing it must not end the run.
  QApplication::setQuitOnLastWindowClosed(false);
  dialog_ = std::make_unique<QCCacheDlg>();
  stopSignals_ = std::make_unique<QSocketNotifier>(stopSignals, QSocketNotifier::Read);
  QObject::connect(stopSignals_.get(), &QSocketNotifier::activated, [this] {
    const int told = QCStopSignalsDrain();
    if (dialog_ && (told & kQCSignalHangUp)) dialog_->Core().ReopenFileLog();
    if (dialog_ && (told & kQCSignalStop)) dialog_->StopNow();
  });

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = std::make_unique<QSystemTrayIcon>(QCGuiIcon(kQCGuiTrayIcon));
    tray_->setToolTip(QCGuiText(kQCResTrayTip));
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(reason); });
    tray_->show();
  }
  return true;
}

void QCCacheApp::Run() {
  QApplication::exec();
  dialog_.reset();
}

void QCCacheApp::ExitInstance() {
  stopSignals_.reset();
  tray_.reset();
}

void QCCacheApp::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::DoubleClick || !dialog_) return;
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

int QCCacheMain(const std::vector<std::string>& args) {
  QCCacheApp app;
  if (!app.InitInstance(args)) return 1;
  app.Run();
  app.ExitInstance();
  return 0;
}
