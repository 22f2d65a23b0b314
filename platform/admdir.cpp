#include "platform/admdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// Where an installation keeps the directory, relative to the folder of its programs: the build
// gives the path between the two folders it installs into.
constexpr std::string_view kInstalledFromBin = "/" NORVA_ADM_FROM_BIN;

std::string Join(const std::string& dir, std::string_view file) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += file;
  return path;
}

std::string FromEnvironment() {
  const char* dir = std::getenv("TAVO_ADM");
  return dir != nullptr ? dir : "";
}

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string AdmInstalledDir() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A path that fills the buffer may have been cut: better no directory than a wrong one.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  std::string program(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  program.resize(slash);
  return program + std::string(kInstalledFromBin);
}

std::string AdmFile(std::string_view file, AdmFallback fallback) {
  if (const std::string dir = FromEnvironment(); !dir.empty()) return Join(dir, file);
  const std::string bare(file);
  if (fallback == AdmFallback::kWorkingDirectory && Readable(bare)) return bare;
  if (const std::string installed = AdmInstalledDir(); !installed.empty()) {
    std::string path = Join(installed, file);
    if (Readable(path)) return path;
  }
  return fallback == AdmFallback::kWorkingDirectory ? bare : std::string();
}

std::string AdmPlacesLooked(std::string_view file, AdmFallback fallback, bool english) {
  // ISO 8859-1, as the catalogues whose absence these texts report.
  const char* lookedIn = english ? "Looked in: " : "Cherch\xE9 dans : ";
  if (const std::string dir = FromEnvironment(); !dir.empty()) {
    return lookedIn + Join(dir, file) +
           (english ? " (the directory that TAVO_ADM names)."
                    : " (le r\xE9pertoire que nomme TAVO_ADM).");
  }
  std::vector<std::string> places;
  if (fallback == AdmFallback::kWorkingDirectory) {
    char cwd[4096];
    places.push_back(getcwd(cwd, sizeof cwd) != nullptr ? Join(cwd, file)
                                                        : "./" + std::string(file));
  }
  if (const std::string installed = AdmInstalledDir(); !installed.empty())
    places.push_back(Join(installed, file));
  std::string text = lookedIn;
  for (std::size_t i = 0; i < places.size(); ++i) text += (i > 0 ? ", " : "") + places[i];
  if (places.empty()) text += english ? "nowhere" : "nulle part";
  return text +
         (english ? "; TAVO_ADM, unset or empty, names the directory to look in first."
                  : " ; TAVO_ADM, absente ou vide, nomme le r\xE9pertoire o\xF9 chercher d'abord.");
}

std::string AdmDir() {
  if (std::string dir = FromEnvironment(); !dir.empty()) return dir;
  std::string installed = AdmInstalledDir();
  return !installed.empty() && IsDirectory(installed) ? installed : std::string();
}
