// A dispatcher under clients that misbehave: silent, trickling, oversized, not reading, gone or
// too many; and the CPU an idle or waiting server costs. Deadlines are shortened so that each
// case stays short.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "siege.h"
#include "zelrpc.h"

namespace {
namespace svc_limits_test {

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 0 adds two ints; 1 gives a string's length; 2 gives n bytes; 3 sums a table of doubles.
class Calc : public SvcServer {
 public:
  Calc() : SvcServer("Calc") {
    reqRegister(static_cast<SvcHandler>(&Calc::svc_add), 0);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_length), 1);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_bytes), 2);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_sum), 3);
  }
  std::atomic<int> disconnects{0};
  int disconnect() override {
    ++disconnects;
    return SvcServer::disconnect();
  }

 private:
  void svc_add() {
    int a, b;
    *this >> a >> b;
    *this << a + b << svcflush;
  }
  void svc_length() {
    char* text;
    *this >> text;
    *this << (text ? static_cast<int>(std::strlen(text)) : -1) << svcflush;
    delete[] text;
  }
  void svc_bytes() {
    int n;
    *this >> n;
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, 'z');
    *this << text.c_str() << svcflush;
  }
  void svc_sum() {
    Table<double> values;
    *this >> values;
    double sum = 0;
    for (double v : values) sum += v;
    *this << sum << svcflush;
  }
};

// The big-endian form of an int, as requests carry it.
void PutInt(std::vector<unsigned char>& bytes, int value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
}

// A raw TCP client to 127.0.0.1 at the port; -1 on failure. A receive buffer size, when given,
// keeps the system from taking much of a reply on the client's behalf.
int Connect(int port, int receiveBuffer = 0) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits at most the time for the peer to close the connection (a reset, when it closed with
// bytes unread, counts too).
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte;
  ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The port the system gave the connection's own end.
int LocalPort(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
  return ntohs(local.sin_port);
}

// Whether the peer ends the connection within the time given, without reading what it sent.
bool EndsWithin(int fd, std::chrono::milliseconds limit) {
  auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 100) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return true;
  }
  return false;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Limits : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(calc.listen(0), 0);
    dispatcher.add(&calc);
  }
  // Calls add on a fresh connection; how long it took, or -1 s when it failed.
  std::chrono::milliseconds TimedCall() {
    auto start = Clock::now();
    SvcClient client("Calc");
    client.setDeadline(5000);
    if (client.connect("127.0.0.1", calc.localPort()) != 0) return -1ms;
    client.callBegin();
    int sum = 0;
    client << 0 << 20 << 22 << svcflush;
    client >> sum;
    if (client.callEnd() != 0 || sum != 42) return -1ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }
  Calc calc;
  SvcDispatcher dispatcher;
};

TEST_F(Limits, SilentAndTricklingClientsDelayNoOtherCall) {
  calc.setRequestDeadline(800);
  calc.setIdleTimeout(1200);
  CaptureStderr();
  int silent = Connect(calc.localPort());
  int trickler = Connect(calc.localPort());
  ASSERT_NE(silent, -1);
  ASSERT_NE(trickler, -1);
  // An add request, one byte every 150 ms: whole only after 1.8 s, past the deadline.
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const unsigned char request[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2};
    for (unsigned char byte : request) {
      if (stop || send(trickler, &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(150ms);
    }
  });
  std::this_thread::sleep_for(200ms);  // both are connected and the trickle has begun
  for (int i = 0; i < 3; ++i) {
    auto took = TimedCall();
    EXPECT_GE(took.count(), 0) << "call " << i;
    EXPECT_LT(took, 800ms) << "call " << i;  // never held up to the deadline
  }
  EXPECT_TRUE(ClosedWithin(trickler, 2000ms));  // closed at its request deadline
  EXPECT_TRUE(ClosedWithin(silent, 2000ms));    // closed at its idle time
  stop = true;
  trickle.join();
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("did not complete its request within 800 ms, connection closed"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("idle for 1200 ms, connection closed"), std::string::npos) << log;
  close(silent);
  close(trickler);
  EXPECT_GE(TimedCall().count(), 0);
}

