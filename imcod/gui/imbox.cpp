#include "imcod/gui/imbox.h"

#include <QMessageBox>

void ImBoxError(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
  box.exec();
}
