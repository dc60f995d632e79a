// A transfer server's side of the login, written from the protocol alone
// (OpenSSL for the hash and the big numbers, a CRC of its own), so that the
// client is proven against code it shares nothing with. It can also
// misbehave in the ways a test asks for, and records what it received.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace transfer_peer {

using Bytes = std::vector<std::uint8_t>;

struct Account {
  std::array<std::uint8_t, 6> identity{};
  std::array<std::uint8_t, 16> password{};  // the client's 16-byte store
  std::array<std::uint8_t, 4> salt{};
};

// Ways to misbehave. Message numbers count the server's replies: 0 salt,
// 1 B, 2 the server's proof.
enum class Injection {
  kNone,
  kBadCheck,    // the check value of `message` corrupted
  kZeroB,       // B is all zero bytes
  kSplitB,      // B sent as two segments with a pause
  kCloseAfter,  // `bytes` of `message` sent, then the connection closed
  kWrongProof,  // a well-framed proof that is wrong
  kSilent,      // nothing at all after the identity
};

struct Behaviour {
  Injection injection = Injection::kNone;
  int message = 0;
  std::size_t bytes = 0;
  int pause_ms = 100;
  // What to do when the client's proof is wrong: close, or answer a wrong
  // proof (kWrongProof does that even for a right one).
  bool close_on_bad_proof = true;
  std::optional<Bytes> fixed_b;  // 128 bytes in the wire form
  bool want_b_below_v = false;   // draw b until B < v
  Bytes trailing;                // sent right behind the proof
  int receive_buffer = 0;        // bytes the connection may hold unread; 0: the system's
};

struct Session {
  std::vector<Bytes> received;  // the client's frames as they came
  bool identity_known = false;
  bool proof_ok = false;
  bool b_below_v = false;
  std::optional<std::array<std::uint8_t, 16>> key;
  std::string error;
};

class Peer {
 public:
  // Listens on `address` (a loopback address of the test's own) and port
  // (0: any free one).
  Peer(const std::string& address, int port, std::vector<Account> accounts, Behaviour behaviour);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int port() const { return port_; }
  // What runs on the connection once the client has proven its password;
  // without it the connection is held until the client closes it.
  using AfterLogin = std::function<void(int fd, const Session&)>;

  // Accepts one connection and serves one login on it.
  Session serve_one(const AfterLogin& after_login = {});

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<Account> accounts_;
  Behaviour behaviour_;
};

// The CRC-32 of the handshake's messages (reflected 0xEDB88320, all ones in
// and out).
std::uint32_t crc32_bitwise(const std::uint8_t* data, std::size_t n);

}  // namespace transfer_peer
