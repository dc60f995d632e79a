/*
 * Computes SHA-256 incrementally. start loads the initial state, add feeds bytes through a 64-byte
 * pending buffer into compress, and finish sends the padding and the bit length through add,
 * writes the state out big-endian and restarts. compress expands each block into 64 schedule words
 * and runs the rounds through macros that rotate the working variables' names.
 */
#include "comwire/crypto/sha256.h"

#include <cstring>

namespace comwire {
namespace {

constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, since a shift by 32 is undefined; every call here passes 2 to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
constexpr std::uint32_t big_sigma0(std::uint32_t x) {
  return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22);
}
constexpr std::uint32_t big_sigma1(std::uint32_t x) {
  return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25);
}
constexpr std::uint32_t small_sigma0(std::uint32_t x) {
  return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3);
}
constexpr std::uint32_t small_sigma1(std::uint32_t x) {
  return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10);
}
constexpr std::uint32_t choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) ^ (~x & z);
}
constexpr std::uint32_t majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) ^ (x & z) ^ (y & z);
}

// Big-endian: bytes 01 02 03 04 load as 0x01020304.
std::uint32_t load_be(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

// Called by the constructor and by finish, so one object can hash one message after another.
void Sha256::start() {
  std::memcpy(state_.data(), kInitial, sizeof kInitial);
  pending_length_ = 0;
  total_bytes_ = 0;
}

void Sha256::add(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  total_bytes_ += n;
  // A partial block is topped up first: with 60 bytes pending and 10 added, 4 complete it, it is
  // compressed, and the other 6 go to the code below.
  if (pending_length_ > 0) {
    const std::size_t take = std::min(n, pending_.size() - pending_length_);
    std::memcpy(pending_.data() + pending_length_, p, take);
    pending_length_ += take;
    p += take;
    n -= take;
    // Still short of 64 bytes, so all input was buffered; empty input also ends here when bytes
    // are pending.
    if (pending_length_ < pending_.size()) return;
    compress(pending_.data());
    pending_length_ = 0;
  }
  // Whole blocks are compressed straight from the input; only the remainder is copied.
  for (; n >= 64; p += 64, n -= 64) compress(p);
  if (n > 0) std::memcpy(pending_.data(), p, n);
  pending_length_ = n;
}

Sha256Digest Sha256::finish() {
  // Taken before the padding goes through add, which also counts its bytes into total_bytes_.
  const std::uint64_t bits = total_bytes_ * 8;
  std::uint8_t tail[72] = {0x80};
  // Pad to 56 bytes past a block boundary, then the 64-bit length.
  const std::size_t pad = (pending_length_ < 56 ? 56 : 120) - pending_length_;
  // With 55 bytes pending, pad is 1, only the 0x80, and the 9-byte tail ends the block at 64; with
  // 56 pending, pad is 64 and the tail fills a second block, 128 in all, so pad + 8 never exceeds
  // 72.
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  add({tail, pad + 8});
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 4; ++b)
      digest[4 * i + b] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * b));
  // After this reset, a second finish without start hashes the empty message.
  start();
  return digest;
}

// The rounds are spelled out: each one names its working variables in
// rotated order instead of shuffling eight values per round.
#define TW_SHA256_ROUND(a, b, c, d, e, f, g, h, i)                                            \
  do {                                                                                        \
    const std::uint32_t t1 = h + big_sigma1(e) + choose(e, f, g) + kRoundConstants[i] + w[i]; \
    d += t1;                                                                                  \
    h = t1 + big_sigma0(a) + majority(a, b, c);                                               \
  } while (0)

// Each round shifts every name one position, so after eight rounds the variables are back in place
// and the next group reuses the same order.
#define TW_SHA256_EIGHT(i)                          \
  TW_SHA256_ROUND(a, b, c, d, e, f, g, h, (i) + 0); \
  TW_SHA256_ROUND(h, a, b, c, d, e, f, g, (i) + 1); \
  TW_SHA256_ROUND(g, h, a, b, c, d, e, f, (i) + 2); \
  TW_SHA256_ROUND(f, g, h, a, b, c, d, e, (i) + 3); \
  TW_SHA256_ROUND(e, f, g, h, a, b, c, d, (i) + 4); \
  TW_SHA256_ROUND(d, e, f, g, h, a, b, c, (i) + 5); \
  TW_SHA256_ROUND(c, d, e, f, g, h, a, b, (i) + 6); \
  TW_SHA256_ROUND(b, c, d, e, f, g, h, a, (i) + 7)

void Sha256::compress(const std::uint8_t* block) {
  std::uint32_t w[64];
  // Sixteen words come from the block, then 48 more, each built from four earlier words.
  for (int i = 0; i < 16; ++i) w[i] = load_be(block + 4 * i);
  for (int i = 16; i < 64; ++i)
    w[i] = small_sigma1(w[i - 2]) + w[i - 7] + small_sigma0(w[i - 15]) + w[i - 16];

  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  TW_SHA256_EIGHT(0);
  TW_SHA256_EIGHT(8);
  TW_SHA256_EIGHT(16);
  TW_SHA256_EIGHT(24);
  TW_SHA256_EIGHT(32);
  TW_SHA256_EIGHT(40);
  TW_SHA256_EIGHT(48);
  TW_SHA256_EIGHT(56);
  // Each working variable is added back into the state word it started from.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

#undef TW_SHA256_EIGHT
#undef TW_SHA256_ROUND

}  // namespace comwire
