#include "platform/upstream/upwire.h"

#include "platform/platform.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

int RecvExact(int fd, char* bytes, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = recv(fd, bytes + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 1;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int SendAll(int fd, const char* bytes, std::size_t n) {
  std::size_t sent = 0;
  while (sent < n) {
    const ssize_t r = send(fd, bytes + sent, n - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 1;
    sent += static_cast<std::size_t>(r);
  }
  return 0;
}

}  // namespace

int UpWireReadLogin(int fd, std::vector<std::int32_t>& words) {
  std::uint32_t raw[UpLoginWords];
  ssize_t r;
  do {
    r = recv(fd, raw, sizeof raw, 0);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return 1;
  const std::size_t n = static_cast<std::size_t>(r) / 4;
  words.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) words[i] = static_cast<std::int32_t>(ntohl(raw[i]));
  return 0;
}

int UpWireWriteLogin(int fd, const std::vector<std::int32_t>& words) {
  std::vector<std::uint32_t> raw(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    raw[i] = htonl(static_cast<std::uint32_t>(words[i]));
  return SendAll(fd, reinterpret_cast<const char*>(raw.data()), raw.size() * 4);
}

int UpWireRecv(int fd, std::vector<std::int32_t>& words, int capacity) {
  std::int32_t head[2];
  if (RecvExact(fd, reinterpret_cast<char*>(head), sizeof head)) return 1;
  const std::int32_t length = head[1];
  if (length > capacity) return 2;
  words.assign(static_cast<std::size_t>(length > 2 ? length : 2), 0);
  words[0] = head[0];
  words[1] = head[1];
  if (length > 2 && RecvExact(fd, reinterpret_cast<char*>(words.data() + 2),
                              static_cast<std::size_t>(length - 2) * 4))
    return 1;
  return 0;
}

int UpWireSend(int fd, const std::int32_t* words, int n) {
  if (n <= 0) return 0;
  return SendAll(fd, reinterpret_cast<const char*>(words), static_cast<std::size_t>(n) * 4);
}

std::vector<std::int32_t> UpPack(const std::string& text) {
  std::vector<std::int32_t> words((text.size() + 3) / 4, 0x20202020);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto& w = reinterpret_cast<std::uint32_t&>(words[i / 4]);
    const int shift = 24 - 8 * static_cast<int>(i % 4);
    w = (w & ~(0xFFu << shift)) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << shift);
  }
  return words;
}

std::string UpUnpack(const std::int32_t* words, int chars) {
  std::string text;
  for (int i = 0; i < chars; ++i) {
    const auto w = static_cast<std::uint32_t>(words[i / 4]);
    const char c = static_cast<char>((w >> (24 - 8 * (i % 4))) & 0xFF);
    if (c == '\0') break;
    text.push_back(c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string UpUnpackName8(const std::int32_t* words) { return UpUnpack(words, 8); }

void UpPackName8(const std::string& name, std::int32_t* words) {
  const std::vector<std::int32_t> packed = UpPack((name + std::string(8, ' ')).substr(0, 8));
  words[0] = packed[0];
  words[1] = packed[1];
}

int UpServiceLookup(const std::string& file, const std::string& name, UpService& out) {
  ServicesEntry entry;
  if (!ServicesLookup(file, name, "tcp", entry)) return 1;
  out.port = entry.port;
  out.host = entry.aliases.empty() ? std::string() : entry.aliases.front();
  return 0;
}
