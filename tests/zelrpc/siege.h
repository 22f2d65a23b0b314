// Clients that hold a server's connections with half a request: from each of several loopback
// addresses (127.0.0.2 on), connections that send two bytes of a request and nothing more, each
// reopened as soon as the server closes it, until the siege ends. The server must listen on
// every address (or on 127.0.0.1, which the sources reach as any loopback address).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

class Siege {
 public:
  Siege(int port, int sources, int perSource) : port_(port) {
    for (int i = 0; i < sources; ++i)
      threads_.emplace_back([this, i, perSource] { run(0x7F000002u + i, perSource); });
  }
  ~Siege() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  Siege(const Siege&) = delete;
  Siege& operator=(const Siege&) = delete;

  // Connections the server closed and the siege opened again.
  long reopened() const { return reopened_; }

 private:
  // A nonblocking connection from the address under way, or -1.
  int open(uint32_t source) const {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd == -1) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
      close(fd);
      return -1;
    }
    return fd;
  }

  void run(uint32_t source, int count) {
    struct Slot {
      int fd = -1;
      bool sent = false;
    };
    std::vector<Slot> slots(count);
    std::vector<pollfd> fds(count);
    while (!stop_) {
      for (int i = 0; i < count; ++i) {
        if (slots[i].fd == -1) slots[i] = {open(source), false};
        fds[i] = {slots[i].fd, static_cast<short>(slots[i].sent ? POLLIN | POLLRDHUP : POLLOUT), 0};
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (int i = 0; i < count; ++i) {
        Slot& slot = slots[i];
        if (fds[i].revents == 0 || slot.fd == -1) continue;
        const unsigned char half[2] = {0, 0};
        if (!slot.sent && (fds[i].revents & (POLLERR | POLLHUP)) == 0 &&
            send(slot.fd, half, sizeof half, MSG_NOSIGNAL) == 2) {
          slot.sent = true;
          continue;
        }
        close(slot.fd);
        slot.fd = -1;
        ++reopened_;
      }
    }
    for (Slot& slot : slots)
      if (slot.fd != -1) close(slot.fd);
  }

  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<long> reopened_{0};
  std::vector<std::thread> threads_;
};