TEST_F(Limits, StringOverTheLimitEndsOnlyThatConnection) {
  calc.setStringLimit(1000);
  SvcClient big("Calc"), other("Calc");
  ASSERT_EQ(big.connect("127.0.0.1", calc.localPort()), 0);
  ASSERT_EQ(other.connect("127.0.0.1", calc.localPort()), 0);
  const int bigPort = LocalPort(big.fd());
  CaptureStderr();
  std::string text(5000, 'x');
  big << 1 << text.c_str() << svcflush;  // the server refuses it from its length alone
  other << 1 << "fits" << svcflush;
  int length = 0;
  other >> length;
  EXPECT_EQ(length, 4);
  big.callBegin();
  big >> length;
  EXPECT_EQ(big.callEnd(), -1);
  EXPECT_EQ(big.callStatus(), SvcCallBroken);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("==> SvcSocket : string of 5000 bytes announced by 127.0.0.1:" +
                     std::to_string(bigPort) + ", over the limit of 1000\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(calc.disconnects, 1);
}

// The fault seen: the reply was sent in the handler's thread, so a client that did not read it
// held every other client up to the request deadline.
TEST_F(Limits, ClientThatNeverReadsItsLargeReplyDelaysNoOtherCall) {
  // Long enough that a reply sent in the handler's thread would hold the other calls for 6 s.
  calc.setRequestDeadline(6000);
  CaptureStderr();
  int reader = Connect(calc.localPort());
  ASSERT_NE(reader, -1);
  std::vector<unsigned char> request;
  for (int i = 0; i < 3; ++i) {
    PutInt(request, 2);
    PutInt(request, 8 << 20);
  }
  // Three 8 MB replies asked for at once, none read; the later requests are not even taken.
  ASSERT_EQ(send(reader, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  // The first call waits at most for the handler's own work (making 8 MB, slow under
  // sanitizers on a busy machine), never for the reply to be taken.
  pollfd arriving{reader, POLLIN, 0};
  ASSERT_EQ(poll(&arriving, 1, 5000), 1);
  auto first = TimedCall();
  ASSERT_GE(first.count(), 0);
  EXPECT_LT(first, 4000ms);
  auto start = Clock::now();
  int calls = 0;
  while (Clock::now() - start < 1500ms) {
    auto took = TimedCall();
    ASSERT_GE(took.count(), 0) << "call " << calls;
    EXPECT_LT(took, 1000ms) << "call " << calls;
    ++calls;
  }
  EXPECT_GT(calls, 3);
  // Nothing of the reply drained for the deadline: the connection is cut and said so.
  // The system may still open the client's window a little now and then: that counts as a drain.
  EXPECT_TRUE(EndsWithin(reader, 25000ms));
  close(reader);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("took none of its reply for 6000 ms, connection closed\n"), std::string::npos)
      << log;
}

TEST_F(Limits, ReplyIsSentWholeToAClientThatReadsLateOrHasStoppedSending) {
  int fd = Connect(calc.localPort());
  ASSERT_NE(fd, -1);
  std::vector<unsigned char> request;
  PutInt(request, 2);
  PutInt(request, 6 << 20);
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), 8);
  shutdown(fd, SHUT_WR);               // the client says it has nothing more to send
  std::this_thread::sleep_for(500ms);  // and reads only now
  size_t received = 0;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received += static_cast<size_t>(got);
  }
  close(fd);
  EXPECT_EQ(received, 4u + (6u << 20));
}

// Stubs as zelrpcc writes them for text arguments: 0 echoes a text; 1 reads a text, an int and
// a text and answers each text's length and byte sum around the int.
class Texts : public SvcServer {
 public:
  Texts() : SvcServer("Texts") {
    reqRegister(static_cast<SvcHandler>(&Texts::svc_echo), 0);
    reqRegister(static_cast<SvcHandler>(&Texts::svc_join), 1);
  }
  std::atomic<int> disconnects{0};
  int disconnect() override {
    ++disconnects;
    return SvcServer::disconnect();
  }

