/*
 * Serves one login as the server side: it accepts a connection, reads the client's 6-byte
 * identity, answers with the account's salt, reads the client's 128-byte A, and answers with B and
 * then its own proof. Each message is a payload followed by its CRC-32, lowest byte first. The
 * numbers work modulo the 1024-bit prime with g = 2. The verifier is v = g^x, B = v + g^b, S =
 * (A·v^u)^b, and K = SHA-256 of S in wire form. Connection frames, checks and records the client's
 * messages into the Session, and applies the Behaviour's misbehaviour to the replies. After a
 * right proof, the 16-byte key goes to the after_login callback, if one is given.
 */
#include "tests/transfer_peer/peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/transfer_peer/wire.h"

namespace transfer_peer {
namespace {

// The group: the 1024-bit prime of RFC 5054, Appendix A, and g = 2.
constexpr const char* kPrimeHex =
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C"
    "9C256576D674DF7496EA81D3383B4813D692C6E0E0D5D8E250B98BE4"
    "8E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B29"
    "7BCF1885C529F566660E57EC68EDBC3C05726CC02FD4CBF4976EAA9A"
    "FD5138FE8376435B9FC61D2FC0EB06E3";

// BN_clear_free wipes the digits before freeing, since b, x and S are secrets.
struct BnDeleter {
  void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
struct CtxDeleter {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

Bn bn() { return Bn(BN_new()); }

// The wire form: 32 digits most significant first, each little-endian.
// Reversing the bytes inside every 4-byte group gives big-endian.
Bn from_wire(const std::uint8_t* w) {
  // Example: wire bytes 01 02 03 04 at the front become 04 03 02 01, the most significant bytes of
  // the big-endian number.
  std::uint8_t be[128];
  for (int i = 0; i < 128; i += 4)
    for (int k = 0; k < 4; ++k) be[i + k] = w[i + 3 - k];
  return Bn(BN_bin2bn(be, 128, nullptr));
}

Bytes to_wire(const BIGNUM* n) {
  std::uint8_t be[128];
  // The values are all reduced modulo the 128-byte prime, so they fit; leading zeros are padded in
  // so the wire form is always 128 bytes.
  BN_bn2binpad(n, be, 128);
  Bytes w(128);
  for (int i = 0; i < 128; i += 4)
    for (int k = 0; k < 4; ++k) w[i + k] = be[i + 3 - k];
  return w;
}

// Hashes the parts one after another, as if they were joined into one byte string.
Bytes sha256(std::initializer_list<Bytes> parts) {
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  EVP_DigestInit_ex(c, EVP_sha256(), nullptr);
  for (const auto& p : parts) EVP_DigestUpdate(c, p.data(), p.size());
  Bytes d(32);
  unsigned n = 0;
  EVP_DigestFinal_ex(c, d.data(), &n);
  EVP_MD_CTX_free(c);
  return d;
}

Bytes frame(const Bytes& payload) {
  Bytes f = payload;
  const std::uint32_t crc = crc32_bitwise(payload.data(), payload.size());
  // Example: a CRC of 0x11223344 is appended as 44 33 22 11.
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return f;
}

bool send_bytes(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL makes a closed client give an error return instead of raising SIGPIPE.
    const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// Reads exactly n bytes; false when the client went away first.
bool receive_exact(int fd, Bytes& out, std::size_t n) {
  out.assign(n, 0);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t k = ::recv(fd, out.data() + got, n - got, 0);
    if (k <= 0) {
      // Keeps the partial bytes, so receive can still record a frame that was cut short.
      out.resize(got);
      return false;
    }
    got += static_cast<std::size_t>(k);
  }
  return true;
}

bool check_ok(const Bytes& f) {
  if (f.size() < 4) return false;
  const std::uint32_t crc = crc32_bitwise(f.data(), f.size() - 4);
  std::uint32_t stored = 0;
  // Reads the trailing 4 bytes back in the order frame wrote them.
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t{f[f.size() - 4 + i]} << (8 * i);
  return crc == stored;
}

class Connection {
 public:
  Connection(int fd, const Behaviour& b, Session& s) : fd_(fd), b_(b), s_(s) {}

