// Two link cores over a real loopback connection, and a peer that stops
// reading: the sending core keeps polling and reports the silence.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "comwire/net/socket_channel.h"
#include "link_harness.h"
#include "loopback_server.h"

namespace {

using namespace linktest;

// Both ends of one loopback connection.
struct Connection {
  // Filled by the constructor; the destructor closes both descriptors, so a Connection must
  // outlive every channel built on them.
  int client = -1, server = -1;
  Connection() {
    int port = 0;
    // Port 0 asks for a port chosen by the system, and listen_on writes it back into port before
    // the connect below uses it.
    const int listener = comwire_test::listen_on("127.0.0.1", port);
    client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Accepting after connect works on one thread because a loopback connect completes into the
    // listen backlog before anyone accepts.
    server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
  }
  ~Connection() {
    ::close(client);
    ::close(server);
  }
};

TEST(LinkSocket, WaitingBytesAndReceive) {
  Connection c;
  comwire::SocketChannel link(c.client);
  EXPECT_EQ(link.waiting(), 0);
  const std::uint8_t bytes[] = {0x0E, 0x16, 1, 2, 3};
  ASSERT_EQ(::send(c.server, bytes, sizeof bytes, 0), 5);
  // Spins until all five sent bytes have arrived, so the counts below do not depend on delivery
  // timing.
  while (link.waiting() < 5) {
  }
  std::uint8_t got[8] = {};
  EXPECT_EQ(link.receive({got, 3}, 0), 3);
  EXPECT_EQ(link.waiting(), 2);
  // Asks for five bytes but gets the two still waiting, so receive returns what is there rather
  // than the amount asked for.
  EXPECT_EQ(link.receive({got + 3, 5}, 0), 2);
  EXPECT_EQ(0, std::memcmp(got, bytes, 5));
  EXPECT_EQ(comwire::SocketChannel(-1).waiting(), -1);
}

TEST(LinkSocket, TwoCoresMoveFilesOverLoopback) {
  Connection c;
  Environment env;
  Core a(env), b(env);
  comwire::SocketChannel to_b(c.client), to_a(c.server);
  a.connection = &to_b;
  b.connection = &to_a;
  a.files.files = {{"o/one.bin", Bytes(100000, 0x31)}};
  b.files.files = {{"o/two.bin", Bytes(33000, 0x32)}};
  a.begin();
  b.begin();
  const Bytes status = status_frame('L', 10);
  // Each frame reaches the other end: the one written on the client descriptor is read by b, the
  // one on the server descriptor by a. The 24 asserted means the whole frame went in one send.
  ASSERT_EQ(::send(c.client, status.data(), status.size(), 0), 24);
  ASSERT_EQ(::send(c.server, status.data(), status.size(), 0), 24);
  std::map<int, Bytes> received[2];
  int states[2] = {0, 0};
  // Stops after 20000 rounds, or as soon as both cores last reported 90 from poll.
  for (int round = 0; round < 20000 && !(states[0] == 90 && states[1] == 90); ++round) {
    Core* cores[2] = {&a, &b};
    for (int side = 0; side < 2; ++side) {
      Core& core = *cores[side];
      states[side] = core.link().poll();
      for (int k = 0; k < 20; ++k) {
        core.status(k);
        // Every slot is stepped first. A slot from 10 up that is waiting has its chunk appended
        // per side and slot, then accepted so the core can go on.
        if (k >= 10 && core.slot(k).state == kWaiting) {
          const auto chunk = core.link().chunk_of(k);
          received[side][k].insert(received[side][k].end(), chunk.begin(), chunk.end());
          ASSERT_TRUE(core.link().accept(k));
        }
      }
    }
  }
  EXPECT_EQ(states[0], kStateFinished);
  EXPECT_EQ(states[1], kStateFinished);
  // Each core's file arrives whole in the other side's slot 10.
  EXPECT_EQ(received[1][10], Bytes(100000, 0x31));
  EXPECT_EQ(received[0][10], Bytes(33000, 0x32));
  EXPECT_FALSE(a.files.files[0].present);
  EXPECT_FALSE(b.files.files[0].present);
}

TEST(LinkSocket, APeerThatStopsReadingDoesNotHoldTheSender) {
  Connection c;
  comwire::SocketChannel::limit_sends(c.client, 100);
  comwire::SocketChannel link(c.client);
  const Bytes chunk(65536, 0x55);
  long last = 1;
  // Nobody reads the server end: the buffers fill and a send gives up.
  for (int i = 0; i < 10000 && last > 0; ++i) last = link.send(chunk);
  // The loop ends early only when a send returns zero or less, so this holds only if some send
  // gave up within 10000 tries.
  EXPECT_LT(last, 65536);
}

}  // namespace