 private:
  static int Sum(const char* text) {
    unsigned sum = 0;
    for (const char* p = text; p && *p; ++p) sum = sum * 31 + static_cast<unsigned char>(*p);
    return static_cast<int>(sum & 0x7fffffff);
  }
  void svc_echo() {
    char* text;
    SvcTextKeeper keep_text(text);
    *this >> text;
    *this << text << svcflush;
  }
  void svc_join() {
    char* a;
    int n;
    char* b;
    SvcTextKeeper keep_a(a);
    SvcTextKeeper keep_b(b);
    *this >> a >> n >> b;
    *this << static_cast<int>(a ? std::strlen(a) : 0) << Sum(a) << n
          << static_cast<int>(b ? std::strlen(b) : 0) << Sum(b) << svcflush;
  }

 public:
  // What svc_join answers, as bytes on the wire.
  static std::vector<unsigned char> JoinReply(const std::string& a, int n, const std::string& b) {
    std::vector<unsigned char> reply;
    for (int v : {static_cast<int>(a.size()), Sum(a.c_str()), n, static_cast<int>(b.size()),
                  Sum(b.c_str())})
      PutInt(reply, v);
    return reply;
  }
};

void PutText(std::vector<unsigned char>& bytes, const std::string& text) {
  PutInt(bytes, static_cast<int>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A text of that size whose bytes differ along it, so that a shifted byte shows.
std::string Pattern(size_t size, char first) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + (i * 7 + i / 4096) % 26);
  return text;
}

// Reads exactly that many bytes, waiting at most the time between two receives; fewer when the
// connection ends or stays silent.
std::vector<unsigned char> ReceiveExactly(int fd, size_t count,
                                          std::chrono::milliseconds silence = 5000ms) {
  std::vector<unsigned char> bytes(count);
  size_t got = 0;
  while (got < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(silence.count())) <= 0) break;
    ssize_t n = recv(fd, bytes.data() + got, count - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

class LongTexts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(texts.listen(0), 0);
    dispatcher.add(&texts);
  }
  // Waits at most two seconds for that many clients to have been let go.
  bool LetGo(int count) {
    for (int i = 0; i < 100 && texts.disconnects < count; ++i) std::this_thread::sleep_for(20ms);
    return texts.disconnects == count;
  }
  Texts texts;
  SvcDispatcher dispatcher;
};

TEST_F(LongTexts, ArriveInPiecesBehindAndBeforeOtherRequestsAndReachTheHandlerWhole) {
  // Long texts are received straight into the handler's arrays; wherever the stream is cut
  // (inside a length, a text, between two texts of one request, between requests), every
  // request must see its own bytes and nothing shifted.
  const std::string a = Pattern(1 << 20, 'a'), b = Pattern(600000, 'A'), e = Pattern(300000, 'e');
  const std::string c = Pattern(400000, 'c');
  std::vector<unsigned char> stream, expected;
  PutInt(stream, 1);
  PutText(stream, a);
  PutInt(stream, 7);
  PutText(stream, b);
  PutInt(stream, 0);
  PutText(stream, e);
  PutInt(stream, 1);
  PutText(stream, "x");
  PutInt(stream, -3);
  PutText(stream, c);
  expected = Texts::JoinReply(a, 7, b);
  PutText(expected, e);
  std::vector<unsigned char> last = Texts::JoinReply("x", -3, c);
  expected.insert(expected.end(), last.begin(), last.end());
  const size_t afterA = 8 + a.size();
  const std::vector<std::vector<size_t>> cutSets = {
      {},
      {6, 100, 700000, afterA, afterA + 2, afterA + 8, afterA + 9, stream.size() - 10},
      {4, 8, 9, 262150, afterA + 4 + 4 + b.size(), afterA + 8 + b.size() + 12, stream.size() - 1},
  };
  for (const std::vector<size_t>& cuts : cutSets) {
    int fd = Connect(texts.localPort());
    ASSERT_NE(fd, -1);
    size_t from = 0;
    for (size_t to : cuts) {
      ASSERT_EQ(send(fd, stream.data() + from, to - from, MSG_NOSIGNAL),
                static_cast<ssize_t>(to - from));
      from = to;
      std::this_thread::sleep_for(3ms);
    }
    size_t sent = from;
    while (sent < stream.size()) {
      ssize_t n = send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
    }
    std::vector<unsigned char> reply = ReceiveExactly(fd, expected.size());
    EXPECT_TRUE(reply == expected)
        << cuts.size() << " cuts: " << reply.size() << " of " << expected.size() << " bytes";
    close(fd);
  }
}

