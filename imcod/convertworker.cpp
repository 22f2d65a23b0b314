#include "imcod/convertworker.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct WorkerState {
  ConvertJob job;
  std::mutex lock;  // guards thread against concurrent starts and waits
  std::thread thread;
  std::atomic<bool> running{false};

  ~WorkerState() {
    ConvertSetCancel(1);
    if (thread.joinable()) thread.join();
  }
};

WorkerState worker;

}  // namespace

ConvertJob& ConvertWorkerJob() { return worker.job; }

void ConvertThreadProc(const ConvertJob& job) {
  if (job.dialog) job.dialog->SetTitle(job.source);
  int result;
  ConvertError error;
  try {
    result = ConvertImage(job, &error);
  } catch (const std::bad_alloc&) {
    result = -1;
    error = {ConvertCause::kNone, job.source, ENOMEM};
  }
  if (job.dialog) job.dialog->Complete(result, error);
}

bool ConvertWorkerStart(const ConvertJob& job) {
  std::lock_guard<std::mutex> hold(worker.lock);
  if (worker.running.load()) return false;
  if (worker.thread.joinable()) worker.thread.join();
  ConvertSetCancel(0);
  worker.running.store(true);
  worker.thread = std::thread([copy = job] {
    ConvertThreadProc(copy);
    worker.running.store(false);
  });
  return true;
}

void ConvertWorkerCancel() { ConvertSetCancel(1); }

bool ConvertWorkerRunning() { return worker.running.load(); }

void ConvertWorkerWait() {
  std::lock_guard<std::mutex> hold(worker.lock);
  if (worker.thread.joinable()) worker.thread.join();
}
