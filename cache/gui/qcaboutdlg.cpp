#include "cache/gui/qcaboutdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cache/gui/qcguires.h"

QCAboutDlg::QCAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QCGuiText(kQCGuiAboutDialog));
  const QIcon icon = QCGuiIcon(kQCGuiDialogIcon);
  setWindowIcon(icon);

  auto* picture = new QLabel(this);
  if (!icon.isNull()) picture->setPixmap(icon.pixmap(32, 32));
  auto* version = new QLabel(QCGuiText(kQCGuiAboutVersion), this);
  version->setObjectName("aboutVersion");
  auto* text = new QLabel(QCGuiText(kQCGuiAboutText), this);
  auto* ok = new QPushButton(QCGuiText(kQCGuiOk), this);
  ok->setObjectName("aboutOk");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version);
  texts->addWidget(text);
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  top->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
