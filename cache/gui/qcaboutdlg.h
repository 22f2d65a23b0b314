// The about box of tv_cache: the program's icon, name and version line from the language file,
// closed by its OK button. Shown modally by the main dialog; owns only its widgets.
#pragma once

#include <QDialog>

class QCAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit QCAboutDlg(QWidget* parent);
};
