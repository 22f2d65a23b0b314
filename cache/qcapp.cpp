#include "cache/qcapp.h"

#include <cerrno>
#include <cstdlib>

#include "cache/qcclient.h"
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
            directory.empty() ? std::string(kQCFileLogName) : fileBuf_.Path(), failure);
    m.SetWhere("QCCacheCore", __LINE__);
    m.Log();
  }
  server_ = std::make_unique<QCServer>(QCParams::GetService().c_str(),
                                       [](int socket, const QCListenPoint& self) -> QCSocket* {
                                         return new QCClient(socket, self);
                                       });
  const int started = server_->Start(1);
  return started == 1 && server_->Bound() == 1 ? 1 : 0;
}

std::string QCCacheCore::Title() const {
  return "TAVO-Norva Cache (service : " + QCParams::GetService() + ")";
}

void QCCacheCore::Stop() {
  if (!server_) return;
  QCMes::DisableLog();
  server_.reset();
  QCMes::Term();
  fileBuf_.Close();
}
