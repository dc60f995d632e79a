/*
 * Runs the client side of a password login over a Channel, each message being its payload plus a
 * little-endian CRC-32. The exchange goes identity, salt, A, B, proof M1, proof M2 in that fixed
 * order. The random exponent gives A, and the password hash gives v. The server's B then gives the
 * shared S, and SHA-256 of S gives K, which feeds both proofs and the 16-byte key.
 */
#include "comwire/login/handshake.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "codec/crc32.h"
#include "comwire/crypto/big_number.h"
#include "comwire/crypto/montgomery.h"
#include "comwire/crypto/sha256.h"

namespace comwire {
namespace {

using Bytes128 = std::array<std::uint8_t, kWireBytes>;

// A payload followed by its CRC-32, little-endian, in one send.
bool send_message(Channel& channel, std::span<const std::uint8_t> payload) {
  // The payload must not exceed kMaxPayload; the largest sent here is the 128-byte A.
  std::uint8_t frame[login::kMaxPayload + 4];
  std::memcpy(frame, payload.data(), payload.size());
  const std::uint32_t crc = codec::crc32(payload);
  for (int i = 0; i < 4; ++i) frame[payload.size() + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  const std::size_t n = payload.size() + 4;
  return channel.send({frame, n}) == static_cast<long>(n);
}

enum class Received { kWhole, kShort, kBadCheck };

// Fills `out` from what arrives within `limit_ms`, stopping early when the
// peer closes; how many bytes came. Never reads past `out`.
std::size_t gather(Channel& channel, std::span<std::uint8_t> out, int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  std::size_t got = 0;
  while (got < out.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Each receive waits only for what remains of the one overall deadline, so a slow trickle
    // cannot stretch the total.
    const long n = channel.receive(out.subspan(got), static_cast<int>(left));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Exactly payload + 4 bytes: what follows belongs to the next layer.
Received receive_message(Channel& channel, std::span<std::uint8_t> payload, int limit_ms) {
  std::uint8_t frame[login::kMaxPayload + 4];
  const std::size_t n = payload.size() + 4;
  if (gather(channel, {frame, n}, limit_ms) < n) return Received::kShort;
  codec::Crc32 check;
  check.update({frame, n});
  // Running the CRC over the payload and its own appended CRC ends at a fixed residue when nothing
  // was changed on the way.
  if (check.register_value() != codec::kCrc32Residue) return Received::kBadCheck;
  std::memcpy(payload.data(), frame, payload.size());
  return Received::kWhole;
}

template <typename... Parts>
Sha256Digest digest_of(const Parts&... parts) {
  Sha256 h;
  (h.add(std::span<const std::uint8_t>(parts.data(), parts.size())), ...);
  return h.finish();
}

}  // namespace

LoginResult run_login(Channel& channel, const Identity& identity, const PasswordStore& password,
                      const RandomSource& random, int receive_limit_ms) {
  LoginResult result;
  // Every failure returns the result with only its code set.
  auto fail = [&](int code) {
    result.code = code;
    return result;
  };

  Bytes128 random_bytes{};
  if (!random || !random(random_bytes)) return fail(login::kNoRandom);
  const BigNumber a = BigNumber::from_wire(random_bytes);

  if (!send_message(channel, identity)) return fail(login::kSendFailed);

  std::array<std::uint8_t, 4> salt{};
  if (receive_message(channel, salt, receive_limit_ms) != Received::kWhole)
    return fail(login::kSaltFailed);

  Bytes128 x_bytes{};
  // The hash input order is salt, then password, then identity. The 32-byte digest fills the front
  // of a 128-byte wire array whose remaining bytes stay zero.
  const Sha256Digest x_digest = digest_of(salt, password, identity);
  std::memcpy(x_bytes.data(), x_digest.data(), x_digest.size());
  const BigNumber x = BigNumber::from_wire(x_bytes);
  const BigNumber g = BigNumber::of(kGenerator);
  const BigNumber v = power_mod_fast(g, x);
  const Bytes128 A = power_mod_fast(g, a).to_wire();

  if (!send_message(channel, A)) return fail(login::kSendFailed);

  Bytes128 B_bytes{};
  switch (receive_message(channel, B_bytes, receive_limit_ms)) {
    case Received::kShort:
      return fail(login::kShortB);
    case Received::kBadCheck:
      return fail(login::kBadB);
    case Received::kWhole:
      break;
  }
  const BigNumber B = BigNumber::from_wire(B_bytes);
  if (B.is_zero()) return fail(login::kRefused);

  // u is B's first digit, or its last digit when the first is zero; a B with both digits zero is
  // refused.
  std::uint32_t u_digit = B.digits[0];
  if (u_digit == 0) u_digit = B.digits[kDigits - 1];
  if (u_digit == 0) return fail(login::kRefused);
  const BigNumber u = BigNumber::of(u_digit);

  BigNumber D;
  // When subtract returns true, kGroupPrime is added to D.
  if (subtract(B, v, D)) D = add(D, kGroupPrime);

  // S is D^a times (D^u)^x, that is D to the power a + u*x, combined by multiply_mod.
  const BigNumber S = multiply_mod(power_mod_fast(D, a), power_mod_fast(power_mod_fast(D, u), x));
  const Sha256Digest K = digest_of(S.to_wire());
  const Sha256Digest M1 = digest_of(A, B_bytes, K);
  if (!send_message(channel, M1)) return fail(login::kSendFailed);

  Sha256Digest M2{};
  if (receive_message(channel, M2, receive_limit_ms) != Received::kWhole)
    return fail(login::kProofFailed);
  // M2 must equal the hash of A, M1 and K in that order; any other reply refuses the login.
  if (digest_of(A, M1, K) != M2) return fail(login::kRefused);

  // Each key byte folds two adjacent bytes of the 32-byte K: key[0] is K[0] xor K[1], and key[15]
  // is K[30] xor K[31].
  for (int i = 0; i < 16; ++i) result.key[i] = K[2 * i] ^ K[2 * i + 1];
  return result;
}

bool system_random(std::span<std::uint8_t, 128> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped; an
    // interrupted call is retried.
    const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace comwire
