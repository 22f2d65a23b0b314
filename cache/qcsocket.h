// A TCP socket owned by a thread: its service name, its word buffer of fixed capacity and the
// current message in it, and the last error (an errno value, or 1 when a service or host name
// did not resolve). It connects (client side), binds, listens and accepts (server side), and
// reads and writes word messages through qcnet. Operations return 0 for success and 1 for
// failure unless said otherwise. Only the stop callback may be called from another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "cache/qcnet.h"
#include "cache/qcservices.h"
#include "cache/qcstring.h"
#include "cache/qcthread.h"

class QCSocket : public QCThread {
 public:
  // A capacity of 0 or less becomes 2048 words; the buffer starts cleared, with no socket.
  QCSocket(const char* service, int capacity, QCThreadCallback start);
  // Takes an accepted socket; the object is named "<no name>".
  QCSocket(int accepted, int capacity, QCThreadCallback start);
  ~QCSocket() override;

  // Bounds every later wait of this socket (the upstream's side): each connect, login and
  // exchange must be over within waitMs (0: no bound), and ends at once when cancel (a
  // descriptor, -1 none) becomes readable or when the peer of watch (the connection the waits
  // are made for, -1 none) leaves. The last error is then ETIMEDOUT, ECANCELED or ECONNABORTED.
  void SetLimits(int waitMs, int cancel, int watch = -1);
  // A descriptor written to when the socket is stopped, so that waits bounded by it end too
  // (-1: none).
  void SetStopSignal(int eventDescriptor) { stopSignal_ = eventDescriptor; }

  // Connects to the service's port on the host named by its first alias.
  int Connect();
  // The stop callback of every socket thread: the connection ends at once, so that a call
  // blocked on it returns; the descriptor goes with the thread (or at once when none runs).
  static int StopClose(void* argument);

  // Copies n words into the buffer as the current message: 0, or 1 (nothing copied) when they do
  // not fit.
  int SetMessage(std::span<const int32_t> words);
  // Copies the current message out and returns its length, or -1 (nothing copied) when it does
  // not fit the destination.
  int GetMessage(std::span<int32_t> destination, int& length) const;

  // The login exchange: one read of at most "capacity" bytes converted from network order, and
  // the current message converted to network order in the buffer and written.
  int ReadRaw();
  int WriteRaw();
  // A framed message into the buffer, waiting again after each timeout while the socket is
  // open; a length word that is negative or above the capacity is refused.
  int Receive();
  // The current message, its length as it stands.
  int Send();
  // Applies a requested buffer size: nothing for 0 or less, or when both sizes already equal
  // it; above 16384 it becomes 4096. 1 when the current sizes cannot be read.
  int SetBufferSizes(int requested);

  const QCString& ServiceName() const { return service_; }
  int Handle() const { return handle_; }
  int32_t* Buffer() { return buffer_.data(); }
  const int32_t* Buffer() const { return buffer_.data(); }
  std::span<int32_t> Words() { return buffer_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }
  int MessageLength() const { return length_; }
  // 0 to the capacity; 1 for anything else.
  int SetMessageLength(int length);
  int LastError() const { return lastError_; }

 protected:
  // Server side: looks the service up, logs it, creates the socket and binds it: 1, or 0.
  int Bind();
  int Listen();
  // Waits up to waitMs for a connection: the accepted socket; 0 once the socket is stopped (no
  // failure, nothing logged); -1 when none came in time, or when the accept failed (logged, the
  // error kept in LastError()).
  int Accept(int waitMs);
  // The service and the address and port the socket is bound to.
  QCListenPoint ListenPoint() const;

 private:
  void Shut();
  void Release();
  int Failed();
  NetLimit Limit() const;
  // The limit with this socket's watched connection.
  NetLimit Bounded(NetLimit limit) const;

  QCString service_;
  std::mutex handleLock_;
  int descriptor_ = 0;          // closed by Release
  std::atomic<int> handle_{0};  // the descriptor while usable, 0 once stopped
  std::vector<int32_t> buffer_;
  int length_ = 0;
  int lastError_ = 0;
  int waitMs_ = 0;
  int cancel_ = -1;
  int watch_ = -1;
  std::atomic<int> stopSignal_{-1};
};
