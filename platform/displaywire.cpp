#include "platform/displaywire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr char kMitCookie[] = "MIT-MAGIC-COOKIE-1";
// An X server's reason for an authentication request may be long: this much is told.
constexpr std::size_t kReasonBytes = 1024;
// An authority file holds a few entries per display the user reaches; this much is read at most.
constexpr std::size_t kAuthorityBytes = std::size_t{1} << 20;
// The largest message the Wayland wire carries.
constexpr std::size_t kWaylandMessage = 4096;

enum class Io { kDone, kClosed, kLate };

int MillisecondsLeft(DisplayDeadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits for fd to be ready for events; false past the deadline.
bool Ready(int fd, short events, DisplayDeadline deadline) {
  for (;;) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd p{fd, events, 0};
    const int rc = poll(&p, 1, left);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

Io SendAll(int fd, const std::vector<std::uint8_t>& bytes, DisplayDeadline deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Ready(fd, POLLOUT, deadline)) return Io::kLate;
    } else {
      return Io::kClosed;
    }
  }
  return Io::kDone;
}

Io ReceiveAll(int fd, std::uint8_t* into, std::size_t size, DisplayDeadline deadline) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = recv(fd, into + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Ready(fd, POLLIN, deadline)) return Io::kLate;
    } else {
      return Io::kClosed;
    }
  }
  return Io::kDone;
}

DisplayAnswer Failed(Io io) {
  return {io == Io::kLate ? DisplayAnswer::kSilent : DisplayAnswer::kClosed, ""};
}

// A server's words on one line of printable characters; "no reason given" for none.
std::string Printable(const std::uint8_t* text, std::size_t size) {
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(text[i]);
    line += text[i] >= 0x20 && text[i] < 0x7F ? c : ' ';
  }
  const std::size_t last = line.find_last_not_of(' ');
  line.erase(last == std::string::npos ? 0 : last + 1);
  line.erase(0, std::min(line.size(), line.find_first_not_of(' ')));
  return line.empty() ? "no reason given" : line;
}

void PutShortLe(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutPadded(std::vector<std::uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.resize(out.size() + (4 - s.size() % 4) % 4, 0);
}

// One counted field of an authority file record: a big-endian length and its bytes.
bool ReadCounted(std::istream& in, std::string& field) {
  unsigned char size[2];
  if (!in.read(reinterpret_cast<char*>(size), 2)) return false;
  field.resize(std::size_t{size[0]} << 8 | size[1]);
  return static_cast<bool>(in.read(field.data(), static_cast<std::streamsize>(field.size())));
}

std::string AuthorityFile() {
  if (const char* named = std::getenv("XAUTHORITY"); named != nullptr && *named != '\0')
    return named;
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) + "/.Xauthority" : std::string();
}

}  // namespace

XCookie XAuthorityCookie(std::uint16_t family, const std::string& address,
                         const std::string& number) {
  const std::string path = AuthorityFile();
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string entryAddress, entryNumber, name, data;
  // A file that never ends (a device) is read no further than any real one goes.
  for (std::size_t read = 0; read < kAuthorityBytes;
       read += 10 + entryAddress.size() + entryNumber.size() + name.size() + data.size()) {
    unsigned char head[2];
    if (!in.read(reinterpret_cast<char*>(head), 2)) break;
    const std::uint16_t entryFamily = static_cast<std::uint16_t>(head[0] << 8 | head[1]);
    if (!ReadCounted(in, entryAddress) || !ReadCounted(in, entryNumber) || !ReadCounted(in, name) ||
        !ReadCounted(in, data))
      break;
    const bool place =
        entryFamily == XFamilyWild || (entryFamily == family && entryAddress == address);
    if (place && (entryNumber.empty() || entryNumber == number) && name == kMitCookie)
      return {name, data};
  }
  return {};
}

