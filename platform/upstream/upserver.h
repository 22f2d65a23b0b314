// The upstream stand-in server: a listening TCP socket on a given address and port (0 = any free
// port), an accept thread and one thread per connection, each running an UpSession over the
// SQLite base (which must exist; one server per base). It keeps nothing but its live connections:
// ended ones are joined and forgotten, a failed accept is retried after a pause, and every refused
// or failed connection is told to the log hook (standard error by default). Stop closes every
// socket and joins every thread it started.
#pragma once

#include "platform/upstream/upstore.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct UpServerHooks {
  // Told of every framed request code as it is served (tests check what a client sent).
  std::function<void(int code)> observer;
  // One line per refused or failed connection and per failed request; standard error when
  // empty.
  std::function<void(const std::string& line)> log;
  // How long a statement retries a base held by another connection (milliseconds).
  int busyMs = UpStore::DefaultBusyMs;
};

class UpServer {
 public:
  explicit UpServer(std::string basePath, UpServerHooks hooks = {});
  ~UpServer();
  UpServer(const UpServer&) = delete;
  UpServer& operator=(const UpServer&) = delete;

  // Checks that the base opens, puts it in WAL mode (saying so when it was not), releases the
  // locks left by sessions of an earlier run (saying how many), binds and starts accepting. 0,
  // or 1 with a reason in Error().
  int Start(const std::string& host, int port);
  void Stop();
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // Connections whose threads have not been joined yet.
  std::size_t ConnectionCount();

 private:
  struct Connection {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Run(int fd, std::string peer, Connection* connection);
  // Joins the threads of connections that have ended (under mutex_).
  void Reap();
  void Log(const std::string& line);

  std::string basePath_;
  UpServerHooks hooks_;
  std::string error_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::list<Connection> connections_;
};
