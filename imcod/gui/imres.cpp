#include "imcod/gui/imres.h"

#include "platform/resfile.h"

#include <cstdlib>
#include <map>

namespace {

struct ResState {
  std::map<int, std::string> strings;
  std::string dir;  // of the loaded file, with its separator
} g;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

ImResLanguage ImResChoose(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "-l" && Upper(args[1]) == "EN")
    return {"NvImCod_EN.res", "Unable to load file NvImCod_EN.res"};
  return {"NvImCod_FR.res", "Impossible de charger le fichier NvImCod_FR.res"};
}

std::string ImResPath(const std::string& file) {
  const char* dir = std::getenv("TAVO_ADM");
  if (dir == nullptr || dir[0] == '\0') return file;
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path + file;
}

bool ImResLoad(const std::string& path) {
  g.strings.clear();
  if (!ResFileRead(path, g.strings)) return false;
  g.dir = path.substr(0, path.rfind('/') + 1);
  return true;
}

QString ImResText(int number, const char* fallback) {
  const auto it = g.strings.find(number);
  if (it == g.strings.end() || it->second.empty()) return QString::fromLatin1(fallback);
  return QString::fromLatin1(it->second.data(), static_cast<qsizetype>(it->second.size()));
}

std::string ImResFilePath(int number) {
  const auto it = g.strings.find(number);
  if (it == g.strings.end() || it->second.empty()) return std::string();
  return g.dir + it->second;
}

QString ImResMemoryText(std::uint64_t kilobytes) {
  // The size is put in by hand: the text comes from a file and is never used as a printf format.
  QString text = ImResText(kImResOutOfMemory, "Not enough memory");
  const qsizetype at = text.indexOf(QLatin1String("%d"));
  if (at >= 0) text.replace(at, 2, QString::number(kilobytes));
  return text;
}
