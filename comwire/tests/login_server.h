// The server's half of the login for tests: it keeps the verifier of a
// password, answers A with B, computes S = (A * v^u)^b and proves K back.
// Used over an injected channel and over a loopback socket.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "codec/crc32.h"
#include "comwire/crypto/big_number.h"
#include "comwire/crypto/sha256.h"
#include "comwire/login/handshake.h"

namespace comwire_test {

using namespace comwire;
using Frame = std::vector<std::uint8_t>;

inline Frame framed(std::span<const std::uint8_t> payload) {
  Frame f(payload.begin(), payload.end());
  const std::uint32_t crc = codec::crc32(payload);
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return f;
}

template <typename... P>
Sha256Digest hash(const P&... parts) {
  Sha256 h;
  (h.add(std::span<const std::uint8_t>(parts.data(), parts.size())), ...);
  return h.finish();
}

inline SessionKey key_from(const Sha256Digest& K) {
  SessionKey key;
  for (int i = 0; i < 16; ++i) key[i] = K[2 * i] ^ K[2 * i + 1];
  return key;
}

struct LoginServer {
  Identity identity = {'A', 'B', '1', '2', '3', '4'};
  PasswordStore password = {'s', 'e', 'c', 'r', 'e', 't', ' ', ' ',
                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<std::uint8_t, 4> salt = {1, 2, 3, 4};
  BigNumber b = BigNumber::of(0x12345);
  std::function<void(BigNumber&)> choose_B;  // replaces B before it goes out

  std::vector<std::uint8_t> A;
  std::array<std::uint8_t, 128> B{};
  Sha256Digest K{};

  BigNumber verifier() const {
    std::array<std::uint8_t, 128> x{};
    const auto d = hash(salt, password, identity);
    std::memcpy(x.data(), d.data(), d.size());
    return power_mod(BigNumber::of(2), BigNumber::from_wire(x));
  }

  // Takes A (128 bytes) and gives B; K follows from both.
  std::array<std::uint8_t, 128> answer(std::span<const std::uint8_t> a) {
    A.assign(a.begin(), a.begin() + 128);
    BigNumber Bn = add(verifier(), power_mod(BigNumber::of(2), b));
    BigNumber reduced;
    if (!subtract(Bn, kGroupPrime, reduced)) Bn = reduced;
    if (choose_B) choose_B(Bn);
    B = Bn.to_wire();
    const std::uint32_t u = Bn.digits[0] != 0 ? Bn.digits[0] : Bn.digits[31];
    const BigNumber An = BigNumber::from_wire(std::span<const std::uint8_t, 128>(A.data(), 128));
    const BigNumber S = power_mod(multiply_mod(An, power_mod(verifier(), BigNumber::of(u))), b);
    K = hash(S.to_wire());
    return B;
  }

  // M2 for the client's M1 (32 bytes).
  Sha256Digest proof(std::span<const std::uint8_t> m1) const {
    const std::vector<std::uint8_t> M1(m1.begin(), m1.begin() + 32);
    return hash(A, M1, K);
  }

  // Serves the whole exchange on a connected socket; the session key when
  // the client proved that it knows the password.
  std::optional<SessionKey> serve(int fd) {
    auto receive = [fd](std::size_t n, Frame& payload) {
      Frame f(n + 4);
      if (::recv(fd, f.data(), f.size(), MSG_WAITALL) != static_cast<ssize_t>(f.size()))
        return false;
      payload.assign(f.begin(), f.begin() + static_cast<long>(n));
      return framed(payload) == f;
    };
    auto send = [fd](const Frame& f) {
      return ::send(fd, f.data(), f.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f.size());
    };
    Frame id, a, m1;
    if (!receive(6, id) || !std::equal(id.begin(), id.end(), identity.begin())) return {};
    if (!send(framed(salt)) || !receive(128, a) || !send(framed(answer(a)))) return {};
    if (!receive(32, m1)) return {};
    // A client that does not know the password gets a proof it rejects.
    const Sha256Digest expected = hash(A, B, K);
    if (!send(framed(proof(m1)))) return {};
    if (!std::equal(m1.begin(), m1.end(), expected.begin())) return {};
    return key_from(K);
  }
};

}  // namespace comwire_test
