#include "cache/qcthread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace {

constexpr auto kStartWaitSlice = std::chrono::milliseconds(100);
constexpr auto kStopSleep = std::chrono::milliseconds(50);

struct ThreadState {
  std::atomic<int> nextNumber{1};
} g;

}  // namespace

// A manual-reset event: once set it stays set.
struct QCThread::StartEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;

  void Set() {
    std::lock_guard<std::mutex> hold(mutex);
    set = true;
    changed.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds slice) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, slice, [this] { return set; });
  }
};

QCThread::QCThread(QCThreadCallback start, QCThreadCallback stop, void* argument)
    : number_(g.nextNumber.fetch_add(1)), argument_(argument), start_(start), stop_(stop) {}

QCThread::~QCThread() { Stop(1); }

bool QCThread::OnOwnThread() const { return ownId_.load() == std::this_thread::get_id(); }

int QCThread::Start(int wait) {
  if (thread_.joinable()) Stop(1);
  waitForStart_ = wait;
  if (wait) {
    startEventName_ = "QCTHREAD_STARTING_" + std::to_string(number_);
    startEvent_ = std::make_shared<StartEvent>();
  }
  state_ = kStarting;
  try {
    thread_ = std::thread(&QCThread::ThreadProc, this);
  } catch (const std::system_error&) {
    state_ = kFailed;
    startEvent_.reset();
    return 0;
  }
  if (!wait) return 0;
  WaitForStart();
  // A thread that has already ended did run.
  return state_ == kRunning || state_ == kEnded ? 1 : 0;
}

void QCThread::WaitForStart() {
  // The thread sets its state before it signals, so a signalled event finds it running (or past).
  while (state_ == kStarting) startEvent_->WaitFor(kStartWaitSlice);
  startEvent_.reset();
}

void QCThread::ThreadProc(QCThread* self) {
  // The event is held here: the starter may drop its own reference as soon as it is set.
  std::shared_ptr<StartEvent> event = self->waitForStart_ ? self->startEvent_ : nullptr;
  self->ownId_ = std::this_thread::get_id();
  self->state_ = kRunning;
  if (event) event->Set();
  const int result = self->start_ != nullptr ? self->start_(self->argument_) : 0;
  self->result_ = result;
  if (self->stop_ != nullptr) self->stop_(self->argument_);
  self->ownId_ = std::thread::id();
  self->state_ = kEnded;
}

void QCThread::Stop(int wait) {
  if (!thread_.joinable()) return;
  if (stop_ != nullptr) stop_(argument_);
  // The thread cannot wait for its own end.
  if (!wait || OnOwnThread()) return;
  while (state_ != kEnded) std::this_thread::sleep_for(kStopSleep);
  Join();
}

void QCThread::Join() {
  if (thread_.joinable() && !OnOwnThread()) thread_.join();
}
