#include "platform/upstream/upstream.h"

#include "platform/platform.h"

#include "platform/upstream/upsession.h"
#include "platform/upstream/upstore.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPollMs = 100;
constexpr int kLongestPauseMs = 1000;
// Session numbers reserved at once: one durable write per block of logins, and at most that
// many numbers passed over by a crash.
constexpr std::int32_t kSessionBlock = 4096;

std::string PeerOf(const sockaddr_in& a) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

UpServer::UpServer(std::string basePath, UpServerHooks hooks)
    : basePath_(std::move(basePath)), hooks_(std::move(hooks)) {}

UpServer::~UpServer() { Stop(); }

void UpServer::Log(const std::string& line) {
  if (hooks_.log) {
    hooks_.log(line);
    return;
  }
  UserWrite(STDERR_FILENO, "nv_upstream: " + line + "\n");
}

int UpServer::Claim(bool create) {
  if (claimFd_ >= 0) return 0;
  const int fd = open(basePath_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) {
    error_ = basePath_ + ": " + std::strerror(errno);
    return 1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(fd);
    error_ = why == EWOULDBLOCK ? "base " + basePath_ + " is in use by another server: not started"
                                : basePath_ + ": " + std::strerror(why);
    return 1;
  }
  claimFd_ = fd;
  return 0;
}

int UpServer::Start(const std::string& host, int port) {
  // Everything below, the release of the locks of sessions that no longer exist first, is done
  // only by the one server of the base.
  if (Claim() != 0) return 1;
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
    keeper_ = std::make_unique<UpStore>(basePath_, UpOpen::kExisting, hooks_.busyMs);
    // In rollback-journal mode every write stops the readers; in WAL mode none waits for one.
    if (keeper_->SwitchToWal()) Log("base " + basePath_ + " switched to WAL mode");
    if (const std::int64_t n = keeper_->ReleaseAllLocks(); n > 0)
      Log("released " + std::to_string(n) + " locks of sessions that no longer exist");
    std::lock_guard lock(sessionMutex_);
    nextSession_ = keeper_->ReserveSessions(kSessionBlock);
    sessionsReserved_ = nextSession_ + kSessionBlock;
  } catch (const std::exception& e) {
    error_ = e.what();
    GiveUpBase();
    return 1;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (listenFd_ < 0 || setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, SOMAXCONN) != 0) {
    const int err = errno;
    char dotted[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &addr.sin_addr, dotted, sizeof dotted);
    error_ = "cannot listen on " + std::string(dotted) + " port " + std::to_string(port) + ": " +
             std::strerror(err);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    GiveUpBase();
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
  int pauseMs = 0;
  while (!stopping_) {
    {
      std::lock_guard lock(mutex_);
      Reap();
    }
    pollfd p{listenFd_, POLLIN, 0};
    const int ready = poll(&p, 1, kPollMs);
    if (ready <= 0) continue;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      // Out of descriptors or memory: the connection waits in the queue while we pause.
      Log(std::string("accept failed: ") + std::strerror(errno));
      pauseMs = std::clamp(pauseMs * 2, 10, kLongestPauseMs);
      for (int slept = 0; slept < pauseMs && !stopping_; slept += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pauseMs = 0;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    Connection& c = connections_.emplace_back();
    c.fd = fd;
    try {
      c.thread = std::thread(&UpServer::Run, this, fd, PeerOf(peer), &c);
    } catch (const std::system_error& e) {
      Log("connection from " + PeerOf(peer) + " refused: " + e.what());
      close(fd);
      connections_.pop_back();
    }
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

std::size_t UpServer::ConnectionCount() {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

std::int32_t UpServer::NewSessionNumber() {
  std::lock_guard lock(sessionMutex_);
  if (nextSession_ >= sessionsReserved_) {
    nextSession_ = keeper_->ReserveSessions(kSessionBlock);
    sessionsReserved_ = nextSession_ + kSessionBlock;
  }
  return static_cast<std::int32_t>(nextSession_++);
}

void UpServer::Run(int fd, std::string peer, Connection* connection) {
  std::string failure;
  try {
    UpSession session(
        basePath_, hooks_.observer, [this] { return NewSessionNumber(); }, hooks_.busyMs,
        [this, &peer](const std::string& line) { Log("connection from " + peer + ": " + line); });
    failure = session.Serve(fd);
  } catch (const std::exception& e) {
    failure = std::string("base cannot be opened: ") + e.what();
  }
  if (!failure.empty() && !stopping_) Log("connection from " + peer + ": " + failure);
  std::lock_guard lock(mutex_);
  close(fd);
  connection->fd = -1;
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
    for (Connection& c : connections_)
      if (c.fd >= 0) shutdown(c.fd, SHUT_RDWR);
    connections.swap(connections_);
  }
  for (Connection& c : connections) c.thread.join();
  GiveUpBase();
}

void UpServer::GiveUpBase() {
  std::lock_guard lock(sessionMutex_);
  keeper_.reset();
  nextSession_ = sessionsReserved_ = 0;
  if (claimFd_ >= 0) close(claimFd_);
  claimFd_ = -1;
}
