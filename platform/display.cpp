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
  int fd;
};

// A connection to a local socket at path; abstract puts it in the abstract namespace.
bool ConnectLocal(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t at = abstract ? 1 : 0;
  if (path.empty() || at + path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + at, path.data(), path.size());
  const Socket s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.fd < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                             (abstract ? 0 : 1));
  int rc;
  do {
    rc = connect(s.fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// A connection to host:port within DisplayConnectSeconds, to any of its addresses (of family,
// or any family for AF_UNSPEC): a host that is gone may never answer.
bool ConnectTcp(const std::string& host, int port, int family) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.empty() ? "localhost" : host.c_str(), service.c_str(), &hints, &found) != 0)
    return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(DisplayConnectSeconds);
  bool connected = false;
  for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    const Socket s(socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd < 0) continue;
    if (connect(s.fd, a->ai_addr, a->ai_addrlen) == 0) {
      connected = true;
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
      connected = getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
      break;
    }
  }
  freeaddrinfo(found);
  return connected;
}

constexpr int kXTcpPort = 6000;

// An X display, "[protocol/][host]:number[.screen]" or a socket's path followed by
// ":number", reached as the X client library reaches it: a local display by its socket (the
// abstract one first), then by TCP on this host; a display on a host by TCP.
bool XAnswers(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  if (display[0] == '/')
    return ConnectLocal(display.substr(0, colon), false) || ConnectLocal(display, false);
  std::string place = display.substr(0, colon);
  std::size_t end = colon + 1;
  while (end < display.size() && std::isdigit(static_cast<unsigned char>(display[end]))) ++end;
  if (end == colon + 1 || end - colon > 6 || (end < display.size() && display[end] != '.'))
    return false;
  const int number = std::atoi(display.c_str() + colon + 1);
  std::string protocol;
  if (const std::size_t slash = place.rfind('/'); slash != std::string::npos) {
    protocol = place.substr(0, slash);
    place = place.substr(slash + 1);
  }
  // "host::n" is a DECnet display, which no client of this system speaks.
  if (!place.empty() && place.back() == ':') return false;
  const bool local = place.empty() || place == "unix";
  if (local && (protocol.empty() || protocol == "unix" || protocol == "local")) {
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    if (ConnectLocal(socketPath, true) || ConnectLocal(socketPath, false)) return true;
    if (!protocol.empty() || place == "unix") return false;
  }
  const int family = protocol == "inet" ? AF_INET : protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
  if (!protocol.empty() && protocol != "tcp" && family == AF_UNSPEC) return false;
  return ConnectTcp(local ? std::string() : place, kXTcpPort + number, family);
}

// The Wayland compositor named as its client library names it: WAYLAND_SOCKET, an inherited
// connection, else WAYLAND_DISPLAY (wayland-0 when unset), a path or a name in
// XDG_RUNTIME_DIR.
bool WaylandAnswers(std::string& tried) {
  if (!Variable("WAYLAND_SOCKET").empty()) return true;
  std::string name = Variable("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name[0] != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
      tried = "the Wayland display " + name + " cannot be found (XDG_RUNTIME_DIR is not set)";
      return false;
    }
    name = runtime + "/" + name;
  }
  tried = "the Wayland display " + name + " does not answer";
  return ConnectLocal(name, false);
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
      if (!display.empty() && XAnswers(display)) return {DisplayKind::kScreen, ""};
      tried = display.empty() ? "no X display (DISPLAY is not set)"
                              : "the X display " + display + " does not answer";
    } else if (platform.rfind("wayland", 0) == 0) {
      if (WaylandAnswers(tried)) return {DisplayKind::kScreen, ""};
    } else {
      // Frame buffers, EGL and the like draw on a device of their own.
      return {DisplayKind::kScreen, ""};
    }
    why += (why.empty() ? "" : "; ") + tried;
  }
  return {DisplayKind::kNone, "no display can be opened: " + why};
}
