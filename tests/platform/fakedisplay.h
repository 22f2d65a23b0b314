// Displays for the tests of the window programs' display probe, made without a display server:
// a live one answers the X connection set-up where an X server's socket would be (in the
// abstract namespace, so nothing is left on the disk), a stale one is a display number nothing
// answers on, as after an ended "ssh -X".
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Serves as X display ":N" for as long as it lives: accepts each connection and answers its
// set-up as an X server would, accepting the client when it brings cookie (any client when
// cookie is empty) and refusing it with reason otherwise. Keeps the last cookie a client brought.
class LiveX {
 public:
  explicit LiveX(std::string cookie = "",
                 std::string reason =
                     "Authorization required, but no authorization protocol "
                     "specified\n")
      : cookie_(std::move(cookie)), reason_(std::move(reason)) {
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
    if (pipe(stop_) == 0) server_ = std::thread([this] { Serve(); });
  }
  ~LiveX() {
    if (server_.joinable()) {
      close(stop_[1]);
      server_.join();
      close(stop_[0]);
    }
    close(fd_);
  }
  LiveX(const LiveX&) = delete;
  LiveX& operator=(const LiveX&) = delete;
  const std::string& name() const { return name_; }
  std::string lastCookie() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

 private:
  // Reads exactly size bytes, waiting at most a few seconds.
  static bool Read(int fd, void* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return false;
      const ssize_t n = read(fd, static_cast<char*>(into) + done, size - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void Serve() {
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 || p[1].revents != 0) return;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }

  // The set-up request: order, pad, major, minor, name and data lengths, pad, then both padded.
  void Answer(int client) {
    std::uint8_t head[12];
    if (!Read(client, head, sizeof head)) return;
    const auto little = [&](int at) {
      return std::size_t{head[at]} | std::size_t{head[at + 1]} << 8;
    };
    const std::size_t nameSize = little(6), dataSize = little(8);
    std::string name((nameSize + 3) / 4 * 4, '\0'), data((dataSize + 3) / 4 * 4, '\0');
    if (!Read(client, name.data(), name.size()) || !Read(client, data.data(), data.size())) return;
    data.resize(dataSize);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      last_ = data;
    }
    std::vector<std::uint8_t> reply(8, 0);
    if (cookie_.empty() || data == cookie_) {
      reply[0] = 1;
      reply[2] = 11;
    } else {
      reply[1] = static_cast<std::uint8_t>(reason_.size());
      reply[2] = 11;
      reply.insert(reply.end(), reason_.begin(), reason_.end());
      reply.resize((reply.size() + 3) / 4 * 4, 0);
      reply[6] = static_cast<std::uint8_t>((reply.size() - 8) / 4);
    }
    [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
  }

  int fd_ = -1;
  std::string name_;
  std::string cookie_;
  std::string reason_;
  int stop_[2] = {-1, -1};
  std::thread server_;
  mutable std::mutex mutex_;
  std::string last_;
};

// An X display whose socket is still bound but nobody listens on it, as a server that died
// leaves its socket file.
class DeadX {
 public:
  DeadX() {
    const int n = FreeNumber(7591);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    std::memcpy(a.sun_path + 1, path.data(), path.size());
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0) name_ = ":" + std::to_string(n);
  }
  ~DeadX() { close(fd_); }
  DeadX(const DeadX&) = delete;
  DeadX& operator=(const DeadX&) = delete;
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace fakedisplay
