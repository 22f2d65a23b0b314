// The main dialog of tv_cache, modeless and hidden until asked for: it owns the application core
// (the two logs, the catalogue and the listening server), shows the window log in a read-only
// pane that keeps every line of the run, and stops the server when the user confirms. Log text
// from any thread reaches the pane through the GUI thread's event queue, in the order written.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "cache/cache.h"

class QPlainTextEdit;

class QCCacheDlg : public QDialog {
  Q_OBJECT

 public:
  // Opens the logs and the catalogue and starts the server on the settings' service; the dialog
  // stays hidden.
  QCCacheDlg();
  // Stops a server still running, without asking: its sessions write into this dialog's log.
  ~QCCacheDlg() override;

  // Asks string 57345; on Yes stops the server, closes the logs and the catalogue and posts the
  // end of the event loop. Nothing when no server runs or the answer is No.
  void OnStop();
  // The same stop without asking (a stop signal): nothing when no server runs.
  void StopNow();
  void OnAbout();
  QCCacheCore& Core() { return *core_; }

 private:
  void StartServer();
  void AppendLog(const QString& batch);

  QPlainTextEdit* pane_ = nullptr;
  std::unique_ptr<QCCacheCore> core_;
};