TEST_F(LongTexts, EchoIsSentWholeToAClientThatReadsItLate) {
  const std::string text = Pattern(size_t{5} << 20, 'k');
  std::vector<unsigned char> request;
  PutInt(request, 0);
  PutText(request, text);
  PutInt(request, 0);
  PutText(request, "tail");  // behind the long reply: served once it is sent
  int fd = Connect(texts.localPort());
  ASSERT_NE(fd, -1);
  std::thread sender([&] {
    size_t sent = 0;
    while (sent < request.size()) {
      ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  });
  std::this_thread::sleep_for(300ms);
  std::vector<unsigned char> reply = ReceiveExactly(fd, 4 + text.size() + 8);
  sender.join();
  std::vector<unsigned char> expected;
  PutText(expected, text);
  PutText(expected, "tail");
  EXPECT_TRUE(reply == expected) << reply.size() << " of " << expected.size() << " bytes";
  close(fd);
  EXPECT_TRUE(LetGo(1));
}

TEST_F(LongTexts, AClientLeavingMidRequestIsLetGoWithItsTexts) {
  // Left in a long text, after a long text lent to its handler, in a second long text.
  const std::string a = Pattern(2 << 20, 'a');
  std::vector<unsigned char> echo, join;
  PutInt(echo, 0);
  PutText(echo, a);
  PutInt(join, 1);
  PutText(join, a);
  PutInt(join, 5);
  PutText(join, a);
  const size_t stops[] = {8 + (1 << 20), 8 + a.size(), 8 + a.size() + 4 + 4 + 300000};
  int left = 0;
  for (size_t stop : stops) {
    const std::vector<unsigned char>& bytes = stop == stops[0] ? echo : join;
    int fd = Connect(texts.localPort());
    ASSERT_NE(fd, -1);
    size_t sent = 0;
    while (sent < stop) {
      ssize_t n = send(fd, bytes.data() + sent, stop - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
    }
    std::this_thread::sleep_for(50ms);
    close(fd);
    EXPECT_TRUE(LetGo(++left)) << stop;
  }
}

TEST_F(LongTexts, TextsFaultedInWhileTheyArriveKeepEveryByteOrAreLetGoMidWay) {
  // From 8 MB on, other threads fault a text's pages in while the receive fills them: bytes that
  // arrive slowly, in pieces, must all be kept, and a client that leaves mid-text is let go with
  // its array (the threads done before it is freed).
  const std::string text = Pattern(size_t{12} << 20, 'f');
  std::vector<unsigned char> request;
  PutInt(request, 0);
  PutText(request, text);
  std::vector<unsigned char> expected;
  PutText(expected, text);
  const size_t leaveAt[] = {0, 8 + (size_t{6} << 20), 8 + 100000};
  int left = 0;
  for (size_t stop : leaveAt) {
    int fd = Connect(texts.localPort());
    ASSERT_NE(fd, -1);
    const size_t end = stop == 0 ? request.size() : stop;
    for (size_t sent = 0; sent < end;) {
      ssize_t n =
          send(fd, request.data() + sent, std::min<size_t>(end - sent, 1 << 20), MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
      std::this_thread::sleep_for(2ms);
    }
    if (stop == 0) {
      std::vector<unsigned char> reply = ReceiveExactly(fd, expected.size());
      EXPECT_TRUE(reply == expected) << reply.size() << " of " << expected.size() << " bytes";
    } else {
      std::this_thread::sleep_for(50ms);
    }
    close(fd);
    EXPECT_TRUE(LetGo(++left)) << stop;
  }
}

TEST_F(LongTexts, CountInTheMemoryBoundFromTheirAnnouncement) {
  // Four clients announce 2 MB texts: two fit a 5 MB bound and are served once their texts
  // arrive, the other two are refused at once.
  dispatcher.setMemoryLimit(size_t{5} << 20);
  CaptureStderr();
  const std::string text = Pattern(2 << 20, 'm');
  std::vector<unsigned char> request;
  PutInt(request, 0);
  PutText(request, text);
  std::vector<int> fds;
  for (int i = 0; i < 4; ++i) {
    int fd = Connect(texts.localPort());
    ASSERT_NE(fd, -1);
    ASSERT_EQ(send(fd, request.data(), 8, MSG_NOSIGNAL), 8);
    fds.push_back(fd);
    std::this_thread::sleep_for(50ms);
  }
  std::vector<int> open;
  for (int fd : fds) {
    if (!ClosedWithin(fd, 100ms)) open.push_back(fd);
  }
  EXPECT_EQ(open.size(), 2u);
  std::vector<unsigned char> expected;
  PutText(expected, text);
  for (int fd : open) {
    size_t sent = 8;
    while (sent < request.size()) {
      ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
    }
    EXPECT_TRUE(ReceiveExactly(fd, expected.size()) == expected);
  }
  for (int fd : fds) close(fd);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("announced a request of 2097160 bytes while the server's connections hold "),
            std::string::npos)
      << log;
}

TEST_F(Limits, AnnouncedRequestsAreBoundedTogetherBeforeTheirBytesArrive) {
  // Each announces a table of 8 Mi doubles, 64 MB: the 256 MB all may buffer hold three.
  CaptureStderr();
  std::vector<int> fds;
  for (int i = 0; i < 16; ++i) {
    int fd = Connect(calc.localPort());
    ASSERT_NE(fd, -1);
    std::vector<unsigned char> request;
    PutInt(request, 3);
    PutInt(request, 8 << 20);
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), 8);
    fds.push_back(fd);
  }
  std::this_thread::sleep_for(300ms);
  int closed = 0;
  for (int fd : fds) closed += ClosedWithin(fd, 100ms) ? 1 : 0;
  EXPECT_EQ(closed, 13);
  EXPECT_GE(TimedCall().count(), 0);  // others are still served
  for (int fd : fds) close(fd);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("announced a request of 67108872 bytes while the server's connections hold "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", over their bound of 268435456, connection closed\n"), std::string::npos)
      << log;
}

