// The login over an injected channel: a small server in the test that uses
// the server's formula S = (A * v^u)^b, fed and tampered with per case.
#include "comwire/login/handshake.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "comwire/net/socket_channel.h"
#include "login_server.h"

namespace {

using namespace comwire;
using comwire_test::Frame;
using comwire_test::framed;
using comwire_test::key_from;

// Six identity bytes. Framed, they make the 10-byte first message.
const Identity kIdentity = {'A', 'B', '1', '2', '3', '4'};
// The password fills all 16 bytes, padded with spaces.
const PasswordStore kPassword = {'s', 'e', 'c', 'r', 'e', 't', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Deterministic client randomness: byte i is (i * 31 + 7) mod 256, so byte 0 is 7 and byte 9 is
// 286 - 256 = 30.
bool fixed_random(std::span<std::uint8_t, 128> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return true;
}

// The server's half over an injected channel, fed and tampered with per case.
struct TestServer final : Channel, comwire_test::LoginServer {
  // Reply n (0 salt, 1 B, 2 M2) may be changed or replaced before it goes.
  std::function<void(int, Frame&)> tamper;
  // A negative value accepts each send whole. Otherwise each send accepts at most this many bytes.
  long take_at_most = -1;  // per send, -1: all
  Frame trailing;          // sent right behind M2

  // Each send call is recorded with every byte it offered, even when only part was accepted.
  std::vector<Frame> received;
  std::deque<std::uint8_t> pending;

  void queue(int n, Frame f) {
    if (tamper) tamper(n, f);
    pending.insert(pending.end(), f.begin(), f.end());
  }

  // A short acceptance returns before react(), so a message that was not taken whole never gets a
  // reply.
  long send(std::span<const std::uint8_t> bytes) override {
    const long taken = take_at_most < 0 ? static_cast<long>(bytes.size())
                                        : std::min<long>(take_at_most, bytes.size());
    received.emplace_back(bytes.begin(), bytes.end());
    if (taken < static_cast<long>(bytes.size())) return taken;
    react();
    return taken;
  }

  long waiting() override { return static_cast<long>(pending.size()); }
  // The second argument is ignored, and an empty queue returns 0 at once.
  long receive(std::span<std::uint8_t> out, int) override {
    std::size_t n = 0;
    while (n < out.size() && !pending.empty()) {
      out[n++] = pending.front();
      pending.pop_front();
    }
    return static_cast<long>(n);
  }

  // Which reply is queued depends only on how many messages have arrived. The trailing bytes after
  // M2 bypass tamper.
  void react() {
    const Frame& m = received.back();
    if (received.size() == 1) {
      queue(0, framed(salt));
    } else if (received.size() == 2) {
      queue(1, framed(answer(m)));
    } else if (received.size() == 3) {
      queue(2, framed(proof(m)));
      pending.insert(pending.end(), trailing.begin(), trailing.end());
    }
  }
};

TEST(Login, AgreesWithTheServerAndLeavesWhatFollowsUnread) {
  TestServer server;
  server.trailing = {0xAA, 0xBB, 0xCC};
  const auto result = run_login(server, kIdentity, kPassword, &fixed_random);
  ASSERT_EQ(result.code, login::kSuccess);
  EXPECT_EQ(result.key, key_from(server.K));
  ASSERT_EQ(server.received.size(), 3u);
  EXPECT_EQ(server.received[0], framed(kIdentity));
  // B is 128 bytes and the proof is 32, each framed with 4 more bytes: 132 and 36.
  EXPECT_EQ(server.received[1].size(), 132u);
  EXPECT_EQ(server.received[2].size(), 36u);
  // The login must stop reading right after M2, leaving the three trailing bytes for whatever
  // reads next.
  EXPECT_EQ(server.pending.size(), 3u);  // the next layer's bytes stay where they were
}

TEST(Login, SessionKeyBytesFoldAdjacentPairs) {
  // Find a server value whose K has two equal adjacent bytes at an even
  // position, so one key byte must come out zero.
  TestServer server;
  // A fresh server is built for each b, so nothing carries over from the previous run. Values 1 to
  // 1999 are tried until K has an equal pair at positions 2i and 2i+1.
  for (std::uint32_t b = 1; b < 2000; ++b) {
    server = TestServer{};
    server.b = BigNumber::of(b);
    const auto result = run_login(server, kIdentity, kPassword, &fixed_random);
    ASSERT_EQ(result.code, 0);
    for (int i = 0; i < 16; ++i)
      if (server.K[2 * i] == server.K[2 * i + 1]) {
        // Key byte i comes from K[2i] and K[2i+1], so an equal pair must produce a zero key byte.
        EXPECT_EQ(result.key[i], 0) << i;
        EXPECT_EQ(result.key, key_from(server.K));
        return;
      }
  }
  FAIL() << "no K with an equal pair";
}

// Each case sets the expected result code and the number of messages the client got out before
// stopping.
TEST(Login, FailureCodes) {
  const struct {
    const char* name;
    std::function<void(TestServer&)> set_up;
    int code;
    std::size_t messages_sent;
  } cases[] = {
      {"salt with a bad check",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           if (n == 0) f[5] ^= 1;
         };
       },
       6, 1},
      {"salt cut short",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           // The salt frame here is 8 bytes, so cutting it to 7 loses its last byte.
           if (n == 0) f.resize(7);
         };
       },
       6, 1},
      {"B cut short",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           if (n == 1) f.resize(100);
         };
       },
       2, 2},
      {"B with a bad check",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           if (n == 1) f[0] ^= 0x80;
         };
       },
       4, 2},
      {"B zero", [](TestServer& s) { s.choose_B = [](BigNumber& B) { B = BigNumber{}; }; }, 1, 2},
      {"u zero",
       [](TestServer& s) { s.choose_B = [](BigNumber& B) { B.digits[0] = 0, B.digits[31] = 0; }; },
       1, 2},
      {"M2 with a bad check",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           if (n == 2) f[35] ^= 1;
         };
       },
       7, 3},
      {"M2 short",
       [](TestServer& s) {
         s.tamper = [](int n, Frame& f) {
           // The 36-byte M2 frame loses its last byte.
           if (n == 2) f.resize(35);
         };
       },
       7, 3},
      {"M2 differs",
       [](TestServer& s) {
         // A well-formed 32-byte frame is built from altered bytes, so the checks pass and only
         // the proof itself disagrees.
         s.tamper = [](int n, Frame& f) {
           if (n == 2) {
             f[0] ^= 1;
             f = framed({f.data(), 32});
           }
         };
       },
       1, 3},
      {"wrong password", [](TestServer& s) { s.password[0] = 'S'; }, 1, 3},
      {"a message not taken whole", [](TestServer& s) { s.take_at_most = 5; }, 3, 1},
  };
  for (const auto& c : cases) {
    TestServer server;
    c.set_up(server);
    EXPECT_EQ(run_login(server, kIdentity, kPassword, &fixed_random).code, c.code) << c.name;
    EXPECT_EQ(server.received.size(), c.messages_sent) << c.name;
  }
}

