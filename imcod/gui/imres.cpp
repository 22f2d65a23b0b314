#include "imcod/gui/imres.h"

#include "platform/platform.h"

#include <QFile>

#include <cstring>
#include <map>

namespace {

struct ResState {
  std::map<int, std::string> strings;
  std::string dir;  // of the loaded file, with its separator
} g;

// Said when the language file has no text for a cause and the system gave no reason.
const char* const kCauseFallbacks[] = {
    "",
    "The source is not an image this tool converts: %s",
    "The source cannot be read or is damaged: %s",
    "The destination cannot be written: %s",
    "The temporary directory is not writable: %s",
    "The disk is full: %s",
    "The destination is the source itself: %s",
};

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

// Without TAVO_ADM the image tool has always looked in the working directory first.
std::string ImResPath(const std::string& file) {
  return AdmFile(file, AdmFallback::kWorkingDirectory);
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

QString ImResFileText(int number, const char* fallback, const QString& file) {
  // Filled by hand: the text comes from a file and is never used as a printf format.
  QString text = ImResText(number, fallback);
  const qsizetype at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) text.replace(at, 2, file);
  return text;
}

QString ImResMemoryText(std::uint64_t kilobytes) {
  // The size is put in by hand: the text comes from a file and is never used as a printf format.
  QString text = ImResText(kImResOutOfMemory, "Not enough memory");
  const qsizetype at = text.indexOf(QLatin1String("%d"));
  if (at >= 0) text.replace(at, 2, QString::number(kilobytes));
  return text;
}

QString ImResFailureText(const ConvertError& error) {
  QString text = ImResText(kImResFailed, "Error");
  const auto cause = static_cast<int>(error.cause);
  const QString file = QFile::decodeName(error.file.c_str());
  const QString reason =
      error.systemError != 0 ? QString::fromLocal8Bit(std::strerror(error.systemError)) : QString();
  QString line = cause == 0 ? QString() : ImResText(kImResFirstCause + cause - 1);
  if (line.isEmpty() && !reason.isEmpty()) {
    line = file.isEmpty() ? reason : file + QLatin1String(": ") + reason;
  } else {
    if (line.isEmpty()) line = QString::fromLatin1(kCauseFallbacks[cause]);
    // Filled by hand: the text comes from a file and is never used as a printf format.
    const qsizetype at = line.indexOf(QLatin1String("%s"));
    if (at >= 0) line.replace(at, 2, file);
    if (!error.tag.empty())
      line += QLatin1String(" (") + QString::fromStdString(error.tag) + QLatin1Char(')');
    if (!reason.isEmpty()) line += QLatin1String(" (") + reason + QLatin1Char(')');
  }
  if (!line.isEmpty()) text += QLatin1Char('\n') + line;
  return text;
}
