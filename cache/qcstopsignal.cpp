#include "cache/qcstopsignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct StopState {
  int pipe[2] = {-1, -1};
} g;

void OnStopSignal(int number) {
  const int saved = errno;
  const char byte = number == SIGHUP ? kQCSignalHangUp : kQCSignalStop;
  // A full pipe already holds a stop: the byte may be lost.
  [[maybe_unused]] const ssize_t r = write(g.pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

int QCStopSignalsInstall() {
  if (g.pipe[0] >= 0) return g.pipe[0];
  if (pipe2(g.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0 ||
      sigaction(SIGHUP, &action, nullptr) != 0 || sigaction(SIGUSR1, &ignore, nullptr) != 0)
    return -1;
  return g.pipe[0];
}

bool QCStopSignalsWait(const std::function<void()>& onHangUp) {
  for (;;) {
    pollfd p{g.pipe[0], POLLIN, 0};
    const int r = poll(&p, 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) return false;
    char byte = 0;
    const ssize_t got = read(g.pipe[0], &byte, 1);
    if (got == 1 && byte == kQCSignalHangUp) {
      if (onHangUp) onHangUp();
      continue;
    }
    if (got == 1) return true;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
}

int QCStopSignalsDrain() {
  char bytes[64];
  int told = 0;
  ssize_t n;
  while ((n = read(g.pipe[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) told |= bytes[i];
  return told;
}
