#include "imcod/gui/progressdlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <thread>

#include "imcod/gui/imbox.h"
#include "imcod/gui/imres.h"
#include "imcod/imcod.h"

namespace {

// The worker's side of the dialog. Each call runs on the dialog thread while the worker waits;
// a call that finds the dialog gone does nothing.
class ProgressLink final : public ConvertDialog {
 public:
  void Attach(ProgressDialog* dialog) {
    dialog_ = dialog;
    attached_.store(true);
  }
  void Detach() {
    attached_.store(false);
    dialog_ = nullptr;
  }

  void SetTitle(const std::string& text) override {
    Send([&](ProgressDialog& d) { d.setWindowTitle(QFile::decodeName(text.c_str())); });
  }
  void SetRange(int low, int high) override {
    Send([&](ProgressDialog& d) { d.bar()->setRange(low, high); });
  }
  void SetPosition(int position) override {
    Send([&](ProgressDialog& d) { d.bar()->setValue(position); });
  }
  void ShowOutOfMemory(std::uint64_t kilobytes) override {
    Send([&](ProgressDialog& d) {
      d.SetMemoryShort();
      ImBoxError(&d, ImResMemoryText(kilobytes), kImBoxTitle);
    });
  }
  void Complete(int result, const ConvertError& error) override {
    Send([&](ProgressDialog& d) {
      Detach();
      d.SetFailure(error);
      d.SetWritten(result == 0 && !d.memoryShort());
      d.done(result != 0 ? 2 : 1);
    });
  }

 private:
  template <class F>
  void Send(F deliver) {
    if (!attached_.load()) return;
    // Queued to the application object, which outlives every dialog, so that a call still
    // pending when its dialog ends finds the link detached instead of a destroyed window.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          if (attached_.load() && dialog_) deliver(*dialog_);
        },
        Qt::BlockingQueuedConnection);
  }

  std::atomic<bool> attached_{false};
  QPointer<ProgressDialog> dialog_;  // touched on the dialog thread only
};

// The worker holds the link through its copy of the job, and the worker's own owner joins it
// only when the process ends; so the link is never destroyed, whatever the order of the ends.
struct ProgressState {
  ProgressLink& link = *new ProgressLink;
};

ProgressState state;

}  // namespace

ProgressDialog::ProgressDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(ImResText(kImResProgressDialog, "NvImCod"));
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  cancel_ = new QPushButton(ImResText(1008, "Cancel"), this);
  cancel_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  setMinimumWidth(360);
  connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::Cancel);
}

void ProgressDialog::reject() { Cancel(); }

void ProgressDialog::Cancel() {
  // The worker finishes the tile in progress on its own; the dialog does not wait for it.
  state.link.Detach();
  ConvertWorkerCancel();
  done(1);
}

int RunProgressDialog(QWidget* owner, ConvertJob& job, ConvertError* failure, bool* written) {
  ProgressWaitWorker();
  ProgressDialog dialog(owner);
  state.link.Attach(&dialog);
  job.dialog = &state.link;
  const int result = ConvertWorkerStart(job) ? dialog.exec() : 2;
  state.link.Detach();
  if (failure) *failure = dialog.failure();
  if (written) *written = dialog.written();
  return result;
}

void ProgressWaitWorker() {
  while (ConvertWorkerRunning()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ConvertWorkerWait();
}
