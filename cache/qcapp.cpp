#include "cache/qcapp.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cache/qcclient.h"
#include "cache/qclock.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcparams.h"
#include "cache/qcres.h"
#include "platform/platform.h"

bool QCLoadLanguage(std::string& failure) {
  const QCLanguageFile file = QCLanguageFileFor(QCParams::GetLanguage());
  // Without TAVO_ADM the language file has always been looked for in the working directory.
  if (QCResLoad(AdmFile(file.name, AdmFallback::kWorkingDirectory))) return true;
  failure =
      file.failure + "\n" +
      AdmPlacesLooked(file.name, AdmFallback::kWorkingDirectory, QCParams::GetLanguage() == "EN");
  return false;
}

QCCacheCore::QCCacheCore(QCLogStreamBuf::Sink sink)
    : windowBuf_(std::move(sink)), windowLog_(&windowBuf_), fileLog_(&fileBuf_) {}

QCCacheCore::~QCCacheCore() { Stop(); }

int QCCacheCore::StartServer() {
  if (server_) return server_->Bound() == 1 && server_->State() == QCThread::kRunning ? 1 : 0;
  // No catalogue at all is allowed: its messages then show their default text.
  const std::string catalogue = AdmFile("TavoCache.mes", AdmFallback::kInstalledOnly);
  const std::string directory = QCFileLogDirectory();
  const int failure = directory.empty() ? errno : fileBuf_.Open(directory);
  QCMes::Init(catalogue.c_str(), "QC", &windowLog_, fileBuf_.IsOpen() ? &fileLog_ : nullptr);
  if (failure != 0) {
    QCMes m(kQCMesError, kQCMesFileLog,
            directory.empty() ? std::string(kQCFileLogName) : fileBuf_.Path(), failure,
            std::string(std::strerror(failure)));
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
  server_ = std::make_unique<QCServer>(
      QCParams::GetService().c_str(),
      [](int socket, const QCListenPoint& self) -> QCSocket* { return new QCClient(socket, self); },
      QCSessionCapFor(QCParams::GetSessionCap()));
  const int started = server_->Start(1);
  return started == 1 && server_->Bound() == 1 ? 1 : 0;
}

void QCCacheCore::ReopenFileLog() {
  int failure = 0;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    if (!fileBuf_.IsOpen() && fileBuf_.Path().empty()) return;
    failure = fileBuf_.Reopen();
    fileLog_.clear();
  }
  if (failure != 0) {
    QCMes m(kQCMesError, kQCMesFileLog, fileBuf_.Path(), failure,
            std::string(std::strerror(failure)));
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
}

std::string QCCacheCore::Title() const {
  return "TAVO-Norva Cache (service : " + QCParams::GetService() + ")";
}

void QCCacheCore::Stop() {
  if (!server_) return;
  const bool listened = server_->Bound() == 1;
  QCMes::DisableLog();
  server_.reset();
  // Every session has ended: the log has no other writer left.
  if (listened) {
    windowLog_ << QCMes(kQCMesInformation, kQCMesStopped, QCParams::GetService()).Text();
    windowLog_.flush();
  }
  QCMes::Term();
  fileBuf_.Close();
}

int QCSessionCapFor(int asked) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return asked;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return asked;
  // Each session holds two sockets and an eventfd; the logs, the listener and the catalogue need
  // a few more.
  constexpr rlim_t kReserved = 64;
  const rlim_t room = limit.rlim_cur > kReserved ? (limit.rlim_cur - kReserved) / 3 : 1;
  const int cap = static_cast<int>(std::min<rlim_t>(room, static_cast<rlim_t>(asked)));
  if (cap < asked) {
    QCMes m(kQCMesInformation, kQCMesDescriptors, static_cast<int>(limit.rlim_cur), cap, asked);
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
  return std::max(cap, 1);
}
