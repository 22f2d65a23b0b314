// The progress dialog of a conversion and the link that carries the worker's reports to it.
// Owns the one link between the worker thread and the dialog thread: the worker's calls wait
// until the dialog thread has served them, and once a dialog has ended nothing reaches it any
// more. A new conversion starts only after the previous worker has ended, so an old worker can
// never report to a newer dialog. Never blocks the dialog thread without serving the worker.
#pragma once

#include <QDialog>

#include "imcod/imcod.h"

class QProgressBar;
class QPushButton;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressDialog(QWidget* owner);
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }
  const ConvertError& failure() const { return failure_; }
  void SetFailure(const ConvertError& error) { failure_ = error; }
  // The conversion wrote its destination: it ended well and found the memory it needed.
  bool written() const { return written_; }
  void SetWritten(bool written) { written_ = written; }
  void SetMemoryShort() { memoryShort_ = true; }
  bool memoryShort() const { return memoryShort_; }

 protected:
  // Closing the window is a cancel.
  void reject() override;

 private:
  void Cancel();

  QProgressBar* bar_;
  QPushButton* cancel_;
  ConvertError failure_;
  bool written_ = false;
  bool memoryShort_ = false;
};

// Waits for the previous worker, starts one on job (which it points at the dialog) and runs the
// dialog: 1 done or cancelled, 2 failed (and failure, when given, says why); written, when
// given, tells whether the destination was written.
int RunProgressDialog(QWidget* owner, ConvertJob& job, ConvertError* failure = nullptr,
                      bool* written = nullptr);
// Waits until no worker runs, serving the worker's reports meanwhile (but no user input).
void ProgressWaitWorker();
