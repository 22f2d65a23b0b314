// Displays for the tests of the window programs' display probe, made without a display server:
// a live one is a socket that accepts connections where an X server's would be (in the
// abstract namespace, so nothing is left on the disk), a stale one a display number nothing
// answers on, as after an ended "ssh -X".
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fakedisplay {

// True when nothing answers as X display number n: no socket file, nobody bound to its
// abstract name, and nobody listening on TCP port 6000 + n of this host, which a client tries
// last.
inline bool Free(int n) {
  struct stat st {};
  if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) return false;
  const int tcp = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  in.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
  const bool listening = connect(tcp, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
  close(tcp);
  if (listening) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
  std::memcpy(a.sun_path + 1, name.data(), name.size());
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0;
  close(fd);
  return !bound;
}

// A display number that answers nothing, from first on.
inline int FreeNumber(int first) {
  int n = first;
  while (!Free(n)) ++n;
  return n;
}

// ":N" where nothing answers.
inline std::string Stale() { return ":" + std::to_string(FreeNumber(7391)); }

// Listens as X display ":N" for as long as it lives; accepts no more than the backlog holds,
// which is all a probe needs.
class LiveX {
 public:
  LiveX() {
    for (int n = FreeNumber(7491); fd_ < 0; n = FreeNumber(n + 1)) {
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
      std::memcpy(a.sun_path + 1, name.data(), name.size());
      const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      if (bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd_, 64) != 0) {
        close(fd_);
        fd_ = -1;
        continue;
      }
      name_ = ":" + std::to_string(n);
    }
  }
  ~LiveX() { close(fd_); }
  LiveX(const LiveX&) = delete;
  LiveX& operator=(const LiveX&) = delete;
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace fakedisplay
