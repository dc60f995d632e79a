// The common reflected CRC-32 (polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement).
#pragma once

#include <cstdint>
#include <span>

namespace codec {

class Crc32 {
 public:
  Crc32() = default;
  // Continues from a raw register (not complemented), as the host's CRC
  // service and the handshake's residue check need.
  explicit Crc32(std::uint32_t initial_register) : state_(initial_register) {}
  void update(std::span<const std::uint8_t> bytes);
  std::uint32_t value() const { return ~state_; }
  std::uint32_t register_value() const { return state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// What the register holds after a message followed by its own CRC
// (little-endian): the check for a whole received frame.
inline constexpr std::uint32_t kCrc32Residue = 0xDEBB20E3u;

}  // namespace codec
