// 1024-bit unsigned numbers for the login's group arithmetic.
//
// 32 digits of 32 bits, the most significant digit first. The 128-byte wire
// form stores each digit little-endian in that order, so the value 1 is 124
// zero bytes then 01 00 00 00. It is the form sent, received and hashed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace comwire {

inline constexpr int kDigits = 32;
inline constexpr int kWireBytes = 128;

struct BigNumber {
  std::array<std::uint32_t, kDigits> digits{};  // [0] most significant

  static BigNumber from_wire(std::span<const std::uint8_t, kWireBytes> bytes);
  static BigNumber of(std::uint32_t small);
  std::array<std::uint8_t, kWireBytes> to_wire() const;

  bool is_zero() const;
  friend bool operator==(const BigNumber&, const BigNumber&) = default;
};

// A product: 64 digits in the same order.
using WideNumber = std::array<std::uint32_t, 2 * kDigits>;

// The group: the 1024-bit prime of the login and its generator 2.
extern const BigNumber kGroupPrime;
inline constexpr std::uint32_t kGenerator = 2;

// Schoolbook product of two numbers.
WideNumber multiply(const BigNumber& a, const BigNumber& b);
// Remainder of a product by the group prime (long division, 32-bit digits).
BigNumber reduce(const WideNumber& product);
// a * b mod N.
BigNumber multiply_mod(const BigNumber& a, const BigNumber& b);
// base^exponent mod N, right-to-left binary; exponent 0 gives 1.
BigNumber power_mod(const BigNumber& base, const BigNumber& exponent);
// a - b over 1024 bits; true when a final borrow was left (a < b).
bool subtract(const BigNumber& a, const BigNumber& b, BigNumber& difference);
// a + b over 1024 bits, the carry out dropped.
BigNumber add(const BigNumber& a, const BigNumber& b);

}  // namespace comwire
