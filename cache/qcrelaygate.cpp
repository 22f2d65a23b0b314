#include "cache/qcrelaygate.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

struct GateState {
  std::mutex mutex;
  std::condition_variable released;
  std::map<std::string, int> relayed;  // only texts with a login relayed now
} g;

constexpr auto kStopCheck = std::chrono::milliseconds(100);

}  // namespace

bool QCRelayTurn::Take(const std::string& texts, int depth,
                       std::chrono::steady_clock::time_point deadline,
                       const std::function<bool()>& stopped) {
  Release();
  waited_ = false;
  std::unique_lock<std::mutex> hold(g.mutex);
  for (;;) {
    // A turn goes only to a login that is still wanted: checked before every take, so that a
    // turn freed is never given to a login whose time ran out or whose client left.
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || (stopped && stopped())) return false;
    auto it = g.relayed.find(texts);
    if (it == g.relayed.end() || it->second < depth) break;
    waited_ = true;
    g.released.wait_until(hold, std::min(deadline, now + kStopCheck));
  }
  ++g.relayed[texts];
  texts_ = texts;
  held_ = true;
  return true;
}

void QCRelayTurn::Release() {
  if (!held_) return;
  {
    std::lock_guard<std::mutex> hold(g.mutex);
    auto it = g.relayed.find(texts_);
    if (it != g.relayed.end() && --it->second <= 0) g.relayed.erase(it);
  }
  held_ = false;
  g.released.notify_all();
}

int QCRelayTurn::Relayed(const std::string& texts) {
  std::lock_guard<std::mutex> hold(g.mutex);
  auto it = g.relayed.find(texts);
  return it != g.relayed.end() ? it->second : 0;
}
