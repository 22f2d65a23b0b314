// The daemon's reply layouts byte for byte, and readers that stop on a broken or lying peer.
#include "zelrpc/daemon/hubwire.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
namespace hubwire_test {

namespace {

using Bytes = std::vector<unsigned char>;

class PairSocket : public SvcSocket {
 public:
  PairSocket() : SvcSocket("pair") {}
  void adopt(int fd) { socket_ = fd; }
  int disconnect() override { return close(); }
  int isClient() override { return 0; }
  int isServer() override { return 0; }
};

class HubWire : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    timeval tv{5, 0};
    for (int fd : fds) setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sock.adopt(fds[0]);
    peer = fds[1];
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
  }
  Bytes sent() {
    sock << svcflush;
    Bytes out;
    unsigned char buf[4096];
    pollfd p{peer, POLLIN, 0};
    while (poll(&p, 1, out.empty() ? 1000 : 0) > 0) {
      ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  void peerSends(const Bytes& bytes, bool thenClose) {
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    if (thenClose) {
      ::close(peer);
      peer = -1;
    }
  }

  PairSocket sock;
  int peer = -1;
};

ServiceEntry entry(const char* name, HubText filter, int port, int inUse) {
  ServiceEntry e;
  e.name = name;
  e.filter = std::move(filter);
  e.port = port;
  e.inUse = inUse;
  return e;
}

}  // namespace

TEST_F(HubWire, AnswerLayout) {
  HubWriteAnswer(sock, HubAnswer{1, std::string("ab"), 5000});
  HubWriteAnswer(sock, HubAnswer{});
  const Bytes expected = {0,    0, 0, 1, 0, 0,    0,    2,    'a',  'b', 0, 0, 0x13,
                          0x88, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,   0, 0, 0};
  EXPECT_EQ(sent(), expected);
}

TEST_F(HubWire, HostListLayoutAndReadBack) {
  std::vector<HostEntry> hosts(2);
  hosts[0].host = "h";
  hosts[0].services = {entry("calc", std::nullopt, 5000, 1), entry("db", std::string(""), 7, 0)};
  hosts[1].host = "m";
  HubWriteHostList(sock, hosts);
  const Bytes expected = {0, 0,    0,    2,  // hosts
                          0, 0,    0,    2,  // entries of the first
                          0, 0,    0,    4,   'c', 'a', 'l', 'c', 0xFF, 0xFF, 0xFF, 0xFF, 0,
                          0, 0x13, 0x88, 0,   0,   0,   1,   0,   0,    0,    2,    'd',  'b',
                          0, 0,    0,    0,   0,   0,   0,   7,   0,    0,    0,    0,    0,
                          0, 0,    1,    'h', 0,   0,   0,   0,   0,    0,    0,    1,    'm'};
  const Bytes bytes = sent();
  EXPECT_EQ(bytes, expected);

  peerSends(bytes, true);
  std::vector<HostEntry> back;
  ASSERT_TRUE(readHostList(sock, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].host, "h");
  ASSERT_EQ(back[0].services.size(), 2u);
  EXPECT_EQ(back[0].services[0].name, "calc");
  EXPECT_FALSE(back[0].services[0].filter);
  EXPECT_EQ(back[0].services[0].port, 5000);
  EXPECT_EQ(back[0].services[0].inUse, 1);
  EXPECT_EQ(back[0].services[1].filter, std::string(""));
  EXPECT_EQ(back[1].host, "m");
  EXPECT_TRUE(back[1].services.empty());
}

TEST_F(HubWire, BrokenRepliesAreRefusedNotInvented) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"huge count then close", {0x00, 0x0F, 0x42, 0x40}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFE}},
      {"entry cut in its name", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 'x'}},
      {"host name missing", {0, 0, 0, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    sock.close();
    TearDown();
    SetUp();
    peerSends(c.bytes, true);
    std::vector<HostEntry> back;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readHostList(sock, back)) << c.what;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(HubWire, AnswerCutShortReadsAsNotFound) {
  peerSends({0, 0, 0, 1, 0, 0, 0, 3, 'a'}, true);
  HubAnswer answer;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(HubReadAnswer(sock, answer));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer.found, 0);
  EXPECT_FALSE(answer.host);
  EXPECT_EQ(answer.port, 0);
}

}  // namespace hubwire_test
}  // namespace
