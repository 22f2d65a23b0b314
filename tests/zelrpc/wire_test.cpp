#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zelrpc/runtime/zelrpc.h"
#include "zelrpc/runtime/svcsocket.h"

namespace {
namespace wire_test {

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Bytes = std::vector<unsigned char>;

// A socket that adopts one end of a socket pair; the test plays the peer on the other end.
class PairSocket : public SvcSocket {
 public:
  PairSocket() : SvcSocket("pair") {}
  void adopt(int fd) {
    socket_ = fd;
    resetBuffers();
  }
  int disconnect() override {
    ++disconnects;
    return close();
  }
  int isClient() override { return 0; }
  int isServer() override { return 0; }
  int disconnects = 0;
};

void SetTimeouts(int fd) {
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

class Wire : public testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    SetTimeouts(fds[0]);
    SetTimeouts(fds[1]);
    sock.adopt(fds[0]);
    peer = fds[1];
  }
  void TearDown() override {
    if (peer != -1) ::close(peer);
  }

  void PeerSend(const Bytes& bytes) {
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Everything the socket has sent so far (waits at most 200 ms for the first byte).
  Bytes PeerReceived() {
    Bytes out;
    unsigned char buf[65536];
    pollfd p{peer, POLLIN, 0};
    while (poll(&p, 1, out.empty() ? 200 : 0) > 0) {
      ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  void ClosePeer() {
    ::close(peer);
    peer = -1;
  }

  PairSocket sock;
  int peer = -1;
};

TEST_F(Wire, IntsAreFourBytesMostSignificantFirstBothWays) {
  struct Case {
    int value;
    Bytes bytes;
  } cases[] = {
      {7, {0, 0, 0, 7}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x12345678, {0x12, 0x34, 0x56, 0x78}},
      {INT_MIN, {0x80, 0, 0, 0}},
      {INT_MAX, {0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    sock << c.value << svcflush;
    EXPECT_EQ(PeerReceived(), c.bytes) << c.value;
    PeerSend(c.bytes);
    int back = 0;
    sock >> back;
    EXPECT_EQ(back, c.value);
  }
}

TEST_F(Wire, StringsAreLengthThenBytesAndNoneIsMinusOne) {
  struct Case {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {nullptr, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"", {0, 0, 0, 0}},
      {"abc", {0, 0, 0, 3, 'a', 'b', 'c'}},
      {"\xE9t\xE9", {0, 0, 0, 3, 0xE9, 't', 0xE9}},
  };
  for (const Case& c : cases) {
    sock << c.text << svcflush;
    EXPECT_EQ(PeerReceived(), c.bytes);
    PeerSend(c.bytes);
    char* back = reinterpret_cast<char*>(1);
    sock >> back;
    if (c.text == nullptr) {
      EXPECT_EQ(back, nullptr);
    } else {
      ASSERT_NE(back, nullptr);
      EXPECT_STREQ(back, c.text);
    }
    delete[] back;
  }
}

TEST_F(Wire, OtherSimpleTypesHaveFixedWidthBigEndianForms) {
  sock << 'A' << static_cast<unsigned char>(0xFE) << static_cast<short>(-2)
       << static_cast<unsigned short>(0xABCD) << 0xDEADBEEFu << 1.5f << -2.0 << svcflush;
  Bytes expected = {'A',  0xFE, 0xFF, 0xFE, 0xAB, 0xCD, 0xDE, 0xAD, 0xBE, 0xEF, 0x3F,
                    0xC0, 0,    0,    0xC0, 0,    0,    0,    0,    0,    0,    0};
  Bytes got = PeerReceived();
  EXPECT_EQ(got, expected);
  PeerSend(expected);
  char c = 0;
  unsigned char uc = 0;
  short s = 0;
  unsigned short us = 0;
  unsigned int ui = 0;
  float f = 0;
  double d = 0;
  sock >> c >> uc >> s >> us >> ui >> f >> d;
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(uc, 0xFE);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(us, 0xABCD);
  EXPECT_EQ(ui, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, -2.0);
}

TEST_F(Wire, FullSendBufferGoesOutAtOnceAndTheRestAtFlush) {
  std::vector<char> data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_EQ(sock.write(data.data(), data.size()), 0);
  Bytes first = PeerReceived();
  EXPECT_EQ(first.size(), 16384u);
  ASSERT_EQ(sock.flush(), 0);
  Bytes rest = PeerReceived();
  EXPECT_EQ(rest.size(), 3616u);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_TRUE(
      std::equal(first.begin(), first.end(), data.begin(), data.end(),
                 [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
}

TEST_F(Wire, FlushWithNothingBufferedSendsNothing) {
  EXPECT_EQ(sock.flush(), 0);
  EXPECT_TRUE(PeerReceived().empty());
}

TEST_F(Wire, IntSplitOverTwoReceivesIsReassembled) {
  PeerSend({0x01, 0x02});
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PeerSend({0x03, 0x04});
  });
  int value = 0;
  sock >> value;
  late.join();
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(sock.disconnects, 0);
}

TEST_F(Wire, SeveralMessagesInOneReceiveStayBuffered) {
  PeerSend({0, 0, 0, 1, 0, 0, 0, 2});
  int a = 0, b = 0;
  sock >> a;
  EXPECT_TRUE(sock.hasBufferedInput());
  sock >> b;
  EXPECT_FALSE(sock.hasBufferedInput());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(Wire, PeerClosingMakesNextReadFailAndDisconnect) {
  PeerSend({0, 0, 0, 9});
  ClosePeer();
  int value = 0;
  sock >> value;
  EXPECT_EQ(value, 9);
  EXPECT_EQ(sock.read(&value, sizeof value), -1);
  EXPECT_EQ(sock.disconnects, 1);
  EXPECT_EQ(sock.fd(), -1);
}

TEST_F(Wire, BrokenStringsGiveNoneAndDropTheConnection) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"closed inside the text", {0, 0, 0, 10, 'a', 'b', 'c'}, ""},
      {"closed inside the length", {0, 0}, ""},
      {"length far beyond what is sent", {0x00, 0x10, 0x00, 0x00, 'x'}, ""},
      {"length over the string limit",
       {0x01, 0x00, 0x00, 0x01, 'x'},
       "==> SvcSocket : string of 16777217 bytes announced by 0.0.0.0:0, over the limit of "
       "16777216\n"},
      {"length below -1",
       {0xFF, 0xFF, 0xFF, 0xFE, 'x'},
       "==> SvcSocket : string length -2 announced by 0.0.0.0:0, no length\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    PeerSend(c.bytes);
    ClosePeer();
    char* text = reinterpret_cast<char*>(1);
    CaptureStderr();
    sock >> text;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
    EXPECT_EQ(text, nullptr) << c.what;
    EXPECT_EQ(sock.fd(), -1) << c.what;
    EXPECT_EQ(sock.disconnects, 1) << c.what;
    sock.disconnects = 0;
  }
}

TEST_F(Wire, SequencesAreCountThenElements) {
  Flow<int> numbers;
  numbers.push_back(1);
  numbers.push_back(-2);
  Table<char*> texts;
  texts.push_back(new char[2]{'a', 0});
  texts.push_back(nullptr);
  Flot<double> empty;
  sock << numbers << texts << empty << svcflush;
  Bytes bytes = {0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE,        // Flow<int>
                 0, 0, 0, 2, 0, 0, 0, 1, 'a',  0xFF, 0xFF, 0xFF, 0xFF,  // Table<char*>
                 0, 0, 0, 0};
  EXPECT_EQ(PeerReceived(), bytes);
  PeerSend(bytes);
  Flow<int> numbersBack;
  Table<char*> textsBack;
  Flot<double> emptyBack;
  emptyBack.push_back(3.0);  // reading replaces what was there
  sock >> numbersBack >> textsBack >> emptyBack;
  EXPECT_EQ(numbersBack, numbers);
  ASSERT_EQ(textsBack.size(), 2u);
  EXPECT_STREQ(textsBack[0], "a");
  EXPECT_EQ(textsBack[1], nullptr);
  EXPECT_TRUE(emptyBack.empty());
  Table<char*> copy = textsBack;  // owns its own texts: ASan checks both are freed once
  EXPECT_STREQ(copy[0], "a");
  EXPECT_NE(copy[0], textsBack[0]);
}

TEST_F(Wire, BrokenSequencesReadEmptyAndDropTheConnection) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"count far beyond the elements sent", {0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 'x'}, ""},
      {"negative count",
       {0xFF, 0xFF, 0xFF, 0xFE},
       "==> SvcSocket : sequence count -2 announced by 0.0.0.0:0, no count\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    PeerSend(c.bytes);
    ClosePeer();
    Table<char*> texts;
    CaptureStderr();
    sock >> texts;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
    EXPECT_TRUE(texts.empty()) << c.what;
    EXPECT_EQ(sock.disconnects, 1) << c.what;
    sock.disconnects = 0;
  }
}

TEST_F(Wire, FailedSendCallsDisconnect) {
  ClosePeer();
  sock << 1;
  EXPECT_EQ(sock.flush(), -1);
  EXPECT_EQ(sock.disconnects, 1);
  EXPECT_EQ(sock.fd(), -1);
}

TEST_F(Wire, WithoutSocketSendAndReceiveFailWithTheirNotices) {
  sock.close();
  sock << 5;
  CaptureStderr();
  EXPECT_EQ(sock.flush(), -1);
  EXPECT_EQ(GetCapturedStderr(), "==> SvcSocket : send impossible, socket not connected\n");
  int value;
  CaptureStderr();
  EXPECT_EQ(sock.read(&value, sizeof value), -1);
  EXPECT_EQ(GetCapturedStderr(), "==> SvcSocket : recv impossible, socket not connected\n");
  EXPECT_EQ(sock.disconnects, 0);
}

TEST_F(Wire, CloseRefusedBySystemStillForgetsTheSocket) {
  sock.close();
  sock.adopt(1000000);  // no such descriptor
  CaptureStderr();
  EXPECT_EQ(sock.close(), -1);
  EXPECT_EQ(GetCapturedStderr(),
            std::string("==> SvcSocket : socket close impossible: ") + std::strerror(EBADF) + "\n");
  EXPECT_EQ(sock.fd(), -1);
  EXPECT_EQ(sock.close(), 0);
}

TEST_F(Wire, ErrorWithErrnoJoinsTextAndDescription) {
  CaptureStderr();
  errno = ENOENT;
  sock.errorWithErrno("==> x");
  errno = 0;
  sock.errorWithErrno("==> y");
  EXPECT_EQ(GetCapturedStderr(), std::string("==> x: ") + std::strerror(ENOENT) + "\n==> y\n");
}

// A listening socket on 127.0.0.1 at a port the system chooses.
struct Listener {
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 5);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
  int fd;
  int port;
};

TEST(SvcSocketConnect, ProbeStoresTheRemoteEndForReconnect) {
  Listener listener;
  PairSocket sock;
  ASSERT_EQ(sock.probe("127.0.0.1", listener.port), 0);
  EXPECT_EQ(sock.fd(), -1);
  EXPECT_EQ(sock.remotePort(), listener.port);
  EXPECT_EQ(sock.remoteAddress(), 0x7F000001u);
  ASSERT_EQ(sock.reconnect(), 0);
  sock << 42 << svcflush;
  pollfd p{listener.fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  int first = accept(listener.fd, nullptr, nullptr);  // the probe's connection
  int second = accept(listener.fd, nullptr, nullptr);
  SetTimeouts(second);
  unsigned char got[4] = {};
  EXPECT_EQ(::recv(second, got, 4, MSG_WAITALL), 4);
  EXPECT_EQ(got[3], 42);
  ::close(first);
  ::close(second);
}

TEST(SvcSocketConnect, FailuresPrintTheirNotices) {
  int port;
  {
    Listener gone;  // a port that was free a moment ago and has no listener now
    port = gone.port;
  }
  PairSocket sock;
  CaptureStderr();
  EXPECT_EQ(sock.connect("127.0.0.1", port), -1);
  EXPECT_EQ(GetCapturedStderr(), "==> SvcSocket : connection to 127.0.0.1:" + std::to_string(port) +
                                     " impossible: " + std::strerror(ECONNREFUSED) + "\n");
  EXPECT_EQ(sock.fd(), -1);
  CaptureStderr();
  EXPECT_EQ(sock.connect("", port), -1);
  EXPECT_EQ(GetCapturedStderr(), "==> SvcSocket : unknown host\n");
  EXPECT_EQ(sock.fd(), -1);
}

TEST(SvcSocketConnect, LocalHostNameFitsItsBuffer) {
  char buffer[257];
  std::memset(buffer, 'x', sizeof buffer);
  char* name = SvcSocket::localHostName(buffer);
  EXPECT_EQ(name, buffer);
  EXPECT_LT(std::strlen(name), 257u);
  EXPECT_GT(std::strlen(name), 0u);
}

}  // namespace

}  // namespace wire_test
}  // namespace
