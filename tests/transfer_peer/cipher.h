// File data travels with each 16-byte block encrypted on its own under the
// session key (AES-128 in electronic-codebook mode).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace transfer_peer {

using SessionKey = std::array<std::uint8_t, 16>;

// `n` is a multiple of 16; `in` and `out` may be the same bytes.
void encrypt_blocks(const SessionKey& key, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t n);
void decrypt_blocks(const SessionKey& key, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t n);

}  // namespace transfer_peer
