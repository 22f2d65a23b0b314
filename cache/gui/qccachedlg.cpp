#include "cache/gui/qccachedlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "cache/cache.h"
#include "cache/gui/qcaboutdlg.h"
#include "cache/gui/qcguires.h"

namespace {

QPushButton* AddButton(QDialog* dialog, QHBoxLayout* row, int text, const char* name) {
  auto* button = new QPushButton(QCGuiText(text), dialog);
  button->setObjectName(name);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

QCCacheDlg::QCCacheDlg() {
  setWindowIcon(QCGuiIcon(kQCGuiDialogIcon));

  pane_ = new QPlainTextEdit(this);
  pane_->setObjectName("logPane");
  pane_->setReadOnly(true);
  pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane_->setMinimumSize(520, 260);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  connect(AddButton(this, buttons, kQCGuiStopButton, "stopButton"), &QPushButton::clicked, this,
          &QCCacheDlg::OnStop);
  connect(AddButton(this, buttons, kQCGuiHideButton, "hideButton"), &QPushButton::clicked, this,
          &QWidget::hide);
  connect(AddButton(this, buttons, kQCGuiAboutButton, "aboutButton"), &QPushButton::clicked, this,
          &QCCacheDlg::OnAbout);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pane_, 1);
  layout->addLayout(buttons);

  // The window menu's about entry: a context menu of the dialog outside its pane.
  auto* aboutEntry = new QAction(QCGuiText(kQCGuiAboutMenu), this);
  aboutEntry->setObjectName("aboutEntry");
  connect(aboutEntry, &QAction::triggered, this, &QCCacheDlg::OnAbout);
  addAction(aboutEntry);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // The sink runs on whichever thread logs, under the log lock; the text is copied into an
  // event of this dialog, so the pane is only ever touched here, and in the order written.
  core_ = std::make_unique<QCCacheCore>([this](const std::string& batch) {
    const QString text = QString::fromLatin1(batch.data(), static_cast<qsizetype>(batch.size()));
    QMetaObject::invokeMethod(
        this, [this, text] { AppendLog(text); }, Qt::QueuedConnection);
  });
  StartServer();
}

QCCacheDlg::~QCCacheDlg() { core_->Stop(); }

void QCCacheDlg::StartServer() {
  core_->StartServer();
  setWindowTitle(QString::fromLocal8Bit(core_->Title().c_str()));
}

void QCCacheDlg::AppendLog(const QString& batch) {
  // One line break between earlier text and the new text, none before the first.
  pane_->appendPlainText(batch);
}

void QCCacheDlg::OnStop() {
  if (core_->Server() == nullptr) return;
  QMessageBox question(QMessageBox::Question, QString::fromLatin1(kQCGuiAppTitle),
                       QCGuiText(kQCResStopQuestion), QMessageBox::Yes | QMessageBox::No, this);
  if (question.exec() != QMessageBox::Yes) return;
  StopNow();
}

void QCCacheDlg::StopNow() {
  if (core_->Server() == nullptr) return;
  core_->Stop();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void QCCacheDlg::OnAbout() {
  QCAboutDlg about(this);
  about.exec();
}
