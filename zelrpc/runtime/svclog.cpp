// SvcLog: dated, whole lines on standard error, folded by kind so that no peer can fill the log.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/platform.h"
#include "zelrpc/runtime/svclog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinesPerKind = 10;       // lines of one kind written as they come in a second
constexpr size_t kKindsFollowed = 256;  // past it, new kinds share one count
constexpr auto kWindow = std::chrono::seconds(1);

// One kind of line in its current second: how many were written, how many held back since, and
// the last one held, which names the last peer.
struct Kind {
  Clock::time_point opened;
  int written = 0;
  long held = 0;
  std::string last;
};

struct LogState {
  std::mutex lock;
  std::condition_variable due;
  bool dated = false;
  std::map<std::string, Kind> kinds;
  // The thread that writes each held count at the end of its second. It belongs to the process
  // that started it: a child forked meanwhile starts its own.
  pthread_t writer{};
  pid_t writerOf = 0;
  bool stopping = false;

  ~LogState();
} state;

// Lines that differ only in the numbers they name (addresses, ports, sizes, counts) are one kind.
std::string KindOf(const std::string& line) {
  std::string key;
  key.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (!digit) {
      key += line[i];
    } else if (key.empty() || key.back() != '#') {
      key += '#';
    }
  }
  return key;
}

std::string DatePrefix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char date[32] = {};
  if (localtime_r(&now, &local) &&
      std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S ", &local) > 0)
    return date;
  return {};
}

// One write per event, in the user's charset: lines of several threads never interleave.
void Write(std::string text) {
  text = UserText(text);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The line that stands for a kind's held lines; the last of them ends it. Under the lock.
std::string CountLine(const Kind& kind) {
  return (state.dated ? DatePrefix() : std::string()) + "==> " + std::to_string(kind.held) +
         (kind.held == 1 ? " more line" : " more lines") +
         " of this kind within a second, the last: " + kind.last;
}

// Writes the counts of the kinds whose second is over (all of them when `all`) and forgets the
// kinds that have nothing left to say. Under the lock.
void WriteDueCounts(Clock::time_point now, bool all) {
  std::string out;
  for (auto it = state.kinds.begin(); it != state.kinds.end();) {
    Kind& kind = it->second;
    const bool over = now - kind.opened >= kWindow;
    if (kind.held > 0 && (over || all)) {
      out += CountLine(kind);
      kind.held = 0;
      kind.last.clear();
    }
    if (over && kind.held == 0)
      it = state.kinds.erase(it);
    else
      ++it;
  }
  if (!out.empty()) Write(out);
}

void* RunWriter(void*) {
  std::unique_lock<std::mutex> guard(state.lock);
  while (!state.stopping) {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& entry : state.kinds)
      if (entry.second.held > 0) next = std::min(next, entry.second.opened + kWindow);
    if (next == Clock::time_point::max())
      state.due.wait(guard);
    else
      state.due.wait_until(guard, next);
    WriteDueCounts(Clock::now(), false);
  }
  return nullptr;
}

// Starts the writer of held counts in this process unless it runs already. Under the lock. Where
// no thread can be had, counts are still written with the next line of their kind or at the stop.
void StartWriter() {
  if (state.writerOf == getpid()) return;
  // Signals stay with the program's own threads.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  if (pthread_create(&state.writer, nullptr, RunWriter, nullptr) == 0) state.writerOf = getpid();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

LogState::~LogState() {
  std::unique_lock<std::mutex> guard(lock);
  stopping = true;
  const bool joining = writerOf == getpid();
  guard.unlock();
  due.notify_all();
  if (joining) pthread_join(writer, nullptr);
  guard.lock();
  WriteDueCounts(Clock::now(), true);
}

}  // namespace

void SvcLogDated(bool dated) {
  std::lock_guard<std::mutex> guard(state.lock);
  state.dated = dated;
}

void SvcLog(const std::string& text) {
  // Callers report errno after the message that explains it.
  const int err = errno;
  std::string body = text;
  if (body.empty() || body.back() != '\n') body += '\n';
  const auto now = Clock::now();
  std::lock_guard<std::mutex> guard(state.lock);
  std::string key = KindOf(body);
  if (state.kinds.size() >= kKindsFollowed && state.kinds.count(key) == 0) {
    WriteDueCounts(now, false);
    if (state.kinds.size() >= kKindsFollowed) key = "#";
  }
  Kind& kind = state.kinds[key];
  std::string out;
  if (kind.written == 0 || now - kind.opened >= kWindow) {
    if (kind.held > 0) out += CountLine(kind);
    kind = Kind{now, 0, 0, {}};
  }
  // Once the process is ending nothing would write a count: every line goes out.
  if (kind.written < kLinesPerKind || state.stopping) {
    ++kind.written;
    out += (state.dated ? DatePrefix() : std::string()) + body;
  } else {
    ++kind.held;
    kind.last = std::move(body);
    StartWriter();
    state.due.notify_all();
  }
  if (!out.empty()) Write(out);
  errno = err;
}

void SvcLogFlush() {
  std::lock_guard<std::mutex> guard(state.lock);
  WriteDueCounts(Clock::now(), true);
}
