#include "zelrpc/daemon/hub.h"

#include "zelrpc/daemon/hublog.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The end the service asks for, as a byte on a pipe the main loop waits on with the stopFd.
class EndPipe : public HubObserver {
 public:
  EndPipe() {
    if (pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) {
      HubLog(std::string("==> ConnectionD : no pipe for the daemon's end: ") +
             std::strerror(errno));
      ends_[0] = ends_[1] = -1;
    }
  }
  ~EndPipe() override {
    for (int fd : ends_) {
      if (fd != -1) ::close(fd);
    }
  }
  EndPipe(const EndPipe&) = delete;
  EndPipe& operator=(const EndPipe&) = delete;

  void endRequested(int) override {
    const char byte = 'e';
    [[maybe_unused]] const ssize_t written = write(ends_[1], &byte, 1);
  }
  int fd() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace

// A display that is named but gone (an ended "ssh -X") counts as none.
bool HubWindowPossible() { return DisplayProbe().kind == DisplayKind::kScreen; }

int HubRunHeadless(const HubOptions& options, const HubChoice& choice, const HubSelf& self,
                   int stopFd) {
  if (!options.start) {
    HubLog("==> No window can be shown: zelhubd runs without one only with -start");
    return 1;
  }
  EndPipe end;
  if (end.fd() == -1) return 1;
  HubDaemon daemon(&end);
  if (daemon.startDaemon(choice.host, choice.port, self) != 0) return 1;
  pollfd waits[2] = {{end.fd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    if (poll(waits, stopFd == -1 ? 1 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      HubLog(std::string("==> ConnectionD : waiting failed: ") + std::strerror(errno));
      daemon.closeWindow();
      return 1;
    }
    if (waits[0].revents != 0) return 0;
    if (stopFd != -1 && waits[1].revents != 0) {
      HubTakeStopSignals(stopFd);
      daemon.closeWindow();
      return 0;
    }
  }
}
