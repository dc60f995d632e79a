// The client's login against the test peer over loopback: the same session
// key on both sides, every failure code, split and silent replies, and the
// password store that TcpPasswd leaves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>

#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"
#include "comwire/login/handshake.h"
#include "comwire/net/socket_channel.h"
#include "comwire/net/sockets.h"
#include "tests/transfer_peer/peer.h"

namespace {

using transfer_peer::Behaviour;
using transfer_peer::Injection;

// The identity of this suite's only account, shared by the peer and the client.
const comwire::Identity kIdentity = {'C', 'L', '0', '0', '4', '2'};

// The client's form of a password: the text's first 16 bytes, padded with spaces.
comwire::PasswordStore store_of(const std::string& text) {
  comwire::PasswordStore s;
  s.fill(' ');
  std::memcpy(s.data(), text.data(), std::min<std::size_t>(text.size(), 16));
  return s;
}

// The peer's account with a fixed salt; its store may differ from the client's, so that the proof
// fails.
transfer_peer::Account account(const comwire::PasswordStore& store) {
  transfer_peer::Account a;
  std::copy(kIdentity.begin(), kIdentity.end(), a.identity.begin());
  a.password = store;
  a.salt = {0xDE, 0xAD, 0x00, 0x01};
  return a;
}

struct Outcome {
  comwire::LoginResult client;
  transfer_peer::Session server;
  std::string unread;  // what the client's socket still held afterwards
};

// One login: the peer on a loopback address of this suite's own, the
// client through the core over a real socket.
Outcome login(Behaviour behaviour, const comwire::PasswordStore& client_store,
              const comwire::PasswordStore& server_store, int limit_ms = 5000) {
  // Read before behaviour is moved into the peer.
  const bool expect_trailing = !behaviour.trailing.empty();
  transfer_peer::Peer peer("127.0.0.42", 0, {account(server_store)}, std::move(behaviour));
  // serve_one runs on its own thread and returns the handshake's Session, which out.server takes
  // once the client side is done.
  auto served = std::async(std::launch::async, [&] { return peer.serve_one(); });
  in_addr address{};
  ::inet_pton(AF_INET, "127.0.0.42", &address);
  int socket = -1;
  EXPECT_EQ(comwire::net::open_connection(address, peer.port(), socket), 0);
  comwire::SocketChannel channel(socket);
  Outcome out;
  // limit_ms bounds how long the client waits for the peer's replies; the silent test passes 200.
  out.client =
      comwire::run_login(channel, kIdentity, client_store, &comwire::system_random, limit_ms);
  char buffer[64];
  pollfd p{socket, POLLIN, 0};
  // Only when trailing bytes are expected does the test wait, up to 5 s; otherwise one nonblocking
  // recv takes whatever has already arrived.
  if (expect_trailing) ::poll(&p, 1, 5000);
  const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) out.unread.assign(buffer, static_cast<std::size_t>(n));
  ::close(socket);
  out.server = served.get();
  return out;
}

TEST(LoginAgainstPeer, BothSidesDeriveTheSameKey) {
  const auto pw = store_of("letmein");
  Behaviour b;
  b.trailing = {'L', 'I', 'N', 'K'};
  const auto out = login(b, pw, pw);
  ASSERT_EQ(out.client.code, 0) << out.server.error;
  EXPECT_TRUE(out.server.proof_ok);
  ASSERT_TRUE(out.server.key);
  EXPECT_EQ(out.client.key, *out.server.key);
  EXPECT_EQ(out.unread, "LINK");  // the link's first bytes are not eaten
  // A full login brings three client frames to the peer, the first of them 10 bytes long.
  ASSERT_EQ(out.server.received.size(), 3u);
  EXPECT_EQ(out.server.received[0].size(), 10u);
}

TEST(LoginAgainstPeer, BBelowTheVerifierAndBInTwoSegments) {
  const auto pw = store_of("letmein");
  Behaviour below;
  below.want_b_below_v = true;
  auto out = login(below, pw, pw);
  EXPECT_TRUE(out.server.b_below_v);
  EXPECT_EQ(out.client.code, 0);
  // value_or compares against an empty key when the server has none, so the check fails instead of
  // throwing.
  EXPECT_EQ(out.client.key, out.server.key.value_or(comwire::SessionKey{}));

  Behaviour split;
  // B arrives in two segments, which the client must join into one.
  split.injection = Injection::kSplitB;
  out = login(split, pw, pw);
  EXPECT_EQ(out.client.code, 0);
  EXPECT_TRUE(out.server.proof_ok);
}

