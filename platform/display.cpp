#include "platform/display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/displaywire.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Closes a socket on every path.
struct Socket {
  explicit Socket(int f) : fd(f) {}
  ~Socket() {
    if (fd >= 0) close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  // The connection, no longer closed here.
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
  int fd;
};

// A connection to a local socket at path, non-blocking; abstract puts it in the abstract
// namespace. -1 when nobody accepts it.
int ConnectLocal(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t at = abstract ? 1 : 0;
  if (path.empty() || at + path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path + at, path.data(), path.size());
  Socket s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (s.fd < 0) return -1;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                             (abstract ? 0 : 1));
  int rc;
  do {
    rc = connect(s.fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? s.Release() : -1;
}

// A non-blocking connection to host:port by the deadline, to any of its addresses (of family,
// or any family for AF_UNSPEC): a host that is gone may never answer. -1 when none accepts it.
int ConnectTcp(const std::string& host, int port, int family, DisplayDeadline deadline) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.empty() ? "localhost" : host.c_str(), service.c_str(), &hints, &found) != 0)
    return -1;
  int connected = -1;
  for (addrinfo* a = found; a != nullptr && connected < 0; a = a->ai_next) {
    Socket s(socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd < 0) continue;
    if (connect(s.fd, a->ai_addr, a->ai_addrlen) == 0) {
      connected = s.Release();
      break;
    }
    if (errno != EINPROGRESS) continue;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd p{s.fd, POLLOUT, 0};
      const int rc = poll(&p, 1, static_cast<int>(left));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) break;
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
        connected = s.Release();
      break;
    }
  }
  freeaddrinfo(found);
  return connected;
}

constexpr int kXTcpPort = 6000;

// A connection to an X display, "[protocol/][host]:number[.screen]" or a socket's path followed
// by ":number", made as the X client library makes it: a local display by its socket (the
// abstract one first), then by TCP on this host; a display on a host by TCP. -1 when none is
// accepted; number is the display number as written.
int XConnect(const std::string& display, std::string& number, DisplayDeadline deadline) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return -1;
  std::size_t end = colon + 1;
  while (end < display.size() && std::isdigit(static_cast<unsigned char>(display[end]))) ++end;
  number = display.substr(colon + 1, end - colon - 1);
  if (display[0] == '/') {
    const int fd = ConnectLocal(display.substr(0, colon), false);
    return fd >= 0 ? fd : ConnectLocal(display, false);
  }
  std::string place = display.substr(0, colon);
  if (end == colon + 1 || end - colon > 6 || (end < display.size() && display[end] != '.'))
    return -1;
  const int n = std::atoi(number.c_str());
  std::string protocol;
  if (const std::size_t slash = place.rfind('/'); slash != std::string::npos) {
    protocol = place.substr(0, slash);
    place = place.substr(slash + 1);
  }
  // "host::n" is a DECnet display, which no client of this system speaks.
  if (!place.empty() && place.back() == ':') return -1;
  const bool local = place.empty() || place == "unix";
  if (local && (protocol.empty() || protocol == "unix" || protocol == "local")) {
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(n);
    int fd = ConnectLocal(socketPath, true);
    if (fd < 0) fd = ConnectLocal(socketPath, false);
    if (fd >= 0 || !protocol.empty() || place == "unix") return fd;
  }
  const int family = protocol == "inet" ? AF_INET : protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
  if (!protocol.empty() && protocol != "tcp" && family == AF_UNSPEC) return -1;
  return ConnectTcp(local ? std::string() : place, kXTcpPort + n, family, deadline);
}

// The X display's answer to a client that brings the cookie the user's authority file holds for
// it; kSilent when no socket of it accepts a connection.
DisplayAnswer XAnswer(const std::string& display) {
  const DisplayDeadline deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(DisplayConnectSeconds);
  std::string number;
  const Socket s(XConnect(display, number, deadline));
  if (s.fd < 0) return {};
  std::uint16_t family = XFamilyLocal;
  std::string address;
  XConnectionAddress(s.fd, family, address);
  return XSetup(s.fd, XAuthorityCookie(family, address, number), deadline);
}

