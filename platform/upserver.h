// The upstream stand-in server: a listening TCP socket on a given address and port (0 = any free
// port), an accept thread and one thread per connection, each running an UpSession over the
// SQLite base. Keeps the codes of every framed request in the order served, so that a test can
// check what a client sent. Stop closes every socket and joins every thread it started.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UpServer {
public:
  explicit UpServer(std::string basePath);
  ~UpServer();
  UpServer(const UpServer&) = delete;
  UpServer& operator=(const UpServer&) = delete;

  // Binds and starts accepting. 0, or 1 with a reason in Error().
  int Start(const std::string& host, int port);
  void Stop();
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }

  // Request codes served so far, in order, over all connections.
  std::vector<int> Requests();
  void ClearRequests();

private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Run(int fd, Connection* connection);
  // Joins the threads of connections that have ended, so that a long run does not keep them.
  void Reap();

  std::string basePath_;
  std::string error_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::list<Connection> connections_;
  std::vector<int> openFds_;
  std::vector<int> requests_;
};
