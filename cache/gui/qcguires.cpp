#include "cache/gui/qcguires.h"

#include <QPixmap>

#include "cache/cache.h"
#include "platform/platform.h"

// Without TAVO_ADM the window program has always looked in the working directory first.
std::string QCGuiResPath(const std::string& file) {
  return AdmFile(file, AdmFallback::kWorkingDirectory);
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