// The Wayland compositor named as its client library names it: WAYLAND_SOCKET, an inherited
// connection, else WAYLAND_DISPLAY (wayland-0 when unset), a path or a name in
// XDG_RUNTIME_DIR. Its answer to the first round trip; what names it in display.
DisplayAnswer WaylandAnswer(std::string& display) {
  if (!Variable("WAYLAND_SOCKET").empty()) return {DisplayAnswer::kAccepted, ""};
  std::string name = Variable("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name[0] != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
      display = "the Wayland display " + name;
      return {DisplayAnswer::kSilent, "XDG_RUNTIME_DIR is not set"};
    }
    name = runtime + "/" + name;
  }
  display = "the Wayland display " + name;
  const Socket s(ConnectLocal(name, false));
  if (s.fd < 0) return {};
  return WaylandRoundTrip(
      s.fd, std::chrono::steady_clock::now() + std::chrono::seconds(DisplayConnectSeconds));
}

// Why a display that did not accept the client cannot be opened.
std::string Told(const std::string& display, const DisplayAnswer& answer) {
  switch (answer.kind) {
    case DisplayAnswer::kRefused: return display + " refuses this program: " + answer.reason;
    case DisplayAnswer::kClosed: return display + " closed the connection without an answer";
    default: break;
  }
  if (!answer.reason.empty()) return display + " cannot be found (" + answer.reason + ")";
  return display + " does not answer";
}

// The platforms the window library tries, in order: those QT_QPA_PLATFORM lists, else the X
// display, after the Wayland one in a Wayland session other than GNOME's, where the library
// stays on X.
std::vector<std::string> Platforms() {
  std::vector<std::string> names;
  const std::string requested = Variable("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    std::size_t at = 0;
    while (at <= requested.size()) {
      std::size_t end = requested.find(';', at);
      if (end == std::string::npos) end = requested.size();
      const std::string entry = requested.substr(at, end - at);
      if (!entry.empty()) names.push_back(entry.substr(0, entry.find(':')));
      at = end + 1;
    }
    if (!names.empty()) return names;
  }
  const bool gnome = Lower(Variable("XDG_CURRENT_DESKTOP")).find("gnome") != std::string::npos ||
                     Lower(Variable("XDG_SESSION_DESKTOP")).find("gnome") != std::string::npos;
  if (Variable("XDG_SESSION_TYPE") == "wayland" && !gnome) names.push_back("wayland");
  names.push_back("xcb");
  return names;
}

}  // namespace

DisplayState DisplayProbe() {
  std::string why;
  for (const std::string& platform : Platforms()) {
    std::string tried;
    if (platform == "offscreen" || platform == "minimal") return {DisplayKind::kHidden, ""};
    if (platform == "xcb") {
      const std::string display = Variable("DISPLAY");
      if (display.empty()) {
        tried = "no X display (DISPLAY is not set)";
      } else {
        const DisplayAnswer answer = XAnswer(display);
        if (answer.kind == DisplayAnswer::kAccepted) return {DisplayKind::kScreen, ""};
        tried = Told("the X display " + display, answer);
      }
    } else if (platform.rfind("wayland", 0) == 0) {
      std::string display;
      const DisplayAnswer answer = WaylandAnswer(display);
      if (answer.kind == DisplayAnswer::kAccepted) return {DisplayKind::kScreen, ""};
      tried = Told(display, answer);
    } else {
      // Frame buffers, EGL and the like draw on a device of their own.
      return {DisplayKind::kScreen, ""};
    }
    why += (why.empty() ? "" : "; ") + tried;
  }
  return {DisplayKind::kNone, "no display can be opened: " + why};
}
