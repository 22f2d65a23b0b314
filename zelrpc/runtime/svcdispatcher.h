// SvcDispatcher: drives servers from one poll thread. The thread waits until a watched socket is
// ready or a connection's time is up, and hands each such socket, synchronously, to
// onSocketReady(), which accepts, reads what arrived into that connection's buffer, runs the
// requests that are complete (handlers one at a time), sends what their replies left unsent as
// the client takes it, or lets a client go. No client waits for another: a connection idle past
// its server's idle time, whose request is not whole by the request deadline, or that takes
// nothing of its reply for that long, is closed with a log line. A connection with an unsent
// reply is not read further.
// Any number of connections is served up to a limit (1,024, kept below the descriptor limit,
// which the dispatcher raises to the hard limit), at most 256 from one source address; a
// connection past a limit closes the longest-idle one it competes with, or is refused when none
// is idle. All buffered requests and unsent replies together stay under a memory bound (256 MB):
// a request announcing more is refused before its bytes are buffered. Listen sockets are always
// watched; nothing runs while nothing happens.
// Notices run one at a time, never concurrently: on the poll thread itself, or, when a waker is
// given, on the owner's thread, which the waker must prompt to call runPending() (a GUI posts
// itself an event there). One lock guards the watched set.
// Servers it drives belong to that notice thread: close them from a notice or through shutdown().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc/runtime/list.h"
#include "zelrpc/runtime/svcserver.h"

class SvcDispatcher {
 public:
  static constexpr int kDefaultConnectionLimit = 1024;
  static constexpr int kDefaultSourceLimit = 256;
  static constexpr size_t kDefaultMemoryLimit = size_t{256} << 20;
  using Waker = std::function<void()>;

  // Raises the descriptor limit to the hard limit and starts the poll thread at once.
  explicit SvcDispatcher(Waker waker = nullptr);
  // Shuts down when that was not done; never call it from a notice.
  ~SvcDispatcher();
  SvcDispatcher(const SvcDispatcher&) = delete;
  SvcDispatcher& operator=(const SvcDispatcher&) = delete;

  // Puts the server first in the list and watches its listen socket; the caller keeps it.
  void add(SvcServer* server);
  // Ignores -1.
  void watch(int socket);
  void unwatch(int socket);
  int watchedCount();
  bool isWatched(int socket);

  // The most connections held at once, over all servers (kept below the descriptor limit).
  void setConnectionLimit(int connections) { connectionLimit_ = connections > 0 ? connections : 1; }
  int connectionLimit() const;
  // The most connections held from one source address.
  void setSourceLimit(int connections) { sourceLimit_ = connections > 0 ? connections : 1; }
  int sourceLimit() const { return sourceLimit_; }
  // The most bytes all connections' buffered requests and unsent replies may hold together.
  void setMemoryLimit(size_t bytes) { memoryLimit_ = bytes; }
  size_t memoryLimit() const { return memoryLimit_; }

  // Handles one ready socket: 1 when a pending client could not be accepted, else 0.
  int onSocketReady(int socket);
  // On the owner's thread, with a waker: handles the notice the poll thread waits on, if any.
  // 1 when one was handled, 0 when none was waiting.
  int runPending();
  // Stops the poll thread, closes every server and empties the list (the servers stay alive).
  void shutdown();

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    SvcServer* server;
    SvcConnection connection;
    size_t charged = 0;     // what it counts in the memory bound
    bool closing = false;   // the client is gone: the connection ends once its reply is sent
    Clock::time_point lastDrain;
  };

  void pollLoop();
  int deliver(int socket);
  void wakePoll();
  int acceptClients(SvcServer* server);
  int admit(SvcServer* server, SvcConnection connection);
  bool evictIdlest(const SvcConnection& newcomer, bool sameSource, const std::string& limit);
  void serveClient(int socket, Client& client);
  bool serveInput(int socket, Client& client);
  int drain(int socket, Client& client);
  void schedule(int socket, Client& client);
  // Whether the client may hold that much input within the memory bound; else it is let go.
  bool fits(int socket, Client& client, size_t input);
  void recharge(Client& client);
  void dropClient(int socket, const std::string& why);
  void forget(int socket);
  void setEvents(int socket, short events);
  void setDue(int socket, Clock::time_point due);

  List<SvcServer> servers_;
  std::recursive_mutex serveLock_;   // one notice (or add/shutdown) at a time
  std::map<int, Client> clients_;    // under serveLock_
  std::map<uint32_t, int> sources_;  // connections held per source address, under serveLock_
  size_t charged_ = 0;               // under serveLock_
  int connectionLimit_ = kDefaultConnectionLimit;
  int sourceLimit_ = kDefaultSourceLimit;
  size_t memoryLimit_ = kDefaultMemoryLimit;
  int descriptors_ = 0;  // the descriptor limit once raised
  int spare_ = -1;       // given up for a moment to turn a client away when none is left

  std::mutex setLock_;
  std::map<int, short> watched_;          // socket and the events it waits for
  std::set<int> listening_;               // the watched listen sockets
  std::map<int, Clock::time_point> due_;  // when each connection must be looked at again

  Waker waker_;
  std::mutex mailLock_;
  std::condition_variable mailDone_;
  int pending_ = -1;
  bool handled_ = false;
  int result_ = 0;

  bool stopping_ = false;  // guarded by mailLock_
  bool shutDown_ = false;
  int wakePipe_[2] = {-1, -1};
  std::thread thread_;
};
