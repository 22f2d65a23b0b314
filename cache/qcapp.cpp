#include "cache/qcapp.h"

#include <cstdlib>

#include "cache/qcclient.h"
#include "cache/qcmes.h"
#include "cache/qcparams.h"
#include "cache/qcres.h"

bool QCLoadLanguage(std::string& failure) {
  const QCLanguageFile file = QCLanguageFileFor(QCParams::GetLanguage());
  const char* adm = std::getenv("TAVO_ADM");
  const std::string path = adm != nullptr ? std::string(adm) + "/" + file.name : file.name;
  if (QCResLoad(path)) return true;
  failure = file.failure;
  return false;
}

QCCacheCore::QCCacheCore(QCLogStreamBuf::Sink sink) : windowBuf_(std::move(sink)), windowLog_(&windowBuf_) {}

QCCacheCore::~QCCacheCore() { Stop(); }

int QCCacheCore::StartServer() {
  if (server_) return server_->State() == QCThread::kRunning ? 1 : 0;
  const char* adm = std::getenv("TAVO_ADM");
  const std::string catalogue = adm != nullptr ? std::string(adm) + "/TavoCache.mes" : std::string();
  fileLog_.open(QCMes::FileLogPath(), std::ios::out | std::ios::trunc);
  QCMes::Init(catalogue.c_str(), "QC", &windowLog_, fileLog_.is_open() ? &fileLog_ : nullptr);
  const std::string own = QCParams::GetService();
  server_ = std::make_unique<QCServer>(own.c_str(), [own](int socket) -> QCSocket* { return new QCClient(socket, own); });
  return server_->Start(1);
}

std::string QCCacheCore::Title() const { return "TAVO-Norva Cache (service : " + QCParams::GetService() + ")"; }

void QCCacheCore::Stop() {
  if (!server_) return;
  QCMes::DisableLog();
  server_.reset();
  fileLog_.close();
  QCMes::Term();
}
