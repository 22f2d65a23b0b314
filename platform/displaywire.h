// The display probe's talk with a display server, on a connection the probe opened: the X
// connection set-up with the cookie the user's authority file holds for that display, and the
// first round trip of a Wayland client. Reads no more of an answer than it needs and never past
// the deadline; never prints, never keeps the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using DisplayDeadline = std::chrono::steady_clock::time_point;

// What the server made of the client.
struct DisplayAnswer {
  enum Kind {
    kAccepted,
    kRefused,  // reason: the server's words, made printable
    kClosed,   // the connection ended before an answer
    kSilent,   // no answer by the deadline
  };
  Kind kind = kSilent;
  std::string reason;
};

// Authority file families, as the X client library names a connection's address.
constexpr std::uint16_t XFamilyInternet = 0;
constexpr std::uint16_t XFamilyInternet6 = 6;
constexpr std::uint16_t XFamilyLocal = 256;
constexpr std::uint16_t XFamilyWild = 65535;

// A cookie: the authorisation protocol's name and its data; both empty for none.
struct XCookie {
  std::string name;
  std::string data;
};

// The cookie the authority file (XAUTHORITY, else ~/.Xauthority) holds for display number of the
// address of family: the first entry for it, or for any address, of the one protocol a client can
// answer without more (MIT-MAGIC-COOKIE-1); none when there is no file or no such entry.
XCookie XAuthorityCookie(std::uint16_t family, const std::string& address,
                         const std::string& number);

// The family and address an X connection on fd is known by in authority files: the host's name
// for a local socket and for the loopback, else the peer's internet address.
void XConnectionAddress(int fd, std::uint16_t& family, std::string& address);

// The X connection set-up on fd (non-blocking) with cookie.
DisplayAnswer XSetup(int fd, const XCookie& cookie, DisplayDeadline deadline);

// A Wayland client's first round trip on fd (non-blocking): a sync request and its done event.
DisplayAnswer WaylandRoundTrip(int fd, DisplayDeadline deadline);
