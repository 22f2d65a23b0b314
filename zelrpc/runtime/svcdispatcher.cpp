// SvcDispatcher: the select thread and the handling of ready sockets.
#include "zelrpc/runtime/svcdispatcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace {

constexpr int kWaitMs = 1000;
constexpr size_t kReceiveSize = 64 * 1024;  // what one receive takes at least
constexpr size_t kKeptCapacity = 1024 * 1024;

std::string Peer(const SvcConnection& connection) {
  in_addr address{htonl(connection.address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return std::string(text) + ":" + std::to_string(connection.port);
}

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
  int listening = server->listenSocket();
  if (listening == -1) return;
  // A client that leaves between the notice and the accept must not block the dispatcher.
  int flags = fcntl(listening, F_GETFL);
  if (flags != -1) fcntl(listening, F_SETFL, flags | O_NONBLOCK);
  {
    std::lock_guard<std::mutex> guard(setLock_);
    listening_.push_back(listening);
  }
  watch(listening);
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
  {
    std::lock_guard<std::mutex> guard(setLock_);
    auto at = std::find(watched_.begin(), watched_.end(), socket);
    if (at == watched_.end()) return;
    watched_.erase(at);
    due_.erase(socket);
    listening_.erase(std::remove(listening_.begin(), listening_.end(), socket), listening_.end());
  }
  // A freed place lets the listen sockets be watched again.
  wakeSelect();
}

void SvcDispatcher::setDue(int socket, Clock::time_point due) {
  std::lock_guard<std::mutex> guard(setLock_);
  due_[socket] = due;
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
    if (socket == it.item()->listenSocket()) return acceptClient(it.item());
  }
  auto found = clients_.find(socket);
  if (found != clients_.end()) serveClient(socket, found->second);
  return 0;
}

int SvcDispatcher::acceptClient(SvcServer* server) {
  SvcConnection connection;
  int socket = server->acceptConnection(connection);
  if (socket == -1) return 1;
  watch(socket);
  if (!isWatched(socket)) {
    ::close(socket);
    return 1;
  }
  Clock::time_point due = connection.lastByte + std::chrono::milliseconds(server->idleTimeout());
  clients_[socket] = Client{server, std::move(connection)};
  setDue(socket, due);
  return 0;
}

void SvcDispatcher::serveClient(int socket, Client& client) {
  SvcServer* server = client.server;
  SvcConnection& connection = client.connection;
  SvcBytes& input = connection.input;
  bool ended = false;
  for (;;) {
    // Received straight into the connection's input; a request known to be large in one piece.
    size_t had = input.size();
    size_t want = std::max(kReceiveSize, connection.need > had ? connection.need - had : 0);
    want = std::min(want, server->inputLimit() + 1 - std::min(had, server->inputLimit()));
    input.resize(had + want);
    ssize_t got = ::recv(socket, input.data() + had, want, MSG_DONTWAIT);
    input.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got > 0) {
      Clock::time_point now = Clock::now();
      if (had == 0) connection.requestStart = now;
      connection.lastByte = now;
      if (input.size() > server->inputLimit()) {
        dropClient(
            socket,
            ("sent a request over " + std::to_string(server->inputLimit()) + " bytes").c_str());
        return;
      }
      // Served as soon as whole: what the request is tells how much to wait for.
      if (input.size() >= connection.need && !server->serveBuffered(connection)) {
        // The server let the connection go (a broken request or reply) and said why.
        clients_.erase(socket);
        unwatch(socket);
        return;
      }
      if (static_cast<size_t>(got) < want) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ended = true;  // the client closed the connection, or it broke
    break;
  }
  if (ended) {
    dropClient(socket, nullptr);
    return;
  }
  // The room a large request took is given back once it is served.
  if (connection.input.empty() && connection.input.capacity() > kKeptCapacity)
    SvcBytes().swap(input);
  Clock::time_point now = Clock::now();
  if (!connection.input.empty()) {
    Clock::time_point due =
        connection.requestStart + std::chrono::milliseconds(server->requestDeadline());
    if (now >= due) {
      dropClient(socket, ("did not complete its request within " +
                          std::to_string(server->requestDeadline()) + " ms")
                             .c_str());
      return;
    }
    setDue(socket, due);
  } else {
    Clock::time_point due = connection.lastByte + std::chrono::milliseconds(server->idleTimeout());
    if (now >= due) {
      dropClient(socket, ("idle for " + std::to_string(server->idleTimeout()) + " ms").c_str());
      return;
    }
    setDue(socket, due);
  }
}

void SvcDispatcher::dropClient(int socket, const char* why) {
  auto found = clients_.find(socket);
  if (found == clients_.end()) return;
  Client client = std::move(found->second);
  clients_.erase(found);
  unwatch(socket);
  if (why != nullptr) {
    std::string text = "==> SvcDispatcher : " + std::string(client.server->name()) + " client " +
                       Peer(client.connection) + " " + why + ", connection closed\n";
    client.server->error(text.c_str());
  }
  client.server->dropConnection(client.connection);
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
  std::vector<int> copy;
  std::vector<int> listening;
  std::vector<int> late;
  for (;;) {
    {
      std::lock_guard<std::mutex> mail(mailLock_);
      if (stopping_) return;
    }
    Clock::time_point earliest = Clock::time_point::max();
    {
      std::lock_guard<std::mutex> guard(setLock_);
      copy = watched_;
      listening = listening_;
      for (const auto& entry : due_) earliest = std::min(earliest, entry.second);
    }
    // A listen socket is left alone while no further connection could be watched: a pending
    // client would make it ready on every pass.
    bool full = static_cast<int>(copy.size()) >= kMaxWatched;
    fds.clear();
    for (int s : copy) {
      if (full && std::find(listening.begin(), listening.end(), s) != listening.end()) continue;
      fds.push_back({s, POLLIN, 0});
    }
    fds.push_back({wakePipe_[0], POLLIN, 0});
    int timeout = -1;
    if (earliest != Clock::time_point::max()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
      timeout = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
    }
    int ready = poll(fds.data(), fds.size(), timeout);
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
    fds.pop_back();
    late.clear();
    if (earliest <= Clock::now()) {
      Clock::time_point now = Clock::now();
      std::lock_guard<std::mutex> guard(setLock_);
      for (const auto& entry : due_)
        if (entry.second <= now) late.push_back(entry.first);
    }
    for (const pollfd& p : fds) {
      bool isLate = std::find(late.begin(), late.end(), p.fd) != late.end();
      if (p.revents == 0 && !isLate) continue;
      // A descriptor closed behind the dispatcher's back can never become readable again.
      if (p.revents & POLLNVAL) {
        unwatch(p.fd);
        continue;
      }
      {
        std::lock_guard<std::mutex> mail(mailLock_);
        if (stopping_) return;
      }
      // An earlier notice of this pass may have let this socket go.
      if (isWatched(p.fd)) deliver(p.fd);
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
  while (!clients_.empty()) dropClient(clients_.begin()->first, nullptr);
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) it.item()->close();
  servers_.clear();
  std::lock_guard<std::mutex> guard(setLock_);
  watched_.clear();
  listening_.clear();
  due_.clear();
}
