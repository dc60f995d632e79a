// The client's link core (the system under test) against the server peer
// over a real loopback connection: the login, then files both ways, clean
// and through every fault the peer can add at once, and the statuses that
// refuse a session. The client's file data goes through the system's own
// AES, the peer's through OpenSSL's.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "blockio32/aes128.h"
#include "comwire/login/handshake.h"
#include "comwire/net/socket_channel.h"
#include "comwire/net/sockets.h"
#include "comwire/tests/link_harness.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer_peer/link_server.h"
#include "tests/transfer_peer/peer.h"

namespace {

using linktest::Bytes;
using linktest::Files;
namespace link = comwire::link;

// A loopback address kept for this suite; the peer listens on it at port 0, so the port is read
// back through peer.port().
constexpr char kAddress[] = "127.0.0.44";
// The identity in the peer's only account and in the handshake; the login frame repeats it unless
// a test passes another.
const comwire::Identity kIdentity = {'A', 'B', 'C', '1', '2', '3'};

// The core's environment: a 32-bit millisecond clock, a short sleep, and single-block AES through
// an expanded key schedule.
struct RealClock final : link::LinkEnvironment {
  std::uint32_t now() override {
    // Milliseconds since the steady clock's epoch, cut to 32 bits by the cast.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  // A tight loop, not a script: the core is not held back by its polls.
  void sleep(std::uint32_t) override {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // One 16-byte block through the system's own AES, with the schedule expanded from the login key.
  void encrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    blockio::Aes128::encrypt(view(schedule), {in, 16}, {out, 16});
  }
  void decrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    blockio::Aes128::decrypt(view(schedule), {in, 16}, {out, 16});
  }
  // The core passes only the schedule's pointer, so the view's length comes from kScheduleWords.
  static blockio::Aes128::ScheduleView view(const std::uint32_t* s) {
    return blockio::Aes128::ScheduleView(s, blockio::Aes128::kScheduleWords);
  }
};

// Each byte is the low 8 bits of one mt19937 draw, so the same seed always gives the same data and
// a mismatch can be reproduced.
Bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 r(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(r());
  return b;
}

// The core's last poll state (-1 if it was never polled), the files the client assembled, the
// client's file list afterwards, the peer's report, and what the peer wrote to its folder.
struct Outcome {
  int state = -1;
  std::map<std::string, Bytes> client_received;
  Files client_files;
  transfer_peer::LinkReport peer;
  std::map<std::string, Bytes> peer_received;  // from its folder
};

// One session: the peer serves `peer_files` with `options`; the client
// logs in and pumps its core until the session finishes, is refused, or
// `limit_s` seconds pass. The login frame names `login_identity`, by
// default the identity the handshake proved.
Outcome session(const std::vector<linktest::File>& client_files,
                const std::map<std::string, Bytes>& peer_files, transfer_peer::LinkOptions options,
                int limit_s = 60, const comwire::Identity& login_identity = kIdentity) {
  testsupport::ScratchDir dir;
  std::filesystem::create_directories(dir / "send");
  std::filesystem::create_directories(dir / "received");
  // The peer sends what it finds in send/ and writes what it receives into received/, which the
  // options say must exist.
  for (const auto& [name, data] : peer_files) testsupport::write_file(dir / "send" / name, data);
  options.send_dir = dir / "send";
  options.receive_dir = dir / "received";

  // The peer's only account: the same identity, a password store of spaces that the client also
  // passes to run_login, and a fixed salt.
  transfer_peer::Account account;
  std::copy(kIdentity.begin(), kIdentity.end(), account.identity.begin());
  account.password.fill(' ');
  account.salt = {1, 2, 3, 4};
  transfer_peer::Peer peer(kAddress, 0, {account}, {});
  Outcome out;
  // The peer serves one connection on its own thread and hands the socket and session key to
  // serve_link. Its report lands in out.peer, which is read only after served.get().
  auto served = std::async(std::launch::async, [&] {
    peer.serve_one([&](int fd, const transfer_peer::Session& s) {
      out.peer = transfer_peer::serve_link(fd, account.identity, *s.key, options);
    });
  });

  in_addr address{};
  ::inet_pton(AF_INET, kAddress, &address);
  int socket = -1;
  EXPECT_EQ(comwire::net::open_connection(address, peer.port(), socket), 0);
  // The same socket carries the login handshake first and then, through channel, the link frames.
  comwire::SocketChannel login_channel(socket);
  const auto login =
      comwire::run_login(login_channel, kIdentity, account.password, &comwire::system_random);
  EXPECT_EQ(login.code, 0);
  blockio::Aes128::Schedule schedule;
  // The core gets the session key only as this expanded schedule, which RealClock's encrypt and
  // decrypt read.
  blockio::Aes128::expand_key(login.key, schedule);

  RealClock clock;
  comwire::SocketChannel channel(socket);
  out.client_files.files = client_files;
  // The loop reads context->records after each step, so the context must stay alive until the
  // session ends.
  auto context = std::make_unique<link::Context>();
  link::prepare_context(*context, clock.now());
  link::Link core(*context,
                  link::LinkPorts{channel, clock, out.client_files, &linktest::crc_register});
  // Twenty chunk buffers of kChunkBytes, one per slot, handed to the core as raw pointers; the
  // vector must outlive the session.
  std::vector<Bytes> buffers(20, Bytes(link::kChunkBytes));
  std::uint8_t* chunks[20];
  for (int i = 0; i < 20; ++i) chunks[i] = buffers[static_cast<std::size_t>(i)].data();
  // The 14-byte login value: 6 identity bytes, then the 8-byte login marker at offset 6, the
  // layout the peer's on_control checks.
  Bytes value(14);
  std::copy(login_identity.begin(), login_identity.end(), value.begin());
  std::copy_n(link::kLoginMarker, 8, value.begin() + 6);
  EXPECT_TRUE(core.begin_session(value, chunks, schedule.data()));

  // Bytes of a file still arriving, keyed by slot; an entry is moved out and erased when its
  // slot's last chunk is taken.
  std::map<int, Bytes> partial;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  char text[link::kStatusTextBytes];
  while (std::chrono::steady_clock::now() < until) {
    out.state = core.poll();
    // Stop on finished or on a refusal state from 10 to 50; state 0, a login still unanswered,
    // keeps looping until the limit.
    if (out.state == link::kStateFinished || (out.state >= 10 && out.state <= 50)) break;
    for (int k = 0; k < 20; ++k) {
      // Slots 0 to 9 get 16 steps per pass and the receiving slots 10 to 19 get one.
      for (int again = 0; again < (k < 10 ? 16 : 1); ++again) core.step_slot(k, text);
      const link::SlotRecord& slot = context->records[k];
      // A receiving slot in kWaiting holds a chunk that the test takes and accepts.
      if (k >= 10 && slot.state == link::kWaiting) {
        const auto chunk = core.chunk_of(k);
        partial[k].insert(partial[k].end(), chunk.begin(), chunk.end());
        // The last-chunk bit closes the file: its bytes are stored under the slot's name, at most
        // 8 characters and cut at the first NUL.
        if (slot.header_word & link::ChunkWord::kLastChunkBit) {
          out.client_received[std::string(slot.name, strnlen(slot.name, 8))] =
              std::move(partial[k]);
          partial.erase(k);
        }
        // Accepting hands the chunk back to the core; a slot left waiting would hold its next
        // chunk back.
        EXPECT_TRUE(core.accept(k));
      }
    }
  }
  std::uint8_t* returned[20];
  core.end_session(returned);
  ::close(socket);
  // The peer's run ends when it sees the close above, so out.peer is complete once this returns.
  served.get();
  for (const auto& e : std::filesystem::directory_iterator(dir / "received"))
    out.peer_received[e.path().filename().string()] = testsupport::read_file(e.path());
  return out;
}

// Sizes on both sides of 65536 and 32768, an empty file, a one-byte file, one over 4 MiB, and both
// path separators.
std::vector<linktest::File> client_files() {
  return {{"out/seventy.bin", random_bytes(70000, 1)},
          {"out\\plus10.bin", random_bytes(70010, 2)},
          {"exact64k.bin", random_bytes(65536, 3)},
          {"out/empty.txt", {}},
          {"out/large.bin", random_bytes(4194304 + 4000, 4)},
          {"out/one", {7}},
          {"out/r241.bin", random_bytes(241, 5)},
          {"out/r255.bin", random_bytes(32768 + 255, 6)}};
}

std::map<std::string, Bytes> peer_files() {
  return {{"alpha.dat", random_bytes(70000, 11)},
          {"bravo.dat", random_bytes(5 * 1048576, 12)},
          {"charlie", random_bytes(100, 13)},
          {"delta.dat", random_bytes(32768, 14)},
          {"echo.dat", random_bytes(33000, 15)}};
}

// A finished session, both ways: each non-empty client file reached the peer unchanged, every
// client file is marked not present, and the client holds exactly the served files.
void expect_all_moved(const Outcome& out, const std::vector<linktest::File>& sent,
                      const std::map<std::string, Bytes>& served) {
  EXPECT_EQ(out.state, link::kStateFinished);
  EXPECT_TRUE(out.peer.finished);
  for (const auto& f : sent) {
    if (f.data.empty()) continue;  // nothing to announce: removed, never sent
    // Example: 'out\\plus10.bin' gives 'plus10.bin', then 'plus10.b'; with no separator, npos + 1
    // wraps to 0 and the whole path is kept.
    const std::string name = f.path.substr(f.path.find_last_of("/\\") + 1).substr(0, 8);
    ASSERT_TRUE(out.peer_received.count(name)) << name;
    EXPECT_TRUE(out.peer_received.at(name) == f.data) << name;
  }
  // Every sent file is marked not present afterwards, the empty one included.
  for (const auto& f : out.client_files.files) EXPECT_FALSE(f.present) << f.path;
  ASSERT_EQ(out.client_received.size(), served.size());
  for (const auto& [name, data] : served) {
    const std::string shown = name.substr(0, 8);
    ASSERT_TRUE(out.client_received.count(shown)) << shown;
    EXPECT_TRUE(out.client_received.at(shown) == data) << shown;
  }
  // Each received file's sha256 in the peer's report is 64 characters long.
  for (const auto& f : out.peer.received) EXPECT_EQ(f.sha256.size(), 64u) << f.name;
}

TEST(PeerAgainstLinkCore, FilesBothWays) {
  const auto sent = client_files();
  const auto served = peer_files();
  // Default options: letter L with value 10, which the peer treats as working, and no faults.
  const Outcome out = session(sent, served, {});
  expect_all_moved(out, sent, served);
  EXPECT_EQ(out.peer.bad_frames, 0u);
  EXPECT_EQ(out.peer.login, "accepted");
}

// Every repairable fault at once, each with its own period, and a 120 s limit; the bytes must
// still arrive unchanged both ways.
TEST(PeerAgainstLinkCore, SurvivesEveryRepairableFaultAtOnce) {
  transfer_peer::LinkOptions o;
  o.faults.corrupt_every = 41;
  o.faults.garbage_every = 7;
  o.faults.hold_every = 13;
  o.faults.foreign_every = 17;
  o.faults.drop_data_every = 19;
  o.faults.wrong_sequence = true;
  o.faults.repeat_header = true;
  const std::vector<linktest::File> sent = {{"a/one.bin", random_bytes(100000, 21)},
                                            {"a/two.bin", random_bytes(33000, 22)},
                                            {"a/three", random_bytes(1000, 23)}};
  const std::map<std::string, Bytes> served = {{"four.bin", random_bytes(90000, 24)},
                                               {"five.bin", random_bytes(500, 25)}};
  const Outcome out = session(sent, served, o, 120);
  expect_all_moved(out, sent, served);
}

// Each letter other than L, and L with value 5, below 10, makes the peer refuse; the core stops in
// the matching state and the file stays present.
TEST(PeerAgainstLinkCore, StatusesThatRefuseMoveNothing) {
  const struct {
    char letter;
    std::uint32_t value;
    int state;
  } cases[] = {{'P', 0, 10}, {'U', 0, 20}, {'V', 0, 30}, {'S', 0, 40}, {'L', 5, 50}};
  for (const auto& c : cases) {
    transfer_peer::LinkOptions o;
    o.status_letter = c.letter;
    o.status_value = c.value;
    const std::vector<linktest::File> sent = {{"x/kept.bin", random_bytes(3000, 31)}};
    // A 20 s limit, since each refusal ends the loop with a state from 10 to 50.
    const Outcome out = session(sent, {{"never.bin", Bytes(10, 1)}}, o, 20);
    EXPECT_EQ(out.state, c.state) << c.letter;
    EXPECT_EQ(out.peer.login, "refused") << c.letter;
    EXPECT_TRUE(out.client_files.files[0].present) << c.letter;
    EXPECT_TRUE(out.peer_received.empty()) << c.letter;
    EXPECT_TRUE(out.client_received.empty()) << c.letter;
  }
}

// The login frame goes unanswered when it names another account than the
// handshake proved, or when the server is told to keep quiet: the client
// stays at state 0, repeating it, and nothing moves.
TEST(PeerAgainstLinkCore, LoginsLeftUnanswered) {
  // An identity the peer's account does not have, so the peer's on_control finds the login frame
  // bad.
  const comwire::Identity other = {'Z', 'Z', '9', '9', '9', '9'};
  transfer_peer::LinkOptions quiet;
  quiet.faults.no_login_answer = true;
  const struct {
    const char* name;
    transfer_peer::LinkOptions options;
    comwire::Identity identity;
  } cases[] = {{"bad", {}, other}, {"unanswered", quiet, kIdentity}};
  for (const auto& c : cases) {
    const std::vector<linktest::File> sent = {{"x/kept.bin", random_bytes(3000, 41)}};
    // A 3 s limit; at state 0 only the limit ends the loop, and the login must have been sent at
    // least twice by then.
    const Outcome out = session(sent, {{"never.bin", Bytes(10, 1)}}, c.options, 3, c.identity);
    EXPECT_EQ(out.state, 0) << c.name;
    EXPECT_EQ(out.peer.login, c.name);
    EXPECT_GE(out.peer.good_frames, 2u) << c.name << ": the login repeats";
    EXPECT_TRUE(out.client_files.files[0].present) << c.name;
    EXPECT_TRUE(out.peer_received.empty()) << c.name;
  }
}

}  // namespace
