// SvcDispatcher: the select thread and the handling of ready sockets.
#include "zelrpc/runtime/svcdispatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

constexpr int kWaitMs = 1000;

}  // namespace

SvcDispatcher::SvcDispatcher(Waker waker) : waker_(std::move(waker)) {
  // The pipe lets add(), watch() and shutdown() cut the select thread's wait short.
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
  thread_ = std::thread([this] { selectLoop(); });
}

SvcDispatcher::~SvcDispatcher() {
  shutdown();
  if (thread_.joinable()) thread_.join();
  for (int fd : wakePipe_)
    if (fd != -1) ::close(fd);
}

void SvcDispatcher::wakeSelect() {
  if (wakePipe_[1] == -1) return;
  char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &byte, 1);  // a full pipe wakes it already
}

void SvcDispatcher::add(SvcServer* server) {
  std::lock_guard<std::recursive_mutex> serving(serveLock_);
  servers_.insert(server, 0);
  watch(server->listenSocket());
}

void SvcDispatcher::watch(int socket) {
  if (socket == -1) return;
  {
    std::lock_guard<std::mutex> guard(setLock_);
    if (static_cast<int>(watched_.size()) >= kMaxWatched) return;
    if (std::find(watched_.begin(), watched_.end(), socket) != watched_.end()) return;
    watched_.push_back(socket);
  }
  wakeSelect();
}

void SvcDispatcher::unwatch(int socket) {
  std::lock_guard<std::mutex> guard(setLock_);
  auto at = std::find(watched_.begin(), watched_.end(), socket);
  if (at != watched_.end()) watched_.erase(at);
}

int SvcDispatcher::watchedCount() {
  std::lock_guard<std::mutex> guard(setLock_);
  return static_cast<int>(watched_.size());
}

bool SvcDispatcher::isWatched(int socket) {
  std::lock_guard<std::mutex> guard(setLock_);
  return std::find(watched_.begin(), watched_.end(), socket) != watched_.end();
}

int SvcDispatcher::onSocketReady(int socket) {
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) {
    SvcServer* server = it.item();
    if (socket == server->listenSocket()) {
      if (server->accept() != 0) return 1;
      watch(server->fd());
      return 0;
    }
    if (socket != server->fd()) continue;
    char peek[4];
    ssize_t n = ::recv(socket, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      // Several requests may have come in one packet: serve all that are buffered.
      do {
        server->dispatch();
      } while (server->fd() == socket && server->hasBufferedInput());
      // A request that broke off has let the client go already.
      if (server->fd() != socket) unwatch(socket);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      unwatch(socket);
      server->disconnect();
    }
    return 0;
  }
  return 0;
}

int SvcDispatcher::deliver(int socket) {
  if (!waker_) {
    std::lock_guard<std::recursive_mutex> serving(serveLock_);
    return onSocketReady(socket);
  }
  std::unique_lock<std::mutex> mail(mailLock_);
  if (stopping_) return 0;
  pending_ = socket;
  handled_ = false;
  mail.unlock();
  waker_();
  mail.lock();
  mailDone_.wait(mail, [this] { return handled_ || stopping_; });
  pending_ = -1;
  return handled_ ? result_ : 0;
}

int SvcDispatcher::runPending() {
  int socket;
  {
    std::lock_guard<std::mutex> mail(mailLock_);
    if (pending_ == -1 || handled_) return 0;
    socket = pending_;
  }
  int result;
  {
    std::lock_guard<std::recursive_mutex> serving(serveLock_);
    result = onSocketReady(socket);
  }
  {
    std::lock_guard<std::mutex> mail(mailLock_);
    result_ = result;
    handled_ = true;
  }
  mailDone_.notify_all();
  return 1;
}

void SvcDispatcher::selectLoop() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> mail(mailLock_);
      if (stopping_) return;
    }
    std::vector<int> copy;
    {
      std::lock_guard<std::mutex> guard(setLock_);
      copy = watched_;
    }
    fds.clear();
    for (int s : copy) fds.push_back({s, POLLIN, 0});
    fds.push_back({wakePipe_[0], POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), kWaitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::unique_lock<std::mutex> mail(mailLock_);
      mailDone_.wait_for(mail, std::chrono::milliseconds(kWaitMs), [this] { return stopping_; });
      continue;
    }
    if (fds.back().revents != 0) {
      char drain[64];
      while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
      }
    }
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // A descriptor closed behind the dispatcher's back can never become readable again.
      if (fds[i].revents & POLLNVAL) {
        unwatch(fds[i].fd);
        continue;
      }
      {
        std::lock_guard<std::mutex> mail(mailLock_);
        if (stopping_) return;
      }
      // An earlier notice of this pass may have let this socket go.
      if (isWatched(fds[i].fd)) deliver(fds[i].fd);
    }
  }
}

void SvcDispatcher::shutdown() {
  {
    std::lock_guard<std::mutex> mail(mailLock_);
    if (shutDown_) return;
    shutDown_ = true;
    stopping_ = true;
  }
  mailDone_.notify_all();
  wakeSelect();
  // From a notice on the select thread the loop ends by itself once the notice returns.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::lock_guard<std::recursive_mutex> serving(serveLock_);
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) it.item()->close();
  servers_.clear();
  std::lock_guard<std::mutex> guard(setLock_);
  watched_.clear();
}
