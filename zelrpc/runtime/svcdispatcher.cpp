// SvcDispatcher: the poll thread, admission of connections and the handling of ready sockets.
#include "zelrpc/runtime/zelrpc.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>

#include "zelrpc/runtime/svclog.h"
#include "zelrpc/runtime/svcsocket.h"

namespace {

constexpr int kWaitMs = 1000;
constexpr size_t kReceiveSize = 64 * 1024;  // what one receive takes at least
constexpr size_t kKeptCapacity = 2 * kReceiveSize;
constexpr int kAcceptBurst = 64;          // accepts per notice: others' requests wait no longer
constexpr int kReservedDescriptors = 64;  // for the program's files and outgoing connections
// Memory freed past this is given back to the system: the allocator would keep it for the
// process, and a long-running server would keep the size of its worst moment.
constexpr size_t kGiveBackFrom = size_t{1} << 20;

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

struct SvcDispatcher::Client {
  SvcServer* server = nullptr;
  SvcConnection connection;
  size_t charged = 0;    // what it counts in the memory bound
  bool closing = false;  // the client is gone: the connection ends once its reply is sent
  Clock::time_point lastDrain;
  Clock::time_point admitted;
  // Bytes received in the current second of the clock and in the one before: the progress
  // an unfinished request has made lately.
  bool heard = false;
  long long second = 0;
  size_t receivedNow = 0;
  size_t receivedBefore = 0;
  void received(size_t bytes, Clock::time_point now);
  size_t recentBytes(Clock::time_point now) const;
};

struct SvcDispatcher::Inside {
  std::map<int, Client> clients;
  std::map<uint32_t, int> sources;           // connections held per source address
  size_t charged = 0;                        // what all connections count in the memory bound
  size_t heldMost = 0;                       // the most charged since memory was last given back
  std::unique_ptr<unsigned char[]> scratch;  // what one receive takes, before it is kept
};

SvcDispatcher::SvcDispatcher(Waker waker) : waker_(std::move(waker)) {
#ifdef __GLIBC__
  // Blocks of 1 MB and more get mappings of their own, unmapped when freed: by default the
  // allocator raises that threshold to the largest block freed so far, and keeps what it then
  // takes from a thread's heap, which no trim reaches.
  static std::once_flag mappedFrom;
  std::call_once(mappedFrom, [] { mallopt(M_MMAP_THRESHOLD, static_cast<int>(kGiveBackFrom)); });
#endif
  inside_ = std::make_unique<Inside>();
  inside_->scratch = std::make_unique_for_overwrite<unsigned char[]>(kReceiveSize);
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
  auto found = inside_->clients.find(socket);
  if (found != inside_->clients.end()) serveClient(socket, found->second);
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
    refused |= admit(server, connection);
  }
  return refused;
}

int SvcDispatcher::admit(SvcServer* server, SvcServer::Connection& connection) {
  const int held = static_cast<int>(inside_->clients.size());
  const int fromSource = inside_->sources[connection.address];
  std::string refusal;
  if (fromSource >= sourceLimit_ && !makeWay(connection, true,
                                             std::to_string(sourceLimit_) + " connections from " +
                                                 SvcHostPort(connection.address, -1) + " held")) {
    refusal =
        std::to_string(fromSource) + " connections from its address held, each sending a reply";
  } else if (held >= connectionLimit() &&
             !makeWay(connection, false, std::to_string(held) + " connections held")) {
    refusal = std::to_string(held) + " connections held, each sending a reply";
  }
  if (!refusal.empty()) {
    server->error(("==> SvcDispatcher : " + std::string(server->name()) + " client " +
                   SvcHostPort(connection.address, connection.port) + " refused: " + refusal + "\n")
                      .c_str());
    ::close(connection.fd);
    if (inside_->sources[connection.address] == 0) inside_->sources.erase(connection.address);
    return 1;
  }
  const int socket = connection.fd;
  Clock::time_point due = connection.lastByte + std::chrono::milliseconds(server->idleTimeout());
  ++inside_->sources[connection.address];
  Client& client = inside_->clients[socket];
  client.server = server;
  client.connection = std::move(connection);
  client.lastDrain = client.admitted = Clock::now();
  watch(socket);
  setDue(socket, due);
  return 0;
}

void SvcDispatcher::Client::received(size_t bytes, Clock::time_point now) {
  const long long at =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (!heard || at != second) {
    receivedBefore = heard && at == second + 1 ? receivedNow : 0;
    receivedNow = 0;
    second = at;
  }
  receivedNow += bytes;
  heard = true;
}

size_t SvcDispatcher::Client::recentBytes(Clock::time_point now) const {
  const long long at =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (!heard) return 0;
  if (at == second) return receivedNow + receivedBefore;
  return at == second + 1 ? receivedNow : 0;
}