TEST(Login, NoRandomBytesSendsNothing) {
  TestServer server;
  // When the random source fails, the login must stop before the identity is sent.
  const auto result =
      run_login(server, kIdentity, kPassword, [](std::span<std::uint8_t, 128>) { return false; });
  EXPECT_EQ(result.code, login::kNoRandom);
  EXPECT_TRUE(server.received.empty());
}

TEST(Login, SilentServerEndsWithTheShortCodeAfterTheLimit) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  SocketChannel channel(pair[0]);
  // The peer never writes, so reading the salt gives up after the 50 passed as the last argument.
  const auto result = run_login(channel, kIdentity, kPassword, &fixed_random, 50);
  EXPECT_EQ(result.code, login::kSaltFailed);
  std::uint8_t got[16];
  // MSG_DONTWAIT makes this check return at once. Exactly the 10 identity bytes must be waiting.
  EXPECT_EQ(::recv(pair[1], got, sizeof got, MSG_DONTWAIT), 10);  // only the identity was sent
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(Login, SplitRepliesAreGathered) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The salt frame arrives in two pieces with a closed peer after: the
  // gather takes both, then the missing B ends it with its own code.
  const Frame salt = framed(std::array<std::uint8_t, 4>{9, 9, 9, 9});
  // Split into 3 and then 5 bytes, then closed for writing. Reaching the B stage shows the two
  // pieces were joined into one salt.
  ASSERT_EQ(::send(pair[1], salt.data(), 3, 0), 3);
  ASSERT_EQ(::send(pair[1], salt.data() + 3, salt.size() - 3, 0), 5);
  ::shutdown(pair[1], SHUT_WR);
  SocketChannel channel(pair[0]);
  EXPECT_EQ(run_login(channel, kIdentity, kPassword, &fixed_random, 5000).code, login::kShortB);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