TEST_F(Limits, ConnectionsPastTheLimitsCloseTheIdlestThenTheStalledOrAreRefused) {
  dispatcher.setSourceLimit(20);
  dispatcher.setConnectionLimit(30);
  CaptureStderr();
  std::vector<int> held;
  for (int i = 0; i < 25; ++i) held.push_back(Connect(calc.localPort()));
  std::this_thread::sleep_for(1200ms);  // none is new any more
  // Past 20 from 127.0.0.1 the first five, idle the longest, were closed for the newcomers.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(ClosedWithin(held[i], 1000ms)) << i;
  for (int i = 5; i < 25; ++i) EXPECT_FALSE(ClosedWithin(held[i], 0ms)) << i;
  EXPECT_GE(TimedCall().count(), 0);
  EXPECT_TRUE(ClosedWithin(held[5], 1000ms));
  // With every held connection in the middle of a request, a newcomer closes the one whose
  // request made the least progress lately, the oldest among equals: a request that stalled
  // holds no place against one that is still arriving, nor against a newcomer not heard yet.
  const unsigned char part[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 6; i < 25; ++i) {
    ASSERT_EQ(send(held[i], part, sizeof part, MSG_NOSIGNAL), 6);
    std::this_thread::sleep_for(10ms);  // each begins after the one before
  }
  std::this_thread::sleep_for(2100ms);  // their bytes are no longer recent
  for (int i = 6; i < 25; i += 2) ASSERT_EQ(send(held[i], part, 1, MSG_NOSIGNAL), 1);
  std::this_thread::sleep_for(200ms);
  int newcomer = Connect(calc.localPort());  // the 20th
  int next = Connect(calc.localPort());
  EXPECT_TRUE(ClosedWithin(held[7], 1000ms));
  for (int i = 8; i < 25; ++i) EXPECT_FALSE(ClosedWithin(held[i], 0ms)) << i;
  EXPECT_FALSE(ClosedWithin(newcomer, 0ms));
  EXPECT_FALSE(ClosedWithin(next, 0ms));
  for (int fd : held) close(fd);
  close(newcomer);
  close(next);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("idle the longest while 20 connections from 127.0.0.1 held, made way for "
                     "127.0.0.1:"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("made the least progress on its request while 20 connections from "
                     "127.0.0.1 held, made way for 127.0.0.1:"),
            std::string::npos)
      << log;
}

