// SvcDispatcher: the poll thread, admission of connections and the handling of ready sockets.
#include "zelrpc/runtime/zelrpc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>

namespace {

constexpr int kWaitMs = 1000;
constexpr size_t kReceiveSize = 64 * 1024;  // what one receive takes at least
constexpr size_t kKeptCapacity = 2 * kReceiveSize;
constexpr int kAcceptBurst = 64;          // accepts per notice: others' requests wait no longer
constexpr int kReservedDescriptors = 64;  // for the program's files and outgoing connections

// The descriptor limit raised to the hard one: a server's clients are bounded by its setting,
// not by a default made for desktop programs.
int RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur > static_cast<rlim_t>(INT_MAX) ? INT_MAX : static_cast<int>(limit.rlim_cur);
}

}  // namespace

SvcDispatcher::SvcDispatcher(Waker waker) : waker_(std::move(waker)) {
  descriptors_ = RaiseDescriptorLimit();
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The pipe lets add(), watch() and shutdown() cut the poll thread's wait short.
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
  thread_ = std::thread([this] { pollLoop(); });
}

SvcDispatcher::~SvcDispatcher() {
  shutdown();
  if (thread_.joinable()) thread_.join();
  for (int fd : wakePipe_)
    if (fd != -1) ::close(fd);
  if (spare_ != -1) ::close(spare_);
}

int SvcDispatcher::connectionLimit() const {
  return std::max(1, std::min(connectionLimit_, descriptors_ - kReservedDescriptors));
}

void SvcDispatcher::wakePoll() {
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
    listening_.insert(listening);
  }
  watch(listening);
}

void SvcDispatcher::watch(int socket) {
  if (socket == -1) return;
  {
    std::lock_guard<std::mutex> guard(setLock_);
    if (!watched_.emplace(socket, POLLIN).second) return;
  }
  wakePoll();
}

void SvcDispatcher::unwatch(int socket) {
  std::lock_guard<std::mutex> guard(setLock_);
  watched_.erase(socket);
  due_.erase(socket);
  listening_.erase(socket);
}

void SvcDispatcher::setEvents(int socket, short events) {
  std::lock_guard<std::mutex> guard(setLock_);
  auto found = watched_.find(socket);
  if (found != watched_.end()) found->second = events;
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
  return watched_.count(socket) != 0;
}

int SvcDispatcher::onSocketReady(int socket) {
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) {
    if (socket == it.item()->listenSocket()) return acceptClients(it.item());
  }
  auto found = clients_.find(socket);
  if (found != clients_.end()) serveClient(socket, found->second);
  return 0;
}

int SvcDispatcher::acceptClients(SvcServer* server) {
  int refused = 0;
  for (int i = 0; i < kAcceptBurst; ++i) {
    SvcConnection connection;
    if (server->acceptConnection(connection) == -1) {
      if ((errno == EMFILE || errno == ENFILE) && spare_ != -1) {
        // Out of descriptors: the pending client is taken on the spare one and let go at once,
        // or it would keep the listen socket ready on every pass.
        ::close(spare_);
        int turnedAway = ::accept4(server->listenSocket(), nullptr, nullptr, SOCK_CLOEXEC);
        if (turnedAway != -1) ::close(turnedAway);
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        server->error(("==> SvcDispatcher : " + std::string(server->name()) +
                       " client refused: no descriptor left\n")
                          .c_str());
        refused = 1;
      }
      break;
    }
    refused |= admit(server, std::move(connection));
  }
  return refused;
}

int SvcDispatcher::admit(SvcServer* server, SvcConnection connection) {
  const int held = static_cast<int>(clients_.size());
  const int fromSource = sources_[connection.address];
  std::string refusal;
  if (fromSource >= sourceLimit_ &&
      !evictIdlest(connection, true,
                   std::to_string(sourceLimit_) + " connections from " +
                       SvcHostPort(connection.address, -1) + " held")) {
    refusal = std::to_string(fromSource) + " connections from its address held, none idle";
  } else if (held >= connectionLimit() &&
             !evictIdlest(connection, false, std::to_string(held) + " connections held")) {
    refusal = std::to_string(held) + " connections held, none idle";
  }
  if (!refusal.empty()) {
    server->error(("==> SvcDispatcher : " + std::string(server->name()) + " client " +
                   SvcHostPort(connection.address, connection.port) + " refused: " + refusal + "\n")
                      .c_str());
    ::close(connection.fd);
    if (sources_[connection.address] == 0) sources_.erase(connection.address);
    return 1;
  }
  const int socket = connection.fd;
  Clock::time_point due = connection.lastByte + std::chrono::milliseconds(server->idleTimeout());
  ++sources_[connection.address];
  clients_[socket] = Client{server, std::move(connection), 0, false, Clock::now()};
  watch(socket);
  setDue(socket, due);
  return 0;
}