bool SvcDispatcher::makeWay(const SvcServer::Connection& newcomer, bool sameSource,
                            const std::string& limit) {
  // Who goes, in this order: the connection idle the longest between requests; the unfinished
  // request that received the fewest bytes lately, the oldest first, so that clients that send a
  // little and stall hold no place against one that sends its request at once; last, one that
  // came less than a second ago and was not heard yet (its request is likely on its way).
  // A connection sending a reply is served to its end.
  enum Rank { kIdle, kStalled, kNew, kNone };
  const Clock::time_point now = Clock::now();
  Rank best = kNone;
  size_t bestBytes = 0;
  Clock::time_point bestSince{};
  int chosen = -1;
  for (auto& [socket, client] : inside_->clients) {
    const SvcConnection& c = client.connection;
    if (sameSource && c.address != newcomer.address) continue;
    if (!c.output.empty() || client.closing) continue;
    const bool unfinished = !c.input.empty() || !c.bulks.empty();
    const bool unheard = !client.heard && now - client.admitted < std::chrono::seconds(1);
    Rank rank = unfinished ? kStalled : unheard ? kNew : kIdle;
    size_t bytes = rank == kStalled ? client.recentBytes(now) : 0;
    Clock::time_point since = rank == kStalled ? c.requestStart
                              : rank == kNew   ? client.admitted
                                               : std::max(c.lastByte, client.lastDrain);
    if (rank < best ||
        (rank == best && (bytes < bestBytes || (bytes == bestBytes && since < bestSince)))) {
      best = rank;
      bestBytes = bytes;
      bestSince = since;
      chosen = socket;
    }
  }
  if (chosen == -1) return false;
  const std::string why = best == kStalled ? "made the least progress on its request while "
                                           : "idle the longest while ";
  dropClient(chosen,
             why + limit + ", made way for " + SvcHostPort(newcomer.address, newcomer.port));
  return true;
}

bool SvcDispatcher::fits(int socket, Client& client, size_t input) {
  const SvcConnection& c = client.connection;
  const size_t others = inside_->charged - client.charged;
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
  inside_->charged = inside_->charged - client.charged + now;
  client.charged = now;
  giveBack();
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
        client.received(static_cast<size_t>(got), connection.lastByte);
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
    // A large request comes a socket buffer at a time: each receive makes room for what the
    // socket holds, not for all the request still owes, or every receive would cost the size
    // of the whole request and a large one would take the server past its own deadline.
    size_t room = want;
    int ready = 0;
    if (want > kReceiveSize && ioctl(socket, FIONREAD, &ready) == 0 && ready >= 0)
      room = std::min(want, std::max(kReceiveSize, static_cast<size_t>(ready)));
    ssize_t got;
    if (room <= kReceiveSize) {
      // Most receives are small: they take only the room their bytes need, not a whole
      // receive's worth per connection.
      got = ::recv(socket, inside_->scratch.get(), room, MSG_DONTWAIT);
      if (got > 0) input.insert(input.end(), inside_->scratch.get(), inside_->scratch.get() + got);
      recharge(client);
    } else {
      // The whole of what is owed at once (charged above), so that it is never moved again.
      input.reserve(had + want);
      input.resize(had + room);
      recharge(client);
      got = ::recv(socket, input.data() + had, room, MSG_DONTWAIT);
      input.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
    }
    if (got > 0) {
      Clock::time_point now = Clock::now();
      if (had == 0) connection.requestStart = now;
      connection.lastByte = now;
      client.received(static_cast<size_t>(got), now);
      if (input.size() + connection.bulkBytes() > server->inputLimit()) {
        dropClient(socket,
                   "sent a request over " + std::to_string(server->inputLimit()) + " bytes");
        return;
      }
      // Served as soon as whole: what the request is tells how much to wait for.
      if (connection.whole() && !serveInput(socket, client)) return;
      if (static_cast<size_t>(got) < room) break;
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
    if (inside_->charged > memoryLimit_) {
      dropClient(socket, "left a reply of " + std::to_string(connection.output.left()) +
                             " bytes while the server's connections hold " +
                             std::to_string(inside_->charged - client.charged) +
                             ", over their bound of " + std::to_string(memoryLimit_));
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
  auto found = inside_->clients.find(socket);
  if (found == inside_->clients.end()) return;
  inside_->charged -= found->second.charged;
  auto source = inside_->sources.find(found->second.connection.address);
  if (source != inside_->sources.end() && --source->second <= 0) inside_->sources.erase(source);
  inside_->clients.erase(found);
  unwatch(socket);
  giveBack();
}

void SvcDispatcher::dropClient(int socket, const std::string& why) {
  auto found = inside_->clients.find(socket);
  if (found == inside_->clients.end()) return;
  {
    Client client = std::move(found->second);
    forget(socket);
    if (!why.empty()) {
      std::string text = "==> SvcDispatcher : " + std::string(client.server->name()) + " client " +
                         SvcHostPort(client.connection.address, client.connection.port) + " " +
                         why + ", connection closed\n";
      client.server->error(text.c_str());
    }
    client.server->dropConnection(client.connection);
  }
  giveBack();
}

void SvcDispatcher::giveBack() {
  inside_->heldMost = std::max(inside_->heldMost, inside_->charged);
  // Once most of what connections held at their most is freed: a trim per halving at most.
  if (inside_->heldMost - inside_->charged < kGiveBackFrom ||
      inside_->charged > inside_->heldMost / 2)
    return;
  inside_->heldMost = inside_->charged;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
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
  while (!inside_->clients.empty()) dropClient(inside_->clients.begin()->first, "");
  for (ListIterator<SvcServer> it(servers_); it.more(); it.next()) it.item()->close();
  servers_.clear();
  std::lock_guard<std::mutex> guard(setLock_);
  watched_.clear();
  listening_.clear();
  due_.clear();
  SvcLogFlush();
}
