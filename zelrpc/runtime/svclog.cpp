// SvcLog: dated, whole, rate-limited lines on standard error.
#include "zelrpc/runtime/zelrpc.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/platform.h"

namespace {

struct LogState {
  std::mutex lock;
  bool dated = false;
  std::string lastKey;
  std::chrono::steady_clock::time_point lastWritten;
  long held = 0;  // repeats of the last line not written yet
} state;

// Two lines that differ only in the digits after a ':' (a peer's port, a count of seconds) are
// one event repeated.
std::string KeyOf(const std::string& line) {
  std::string key;
  key.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    key += line[i];
    if (line[i] != ':') continue;
    while (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) ++i;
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
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> guard(state.lock);
  std::string key = KeyOf(body);
  if (key == state.lastKey && now - state.lastWritten < std::chrono::seconds(1)) {
    ++state.held;
    errno = err;
    return;
  }
  std::string out;
  const std::string date = state.dated ? DatePrefix() : std::string();
  if (state.held > 0) {
    out += date + "==> the line before was repeated " + std::to_string(state.held) +
           (state.held == 1 ? " more time\n" : " more times\n");
  }
  out += date + body;
  state.held = 0;
  state.lastKey = std::move(key);
  state.lastWritten = now;
  // One write per event, in the user's charset: lines of several threads never interleave
  // within a line.
  out = UserText(out);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  errno = err;
}
