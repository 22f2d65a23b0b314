#include "imcod/gui/maindlg.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "imcod/gui/imbox.h"
#include "imcod/gui/imres.h"
#include "imcod/gui/progressdlg.h"
#include "imcod/imcod.h"

namespace {

// Control numbers: each names the control's text in the language file.
constexpr int kSource = 1000;
constexpr int kBrowseSource = 1001;
constexpr int kDestination = 1002;
constexpr int kBrowseDestination = 1003;
constexpr int kLzw = 1004;
constexpr int kStart = 1005;
constexpr int kTemp = 1006;

QPushButton* Button(int number, const char* fallback, QWidget* parent) {
  auto* button = new QPushButton(ImResText(number, fallback), parent);
  button->setAutoDefault(false);
  return button;
}

QString TifFilter() { return ImResText(kImResFilter, "tif only") + QLatin1String(" (*.tif)"); }

// The temporary directory is used as a prefix of the temporary names.
std::string TempPrefix(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return QFile::encodeName(dir).toStdString();
}

std::string LocalPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace

MainDialog::MainDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ImResText(kImResMainDialog, "NvImCod"));
  const std::string icon = ImResFilePath(kImResIcon);
  if (!icon.empty()) setWindowIcon(QIcon(QFile::decodeName(icon.c_str())));
  setAcceptDrops(true);
  source_ = new QLineEdit(this);
  destination_ = new QLineEdit(this);
  temp_ = new QLineEdit(QDir::tempPath() + QLatin1Char('/'), this);
  browseSource_ = Button(kBrowseSource, "...", this);
  browseDestination_ = Button(kBrowseDestination, "...", this);
  lzw_ = new QCheckBox(ImResText(kLzw, "LZW"), this);
  lzw_->setChecked(true);
  start_ = Button(kStart, "OK", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(ImResText(kSource), this), 0, 0);
  grid->addWidget(source_, 0, 1);
  grid->addWidget(browseSource_, 0, 2);
  grid->addWidget(new QLabel(ImResText(kDestination), this), 1, 0);
  grid->addWidget(destination_, 1, 1);
  grid->addWidget(browseDestination_, 1, 2);
  grid->addWidget(new QLabel(ImResText(kTemp), this), 2, 0);
  grid->addWidget(temp_, 2, 1, 1, 2);
  grid->addWidget(lzw_, 3, 1);
  grid->addWidget(start_, 4, 1, 1, 2, Qt::AlignRight);
  grid->setColumnMinimumWidth(1, 320);

  connect(browseSource_, &QPushButton::clicked, this, &MainDialog::BrowseSource);
  connect(browseDestination_, &QPushButton::clicked, this, &MainDialog::BrowseDestination);
  connect(start_, &QPushButton::clicked, this, &MainDialog::Start);
}

void MainDialog::BrowseSource() {
  QFileDialog dialog(this, ImResText(kImResSourceTitle, "Source File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(TifFilter());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    source_->setText(dialog.selectedFiles().first());
}

void MainDialog::BrowseDestination() {
  QFileDialog dialog(this, ImResText(kImResDestinationTitle, "Destination File"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(TifFilter());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    // The file dialog has asked already whether to replace it.
    confirmed_ = dialog.selectedFiles().first();
    destination_->setText(confirmed_);
  }
}

void MainDialog::Start() {
  const QString destination = destination_->text();
  const QString title = QString::fromLatin1(kImBoxTitle);
  // Found now rather than after the whole conversion.
  ConvertError failure;
  if (!ConvertDestinationWritable(LocalPath(destination), &failure)) {
    ImBoxError(nullptr, ImResFailureText(failure), title);
    return;
  }
  if (destination != confirmed_ && QFileInfo::exists(destination) &&
      !ImBoxQuestion(this,
                     ImResFileText(kImResReplace, "%s already exists. Replace it?", destination),
                     title)) {
    return;
  }
  // Agreed once, for this conversion: the file is new after it.
  confirmed_.clear();
  ConvertJob& job = ConvertWorkerJob();
  job.source = LocalPath(source_->text());
  job.destination = LocalPath(destination);
  job.tempDir = TempPrefix(temp_->text());
  job.lzw = lzw_->isChecked() ? 1 : 0;
  bool written = false;
  if (RunProgressDialog(this, job, &failure, &written) == 2) {
    ImBoxError(nullptr, ImResFailureText(failure), title);
  } else if (written) {
    ImBoxInformation(this, ImResFileText(kImResDone, "The image was converted: %s", destination),
                     title);
  }
}

void MainDialog::TakeDroppedFile(const QString& path) {
  if (path.endsWith(QLatin1Char('f'), Qt::CaseInsensitive)) {
    source_->setText(path);
    return;
  }
  // The extension is looked for in the file's own name, never in a directory above it.
  const qsizetype name = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  destination_->setText(dot >= name ? path.left(dot) + QLatin1String(".tif") : path);
}

namespace {

// The first dropped item, when it is a file of this machine; else an empty text.
QString FirstDroppedFile(const QMimeData* data) {
  const QList<QUrl> urls = data->urls();
  return urls.isEmpty() || !urls.first().isLocalFile() ? QString() : urls.first().toLocalFile();
}

}  // namespace

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (!FirstDroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
  const QString path = FirstDroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  TakeDroppedFile(path);
  event->acceptProposedAction();
}

void MainDialog::reject() { done(2); }