// Connections sending replies their clients do not read are served to their end: with every
// one of an address so, a newcomer from it is refused.
TEST_F(Limits, ConnectionsSendingRepliesAreNeverClosedForANewcomer) {
  dispatcher.setSourceLimit(3);
  CaptureStderr();
  std::vector<unsigned char> large;  // more than the sockets between them hold
  PutInt(large, 2);
  PutInt(large, 8 << 20);
  std::vector<int> readers;
  for (int i = 0; i < 3; ++i) {
    readers.push_back(Connect(calc.localPort(), 4096));
    ASSERT_EQ(send(readers.back(), large.data(), large.size(), MSG_NOSIGNAL), 8);
  }
  for (int fd : readers) {  // each reply under way
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
  }
  std::this_thread::sleep_for(200ms);
  int refused = Connect(calc.localPort());
  EXPECT_TRUE(ClosedWithin(refused, 1000ms));
  for (int fd : readers) EXPECT_FALSE(ClosedWithin(fd, 0ms));
  for (int fd : readers) close(fd);
  close(refused);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find(" refused: 3 connections from its address held, each sending a reply\n"),
            std::string::npos)
      << log;
}

// Every connection of the table held by a client that sent two bytes of a request and reopens
// each one closed, from ten addresses: another client calling every 0.1 s is still answered,
// and the log says so in a few hundred lines at most.
TEST_F(Limits, ClientsHoldingHalfARequestInEveryPlaceLockNoOneOut) {
  CaptureStderr();
  int answered = 0, calls = 0;
  long reopened = 0;
  {
    Siege siege(calc.localPort(), 10, 103);
    std::this_thread::sleep_for(1s);
    const auto start = Clock::now();
    for (; Clock::now() - start < 10s; ++calls) {
      std::this_thread::sleep_until(start + calls * 100ms);
      const auto took = TimedCall();
      if (took.count() >= 0 && took < 1000ms) ++answered;
    }
    reopened = siege.reopened();
  }
  std::this_thread::sleep_for(1100ms);  // the last counts are written
  std::string log = GetCapturedStderr();
  EXPECT_GE(answered * 100, calls * 95) << answered << " of " << calls;
  EXPECT_GT(reopened, 1000);  // the siege held on
  int lines = 0;
  long counted = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line); ++lines) {
    const std::string counts = " more lines of this kind within a second, the last: ";
    const size_t at = line.find(counts);
    if (line.rfind("==> ", 0) == 0 && at != std::string::npos)
      counted += std::stol(line.substr(4, at - 4));
  }
  EXPECT_LT(lines, 400) << log.substr(0, 4000);
  EXPECT_GT(counted, 0) << log.substr(0, 4000);
}

