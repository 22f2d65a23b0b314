// Word messages on real TCP connections of 127.0.0.1: framed messages in host order, the login
// in network order, the waits, the refusal of impossible lengths and the socket buffer sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <thread>
#include <vector>

#include "cache/qcmessage.h"
#include "cache/qcnet.h"
#include "cache/qcsocket.h"
#include "tcp_pair.h"

namespace {
namespace framing_test {

using namespace tcppair;

namespace {

using namespace std::chrono_literals;

// One connection: our side a QCSocket, the peer a plain descriptor the test drives.
class Connection : public ::testing::Test {
 protected:
  void SetUp() override { Open(kQCClientCapacity); }
  void TearDown() override {
    NetSetWaitSlice(kNetWaitSliceMs);
    if (peer_ >= 0) close(peer_);
  }
  void Open(int capacity) {
    auto [ours, peer] = TcpPair();
    ASSERT_GE(ours, 0);
    socket_ = std::make_unique<QCSocket>(ours, capacity, nullptr);
    if (peer_ >= 0) close(peer_);
    peer_ = peer;
  }
  std::vector<int32_t> Message() const {
    return std::vector<int32_t>(socket_->Buffer(), socket_->Buffer() + socket_->MessageLength());
  }

  std::unique_ptr<QCSocket> socket_;
  int peer_ = -1;
};

TEST_F(Connection, SendWritesTheWordsInHostOrderExactly) {
  const std::vector<int32_t> message = {7, 4, 0x01020304, -2};
  ASSERT_EQ(socket_->SetMessage(message), 0);
  ASSERT_EQ(socket_->Send(), 0);
  EXPECT_EQ(PeerRead(peer_, 16),
            (std::vector<uint8_t>{7, 0, 0, 0, 4, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Connection, ReceiveReassemblesAMessageSentInPieces) {
  const std::vector<int32_t> message = {9, 5, 0x11223344, -1, 0};
  const std::vector<uint8_t> bytes = LittleEndian(message);
  std::thread writer([&] {
    for (uint8_t b : bytes) {
      PeerWrite(peer_, &b, 1);
      std::this_thread::sleep_for(1ms);
    }
  });
  EXPECT_EQ(socket_->Receive(), 0);
  writer.join();
  EXPECT_EQ(Message(), message);
  EXPECT_EQ(socket_->LastError(), 0);
}

// The length word alone frames a message: lengths 0 to 2 end after the header, and the next
// message follows at once.
TEST_F(Connection, LengthWordFramesEachMessage) {
  const std::vector<std::vector<int32_t>> messages = {{5, 2}, {6, 0}, {7, 1}, {8, 3, 42}, {9, 2}};
  for (const auto& m : messages) {
    const auto bytes = LittleEndian(m);
    ASSERT_TRUE(PeerWrite(peer_, bytes.data(), bytes.size()));
  }
  for (const auto& m : messages) {
    ASSERT_EQ(socket_->Receive(), 0);
    EXPECT_EQ(socket_->MessageLength(), m[1]);
    EXPECT_EQ(socket_->Buffer()[0], m[0]);
    if (m[1] == 3) {
      EXPECT_EQ(socket_->Buffer()[2], 42);
    }
  }
}

TEST_F(Connection, LengthWordsTheBufferCannotHoldAreRefused) {
  const struct {
    int32_t length;
    int error;
  } cases[] = {
      {-1, EBADMSG},
      {static_cast<int32_t>(0x80000000), EBADMSG},
      {kQCClientCapacity + 1, EMSGSIZE},
      {0x7FFFFFFF, EMSGSIZE},
  };
  for (const auto& c : cases) {
    Open(kQCClientCapacity);
    const auto bytes = LittleEndian({3, c.length, 1, 2, 3});
    ASSERT_TRUE(PeerWrite(peer_, bytes.data(), bytes.size()));
    socket_->Buffer()[kQCClientCapacity - 1] = 77;
    EXPECT_EQ(socket_->Receive(), 1) << c.length;
    EXPECT_EQ(socket_->LastError(), c.error) << c.length;
    EXPECT_EQ(socket_->Buffer()[kQCClientCapacity - 1], 77);
  }
}

TEST_F(Connection, MessageOfExactlyTheCapacityIsTaken) {
  Open(64);
  std::vector<int32_t> message(64);
  for (int i = 0; i < 64; ++i) message[static_cast<std::size_t>(i)] = i * 3;
  message[1] = 64;
  const auto bytes = LittleEndian(message);
  ASSERT_TRUE(PeerWrite(peer_, bytes.data(), bytes.size()));
  ASSERT_EQ(socket_->Receive(), 0);
  EXPECT_EQ(Message(), message);
}

TEST_F(Connection, PeerClosingMidFrameFailsTheReceive) {
  const struct {
    std::vector<uint8_t> sent;
  } cases[] = {
      {{}},                              // closed before anything
      {{1, 0, 0}},                       // inside the header
      {LittleEndian({1, 10, 5, 6, 7})},  // inside the body
  };
  for (const auto& c : cases) {
    Open(kQCClientCapacity);
    if (!c.sent.empty()) {
      ASSERT_TRUE(PeerWrite(peer_, c.sent.data(), c.sent.size()));
    }
    close(peer_);
    peer_ = -1;
    EXPECT_EQ(socket_->Receive(), 1) << c.sent.size();
    EXPECT_EQ(socket_->LastError(), ECONNRESET) << c.sent.size();
  }
}

TEST_F(Connection, ReceiveWaitsAgainAfterEachTimeout) {
  NetSetWaitSlice(20);
  const auto bytes = LittleEndian({11, 3, 99});
  std::thread writer([&] {
    std::this_thread::sleep_for(150ms);
    PeerWrite(peer_, bytes.data(), bytes.size());
  });
  EXPECT_EQ(socket_->Receive(), 0);
  writer.join();
  EXPECT_EQ(Message(), (std::vector<int32_t>{11, 3, 99}));
}

TEST_F(Connection, TimeoutIsReportedOnlyBeforeTheFirstByte) {
  NetSetWaitSlice(20);
  int32_t words[4];
  int length = -5;
  EXPECT_EQ(NetRecvAll(socket_->Handle(), words, 8), 2);
  EXPECT_EQ(NetRecvMessage(socket_->Handle(), words, length), 2);
  EXPECT_EQ(length, -5);
  // Once a message has begun, a pause longer than the wait does not cut it.
  const auto bytes = LittleEndian({12, 4, 1, 2});
  std::thread writer([&] {
    PeerWrite(peer_, bytes.data(), 6);
    std::this_thread::sleep_for(100ms);
    PeerWrite(peer_, bytes.data() + 6, 6);
    std::this_thread::sleep_for(100ms);
    PeerWrite(peer_, bytes.data() + 12, 4);
  });
  EXPECT_EQ(NetRecvMessage(socket_->Handle(), words, length), 0);
  writer.join();
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::vector<int32_t>(words, words + 4), (std::vector<int32_t>{12, 4, 1, 2}));
}

// The socket's own thread blocks in a receive; a stop from another thread ends it.
int ReceiveOnce(void* argument) { return static_cast<QCSocket*>(argument)->Receive(); }

TEST(ConnectionThread, StopEndsAReceiveBlockedOnAnIdleConnection) {
  auto [ours, peer] = TcpPair();
  ASSERT_GE(ours, 0);
  QCSocket socket(ours, kQCClientCapacity, &ReceiveOnce);
  ASSERT_EQ(socket.Start(1), 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(socket.State(), QCThread::kRunning);
  socket.Stop(1);
  EXPECT_EQ(socket.State(), QCThread::kEnded);
  EXPECT_EQ(socket.Result(), 1);
  EXPECT_EQ(socket.Handle(), 0);
  EXPECT_EQ(socket.Receive(), 1);
  EXPECT_EQ(socket.Send(), 1);
  // The peer sees the connection end.
  EXPECT_TRUE(PeerRead(peer, 1).empty());
  close(peer);
}

TEST_F(Connection, LoginIsReadInOneReadFromNetworkOrder) {
  std::vector<int32_t> login(kQCLoginWords, 0);
  login[0] = 1;
  login[1] = kQCLoginWords;
  login[8] = 0x01020304;
  PackString("upstream", std::span(login).subspan(12, 16), 8, 16);
  const auto bytes = BigEndian(login);
  ASSERT_TRUE(PeerWrite(peer_, bytes.data(), bytes.size()));
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(socket_->ReadRaw(), 0);
  EXPECT_EQ(Message(), login);
}

TEST_F(Connection, LoginReadShortIsNotReassembled) {
  const auto bytes = BigEndian({0, 60, 7, 8});
  ASSERT_TRUE(PeerWrite(peer_, bytes.data(), 6));
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(socket_->ReadRaw(), 0);
  EXPECT_EQ(Message(), (std::vector<int32_t>{0}));  // the two bytes past the word are dropped
  ASSERT_TRUE(PeerWrite(peer_, bytes.data() + 6, 10));
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(socket_->ReadRaw(), 0);
  EXPECT_EQ(socket_->MessageLength(), 2);
}

TEST_F(Connection, LoginReadTakesAtMostTheCapacityInBytes) {
  Open(16);
  std::vector<int32_t> words(20, 0x01010101);
  const auto bytes = BigEndian(words);
  ASSERT_TRUE(PeerWrite(peer_, bytes.data(), bytes.size()));
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(socket_->ReadRaw(), 0);
  EXPECT_EQ(socket_->MessageLength(), 4);
}

TEST_F(Connection, LoginReplyIsWrittenInNetworkOrderConvertedInPlace) {
  ASSERT_EQ(socket_->SetMessage(std::vector<int32_t>{0x0A0B0C0D, 3, -1}), 0);
  ASSERT_EQ(socket_->WriteRaw(), 0);
  EXPECT_EQ(PeerRead(peer_, 12), BigEndian({0x0A0B0C0D, 3, -1}));
  EXPECT_EQ(socket_->Buffer()[0], 0x0D0C0B0A);
}

TEST_F(Connection, ClosedPeerOrNoSocketFailsTheLoginRead) {
  close(peer_);
  peer_ = -1;
  EXPECT_EQ(socket_->ReadRaw(), 1);
  EXPECT_EQ(socket_->LastError(), ECONNRESET);
  QCSocket::StopClose(socket_.get());
  EXPECT_EQ(socket_->ReadRaw(), 1);
  EXPECT_EQ(socket_->WriteRaw(), 1);
  EXPECT_EQ(socket_->SetBufferSizes(100), 1);
}

TEST_F(Connection, SendToAClosedPeerFailsWithoutEndingTheProcess) {
  close(peer_);
  peer_ = -1;
  std::vector<int32_t> big(kQCClientCapacity, 1);
  big[1] = kQCClientCapacity;
  ASSERT_EQ(socket_->SetMessage(big), 0);
  int result = 0;
  for (int i = 0; i < 20 && result == 0; ++i) result = socket_->Send();
  EXPECT_EQ(result, 1);
  EXPECT_NE(socket_->LastError(), 0);
}

TEST_F(Connection, MessagesMustFitTheBuffer) {
  Open(8);
  EXPECT_EQ(socket_->SetMessage(std::vector<int32_t>(9, 1)), 1);
  EXPECT_EQ(socket_->SetMessage(std::vector<int32_t>{4, 3, 2}), 0);
  std::vector<int32_t> small(2);
  int length = 0;
  EXPECT_EQ(socket_->GetMessage(small, length), -1);
  std::vector<int32_t> room(8);
  EXPECT_EQ(socket_->GetMessage(room, length), 3);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(room[0], 4);
  EXPECT_EQ(socket_->SetMessageLength(9), 1);
  EXPECT_EQ(socket_->SetMessageLength(-1), 1);
  EXPECT_EQ(socket_->MessageLength(), 3);
}

int NoDelay(int fd) {
  int on = 0;
  socklen_t n = sizeof on;
  getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &n);
  return on;
}

// What the system reports for buffers set to the final size, to compare with.
std::pair<int, int> SizesAfterSetting(int size) {
  auto [a, b] = TcpPair();
  setsockopt(a, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(a, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  int s = 0, r = 0;
  NetGetBufferSizes(a, s, r);
  close(a);
  close(b);
  return {s, r};
}

TEST_F(Connection, BufferSizesEndAt8192WithNoDelay) {
  const auto expected = SizesAfterSetting(kNetFinalBufferSize);
  const struct {
    int asked;
    int stored;
  } cases[] = {{0, 16384}, {-5, 16384}, {20000, 16384}, {1000, 1000}, {16384, 16384}};
  for (const auto& c : cases) {
    Open(kQCClientCapacity);
    int size = c.asked;
    EXPECT_EQ(NetSetBufferSizes(socket_->Handle(), size), 0);
    EXPECT_EQ(size, c.stored) << c.asked;
    int s = 0, r = 0;
    ASSERT_EQ(NetGetBufferSizes(socket_->Handle(), s, r), 0);
    EXPECT_EQ(std::make_pair(s, r), expected) << c.asked;
    EXPECT_NE(NoDelay(socket_->Handle()), 0) << c.asked;
  }
}

TEST_F(Connection, SocketBufferRequestAppliesOnlyAPositiveSize) {
  EXPECT_EQ(socket_->SetBufferSizes(0), 0);
  EXPECT_EQ(socket_->SetBufferSizes(-3), 0);
  EXPECT_EQ(NoDelay(socket_->Handle()), 0);
  EXPECT_EQ(socket_->SetBufferSizes(20000), 0);
  EXPECT_NE(NoDelay(socket_->Handle()), 0);
  int s = 0, r = 0;
  ASSERT_EQ(NetGetBufferSizes(socket_->Handle(), s, r), 0);
  EXPECT_EQ(std::make_pair(s, r), SizesAfterSetting(kNetFinalBufferSize));
}

TEST(NetBufferSizes, UnreadableSizesArePrinted) {
  const int fd = dup(2);
  ::testing::internal::CaptureStderr();
  int s = 0, r = 0;
  const int result = NetGetBufferSizes(fd, s, r);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  close(fd);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(printed.rfind("Getsockopt(): ", 0), 0u) << printed;
}

TEST(NetWait, RefusesSocketHandlesBelowOne) {
  EXPECT_EQ(NetWaitReadable(0), -1);
  EXPECT_EQ(NetWaitReadable(-4), -1);
  EXPECT_EQ(NetSendAll(-1, "x", 0), 0);
  EXPECT_EQ(NetSendAll(-1, "x", 1), -1);
}

}  // namespace

}  // namespace framing_test
}  // namespace