bool SvcDispatcher::evictIdlest(const SvcConnection& newcomer, bool sameSource,
                                const std::string& limit) {
  int idlest = -1;
  Clock::time_point since = Clock::time_point::max();
  for (auto& [socket, client] : clients_) {
    const SvcConnection& c = client.connection;
    if (sameSource && c.address != newcomer.address) continue;
    // Only a connection between requests is idle: one with a request or reply under way is
    // served to its end.
    if (!c.input.empty() || !c.output.empty() || client.closing) continue;
    const Clock::time_point last = std::max(c.lastByte, client.lastDrain);
    if (last < since) {
      since = last;
      idlest = socket;
    }
  }
  if (idlest == -1) return false;
  dropClient(idlest, "idle the longest while " + limit + ", made way for " +
                         SvcHostPort(newcomer.address, newcomer.port));
  return true;
}

bool SvcDispatcher::fits(int socket, Client& client, size_t input) {
  const SvcConnection& c = client.connection;
  const size_t others = charged_ - client.charged;
  const size_t room = std::max(c.input.capacity(), input) + c.output.held() + c.bulkBytes();
  if (others + room <= memoryLimit_) return true;
  // A request's long texts count with it (their arrays hold a terminator more).
  const size_t request = input + c.bulkBytes() - c.bulks.size();
  dropClient(socket, "announced a request of " + std::to_string(request) +
                         " bytes while the server's connections hold " + std::to_string(others) +
                         ", over their bound of " + std::to_string(memoryLimit_));
  return false;
}

void SvcDispatcher::recharge(Client& client) {
  const SvcConnection& c = client.connection;
  const size_t now = std::max(c.input.capacity(), c.need) + c.output.held() + c.bulkBytes();
  charged_ = charged_ - client.charged + now;
  client.charged = now;
}

bool SvcDispatcher::serveInput(int socket, Client& client) {
  if (!client.server->serveBuffered(client.connection)) {
    // The server let the connection go (a broken request or reply) and said why.
    forget(socket);
    return false;
  }
  if (!client.connection.output.empty()) client.lastDrain = Clock::now();
  return true;
}

int SvcDispatcher::drain(int socket, Client& client) {
  SvcPending& output = client.connection.output;
  const size_t before = output.left();
  const int done = output.sendTo(socket);
  if (output.left() < before) client.lastDrain = Clock::now();
  if (done < 0) {
    dropClient(socket, "");  // the client left without its reply
    return -1;
  }
  return done;
}

