#include "zelrpc/daemon/hublog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace {

struct LogState {
  std::atomic<bool> dated{false};
} state;

}  // namespace

void HubLogDated(bool dated) { state.dated = dated; }

void HubLog(const std::string& text) {
  // Callers report errno after the message that explains it.
  const int err = errno;
  std::string line;
  if (state.dated) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[32] = {};
    if (localtime_r(&now, &local) &&
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S ", &local) > 0)
      line = date;
  }
  line += text;
  if (line.empty() || line.back() != '\n') line += '\n';
  // One write per line, in the user's charset: messages of several threads never interleave
  // within a line.
  line = UserText(line);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  errno = err;
}
