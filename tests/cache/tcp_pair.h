// Connected TCP sockets on 127.0.0.1 for tests, and peer-side reads that never hang.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tcppair {

// A free port of 127.0.0.1, found by binding port 0.
inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// {our end, peer end}, or {-1, -1}.
inline std::pair<int, int> TcpPair() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    close(listener);
    return {-1, -1};
  }
  const int peer = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(listener);
    close(peer);
    return {-1, -1};
  }
  const int ours = accept(listener, nullptr, nullptr);
  close(listener);
  return {ours, peer};
}

// Up to n bytes, waiting at most five seconds for each piece; fewer at end of input or timeout.
inline std::vector<uint8_t> PeerRead(int fd, std::size_t n) {
  std::vector<uint8_t> bytes(n);
  std::size_t got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) break;
    const ssize_t r = recv(fd, bytes.data() + got, n - got, 0);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

inline bool PeerWrite(int fd, const void* bytes, std::size_t n) {
  return send(fd, bytes, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

inline std::vector<uint8_t> LittleEndian(const std::vector<int32_t>& words) {
  std::vector<uint8_t> bytes;
  for (int32_t w : words)
    for (int b = 0; b < 4; ++b)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * b)));
  return bytes;
}

inline std::vector<uint8_t> BigEndian(const std::vector<int32_t>& words) {
  std::vector<uint8_t> bytes;
  for (int32_t w : words)
    for (int b = 3; b >= 0; --b)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * b)));
  return bytes;
}

}  // namespace tcppair
