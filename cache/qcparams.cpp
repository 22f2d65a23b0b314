#include "cache/cache.h"

#include <cctype>
#include <charconv>

namespace {

struct ParamsState {
  std::string service = "tavocache";
  std::string base = "test7";
  std::string user = "system";
  std::string password;
  std::string language = "FR";
  int loginTimeout = 30;
  int idleTimeout = 0;
  int upstreamWait = 30;
  int relayDepth = 8;
  int sessionCap = 1024;
} g;

// A whole number from lowest on; false (the setting kept) when the text is anything else.
bool SetWhole(int& setting, const std::string& value, int lowest) {
  int seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec != std::errc() || end != value.data() + value.size() || seconds < lowest) return false;
  setting = seconds;
  return true;
}

bool IsNumberLetter(char letter) {
  return letter == 't' || letter == 'i' || letter == 'w' || letter == 'r' || letter == 'n';
}

}  // namespace

std::string QCParams::GetService() { return g.service; }
std::string QCParams::GetLanguage() { return g.language; }
std::string QCParams::GetBase() { return g.base; }
std::string QCParams::GetUser() { return g.user; }
std::string QCParams::GetPassword() { return g.password; }
int QCParams::GetLoginTimeout() { return g.loginTimeout; }
int QCParams::GetIdleTimeout() { return g.idleTimeout; }
int QCParams::GetUpstreamWait() { return g.upstreamWait; }
int QCParams::GetRelayDepth() { return g.relayDepth; }
int QCParams::GetSessionCap() { return g.sessionCap; }

bool QCParams::Set(char letter, const std::string& value) {
  switch (letter) {
    case 's': g.service = value; break;
    case 'b': g.base = value; break;
    case 'u': g.user = value; break;
    case 'p': g.password = value; break;
    case 'l':
      g.language = value;
      for (char& c : g.language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    case 't': return SetWhole(g.loginTimeout, value, 1);
    case 'i': return SetWhole(g.idleTimeout, value, 0);
    case 'w': return SetWhole(g.upstreamWait, value, 1);
    case 'r': return SetWhole(g.relayDepth, value, 1);
    case 'n': return SetWhole(g.sessionCap, value, 1);
    default: break;
  }
  return true;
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
  if (!QCParams::Set(pending_, parameter)) refused_ = true;
  pending_ = 0;
}

void QCCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* parameter = argv[i];
    if (parameter[0] == '/' || parameter[0] == '-') ++parameter;
    ParseParam(parameter);
  }
  if (IsNumberLetter(pending_)) refused_ = true;
}
