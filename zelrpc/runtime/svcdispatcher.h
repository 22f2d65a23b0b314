// SvcDispatcher: drives servers from one select thread. The thread waits until a watched socket
// is readable or a connection's time is up, and hands each such socket, synchronously, to
// onSocketReady(), which accepts, reads what arrived into that connection's buffer, runs the
// requests that are complete, or lets a client go. Every connected client is read as its bytes
// arrive, so none waits for another; a connection idle past its server's idle time, or whose
// request is not whole by the request deadline, is closed with a line on stderr. Listen sockets
// are watched only while a connection can be taken; nothing runs while nothing happens.
// Notices run one at a time, never concurrently: on the select thread itself, or, when a waker
// is given, on the owner's thread, which the waker must prompt to call runPending() (a GUI posts
// itself an event there). At most 64 sockets are watched; one lock guards the watched set.
// Servers it drives belong to that notice thread: close them from a notice or through shutdown().
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "zelrpc/runtime/list.h"
#include "zelrpc/runtime/svcserver.h"

class SvcDispatcher {
 public:
  static constexpr int kMaxWatched = 64;
  using Waker = std::function<void()>;

  // Starts the select thread at once.
  explicit SvcDispatcher(Waker waker = nullptr);
  // Shuts down when that was not done; never call it from a notice.
  ~SvcDispatcher();
  SvcDispatcher(const SvcDispatcher&) = delete;
  SvcDispatcher& operator=(const SvcDispatcher&) = delete;

  // Puts the server first in the list and watches its listen socket; the caller keeps it.
  void add(SvcServer* server);
  // Ignores -1 and, once 64 sockets are watched, any further socket.
  void watch(int socket);
  void unwatch(int socket);
  int watchedCount();
  bool isWatched(int socket);

  // Handles one ready socket: 1 when a pending client could not be accepted, else 0.
  int onSocketReady(int socket);
  // On the owner's thread, with a waker: handles the notice the select thread waits on, if any.
  // 1 when one was handled, 0 when none was waiting.
  int runPending();
  // Stops the select thread, closes every server and empties the list (the servers stay alive).
  void shutdown();

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    SvcServer* server;
    SvcConnection connection;
  };

  void selectLoop();
  int deliver(int socket);
  void wakeSelect();
  int acceptClient(SvcServer* server);
  void serveClient(int socket, Client& client);
  void dropClient(int socket, const char* why);
  void setDue(int socket, Clock::time_point due);

  List<SvcServer> servers_;
  std::recursive_mutex serveLock_;  // one notice (or add/shutdown) at a time
  std::map<int, Client> clients_;   // under serveLock_

  std::mutex setLock_;
  std::vector<int> watched_;
  std::vector<int> listening_;            // the watched listen sockets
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
