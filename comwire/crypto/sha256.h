// SHA-256 (FIPS 180-2): start, add bytes, finish; the digest is the usual
// big-endian 32 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace comwire {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256() { start(); }
  void start();
  void add(std::span<const std::uint8_t> bytes);
  Sha256Digest finish();

  static Sha256Digest of(std::span<const std::uint8_t> bytes) {
    Sha256 h;
    h.add(bytes);
    return h.finish();
  }

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_length_ = 0;
  std::uint64_t total_bytes_ = 0;
};

}  // namespace comwire