void XConnectionAddress(int fd, std::uint16_t& family, std::string& address) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  family = XFamilyLocal;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
    if (peer.ss_family == AF_INET) {
      const auto& in4 = reinterpret_cast<const sockaddr_in&>(peer);
      if ((ntohl(in4.sin_addr.s_addr) >> 24) != 127) {
        family = XFamilyInternet;
        address.assign(reinterpret_cast<const char*>(&in4.sin_addr), 4);
        return;
      }
    } else if (peer.ss_family == AF_INET6) {
      const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
      if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
        const auto* bytes = reinterpret_cast<const char*>(&in6.sin6_addr) + 12;
        if (static_cast<unsigned char>(bytes[0]) != 127) {
          family = XFamilyInternet;
          address.assign(bytes, 4);
          return;
        }
      } else if (!IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) {
        family = XFamilyInternet6;
        address.assign(reinterpret_cast<const char*>(&in6.sin6_addr), 16);
        return;
      }
    }
  }
  char host[HOST_NAME_MAX + 1] = "";
  if (gethostname(host, sizeof host) != 0) host[0] = '\0';
  host[HOST_NAME_MAX] = '\0';
  address = host;
}

DisplayAnswer XSetup(int fd, const XCookie& cookie, DisplayDeadline deadline) {
  // Little-endian byte order, protocol 11.0, then the cookie.
  std::vector<std::uint8_t> request{'l', 0};
  PutShortLe(request, 11);
  PutShortLe(request, 0);
  PutShortLe(request, cookie.name.size());
  PutShortLe(request, cookie.data.size());
  PutShortLe(request, 0);
  PutPadded(request, cookie.name);
  PutPadded(request, cookie.data);
  if (const Io io = SendAll(fd, request, deadline); io != Io::kDone) return Failed(io);

  std::uint8_t head[8];
  if (const Io io = ReceiveAll(fd, head, sizeof head, deadline); io != Io::kDone) return Failed(io);
  std::size_t reasonBytes;
  switch (head[0]) {
    case 1: return {DisplayAnswer::kAccepted, ""};
    case 0: reasonBytes = head[1]; break;  // failed
    case 2:
      reasonBytes = (std::size_t{head[6]} | std::size_t{head[7]} << 8) * 4;
      break;  // authenticate
    default: return {DisplayAnswer::kRefused, "an answer that is not an X server's"};
  }
  std::vector<std::uint8_t> reason(std::min(reasonBytes, kReasonBytes));
  // The server closes the connection after its reason: a reason cut short is told as it came.
  std::size_t got = 0;
  while (got < reason.size()) {
    const ssize_t n = recv(fd, reason.data() + got, reason.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Ready(fd, POLLIN, deadline)) {
      continue;
    } else {
      break;
    }
  }
  return {DisplayAnswer::kRefused, Printable(reason.data(), got)};
}

DisplayAnswer WaylandRoundTrip(int fd, DisplayDeadline deadline) {
  // wl_display (object 1) sync, opcode 0, whose callback is the new object 2.
  constexpr std::uint32_t kDisplay = 1, kCallback = 2;
  const std::uint32_t sync[3] = {kDisplay, 12u << 16, kCallback};
  const std::vector<std::uint8_t> request(reinterpret_cast<const std::uint8_t*>(sync),
                                          reinterpret_cast<const std::uint8_t*>(sync) + 12);
  if (const Io io = SendAll(fd, request, deadline); io != Io::kDone) return Failed(io);
  std::vector<std::uint8_t> body(kWaylandMessage);
  for (;;) {
    std::uint32_t head[2];
    Io io = ReceiveAll(fd, reinterpret_cast<std::uint8_t*>(head), sizeof head, deadline);
    if (io != Io::kDone) return Failed(io);
    const std::size_t size = head[1] >> 16;
    const std::uint32_t opcode = head[1] & 0xFFFF;
    if (size < 8 || size % 4 != 0 || size > kWaylandMessage)
      return {DisplayAnswer::kRefused, "an answer that is not a Wayland compositor's"};
    io = ReceiveAll(fd, body.data(), size - 8, deadline);
    if (io != Io::kDone) return Failed(io);
    if (head[0] == kCallback && opcode == 0) return {DisplayAnswer::kAccepted, ""};
    // wl_display.error: the object, the code, then the message as a counted string.
    if (head[0] == kDisplay && opcode == 0) {
      std::uint32_t length = 0;
      if (size >= 20) std::memcpy(&length, body.data() + 8, 4);
      const std::size_t text = std::min<std::size_t>(length, size >= 20 ? size - 20 : 0);
      return {DisplayAnswer::kRefused, Printable(body.data() + 12, text)};
    }
  }
}
