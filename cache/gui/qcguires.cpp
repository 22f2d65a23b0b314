#include "cache/gui/qcguires.h"

#include <QPixmap>

#include <cstdlib>

#include "cache/cache.h"

std::string QCGuiResPath(const std::string& file) {
  const char* dir = std::getenv("TAVO_ADM");
  if (dir == nullptr || dir[0] == '\0') return file;
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path + file;
}

QString QCGuiText(int number) {
  const std::string text = QCResString(number);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon QCGuiIcon(int number) {
  const std::string file = QCResString(number);
  if (file.empty()) return QIcon();
  const QPixmap pixmap(QString::fromLocal8Bit(QCGuiResPath(file).c_str()), "XPM");
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
