// The login that opens a transfer session: six CRC-framed messages prove
// that both sides know the account's password and yield a 16-byte session
// key. Pure: the connection, the random source and the time limit come in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "comwire/net/channel.h"

namespace comwire {

// Fills 128 bytes, or returns false.
using RandomSource = std::function<bool(std::span<std::uint8_t, 128>)>;

using PasswordStore = std::array<std::uint8_t, 16>;
using Identity = std::array<std::uint8_t, 6>;
using SessionKey = std::array<std::uint8_t, 16>;

namespace login {
inline constexpr int kSuccess = 0;
inline constexpr int kRefused = 1;      // B zero, u zero, or the server's proof differs
inline constexpr int kShortB = 2;       // B did not arrive whole
inline constexpr int kSendFailed = 3;   // a message was not taken whole
inline constexpr int kBadB = 4;         // B failed its check
inline constexpr int kNoRandom = 5;     // no random bytes
inline constexpr int kSaltFailed = 6;   // salt short or failed its check
inline constexpr int kProofFailed = 7;  // server proof short or failed its check
// How long each reply may take, as the transfer link waits for its frames.
inline constexpr int kReceiveLimitMs = 25000;
inline constexpr std::size_t kMaxPayload = 1024;
}  // namespace login

struct LoginResult {
  int code = login::kSuccess;
  SessionKey key{};
};

LoginResult run_login(Channel& channel, const Identity& identity, const PasswordStore& password,
                      const RandomSource& random, int receive_limit_ms = login::kReceiveLimitMs);

// 128 bytes from the system's random generator.
bool system_random(std::span<std::uint8_t, 128> out);

}  // namespace comwire
