#include "cache/qcapp.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>

#include "cache/qcclient.h"
#include "cache/qcfilelog.h"
#include "cache/qclock.h"
#include "cache/qclogbuf.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcres.h"
#include "cache/qcserver.h"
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

struct QCCacheCore::Parts {
  explicit Parts(Sink sink)
      : windowBuf(std::move(sink)), windowLog(&windowBuf), fileLog(&fileBuf) {}
  QCLogStreamBuf windowBuf;
  std::ostream windowLog;
  QCFileLog fileBuf;
  std::ostream fileLog;
  std::unique_ptr<QCServer> server;
};

QCCacheCore::QCCacheCore(Sink sink) : parts_(std::make_unique<Parts>(std::move(sink))) {}

QCCacheCore::~QCCacheCore() { Stop(); }

int QCCacheCore::StartServer() {
  if (parts_->server)
    return parts_->server->Bound() == 1 && parts_->server->State() == QCThread::kRunning ? 1 : 0;
  // No catalogue at all is allowed: its messages then show their default text.
  const std::string catalogue = AdmFile("TavoCache.mes", AdmFallback::kInstalledOnly);
  const std::string directory = QCFileLogDirectory();
  const int failure = directory.empty() ? errno : parts_->fileBuf.Open(directory);
  QCMes::Init(catalogue.c_str(), "QC", &parts_->windowLog,
              parts_->fileBuf.IsOpen() ? &parts_->fileLog : nullptr);
  if (failure != 0) {
    QCMes m(kQCMesError, kQCMesFileLog,
            directory.empty() ? std::string(kQCFileLogName) : parts_->fileBuf.Path(), failure,
            std::string(std::strerror(failure)));
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
  parts_->server = std::make_unique<QCServer>(
      QCParams::GetService().c_str(),
      [](int socket, const QCListenPoint& self) -> QCSocket* { return new QCClient(socket, self); },
      QCSessionCapFor(QCParams::GetSessionCap()));
  const int started = parts_->server->Start(1);
  return started == 1 && parts_->server->Bound() == 1 ? 1 : 0;
}

void QCCacheCore::ReopenFileLog() {
  int failure = 0;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    if (!parts_->fileBuf.IsOpen() && parts_->fileBuf.Path().empty()) return;
    failure = parts_->fileBuf.Reopen();
    parts_->fileLog.clear();
  }
  if (failure != 0) {
    QCMes m(kQCMesError, kQCMesFileLog, parts_->fileBuf.Path(), failure,
            std::string(std::strerror(failure)));
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
}

QCServer* QCCacheCore::Server() { return parts_->server.get(); }

const std::string& QCCacheCore::FileLogPath() const { return parts_->fileBuf.Path(); }

std::string QCCacheCore::Title() const {
  return "TAVO-Norva Cache (service : " + QCParams::GetService() + ")";
}

void QCCacheCore::Stop() {
  if (!parts_->server) return;
  const bool listened = parts_->server->Bound() == 1;
  // The counts of folded lines are the log's too: written before its last line.
  QCMes::DisableLog();
  parts_->server.reset();
  // Every session has ended: the log has no other writer left.
  if (listened) {
    parts_->windowLog << QCMes(kQCMesInformation, kQCMesStopped, QCParams::GetService()).Text();
    parts_->windowLog.flush();
  }
  QCMes::Term();
  parts_->fileBuf.Close();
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
