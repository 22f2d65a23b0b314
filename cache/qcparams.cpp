#include "cache/qcparams.h"

#include <cctype>

namespace {

struct ParamsState {
  std::string service = "tavocache";
  std::string base = "test7";
  std::string user = "system";
  std::string password;
  std::string language = "FR";
} g;

}  // namespace

std::string QCParams::GetService() { return g.service; }
std::string QCParams::GetLanguage() { return g.language; }
std::string QCParams::GetBase() { return g.base; }
std::string QCParams::GetUser() { return g.user; }
std::string QCParams::GetPassword() { return g.password; }

void QCParams::Set(char letter, const std::string& value) {
  switch (letter) {
    case 's':
      g.service = value;
      break;
    case 'b':
      g.base = value;
      break;
    case 'u':
      g.user = value;
      break;
    case 'p':
      g.password = value;
      break;
    case 'l':
      g.language = value;
      for (char& c : g.language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    default:
      break;
  }
}

void QCParams::Reset() { g = ParamsState(); }

QCLanguageFile QCLanguageFileFor(const std::string& language) {
  if (language == "EN") return {"tv_cacheEN.res", "Unable to load file tv_cacheEN.res"};
  return {"tv_cacheFR.res", "Impossible de charger le fichier tv_cacheFR.res"};
}

void QCCommandLineInfo::ParseParam(const char* parameter) {
  if (pending_ == 0) {
    pending_ = parameter[0];
    return;
  }
  QCParams::Set(pending_, parameter);
  pending_ = 0;
}

void QCCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* parameter = argv[i];
    if (parameter[0] == '/' || parameter[0] == '-') ++parameter;
    ParseParam(parameter);
  }
}