void SvcDispatcher::serveClient(int socket, Client& client) {
  SvcServer* server = client.server;
  SvcConnection& connection = client.connection;
  SvcBytes& input = connection.input;
  if (!connection.output.empty()) {
    const int drained = drain(socket, client);
    if (drained < 0) return;
    if (drained == 0) {
      schedule(socket, client);
      return;
    }
    if (client.closing) {
      dropClient(socket, "");
      return;
    }
    // Requests that arrived behind the reply are served now.
    if (!input.empty() && connection.whole()) {
      if (!serveInput(socket, client)) return;
      if (!connection.output.empty()) {
        schedule(socket, client);
        return;
      }
    }
  }
  bool ended = false;
  while (connection.output.empty()) {
    // Received straight into the connection's input; a request known to be large in one piece,
    // once the room it announces is known to fit the bounds.
    size_t had = input.size();
    if (connection.need > server->inputLimit()) {
      dropClient(socket, "announced a request of " + std::to_string(connection.need) +
                             " bytes, over " + std::to_string(server->inputLimit()));
      return;
    }
    if (!connection.bulks.empty() &&
        connection.bulks.back().filled < connection.bulks.back().size) {
      // A long text is received straight into the array its handler gets.
      SvcBulkText& bulk = connection.bulks.back();
      if (had + connection.bulkBytes() > server->inputLimit()) {
        dropClient(socket,
                   "announced a request of " +
                       std::to_string(had + connection.bulkBytes() - connection.bulks.size()) +
                       " bytes, over " + std::to_string(server->inputLimit()));
        return;
      }
      if (!fits(socket, client, had)) return;
      recharge(client);
      const size_t want = bulk.size - bulk.filled;
      ssize_t got = ::recv(socket, bulk.text.get() + bulk.filled, want, MSG_DONTWAIT);
      if (got > 0) {
        bulk.filled += static_cast<size_t>(got);
        if (bulk.filled == bulk.size) bulk.prefault.reset();
        connection.lastByte = Clock::now();
        if (connection.whole() && !serveInput(socket, client)) return;
        if (static_cast<size_t>(got) < want) break;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ended = true;
      break;
    }
    // A request's long texts count in its size, though not in its input.
    const size_t held = had + connection.bulkBytes();
    size_t want = std::max(kReceiveSize, connection.need > had ? connection.need - had : 0);
    want = std::min(want, server->inputLimit() + 1 - std::min(held, server->inputLimit()));
    if (!fits(socket, client, had + want)) return;
    input.resize(had + want);
    recharge(client);
    ssize_t got = ::recv(socket, input.data() + had, want, MSG_DONTWAIT);
    input.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got > 0) {
      Clock::time_point now = Clock::now();
      if (had == 0) connection.requestStart = now;
      connection.lastByte = now;
      if (input.size() + connection.bulkBytes() > server->inputLimit()) {
        dropClient(socket,
                   "sent a request over " + std::to_string(server->inputLimit()) + " bytes");
        return;
      }
      // Served as soon as whole: what the request is tells how much to wait for.
      if (connection.whole() && !serveInput(socket, client)) return;
      if (static_cast<size_t>(got) < want) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ended = true;  // the client closed the connection, or it broke
    break;
  }
  if (ended) {
    if (connection.output.empty()) {
      dropClient(socket, "");
      return;
    }
    client.closing = true;  // a reply is sent whole before its connection is closed
  }
  // The room a large request took is given back once it is served.
  if (input.empty() && input.capacity() > kKeptCapacity) SvcBytes().swap(input);
  schedule(socket, client);
}

void SvcDispatcher::schedule(int socket, Client& client) {
  SvcServer* server = client.server;
  SvcConnection& connection = client.connection;
  // A request that announced its size is held to the bound before any more of it is taken.
  if ((connection.need > connection.input.size() || !connection.whole()) &&
      !fits(socket, client, std::max(connection.need, connection.input.size())))
    return;
  recharge(client);
  Clock::time_point now = Clock::now();
  if (!connection.output.empty()) {
    if (charged_ > memoryLimit_) {
      dropClient(socket, "left a reply of " + std::to_string(connection.output.left()) +
                             " bytes while the server's connections hold " +
                             std::to_string(charged_ - client.charged) + ", over their bound of " +
                             std::to_string(memoryLimit_));
      return;
    }
    Clock::time_point due = client.lastDrain + std::chrono::milliseconds(server->requestDeadline());
    if (now >= due) {
      // Reset rather than closed: the system would otherwise hold the unsent bytes for a
      // client that takes none of them.
      linger abort{1, 0};
      setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      dropClient(socket,
                 "took none of its reply for " + std::to_string(server->requestDeadline()) + " ms");
      return;
    }
    setEvents(socket, POLLOUT);
    setDue(socket, due);
    return;
  }
  setEvents(socket, POLLIN);
  if (!connection.input.empty()) {
    Clock::time_point due =
        connection.requestStart + std::chrono::milliseconds(server->requestDeadline());
    if (now >= due) {
      dropClient(socket, "did not complete its request within " +
                             std::to_string(server->requestDeadline()) + " ms");
      return;
    }
    setDue(socket, due);
  } else {
    Clock::time_point due = connection.lastByte + std::chrono::milliseconds(server->idleTimeout());
    if (now >= due) {
      dropClient(socket, "idle for " + std::to_string(server->idleTimeout()) + " ms");
      return;
    }
    setDue(socket, due);
  }
}

void SvcDispatcher::forget(int socket) {
  auto found = clients_.find(socket);
  if (found == clients_.end()) return;
  charged_ -= found->second.charged;
  auto source = sources_.find(found->second.connection.address);
  if (source != sources_.end() && --source->second <= 0) sources_.erase(source);
  clients_.erase(found);
  unwatch(socket);
}

void SvcDispatcher::dropClient(int socket, const std::string& why) {
  auto found = clients_.find(socket);
  if (found == clients_.end()) return;
  Client client = std::move(found->second);
  forget(socket);
  if (!why.empty()) {
    std::string text = "==> SvcDispatcher : " + std::string(client.server->name()) + " client " +
                       SvcHostPort(client.connection.address, client.connection.port) + " " + why +
                       ", connection closed\n";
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

void SvcDispatcher::pollLoop() {
  std::vector<pollfd> fds;
  std::set<int> late;
  for (;;) {
    {
      std::lock_guard<std::mutex> mail(mailLock_);
      if (stopping_) return;
    }
    Clock::time_point earliest = Clock::time_point::max();
    fds.clear();
    {
      std::lock_guard<std::mutex> guard(setLock_);
      for (const auto& [socket, events] : watched_) fds.push_back({socket, events, 0});
      for (const auto& entry : due_) earliest = std::min(earliest, entry.second);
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
        if (entry.second <= now) late.insert(entry.first);
    }
    for (const pollfd& p : fds) {
      bool isLate = late.count(p.fd) != 0;
      if (p.revents == 0 && !isLate) continue;
      // A descriptor closed behind the dispatcher's back can never become ready again.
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
  wakePoll();
  // From a notice on the poll thread the loop ends by itself once the notice returns.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::lock_guard<std::recursive_mutex> serving(serveLock_);
  while (!clients_.empty()) dropClient(clients_.begin()->first, "");
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) it.item()->close();
  servers_.clear();
  std::lock_guard<std::mutex> guard(setLock_);
  watched_.clear();
  listening_.clear();
  due_.clear();
}