TEST(LoginAgainstPeer, FailureCodes) {
  const auto pw = store_of("letmein");
  // message picks which peer message the injection hits, 0 for the salt, 1 for B and 2 for the
  // proof, as the case names show; bytes is how many of it go out before a close.
  auto with = [](Injection i, int message = 0, std::size_t bytes = 0) {
    Behaviour b;
    b.injection = i;
    b.message = message;
    b.bytes = bytes;
    return b;
  };
  // With close_on_bad_proof off, the peer answers a wrong proof instead of closing, and the client
  // reports 1 rather than 7.
  Behaviour wrong_proof_answered = with(Injection::kNone);
  wrong_proof_answered.close_on_bad_proof = false;
  const struct {
    const char* name;
    Behaviour behaviour;
    comwire::PasswordStore client_store;
    int code;
    std::size_t frames_sent;
  } cases[] = {
      {"salt check", with(Injection::kBadCheck, 0), pw, 6, 1},
      {"salt short", with(Injection::kCloseAfter, 0, 3), pw, 6, 1},
      {"B zero", with(Injection::kZeroB), pw, 1, 2},
      {"B cut by a close", with(Injection::kCloseAfter, 1, 100), pw, 2, 2},
      {"B check", with(Injection::kBadCheck, 1), pw, 4, 2},
      {"proof check", with(Injection::kBadCheck, 2), pw, 7, 3},
      {"proof short", with(Injection::kCloseAfter, 2, 10), pw, 7, 3},
      {"wrong proof", with(Injection::kWrongProof), pw, 1, 3},
      {"wrong password, closed", with(Injection::kNone), store_of("wrong"), 7, 3},
      {"wrong password, answered", wrong_proof_answered, store_of("wrong"), 1, 3},
  };
  // frames_sent is how many client frames the peer received before the failure.
  for (const auto& c : cases) {
    const auto out = login(c.behaviour, c.client_store, pw);
    EXPECT_EQ(out.client.code, c.code) << c.name;
    EXPECT_EQ(out.server.received.size(), c.frames_sent) << c.name;
  }
}

TEST(LoginAgainstPeer, SilentServerEndsAtTheLimit) {
  const auto pw = store_of("letmein");
  Behaviour silent;
  silent.injection = Injection::kSilent;
  // A 200 ms limit: the client gives up with code 6, the peer having received only its first
  // frame.
  const auto out = login(silent, pw, pw, 200);
  EXPECT_EQ(out.client.code, 6);
  EXPECT_EQ(out.server.received.size(), 1u);
}

// TcpPasswd's store, each proven by a peer that expects exactly it.
TEST(LoginAgainstPeer, PasswordStoreFromTcpPasswd) {
  // Before any TcpPasswd: 16 zero bytes.
  comwire::PasswordStore zeros{};
  EXPECT_EQ(comwire::state().password, zeros);
  // The login works with that zero store as it stands.
  EXPECT_EQ(login({}, comwire::state().password, zeros).client.code, 0);

  const struct {
    std::string value;
    std::string expected;
  } cases[] = {
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"xyz", "xyz             "},
  };
  for (const auto& c : cases) {
    // TcpPasswd reads the value through the record's pointer and length. Example: twenty letters
    // keep the first 16, and 'xyz' is padded with 13 spaces.
    addon::CallRecord r{};
    std::string value = c.value;
    r.value = reinterpret_cast<std::uint8_t*>(value.data());
    r.value_length = static_cast<std::uint32_t>(value.size());
    EXPECT_EQ(comwire::TcpPasswd(&r), 0);
    comwire::PasswordStore expected;
    std::memcpy(expected.data(), c.expected.data(), 16);
    EXPECT_EQ(comwire::state().password, expected);
    EXPECT_EQ(login({}, comwire::state().password, expected).client.code, 0) << c.value;
  }
}

}  // namespace