  // Sends reply `message`, misbehaving as asked; false when it closed.
  bool reply(int message, const Bytes& payload) {
    Bytes f = frame(payload);
    // Flipping bits in the last byte changes the CRC's top byte, so the frame is the right size
    // but fails its check.
    if (b_.injection == Injection::kBadCheck && b_.message == message) f.back() ^= 0x5A;
    if (b_.injection == Injection::kCloseAfter && b_.message == message) {
      // Only the first `bytes` of the frame go out; the false return makes serve_one stop, and its
      // Closer then closes the socket.
      send_bytes(fd_, f.data(), std::min(b_.bytes, f.size()));
      return false;
    }
    // This applies only to reply 1, B, whatever `message` says.
    if (b_.injection == Injection::kSplitB && message == 1) {
      const int one = 1;
      ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      const std::size_t first = f.size() / 2;
      if (!send_bytes(fd_, f.data(), first)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(b_.pause_ms));
      return send_bytes(fd_, f.data() + first, f.size() - first);
    }
    return send_bytes(fd_, f.data(), f.size());
  }

  // Receives one client frame of `n` payload bytes and records it.
  bool receive(std::size_t n, Bytes& payload) {
    Bytes f;
    const bool whole = receive_exact(fd_, f, n + 4);
    // Frames are recorded before they are checked, so cut and corrupted ones also show up in
    // Session::received.
    if (!f.empty()) s_.received.push_back(f);
    // The comma expression sets the error and then returns false.
    if (!whole) return s_.error = "client frame cut short", false;
    if (!check_ok(f)) return s_.error = "client frame fails its check", false;
    payload.assign(f.begin(), f.end() - 4);
    return true;
  }

 private:
  int fd_;
  const Behaviour& b_;
  Session& s_;
};

}  // namespace

std::uint32_t crc32_bitwise(const std::uint8_t* data, std::size_t n) {
  // The register starts at all ones and the result is inverted, as peer.h describes.
  return ~wire::crc_register(data, n, 0xFFFFFFFFu);
}

Peer::Peer(const std::string& address, int port, std::vector<Account> accounts, Behaviour behaviour)
    : accounts_(std::move(accounts)), behaviour_(std::move(behaviour)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Accepted connections inherit it.
  if (behaviour_.receive_buffer > 0)
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &behaviour_.receive_buffer,
                 sizeof behaviour_.receive_buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 8) != 0) {
    ::close(listener_);
    throw std::runtime_error("transfer_peer: cannot listen on " + address);
  }
  socklen_t len = sizeof a;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

Peer::~Peer() { ::close(listener_); }

Session Peer::serve_one(const AfterLogin& after_login) {
  Session s;
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    s.error = "accept failed";
    return s;
  }
  // Closes the accepted socket on every return path, including after after_login.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Connection c(fd, behaviour_, s);
  std::unique_ptr<BN_CTX, CtxDeleter> ctx(BN_CTX_new());

  Bytes identity;
  if (!c.receive(6, identity)) return s;
  const Account* account = nullptr;
  for (const auto& a : accounts_)
    if (std::equal(identity.begin(), identity.end(), a.identity.begin())) account = &a;
  if (account == nullptr) return s.error = "unknown identity", s;
  s.identity_known = true;

  if (behaviour_.injection == Injection::kSilent) {
    Bytes rest;
    // Blocks until a byte arrives or the client closes.
    receive_exact(fd, rest, 1);  // until the client gives up and closes
    return s;
  }
  const Bytes salt(account->salt.begin(), account->salt.end());
  if (!c.reply(0, salt)) return s;

  Bytes A_wire;
  if (!c.receive(128, A_wire)) return s;

  // x is the digest as the top 32 bytes of the wire form.
  Bytes x_wire =
      sha256({salt, Bytes(account->password.begin(), account->password.end()), identity});
  x_wire.resize(128, 0);
  Bn N = bn(), g = bn(), x = from_wire(x_wire.data()), v = bn();
  BIGNUM* n_raw = N.get();
  BN_hex2bn(&n_raw, kPrimeHex);
  BN_set_word(g.get(), 2);
  // v = g^x mod N.
  BN_mod_exp(v.get(), g.get(), x.get(), N.get(), ctx.get());