TEST_F(Limits, ThreeHundredIdleConnectionsFromOneAddressLeaveRoomForANewCall) {
  CaptureStderr();
  std::vector<int> held;
  for (int i = 0; i < 300; ++i) {
    held.push_back(Connect(calc.localPort()));
    ASSERT_NE(held.back(), -1) << i;
  }
  auto took = TimedCall();
  EXPECT_GE(took.count(), 0);
  EXPECT_LT(took, 5000ms);
  for (int fd : held) close(fd);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("idle the longest while 256 connections from 127.0.0.1 held"),
            std::string::npos)
      << log.substr(0, 2000);
}

// Every malformed frame used to cost a line of its own: a flood of them is ten lines and a
// count, written within a second whatever else the log holds.
TEST_F(Limits, RepeatedLinesAreWrittenOnceWithTheirCount) {
  CaptureStderr();
  for (int i = 0; i < 20; ++i) {
    int fd = Connect(calc.localPort());
    ASSERT_NE(fd, -1);
    const unsigned char broken[8] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE};  // length -2
    ASSERT_EQ(send(fd, broken, sizeof broken, MSG_NOSIGNAL), 8);
    EXPECT_TRUE(ClosedWithin(fd, 2000ms));
    close(fd);
  }
  std::this_thread::sleep_for(2100ms);
  std::string log = GetCapturedStderr();
  // Each second's first ten lines of the kind are written; the others are counted.
  int written = 0, counted = 0;
  std::istringstream lines(log);
  const std::string counts = " more lines of this kind within a second, the last: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.find(", no length") == std::string::npos) continue;
    const size_t at = line.find(counts);
    if (at == std::string::npos)
      ++written;
    else
      counted += std::stoi(line.substr(4, at - 4));
  }
  EXPECT_EQ(written + counted, 20) << log;
  EXPECT_LT(written, 20) << log;
}

// A listen backlog of 5 made short clients wait for SYN retransmits, a second each.
TEST_F(Limits, SerialShortClientsAreEachAnsweredAtOnce) {
  std::chrono::milliseconds slowest{0};
  for (int i = 0; i < 150; ++i) {
    auto took = TimedCall();
    ASSERT_GE(took.count(), 0) << i;
    slowest = std::max(slowest, took);
  }
  EXPECT_LT(slowest, 500ms);
}

TEST(CallReason, HoldsTheLastFailureOnlyAfterThousandsOfFailedCalls) {
  int port;
  {
    Calc gone;  // a port that was free a moment ago and has no listener now
    ASSERT_EQ(gone.listen(0), 0);
    port = gone.localPort();
  }
  SvcClient client("Calc");
  CaptureStderr();
  EXPECT_EQ(client.connect("127.0.0.1", port), -1);
  for (int i = 0; i < 10000; ++i) {
    client.callBegin();
    client << 0 << 1 << 2 << svcflush;
    int sum = 0;
    client >> sum;
    ASSERT_EQ(client.callEnd(), -1);
  }
  GetCapturedStderr();
  EXPECT_EQ(client.callStatus(), SvcCallNotConnected);
  EXPECT_EQ(
      std::string(client.callReason()),
      std::string("not connected (connection impossible: ") + std::strerror(ECONNREFUSED) + ")");
}

TEST_F(Limits, IdleAndWaitingServersUseNoCpu) {
  struct Case {
    const char* what;
    bool clients;
  } cases[] = {{"idle", false}, {"waiting", true}};
  for (const Case& c : cases) {
    std::vector<int> held;
    if (c.clients) {
      held.push_back(Connect(calc.localPort()));  // connected, silent
      held.push_back(Connect(calc.localPort()));  // a request begun, not finished
      const unsigned char part[6] = {0, 0, 0, 0, 0, 0};
      ASSERT_EQ(send(held.back(), part, sizeof part, MSG_NOSIGNAL), 6);
    }
    std::this_thread::sleep_for(100ms);
    double before = CpuSeconds();
    std::this_thread::sleep_for(2s);
    double used = CpuSeconds() - before;
    EXPECT_LT(used, 0.2) << c.what;  // a busy loop would take the whole 2 s
    for (int fd : held) close(fd);
  }
}

}  // namespace

}  // namespace svc_limits_test
}  // namespace
