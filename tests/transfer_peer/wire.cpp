/*
 * Builds and cuts the link's frames. frame writes escape and start, the two header bytes, a
 * payload sized by payload_length and a complemented CRC. Scanner::next walks the fed buffer from
 * at_, consuming hold signals and stray bytes, and returns one checked frame per call.
 */
#include "tests/transfer_peer/wire.h"

#include <algorithm>

namespace transfer_peer::wire {

std::uint32_t crc_register(const std::uint8_t* data, std::size_t n, std::uint32_t reg) {
  for (std::size_t i = 0; i < n; ++i) {
    reg ^= data[i];
    // 0u - (reg & 1u) is all ones only when the low bit is set, so the polynomial is folded in
    // without a branch.
    for (int k = 0; k < 8; ++k) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
  }
  return reg;
}

std::size_t payload_length(std::uint8_t control, std::uint8_t lengths) {
  // The high nibble counts 16-byte units, so lengths 0x76 gives 112. Nibble 0 means a full
  // 256-byte block on data frames and no payload on control frames.
  const std::size_t units = lengths >> 4;
  if (units == 0 && (control & kData) != 0) return kBlock;
  return units * 16;
}

Bytes frame(std::uint8_t control, std::uint8_t lengths, const Bytes& payload) {
  const std::size_t n = payload_length(control, lengths);
  // The eight extra bytes are two start, two header and four check bytes.
  Bytes f(n + 8, 0);
  f[0] = kEscape;
  f[1] = kStart;
  f[2] = control;
  f[3] = lengths;
  std::copy_n(payload.begin(), std::min(n, payload.size()), f.begin() + 4);
  const std::uint32_t check = ~crc_register(f.data() + 2, n + 2, kSeed);
  // The check is stored low byte first.
  for (std::size_t i = 0; i < 4; ++i) f[n + 4 + i] = static_cast<std::uint8_t>(check >> (8 * i));
  return f;
}

bool Scanner::next(Frame& out) {
  for (;;) {
    const std::size_t available = buffer_.size() - at_;
    if (available < 2) break;
    const std::uint8_t* p = buffer_.data() + at_;
    if (p[0] == kEscape && (p[1] == kHold || p[1] == kRelease)) {
      ++holds_;
      at_ += 2;
      continue;
    }
    if (p[0] != kEscape || p[1] != kStart) {
      ++skipped_;
      ++at_;
      continue;
    }
    if (available < 4) break;
    const std::size_t n = payload_length(p[2], p[3]);
    // Breaking leaves at_ on the start, so the same frame is judged again once more bytes are fed.
    if (available < n + 8) break;
    // The register over everything after the start, check included, ends
    // at the CRC residue exactly when the check is right.
    const bool checks = crc_register(p + 2, n + 6, kSeed) == 0xDEBB20E3u;
    if (!checks || (p[3] & 0x0F) > 9) {
      ++bad_;
      ++skipped_;
      // A rejected start advances only one byte, so a frame beginning inside it is still found.
      ++at_;
      continue;
    }
    out.control = p[2];
    out.lengths = p[3];
    out.payload.assign(p + 4, p + 4 + n);
    at_ += n + 8;
    ++good_;
    return true;
  }
  if (at_ > 65536) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
  }
  return false;
}

}  // namespace transfer_peer::wire