  Bn b = bn(), B = bn(), gb = bn();
  for (int attempt = 0;; ++attempt) {
    if (behaviour_.fixed_b) {
      b = from_wire(behaviour_.fixed_b->data());
    } else {
      std::uint8_t random[128];
      RAND_bytes(random, sizeof random);
      b = from_wire(random);
    }
    BN_mod_exp(gb.get(), g.get(), b.get(), N.get(), ctx.get());
    // B = (v + g^b) mod N; B comes out below v only when the sum wrapped past N.
    BN_mod_add(B.get(), v.get(), gb.get(), N.get(), ctx.get());
    s.b_below_v = BN_cmp(B.get(), v.get()) < 0;
    // The loop stops when B < v is not wanted, when it was reached, when b is fixed (a new draw
    // would give the same B), or after 202 draws.
    if (!behaviour_.want_b_below_v || s.b_below_v || behaviour_.fixed_b || attempt > 200) break;
  }
  Bytes B_wire = to_wire(B.get());
  // This happens before u is taken, so u is 0, v^u is 1, and S becomes A^b.
  if (behaviour_.injection == Injection::kZeroB) B_wire.assign(128, 0);

  // u: B's first digit, else its last.
  auto digit = [&](int at) {
    return std::uint32_t{B_wire[at]} | std::uint32_t{B_wire[at + 1]} << 8 |
           std::uint32_t{B_wire[at + 2]} << 16 | std::uint32_t{B_wire[at + 3]} << 24;
  };
  // Example: if B_wire starts 00 00 00 00, u is the little-endian word made from bytes 124–127.
  std::uint32_t u_word = digit(0) != 0 ? digit(0) : digit(124);
  Bn u = bn(), vu = bn(), Avu = bn(), S = bn();
  BN_set_word(u.get(), u_word);
  BN_mod_exp(vu.get(), v.get(), u.get(), N.get(), ctx.get());
  const Bn A = from_wire(A_wire.data());
  BN_mod_mul(Avu.get(), A.get(), vu.get(), N.get(), ctx.get());
  BN_mod_exp(S.get(), Avu.get(), b.get(), N.get(), ctx.get());
  const Bytes K = sha256({to_wire(S.get())});

  if (!c.reply(1, B_wire)) return s;

  Bytes M1;
  if (!c.receive(32, M1)) return s;
  // M1 must equal SHA-256(A, B, K), taken over the wire forms exactly as they were sent.
  s.proof_ok = M1 == sha256({A_wire, B_wire, K});
  Bytes M2 = sha256({A_wire, M1, K});
  // If the proof is wrong and close_on_bad_proof is set (and the injection is not kWrongProof),
  // the server returns without answering; in every other case that gets here, it sends a proof
  // with one bit flipped.
  if (!s.proof_ok || behaviour_.injection == Injection::kWrongProof) {
    if (!s.proof_ok && behaviour_.close_on_bad_proof &&
        behaviour_.injection != Injection::kWrongProof)
      return s;
    M2[7] ^= 1;
  }
  if (!c.reply(2, M2)) return s;
  if (!behaviour_.trailing.empty())
    send_bytes(fd, behaviour_.trailing.data(), behaviour_.trailing.size());
  if (s.proof_ok) {
    std::array<std::uint8_t, 16> key;
    // Example: key[0] = K[0] ^ K[1], and key[15] = K[30] ^ K[31].
    for (int i = 0; i < 16; ++i) key[i] = K[2 * i] ^ K[2 * i + 1];
    s.key = key;
    // When after_login returns, the session ends and Closer closes the socket.
    if (after_login && behaviour_.injection != Injection::kWrongProof) {
      after_login(fd, s);
      return s;
    }
  }
  // Hold the connection until the client is done with it.
  Bytes rest;
  receive_exact(fd, rest, 1);
  return s;
}

}  // namespace transfer_peer
