#include "platform/upserver.h"

#include "platform/upsession.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

UpServer::UpServer(std::string basePath) : basePath_(std::move(basePath)) {}

UpServer::~UpServer() { Stop(); }

int UpServer::Start(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0) {
    error_ = host + ": " + gai_strerror(rc);
    return 1;
  }
  sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));

  try {
    UpStore schema(basePath_);  // creates the tables before any client comes
  } catch (const std::exception& e) {
    error_ = e.what();
    return 1;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  if (listenFd_ < 0 || setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 5) != 0) {
    error_ = std::strerror(errno);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    return 1;
  }
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  stopping_ = false;
  acceptThread_ = std::thread(&UpServer::AcceptLoop, this);
  return 0;
}

void UpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    Reap();
    openFds_.push_back(fd);
    Connection& c = connections_.emplace_back();
    c.thread = std::thread(&UpServer::Run, this, fd, &c);
  }
}

void UpServer::Reap() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->done) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void UpServer::Run(int fd, Connection* connection) {
  try {
    UpSession session(basePath_, [this](int code) {
      std::lock_guard lock(mutex_);
      requests_.push_back(code);
    });
    session.Serve(fd);
  } catch (const std::exception&) {
    // The base could not be opened for this connection: the client sees it close.
  }
  std::lock_guard lock(mutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  close(fd);
  connection->done = true;
}

void UpServer::Stop() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  std::list<Connection> connections;
  {
    std::lock_guard lock(mutex_);
    for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
    connections.swap(connections_);
  }
  for (Connection& c : connections) c.thread.join();
}

std::vector<int> UpServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void UpServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}
