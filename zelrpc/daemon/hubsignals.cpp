#include "zelrpc/daemon/hub.h"

#include "zelrpc/daemon/hublog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct SignalState {
  int pipe[2] = {-1, -1};
} state;

void onStopSignal(int) {
  const int err = errno;
  const char byte = 's';
  // A full pipe already holds a stop: this one may be dropped.
  [[maybe_unused]] const ssize_t written = write(state.pipe[1], &byte, 1);
  errno = err;
}

}  // namespace

int HubCatchStopSignals() {
  if (state.pipe[0] != -1) return state.pipe[0];
  if (pipe2(state.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    HubLog(std::string("==> Signals : no pipe for SIGTERM and SIGINT: ") + std::strerror(errno));
    state.pipe[0] = state.pipe[1] = -1;
    return -1;
  }
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) {
    if (sigaction(signal, &action, nullptr) != 0)
      HubLog(std::string("==> Signals : ") + strsignal(signal) +
             " not caught: " + std::strerror(errno));
  }
  return state.pipe[0];
}

void HubTakeStopSignals(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}
