// A worker thread owned by an object: a start callback run on the thread, a stop callback that
// ends it from outside (and runs once more on the thread when the start callback returns), the
// thread's state, and a number from the process-wide counter (1 for the first thread object).
// The owner of a derived object stops the thread in its own destructor, before its members go.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using QCThreadCallback = int (*)(void* argument);

class QCThread {
 public:
  enum State { kIdle = 0, kStarting = 1, kRunning = 2, kEnded = 3, kFailed = 4 };

  QCThread(QCThreadCallback start, QCThreadCallback stop, void* argument);
  QCThread(const QCThread&) = delete;
  QCThread& operator=(const QCThread&) = delete;
  virtual ~QCThread();

  // Stops a thread that still runs, then starts one. With the wait flag, waits until it runs and
  // returns 1 (0 when it could not start); without, returns 0.
  int Start(int wait);
  // Calls the stop callback; with the wait flag, sleeps 50 ms at a time until the thread has
  // ended.
  void Stop(int wait);

  int State() const { return state_; }
  int Number() const { return number_; }
  // "QCTHREAD_STARTING_<number>", named when a start waits; empty before.
  const std::string& StartEventName() const { return startEventName_; }
  int Result() const { return result_; }
  // True on the object's own thread while it runs.
  bool OnOwnThread() const;

 private:
  struct StartEvent;
  static void ThreadProc(QCThread* self);
  void WaitForStart();
  void Join();

  std::atomic<int> state_{kIdle};
  const int number_;
  std::thread thread_;
  std::atomic<std::thread::id> ownId_{};  // the running thread's id, set by the thread itself
  std::shared_ptr<StartEvent> startEvent_;
  std::string startEventName_;
  void* const argument_;
  const QCThreadCallback start_;
  const QCThreadCallback stop_;
  std::atomic<int> result_{0};
  int waitForStart_ = 1;
};
